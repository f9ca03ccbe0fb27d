#include "skin/FacePicture.h"

#include <QIconEngine>
#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <QResource>
#include <QtMath>
#include <optional>

// Outside any namespace, as Q_INIT_RESOURCE requires; the call also makes the
// linker keep the resource data from the static library.
static void initResources() {
  static const bool done = [] {
    Q_INIT_RESOURCE(notenlotse_assets);
    return true;
  }();
  (void)done;
}

namespace notenlotse {

namespace {

// A picture kept as bare pixels, uncompressed, in the program's own data (see
// assets/): no decoder and no copy at start-up, the pixmap draws from that
// data. Whatever paints on such a pixmap gets a copy of its own first.
QPixmap storedPixels(const QString& name, int width, int height, QImage::Format format) {
  const QResource stored(QStringLiteral(":/notenlotse/") + name);
  if (stored.compressionAlgorithm() != QResource::NoCompression || stored.size() != qint64{width} * height * 4)
    return {};
  return QPixmap::fromImage(QImage(stored.data(), width, height, format));
}

// The icon at 32 pixels is the bitmap drawn for that size; anything else
// comes from the vector source. Qt's SVG plugins load only when something
// other than the 32 pixels is asked for, which at start-up nothing is.
class ProgramIconEngine final : public QIconEngine {
 public:
  ProgramIconEngine()
      : bitmap_(storedPixels(QStringLiteral("icon.argb"), kDrawn.width(), kDrawn.height(),
                             QImage::Format_ARGB32_Premultiplied)) {}
  ProgramIconEngine(const ProgramIconEngine& other)
      : QIconEngine(other), bitmap_(other.bitmap_), vector_(other.vector_) {}

  QIconEngine* clone() const override { return new ProgramIconEngine(*this); }
  QString key() const override { return QStringLiteral("notenlotse"); }

  void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override {
    if (drawnSize(rect.size(), mode, state)) {
      painter->drawPixmap(rect, bitmap_);
    } else {
      vector().paint(painter, rect, Qt::AlignCenter, mode, state);
    }
  }
  QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
    return drawnSize(size, mode, state) ? size : vector().actualSize(size, mode, state);
  }
  QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
    return drawnSize(size, mode, state) ? bitmap_ : vector().pixmap(size, mode, state);
  }
  QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state, qreal scale) override {
    return drawnSize(size, mode, state) ? bitmap_ : vector().pixmap(size / scale, scale, mode, state);
  }
  QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override {
    return mode == QIcon::Normal && state == QIcon::Off ? QList<QSize>{kDrawn} : vector().availableSizes(mode, state);
  }

 private:
  static constexpr QSize kDrawn{32, 32};

  static bool drawnSize(const QSize& size, QIcon::Mode mode, QIcon::State state) {
    return size == kDrawn && mode == QIcon::Normal && state == QIcon::Off;
  }
  QIcon& vector() {
    if (!vector_) {
      vector_.emplace(QStringLiteral(":/notenlotse/icon.svg"));
      vector_->addPixmap(bitmap_);
    }
    return *vector_;
  }

  QPixmap bitmap_;
  std::optional<QIcon> vector_;
};

}  // namespace

QPixmap builtInFace(qreal devicePixelRatio) {
  initResources();
  if (devicePixelRatio > 1.0) {
    // Drawn afresh through Qt's SVG plugin, which only a high-density screen
    // ever loads.
    QImageReader svg(QStringLiteral(":/notenlotse/face.svg"), "svg");
    svg.setScaledSize(QSize(qCeil(kFaceWidth * devicePixelRatio), qCeil(kFaceHeight * devicePixelRatio)));
    svg.setBackgroundColor(Qt::white);
    QImage image;
    if (svg.read(&image)) {
      image = image.convertToFormat(QImage::Format_RGB32);
      image.setDevicePixelRatio(devicePixelRatio);
      return QPixmap::fromImage(image);
    }
  }
  return storedPixels(QStringLiteral("face.argb"), kFaceWidth, kFaceHeight, QImage::Format_RGB32);
}

QIcon programIcon() {
  initResources();
  return QIcon(new ProgramIconEngine);
}

}  // namespace notenlotse
