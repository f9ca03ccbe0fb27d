#include "platform/Image.h"

#include <QFile>
#include <QImage>
#include <QPainter>
#include <stdexcept>

namespace notenlotse {

void TPicture::LoadFromFile(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) {
    throw std::runtime_error(QStringLiteral("Cannot open file %1").arg(path).toStdString());
  }
  const QByteArray bytes = file.readAll();
  QPixmap loaded;
  if (!bytes.isEmpty()) {
    QImage image;
    if (!bytes.startsWith("BM") || !image.loadFromData(bytes, "BMP")) {
      throw std::runtime_error("Bitmap image is not valid");
    }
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
