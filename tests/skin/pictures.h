#pragma once
// The captions the main window lays over the face, and a stand-in drawing of
// the window, for checking the artwork against them.
#include <QColor>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QRect>
#include <QString>
#include <vector>

namespace artwork {

enum class Layout { Auto, Fixed, Centred, Wrapped };

struct Caption {
  const char* name;
  QRect rect;
  QString text;
  int pixelSize;
  QColor colour;
  bool bold;
  Layout layout;
};

inline const QColor kWhite{255, 255, 255}, kYellow{255, 255, 0}, kRed{255, 0, 0}, kLime{0, 255, 0},
    kBlack{0, 0, 0};

// Every label with its caption at start, the hidden ones included.
std::vector<Caption> startCaptions();
// The same while guiding through "Cis2(1/8)": a red note key, lime
// semitone and octave keys.
std::vector<Caption> guideCaptions();

// The labels that lie on keys of the keypad and on the two key pairs.
bool onKey(const Caption& c);

// One label's caption, drawn as the label draws it, in window pixels.
void drawCaption(QPainter& p, const Caption& c);

// The window (160 x 473, teal) with `face` at its top-left corner and the
// captions over it, drawn at `scale` device pixels per window pixel. With
// `outlines` each label's rectangle is framed in magenta.
QImage drawWindow(const QPixmap& face, const std::vector<Caption>& captions, int scale, bool outlines);

// Relative luminance and contrast ratio as the web accessibility rules
// define them.
double luminance(QColor c);
double contrast(QColor a, QColor b);

}  // namespace artwork
