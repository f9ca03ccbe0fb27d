/*
 * Keeps a caption with its colour and layout flags and paints it in the widget's font. Setters
 * store their value and, where needed, refit the rectangle or schedule a repaint. Refresh carries
 * out the waiting repaints at once.
 */
#include "widgets/Label.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFontMetrics>
#include <QPainter>

namespace notenlotse {

TLabel::TLabel(QWidget* parent) : TGraphicControl(parent) {}

void TLabel::setCaption(const QString& caption) {
  if (caption == caption_) return;
  caption_ = caption;
  updateAccessibleName(caption_);
  fit();
  update();
}

void TLabel::setFontColor(const QColor& color) {
  if (color == color_) return;
  color_ = color;
  update();
}

void TLabel::setLabelFont(const QFont& font) {
  setFont(font);
  fit();
  update();
}

void TLabel::setAutoSize(bool on) {
  autoSize_ = on;
  fit();
}

void TLabel::setCentred(bool on) {
  centred_ = on;
  update();
}

void TLabel::setWordWrap(bool on) {
  wordWrap_ = on;
  update();
}

QSize TLabel::captionExtent() const {
  const QFontMetrics fm(font());
  // Measures the caption as one line, whatever wordWrap_ says.
  return {fm.horizontalAdvance(caption_), fm.height()};
}

void TLabel::fit() {
  // Turning auto-size off leaves the last size in place.
  if (autoSize_) resize(captionExtent());
}

void TLabel::Refresh() {
  // Every change waiting to be drawn, and only those: the label itself looks
  // no different unless something of it changed, and that is waiting too.
  QWidget* w = window();
  // Qt gathers the widgets' update() calls into an UpdateRequest posted to their window;
  // delivering only that type leaves input and timers queued.
  if (w->isVisible()) QCoreApplication::sendPostedEvents(w, QEvent::UpdateRequest);
}

void TLabel::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setFont(font());
  p.setPen(color_);
  int flags = Qt::AlignTop | (centred_ ? Qt::AlignHCenter : Qt::AlignLeft);
  if (wordWrap_) flags |= Qt::TextWordWrap;
  p.drawText(rect(), flags, caption_);
}

}  // namespace notenlotse
