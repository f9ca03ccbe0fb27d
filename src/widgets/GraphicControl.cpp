/*
 * Turns Qt's tooltip and mouse events into a hint and two callbacks. Presses and releases are
 * accepted even with no callback set, so they don't travel on to the parent widget. The hint also
 * serves as the accessible name.
 */
#include "widgets/GraphicControl.h"

#include <QHelpEvent>
#include <QMouseEvent>
#include <QToolTip>


namespace notenlotse {

TGraphicControl::TGraphicControl(QWidget* parent) : QWidget(parent) {
  setFocusPolicy(Qt::NoFocus);
}

void TGraphicControl::setHint(const QString& hint) {
  hint_ = hint;
  updateAccessibleName(QString());
}

void TGraphicControl::updateAccessibleName(const QString& fallback) {
  setAccessibleName(hint_.isEmpty() ? fallback : hint_);
}

bool TGraphicControl::event(QEvent* e) {
  if (e->type() == QEvent::ToolTip) {
    // Handled here either way, so a control without a hint never passes the
    // request on to the window.
    if (showHint_ && !hint_.isEmpty()) {
      QToolTip::showText(static_cast<QHelpEvent*>(e)->globalPos(), hint_, this);
    } else {
      QToolTip::hideText();
    }
    return true;
  }
  return QWidget::event(e);
}

void TGraphicControl::mousePressEvent(QMouseEvent* e) {
  e->accept();
  if (!OnMouseDown) return;
  // The position is fractional and relative to this control; toPoint rounds it, so 10.6 becomes
  // 11.
  const QPoint at = e->position().toPoint();
  OnMouseDown(this, e->button(), e->modifiers(), at.x(), at.y());
}

// Qt sends the release to the widget that took the press, so X and Y may lie outside the control.
void TGraphicControl::mouseReleaseEvent(QMouseEvent* e) {
  e->accept();
  if (!OnMouseUp) return;
  const QPoint at = e->position().toPoint();
  OnMouseUp(this, e->button(), e->modifiers(), at.x(), at.y());
}

}  // namespace notenlotse
