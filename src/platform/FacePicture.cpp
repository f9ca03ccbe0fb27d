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
  // The vector source draws whatever size a task bar asks for, and only when
  // it asks; 32 pixels come as drawn for that size.
  QIcon icon(QStringLiteral(":/notenlotse/icon.svg"));
  icon.addFile(QStringLiteral(":/notenlotse/icon.png"), QSize(32, 32));
  return icon;
}

}  // namespace notenlotse
