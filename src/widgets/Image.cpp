#include "widgets/Image.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <span>
#include <stdexcept>

#include "files/InputFile.h"
#include "skin/BitmapFile.h"

namespace notenlotse {

QImage readImage(QIODevice* device, const char* format) {
  QImageReader reader(device, format);
  reader.setAutoDetectImageFormat(false);
  return reader.read();
}

namespace {

// A face picture is a few hundred KB; anything far beyond is no skin.
constexpr qint64 kMaxPictureBytes = 64 * 1024 * 1024;

[[noreturn]] void cannotOpen(const QString& path) {
  throw std::runtime_error(QStringLiteral("Cannot open file %1").arg(path).toStdString());
}

[[noreturn]] void notValid() { throw std::runtime_error("Bitmap image is not valid"); }

// The file's bytes. Non-blocking, so that a FIFO can't hold start-up, and
// only a regular file, whose size says how much there is to read.
QByteArray readPicture(const QString& path) {
  InputFile file(QFile::encodeName(path).constData());
  if (!file.regular()) cannotOpen(path);
  if (file.status().st_size > kMaxPictureBytes) notValid();
  QByteArray bytes(static_cast<qsizetype>(file.status().st_size), Qt::Uninitialized);
  std::size_t got = 0;
  if (!file.readUpTo(bytes.data(), static_cast<std::size_t>(bytes.size()), got)) cannotOpen(path);
  bytes.truncate(static_cast<qsizetype>(got));
  return bytes;
}

}  // namespace

void TPicture::LoadFromFile(const QString& path) {
  const QByteArray bytes = readPicture(path);
  QPixmap loaded;
  if (!bytes.isEmpty()) {
    const std::span raw(reinterpret_cast<const std::uint8_t*>(bytes.constData()),
                        static_cast<std::size_t>(bytes.size()));
    if (!bitmapFitsFile(raw)) notValid();
    QBuffer data;
    data.setData(bytes);
    data.open(QIODevice::ReadOnly);
    QImage image = readImage(&data, "BMP");
    if (image.isNull()) notValid();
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
