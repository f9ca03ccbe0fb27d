#include "platform/CoolForm.h"

#include <QFile>
#include <QMouseEvent>
#include <QRegion>
#include <QWindow>
#include <algorithm>

#include "platform/MaskFile.h"

namespace notenlotse {

TCoolForm::TCoolForm(QWidget* window) : TImage(window) {
  window->setWindowFlag(Qt::FramelessWindowHint, true);
  setGeometry(window->rect());
}

bool TCoolForm::LoadMaskFile(const QString& path) {
  const MaskLoad load = loadMask(QFile::encodeName(path).toStdString());
  if (!load.opened) return false;
  if (!load.outline) return true;

  QWidget* w = window();
  // Coordinates are taken as far as they reach into the window; a mask file
  // may hold any 32-bit value.
  const auto clampTo = [](std::int32_t v, int hi) {
    return static_cast<int>(std::clamp<std::int64_t>(v, 0, hi));
  };
  QRegion outline;
  for (const MaskRect& r : *load.outline) {
    const int left = clampTo(r.left, w->width());
    const int right = clampTo(r.right, w->width());
    const int top = clampTo(r.top, w->height());
    const int bottom = clampTo(r.bottom, w->height());
    if (right > left && bottom > top) outline += QRect(left, top, right - left, bottom - top);
  }
  // An outline with nothing inside the window would leave a window no one
  // can see or reach: keep the one it has.
  if (!outline.isEmpty()) w->setMask(outline);
  return true;
}

void TCoolForm::mousePressEvent(QMouseEvent* e) {
  e->accept();
  if (e->button() != Qt::LeftButton) return;
  QWidget* w = window();
  if (QWindow* handle = w->windowHandle(); handle && handle->startSystemMove()) return;
  // The window system won't move it (no window manager): follow the pointer
  // until the button is released.
  dragging_ = true;
  grabOffset_ = e->globalPosition().toPoint() - w->pos();
}

void TCoolForm::mouseMoveEvent(QMouseEvent* e) {
  e->accept();
  if (dragging_) window()->move(e->globalPosition().toPoint() - grabOffset_);
}

void TCoolForm::mouseReleaseEvent(QMouseEvent* e) {
  e->accept();
  if (e->button() == Qt::LeftButton) dragging_ = false;
}

}  // namespace notenlotse
