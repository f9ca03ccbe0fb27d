/*
 * Loads bitmap files into a picture and paints it at the top left of a widget. Each new picture
 * goes through Assign, which calls OnChange; the image control points that at update(), so a
 * repaint follows.
 */
#include "platform/Image.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <stdexcept>

namespace notenlotse {

QImage readImage(QIODevice* device, const char* format) {
  QImageReader reader(device, format);
  // Only the named format is tried, whatever the content looks like.
  reader.setAutoDetectImageFormat(false);
  return reader.read();
}

void TPicture::LoadFromFile(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) {
    throw std::runtime_error(QStringLiteral("Cannot open file %1").arg(path).toStdString());
  }
  QByteArray bytes = file.readAll();
  QPixmap loaded;
  // An empty file clears the picture. Bad data throws before Assign, so the former picture stays.
  if (!bytes.isEmpty()) {
    QBuffer data(&bytes);
    data.open(QIODevice::ReadOnly);
    QImage image = bytes.startsWith("BM") ? readImage(&data, "BMP") : QImage();
    if (image.isNull()) throw std::runtime_error("Bitmap image is not valid");
    loaded = QPixmap::fromImage(std::move(image));
  }
  Assign(loaded);
}

void TPicture::Assign(const QPixmap& pixmap) {
  pixmap_ = pixmap;
  if (OnChange) OnChange();
}

TImage::TImage(QWidget* parent) : TGraphicControl(parent) {
  Picture.OnChange = [this] { update(); };
}

void TImage::paintEvent(QPaintEvent*) {
  if (Picture.Empty()) return;
  QPainter p(this);
  p.drawPixmap(0, 0, Picture.Graphic());
}

}  // namespace notenlotse
