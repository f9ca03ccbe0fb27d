#pragma once
// A text label drawn over the face picture: transparent, its text from the
// top edge of its rectangle, left-aligned or centred, optionally wrapped at
// word breaks; with auto-size the rectangle follows the caption's extent.
#include <QColor>
#include <QString>
#include <string_view>

#include "widgets/GraphicControl.h"

namespace notenlotse {

// Our texts, captions first, are UTF-8 byte strings; Qt wants QString.
inline QString str(std::string_view s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }

class TLabel : public TGraphicControl {
  Q_OBJECT
 public:
  explicit TLabel(QWidget* parent);

  const QString& Caption() const { return caption_; }
  void setCaption(const QString& caption);

  QColor FontColor() const { return color_; }
  void setFontColor(const QColor& color);
  void setLabelFont(const QFont& font);

  bool AutoSize() const { return autoSize_; }
  void setAutoSize(bool on);
  bool Centred() const { return centred_; }
  void setCentred(bool on);
  bool WordWrap() const { return wordWrap_; }
  void setWordWrap(bool on);

  // Draws at once every change still waiting to be drawn on the window, this
  // label's among them; nothing else is drawn again.
  void Refresh();

  // The rectangle's size that auto-size gives the caption in the label's font.
  QSize captionExtent() const;

 protected:
  void paintEvent(QPaintEvent* e) override;

 private:
  void fit();

  QString caption_;
  QColor color_ = Qt::black;
  bool autoSize_ = false;
  bool centred_ = false;
  bool wordWrap_ = false;
};

}  // namespace notenlotse
