#include "printing/NotePrinter.h"

#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>
#include <algorithm>
#include <cerrno>

#include "files/AtomicFile.h"

namespace notenlotse {
QFont printFont() {
  QFont font;
  font.setFamilies({QStringLiteral("Liberation Mono"), QStringLiteral("DejaVu Sans Mono")});
  font.setStyleHint(QFont::TypeWriter);
  font.setFixedPitch(true);
  font.setPointSizeF(kPrintPointSize);
  return font;
}

std::unique_ptr<QPrinter> defaultPrinter() {
  const QPrinterInfo info = QPrinterInfo::defaultPrinter();
  if (info.isNull()) throw EPrinter("There is no default printer currently selected");
  auto printer = std::make_unique<QPrinter>(info, QPrinter::HighResolution);
  if (!printer->isValid()) throw EPrinter("Printer selected is not valid");
  return printer;
}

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
  const QFont font = printFont();
  painter.setFont(font);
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
    painter.drawText(QPointF(0, y + metrics.ascent()), QString::fromUtf8(line));
    y += lineHeight;
  }
  painter.end();
}

namespace {

bool endsLikeAPdf(const QString& path) {
  QFile pdf(path);
  if (!pdf.open(QIODevice::ReadOnly) || pdf.size() < 6) return false;
  pdf.seek(std::max<qint64>(0, pdf.size() - 32));
  return pdf.readAll().trimmed().endsWith("%%EOF");
}

}  // namespace

void saveNoteListAsPdf(const NoteList& list, const std::string& title, const std::string& path) {
  const auto failed = [&](const std::string& why) {
    return EPdfSave("Die PDF-Datei „" + path + "“ kann nicht gespeichert werden: " + why);
  };
  AtomicFile file(path);
  if (file.error() != 0) throw failed(file.message());
  const QString tempPath = QFile::decodeName(file.temporaryPath().c_str());
  try {
    printNoteList(list, title, [&] {
      auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
      printer->setOutputFormat(QPrinter::PdfFormat);
      printer->setOutputFileName(tempPath);
      return printer;
    });
  } catch (const EPrinter&) {
    throw failed("die Datei kann nicht geschrieben werden");
  }
  // Qt doesn't report its own write errors: a full disk shows as a file
  // that stops short of the PDF's last line.
  if (!endsLikeAPdf(tempPath)) {
    file.fail(ENOSPC);
    throw failed("die Datei konnte nicht vollständig geschrieben werden (ist der Datenträger voll?); "
                 "eine alte Datei dieses Namens bleibt, wie sie war");
  }
  if (file.commit() != 0) throw failed(file.message());
}

}  // namespace notenlotse
