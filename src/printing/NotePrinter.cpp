/*
 * Paints the note list onto a printer, page by page, with QPainter. The printer comes from a
 * callback, so the same painting serves the default queue or another QPrinter. Job name and
 * margins are set before painting begins, and page breaks follow from the font's line height on
 * that printer.
 */
#include "printing/NotePrinter.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>

namespace notenlotse {
QFont fixedPitchFont(double points) {
  QFont font;
  font.setFamilies({QStringLiteral("Liberation Mono"), QStringLiteral("DejaVu Sans Mono")});
  font.setStyleHint(QFont::TypeWriter);
  font.setFixedPitch(true);
  font.setPointSizeF(points);
  return font;
}

std::unique_ptr<QPrinter> defaultPrinter() {
  const QPrinterInfo info = QPrinterInfo::defaultPrinter();
  if (info.isNull()) throw EPrinter("There is no default printer currently selected");
  auto printer = std::make_unique<QPrinter>(info, QPrinter::HighResolution);
  if (!printer->isValid()) throw EPrinter("Printer selected is not valid");
  return printer;
}

// Stops at the first byte of character 32, so a multi-byte character is not split: forty "ä" (80
// bytes) give 31 of them, 62 bytes.
std::string docName(const std::string& title) {
  int chars = 0;
  for (std::size_t i = 0; i < title.size(); ++i) {
    // A character begins at every byte that is not a UTF-8 continuation byte.
    if ((static_cast<unsigned char>(title[i]) & 0xC0) != 0x80 && ++chars > kDocNameLength)
      return title.substr(0, i);
  }
  return title;
}

void printNoteList(const NoteList& list, const std::string& title, const PrinterSource& source) {
  std::unique_ptr<QPrinter> printer = source();
  if (!printer) throw EPrinter("There is no default printer currently selected");
  printer->setDocName(QString::fromUtf8(docName(title)));
  printer->setFullPage(false);
  // The whole printable area: margins no wider than the printer needs.
  const QPageLayout layout = printer->pageLayout();
  printer->setPageMargins(layout.minimumMargins(), layout.units());

  QPainter painter;
  if (!painter.begin(printer.get())) throw EPrinter("Printer selected is not valid");
  const QFont font = fixedPitchFont();
  painter.setFont(font);
  // Measured for the printer, so line height and page height are both in its device pixels; screen
  // metrics would break pages in the wrong place.
  const QFontMetricsF metrics(font, printer.get());
  const qreal pageHeight = printer->pageRect(QPrinter::DevicePixel).height();
  const qreal lineHeight = metrics.lineSpacing();

  qreal y = 0;
  for (const std::string& line : list.lines()) {
    // A new page only for a line that doesn't fit, and never before the first.
    if (y > 0 && y + lineHeight > pageHeight) {
      printer->newPage();
      y = 0;
    }
    // drawText places the baseline, so the ascent is added to keep the line's top at y.
    painter.drawText(QPointF(0, y + metrics.ascent()), QString::fromUtf8(line));
    y += lineHeight;
  }
  painter.end();
}

}  // namespace notenlotse
