/*
 * Holds the table of label captions and paints it over a face picture into an image, with a
 * contrast measure beside it for judging colours. startCaptions is the base; guideCaptions copies
 * it and alters some entries, and drawWindow takes either list and passes its entries one by one
 * to drawCaption. Positions and sizes stay in window pixels throughout, and the painter's scale
 * turns them into device pixels. Labels are found by their name strings, so a renamed entry in the
 * table must be renamed in guideCaptions and onKey too.
 */
#include "pictures.h"

#include <QFont>
#include <algorithm>
#include <cmath>

namespace artwork {

std::vector<Caption> startCaptions() {
  using L = Layout;
  // The order here is the drawing order: where two captions overlap, the later one lies on top.
  return {
      {"Label2", {32, 338, 15, 15}, "C1", 12, kWhite, true, L::Auto},
      {"Label3", {72, 339, 15, 15}, "D1", 12, kWhite, true, L::Auto},
      {"Label4", {113, 338, 13, 15}, "E1", 12, kWhite, true, L::Auto},
      {"Label5", {33, 364, 13, 15}, "F1", 12, kWhite, true, L::Auto},
      {"Label6", {71, 365, 15, 15}, "G1", 12, kWhite, true, L::Auto},
      {"Label7", {112, 363, 14, 15}, "A1", 12, kWhite, true, L::Auto},
      {"Label8", {32, 389, 16, 18}, "H1", 12, kWhite, true, L::Fixed},
      {"Label10", {116, 387, 6, 15}, "p", 12, kWhite, true, L::Auto},
      {"Label11", {37, 413, 9, 21}, "*", 19, kWhite, false, L::Auto},
      {"Label12", {105, 413, 25, 13}, "#", 12, kWhite, true, L::Centred},
      {"Label13", {47, 294, 19, 28}, "<", 29, kYellow, true, L::Centred},
      {"Label14", {92, 294, 22, 26}, ">", 29, kYellow, true, L::Centred},
      {"Label15", {31, 221, 97, 24}, "0", 12, kBlack, false, L::Centred},
      {"Label16", {76, 390, 6, 15}, "?", 12, kYellow, true, L::Auto},
      {"Label17", {38, 273, 36, 14}, QStringLiteral("Öffne..."), 11, kYellow, false, L::Auto},
      {"Label18", {120, 438, 21, 15}, "Exit", 12, kRed, true, L::Auto},
      {"Label1", {43, 189, 73, 36}, "Notenlotse Version 3.3", 11, kBlack, false, L::Wrapped},
      {"Label19", {15, 437, 80, 15}, "www.midi.example", 12, kYellow, false, L::Auto},
      {"play", {102, 274, 21, 14}, "Play", 11, kYellow, false, L::Auto},
      {"Label9", {70, 417, 20, 9}, "Print", 9, kYellow, false, L::Centred},
  };
}

std::vector<Caption> guideCaptions() {
  auto captions = startCaptions();
  for (Caption& c : captions) {
    const QString name = QString::fromLatin1(c.name);
    // Turns "C1" into "C2" and likewise for the other note keys. The length test comes first, so
    // one-character captions such as "p" are not read past their end.
    if (c.text.size() == 2 && c.text[1] == QLatin1Char('1')) c.text[1] = QLatin1Char('2');
    if (name == "Label2") c.colour = kRed;
    if (name == "Label11") c.colour = kLime;
    // The new value is built from the old fields before it is assigned, so name, rectangle, size,
    // weight and layout carry over.
    if (name == "Label12") c = {c.name, c.rect, "2x", c.pixelSize, kLime, c.bold, c.layout};
    if (name == "Label15") c.text = "Cis2(1/8)12";
    if (name == "play") c.text = "Stop";
  }
  return captions;
}

bool onKey(const Caption& c) {
  // Built once, at the first call. Label1, Label15, Label18 and Label19 of the start table are
  // left out.
  static const std::vector<QString> keys = {"Label2",  "Label3",  "Label4",  "Label5",  "Label6",
                                            "Label7",  "Label8",  "Label10", "Label11", "Label12",
                                            "Label16", "Label9",  "Label13", "Label14", "Label17",
                                            "play"};
  return std::find(keys.begin(), keys.end(), QString::fromLatin1(c.name)) != keys.end();
}

void drawCaption(QPainter& p, const Caption& c) {
  QFont font(QStringLiteral("Times New Roman"));
  font.setPixelSize(c.pixelSize);
  font.setBold(c.bold);
  // Keeps this caption's font, pen and clip from reaching whatever is drawn next.
  p.save();
  p.setFont(font);
  p.setPen(c.colour);
  QRectF r = c.rect;
  int flags = Qt::AlignTop;
  switch (c.layout) {
    // Just the top-left corner of the table's rectangle counts here; the larger size gives the
    // text room to run past the label's own width.
    case Layout::Auto: r.setSize({400, 100}); flags |= Qt::AlignLeft; break;
    case Layout::Fixed: flags |= Qt::AlignLeft; break;
    case Layout::Centred: flags |= Qt::AlignHCenter; break;
    case Layout::Wrapped: flags |= Qt::AlignHCenter | Qt::TextWordWrap; break;
  }
  // Labels of fixed size cut their text off at their edges.
  if (c.layout != Layout::Auto) p.setClipRect(r);
  p.drawText(r, flags, c.text);
  p.restore();
}

QImage drawWindow(const QPixmap& face, const std::vector<Caption>& captions, int scale, bool outlines) {
  QImage window(160 * scale, 473 * scale, QImage::Format_RGB32);
  window.fill(QColor(0, 128, 128));
  QPainter p(&window);
  p.scale(scale, scale);
  // The face is not fitted to the window: a plain bitmap 160 pixels wide covers 640 device pixels
  // at scale 4.
  p.drawPixmap(QPointF(0, 0), face);
  // The progress bar: a sunken strip, a third full.
  const QRectF bar(31, 236, 94, 9);
  p.fillRect(bar, QColor(230, 230, 230));
  p.fillRect(QRectF(bar.left() + 1, bar.top() + 1, 30, bar.height() - 2), QColor(48, 96, 200));
  // The pen is one device pixel wide at any scale, and the half-pixel inset puts the line on whole
  // pixels inside the bar. At scale 4 that is a width of 0.25 and an inset of 0.125.
  p.setPen(QPen(QColor(120, 120, 120), 1.0 / scale));
  p.drawRect(bar.adjusted(0.5 / scale, 0.5 / scale, -0.5 / scale, -0.5 / scale));
  for (const Caption& c : captions) {
    drawCaption(p, c);
    if (outlines) {
      p.setPen(QPen(QColor(255, 0, 255), 1.0 / scale));
      p.setBrush(Qt::NoBrush);
      // Frames the table's rectangle even for Auto labels, so text that outgrows it shows.
      p.drawRect(QRectF(c.rect).adjusted(0.5 / scale, 0.5 / scale, -0.5 / scale, -0.5 / scale));
    }
  }
  return window;
}

double luminance(QColor c) {
  // Undoes the gamma curve for one channel in 0 to 1. The weights below add up to 1, so white
  // gives 1 and black 0.
  const auto lin = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
  return 0.2126 * lin(c.redF()) + 0.7152 * lin(c.greenF()) + 0.0722 * lin(c.blueF());
}

double contrast(QColor a, QColor b) {
  const double la = luminance(a), lb = luminance(b);
  // The order of the colours doesn't matter and the result is at least 1. Yellow on black gives
  // (0.9278 + 0.05) / 0.05, about 19.6.
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

}  // namespace artwork
