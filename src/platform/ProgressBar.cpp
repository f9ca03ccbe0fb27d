/*
 * Provides a progress bar from 0 to 100 that shows no text, takes no focus and answers tooltip
 * events by hiding any tip.
 */
#include "platform/ProgressBar.h"

#include <QEvent>
#include <QToolTip>

namespace notenlotse {

TProgressBar::TProgressBar(QWidget* parent) : QProgressBar(parent) {
  setRange(0, 100);
  setValue(0);
  setTextVisible(false);
  setFocusPolicy(Qt::NoFocus);
}

bool TProgressBar::event(QEvent* e) {
  if (e->type() == QEvent::ToolTip) {
    QToolTip::hideText();
    return true;
  }
  return QProgressBar::event(e);
}

}  // namespace notenlotse
