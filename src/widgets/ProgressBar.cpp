#include "widgets/ProgressBar.h"

#include <QEvent>
#include <QToolTip>

namespace notenlotse {

TProgressBar::TProgressBar(QWidget* parent) : QProgressBar(parent) {
  setRange(0, 100);
  setValue(0);
  setTextVisible(false);
  setFocusPolicy(Qt::NoFocus);
}

void TProgressBar::setPosition(int position) {
  if (position == value()) return;
  // QProgressBar repaints a new value on the spot; with updates held it
  // only marks itself, when they are let go again.
  setUpdatesEnabled(false);
  setValue(position);
  setUpdatesEnabled(true);
}

bool TProgressBar::event(QEvent* e) {
  if (e->type() == QEvent::ToolTip) {
    QToolTip::hideText();
    return true;
  }
  return QProgressBar::event(e);
}

}  // namespace notenlotse
