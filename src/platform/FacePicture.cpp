#include "platform/FacePicture.h"

#include <QImage>
#include <QPainter>
#include <QSvgRenderer>
#include <QtMath>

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

QPixmap builtInFace(qreal devicePixelRatio) {
  initResources();
  if (devicePixelRatio > 1.0) {
    QSvgRenderer svg(QStringLiteral(":/notenlotse/face.svg"));
    if (svg.isValid()) {
      QImage image(qCeil(kFaceWidth * devicePixelRatio), qCeil(kFaceHeight * devicePixelRatio),
                   QImage::Format_RGB32);
      image.fill(Qt::white);
      QPainter painter(&image);
      painter.setRenderHint(QPainter::Antialiasing);
      svg.render(&painter, QRectF(0, 0, kFaceWidth * devicePixelRatio, kFaceHeight * devicePixelRatio));
      painter.end();
      image.setDevicePixelRatio(devicePixelRatio);
      return QPixmap::fromImage(image);
    }
  }
  return QPixmap(QStringLiteral(":/notenlotse/face.bmp"));
}

QIcon programIcon() {
  initResources();
  // The 32-pixel picture as drawn for that size; larger ones from the vector
  // source for task bars and docks that ask for them.
  QIcon icon(QStringLiteral(":/notenlotse/icon.png"));
  QSvgRenderer svg(QStringLiteral(":/notenlotse/icon.svg"));
  for (int size : {48, 64, 128, 256}) {
    if (!svg.isValid()) break;
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    svg.render(&painter);
    painter.end();
    icon.addPixmap(QPixmap::fromImage(image));
  }
  return icon;
}

}  // namespace notenlotse
