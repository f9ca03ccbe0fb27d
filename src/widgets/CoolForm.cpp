#include "widgets/CoolForm.h"

#include <QFile>
#include <QMouseEvent>
#include <QRegion>
#include <QWindow>
#include <optional>
#include <vector>

#include "skin/MaskFile.h"

namespace notenlotse {

namespace {

constexpr std::size_t kMaxOutlinePieces = 30000;

}  // namespace

TCoolForm::TCoolForm(QWidget* window) : TImage(window) {
  window->setWindowFlag(Qt::FramelessWindowHint, true);
  setGeometry(window->rect());
}

bool TCoolForm::LoadMaskFile(const QString& path) {
  QWidget* w = window();
  // Adding rectangles to a QRegion one by one takes time quadratic in their
  // number; a mask file may hold millions. The outline's counts (a window's
  // worth) are made only once there is a rectangle: most starts have no file.
  std::optional<WindowOutline> outline;
  const auto take = [&](const MaskRect& r) {
    if (!outline) outline.emplace(w->width(), w->height());
    outline->add(r);
  };
  switch (readMask(QFile::encodeName(path).toStdString(), take)) {
    case MaskRead::Unreadable: return false;
    case MaskRead::NoOutline: return true;
    case MaskRead::Outline: break;
  }
  const std::vector<MaskRect> bands = outline ? outline->bands() : std::vector<MaskRect>{};
  // An outline with nothing inside the window would leave a window no one
  // can see or reach: keep the one it has. The same for one in more pieces
  // than the X server takes in a single request (256 KiB, 8 bytes a piece):
  // it would refuse the shape and leave no pixel of the window visible.
  if (bands.empty() || bands.size() > kMaxOutlinePieces) return true;
  std::vector<QRect> rects;
  rects.reserve(bands.size());
  for (const MaskRect& r : bands) rects.emplace_back(r.left, r.top, r.right - r.left, r.bottom - r.top);
  QRegion region;
  region.setRects(rects.data(), static_cast<int>(rects.size()));
  w->setMask(region);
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
