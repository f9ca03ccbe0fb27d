#include "printing/KeySheet.h"

#include <QBuffer>
#include <QFont>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <algorithm>
#include <cmath>

#include "files/AtomicFile.h"
#include "guidance/KeyPressList.h"

namespace notenlotse {

namespace {

QString text(const std::string& s) { return QString::fromUtf8(s); }

QFont sheetFont(bool fixedPitch, bool bold = false, double points = kKeySheetPointSize) {
  // Entry names line up as in the list.
  QFont font = fixedPitch ? fixedPitchFont(points) : QFont();
  if (!fixedPitch) {
    font.setFamilies({QStringLiteral("Liberation Sans"), QStringLiteral("DejaVu Sans")});
    font.setStyleHint(QFont::SansSerif);
  }
  font.setBold(bold);
  font.setPointSizeF(points);
  return font;
}

class Sheet {
 public:
  Sheet(QPdfWriter& writer, const std::string& title, const std::vector<std::string>& info, std::vector<KeyPressRow> rows)
      : writer_(writer), title_(text(title)), rows_(std::move(rows)) {
    for (const std::string& line : info) info_ << text(line);
  }

  void draw() {
    if (!painter_.begin(&writer_)) throw EPrinter("Printer selected is not valid");
    const QFontMetricsF body(sheetFont(false), &writer_);
    rowHeight_ = body.lineSpacing() * 1.35;
    page_ = QRectF(QPointF(0, 0), QSizeF(writer_.width(), writer_.height()));
    titleHeight_ = QFontMetricsF(sheetFont(false, true, 16), &writer_).lineSpacing() +
                   rowHeight_ * static_cast<qreal>(1 + info_.size());
    const int first = rowsFitting(page_.height() - titleHeight_);
    const int later = rowsFitting(page_.height());
    const int rest = std::max(0, static_cast<int>(rows_.size()) - first);
    pages_ = 1 + (rest + later - 1) / later;

    std::size_t next = 0;
    for (int page = 1; page <= pages_; ++page) {
      if (page > 1) writer_.newPage();
      qreal y = 0;
      if (page == 1) y = drawTitle();
      y = drawHeader(y);
      const std::size_t end = std::min(rows_.size(), next + static_cast<std::size_t>(page == 1 ? first : later));
      for (; next < end; ++next) y = drawRow(y, rows_[next]);
      drawFoot(page);
    }
    painter_.end();
  }

 private:
  // Rows below the table header, with room for the foot line.
  int rowsFitting(qreal height) const { return std::max(1, static_cast<int>((height - 3 * rowHeight_) / rowHeight_)); }

  qreal column(int k) const {
    // Nr., Eintrag, Tasten.
    static constexpr double share[] = {0.0, 0.12, 0.42};
    return page_.width() * share[k];
  }

  qreal drawTitle() {
    painter_.setFont(sheetFont(false, true, 16));
    const QFontMetricsF m(painter_.font(), &writer_);
    painter_.drawText(QPointF(0, m.ascent()), m.elidedText(title_, Qt::ElideMiddle, page_.width()));
    painter_.setFont(sheetFont(false));
    const QFontMetricsF body(painter_.font(), &writer_);
    qreal y = m.lineSpacing();
    for (const QString& line : info_) {
      painter_.drawText(QPointF(0, y + body.ascent()), body.elidedText(line, Qt::ElideMiddle, page_.width()));
      y += rowHeight_;
    }
    return titleHeight_;
  }

  qreal drawHeader(qreal y) {
    painter_.setFont(sheetFont(false, true));
    const qreal base = y + QFontMetricsF(painter_.font(), &writer_).ascent();
    painter_.drawText(QPointF(column(0), base), QStringLiteral("Nr."));
    painter_.drawText(QPointF(column(1), base), QStringLiteral("Eintrag"));
    painter_.drawText(QPointF(column(2), base), QStringLiteral("Tasten"));
    const qreal rule = y + rowHeight_ * 0.95;
    painter_.setPen(QPen(Qt::black, writer_.resolution() / 150.0));
    painter_.drawLine(QPointF(0, rule), QPointF(page_.width(), rule));
    return y + rowHeight_ * 1.15;
  }

  qreal drawRow(qreal y, const KeyPressRow& row) {
    painter_.setFont(sheetFont(false));
    const qreal base = y + QFontMetricsF(painter_.font(), &writer_).ascent();
    painter_.drawText(QPointF(column(0), base), QString::number(row.number));
    painter_.setFont(sheetFont(true));
    painter_.drawText(QPointF(column(1), base), text(row.entry));
    const QFontMetricsF m(painter_.font(), &writer_);
    painter_.drawText(QPointF(column(2), base),
                      m.elidedText(text(row.keys), Qt::ElideRight, page_.width() - column(2)));
    return y + rowHeight_;
  }

  void drawFoot(int page) {
    painter_.setFont(sheetFont(false));
    const QFontMetricsF m(painter_.font(), &writer_);
    const QString foot = QStringLiteral("Seite %1 von %2").arg(page).arg(pages_);
    painter_.drawText(QPointF(page_.width() - m.horizontalAdvance(foot), page_.height() - m.descent()), foot);
  }

  QPdfWriter& writer_;
  QPainter painter_;
  QString title_;
  QStringList info_;
  std::vector<KeyPressRow> rows_;
  QRectF page_;
  qreal rowHeight_ = 0;
  qreal titleHeight_ = 0;
  int pages_ = 1;
};

}  // namespace

std::string keySheetInfoLine(std::int64_t tempo, int entries) {
  const long bpm = tempo > 0 ? std::lround(60'000'000.0 / static_cast<double>(tempo)) : 0;
  return "Tempo: " + std::to_string(bpm) + " Viertel pro Minute · " + std::to_string(entries) +
         (entries == 1 ? " Eintrag" : " Einträge");
}

void saveKeySheetAsPdf(const NoteList& list, const std::string& title, std::int64_t tempo, const std::string& path,
                       const std::string& part) {
  const auto failed = [&](const std::string& why) {
    return EPdfSave("Die PDF-Datei „" + path + "“ kann nicht gespeichert werden: " + why);
  };
  AtomicFile file(path);
  if (file.error() != 0) throw failed(file.message());
  // Drawn in memory (a sheet is a few kilobytes) and written through the
  // temporary file's checked writes: no name of it passes through a QString,
  // which could not hold a folder's name that isn't UTF-8.
  QBuffer pdf;
  pdf.open(QIODevice::WriteOnly);
  {
    QPdfWriter writer(&pdf);
    writer.setTitle(text(title));
    writer.setCreator(QStringLiteral("Notenlotse"));
    writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                     QMarginsF(kKeySheetMarginMm, kKeySheetMarginMm, kKeySheetMarginMm,
                                               kKeySheetMarginMm),
                                     QPageLayout::Millimeter));
    try {
      std::vector<std::string> info;
      if (!part.empty()) info.push_back(part);
      info.push_back(keySheetInfoLine(tempo, entryCount(list)));
      Sheet(writer, title, info, keyPressList(list).rows).draw();
    } catch (const EPrinter&) {
      throw failed("die Datei kann nicht geschrieben werden");
    }
  }
  const QByteArray& bytes = pdf.data();
  if (!bytes.trimmed().endsWith("%%EOF")) throw failed("die Datei kann nicht geschrieben werden");
  if (!file.write({reinterpret_cast<const std::uint8_t*>(bytes.constData()), static_cast<std::size_t>(bytes.size())}))
    throw failed(file.message() + " Eine alte Datei dieses Namens bleibt, wie sie war.");
  if (file.commit() != 0) throw failed(file.message());
}

}  // namespace notenlotse
