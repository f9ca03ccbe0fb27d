/*
 * Draws a note list as a two-column A4 sheet of keys to press and saves it as a PDF.
 * saveKeySheetAsPdf lets Sheet draw into a memory buffer, checks the result and only then writes
 * it through an AtomicFile. Sheet first measures the title block, which fixes the number of pages,
 * and then draws page by page. The other public functions supply the sheet's title and its line
 * with tempo and entry count.
 */
#include "printing/KeySheet.h"

#include <QBuffer>
#include <QFont>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <algorithm>
#include <cctype>
#include <cmath>
#include <iterator>

#include "files/AtomicFile.h"
#include "guidance/KeyLegend.h"
#include "guidance/KeyPressList.h"
#include "melody/VoiceFeatures.h"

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

// Draws once onto a writer that must outlive it. The measures set at the start of draw() are
// needed by all the drawing methods, so none of them may run before it.
class Sheet {
 public:
  Sheet(QPdfWriter& writer, const std::string& title, const std::vector<std::string>& info, std::vector<KeyPressRow> rows)
      : writer_(writer), title_(text(title)), rows_(std::move(rows)) {
    for (const std::string& line : info) info_ << text(line);
  }

  void draw() {
    if (!painter_.begin(&writer_)) throw EPrinter("Printer selected is not valid");
    // All metrics are taken for the writer, whose resolution differs from the screen's.
    const QFontMetricsF body(sheetFont(false), &writer_);
    rowHeight_ = body.lineSpacing() * 1.35;
    page_ = QRectF(QPointF(0, 0), QSizeF(writer_.width(), writer_.height()));
    // Line width follows the resolution: at 1200 dots per inch it is 8 dots.
    pen_ = writer_.resolution() / 150.0;
    // Leaves a gap of 8 mm between the two columns.
    half_ = (page_.width() - mm(8)) / 2;
    // A measuring pass only: the page count must be known before the first foot line is drawn.
    const qreal top = drawTitle(false);
    const int first = rowsFitting(page_.height() - top);
    const int later = rowsFitting(page_.height());
    const int rest = std::max(0, static_cast<int>(rows_.size()) - 2 * first);
    // Rounds up. With first = 20, later = 30 and 150 rows, rest is 110 and the result 1 + (110 +
    // 59) / 60 = 3. Without rows it is 1. rowsFitting gives at least 1, so the divisor is never
    // zero.
    pages_ = 1 + (rest + 2 * later - 1) / (2 * later);

    std::size_t next = 0;
    for (int page = 1; page <= pages_; ++page) {
      // The writer begins with a page of its own, so only later ones are asked for.
      if (page > 1) writer_.newPage();
      const qreal y = page == 1 ? drawTitle(true) : 0;
      // Columns of a page that isn't full share its rows evenly, the left
      // one taking the odd one.
      const int perColumn = page == 1 ? first : later;
      const int here = static_cast<int>(std::min(rows_.size() - next, static_cast<std::size_t>(2 * perColumn)));
      // Five remaining rows on a page become 3 on the left and 2 on the right.
      const int left = std::min(perColumn, (here + 1) / 2);
      drawColumn(0, y, next, next + static_cast<std::size_t>(left));
      // With nothing for the right side its header is left out too.
      if (here > left) drawColumn(page_.width() - half_, y, next + left, next + here);
      next += static_cast<std::size_t>(here);
      drawFoot(page);
    }
    painter_.end();
  }

 private:
  qreal mm(double millimetres) const { return millimetres / 25.4 * writer_.resolution(); }

  // Rows below the table header, with room for the foot line.
  int rowsFitting(qreal height) const { return std::max(1, static_cast<int>((height - 3 * rowHeight_) / rowHeight_)); }

  // Within a column: tick box, Nr., Eintrag, Tasten.
  qreal column(int k) const {
    static constexpr double share[] = {0.0, 0.09, 0.21, 0.52};
    return half_ * share[k];
  }

  // Title, info lines and the legend; only measured when `paint` is false.
  // Returns where the table starts.
  qreal drawTitle(bool paint) {
    painter_.setFont(sheetFont(false, true, 16));
    const QFontMetricsF m(painter_.font(), &writer_);
    if (paint) painter_.drawText(QPointF(0, m.ascent()), m.elidedText(title_, Qt::ElideMiddle, page_.width()));
    painter_.setFont(sheetFont(false));
    const QFontMetricsF body(painter_.font(), &writer_);
    qreal y = m.lineSpacing() * 1.15;
    for (const QString& line : info_) {
      if (paint)
        painter_.drawText(QPointF(0, y + body.ascent()), body.elidedText(line, Qt::ElideMiddle, page_.width()));
      // Moves on in both passes, so that measuring and painting give the same start of the table.
      y += body.lineSpacing() * 1.2;
    }
    return drawLegend(y + mm(3), paint) + mm(5);
  }

  // What the keys mean, in the guidance's words: key, then its meaning
  // wrapped beside it.
  qreal drawLegend(qreal y, bool paint) {
    const QFont keyFont = sheetFont(true, true, kKeySheetPointSize - 1.5);
    const QFont wordFont = sheetFont(false, false, kKeySheetPointSize - 1.5);
    const qreal indent = mm(22);
    const QRectF room(indent, 0, page_.width() - indent, page_.height());
    for (const KeyMeaning& key : keyLegend()) {
      const QString meaning = text(key.meaning);
      // Measured with the same font, width and wrapping as the drawing below, so the text fits its
      // box.
      const QRectF box = QFontMetricsF(wordFont, &writer_).boundingRect(room, Qt::TextWordWrap, meaning);
      if (paint) {
        painter_.setFont(keyFont);
        painter_.drawText(QPointF(mm(2), y + QFontMetricsF(keyFont, &writer_).ascent()), text(key.keys));
        painter_.setFont(wordFont);
        painter_.drawText(QRectF(indent, y, room.width(), box.height()), Qt::TextWordWrap, meaning);
      }
      y += box.height() + mm(1);
    }
    if (paint) {
      painter_.setPen(QPen(Qt::gray, pen_));
      painter_.drawLine(QPointF(0, y + mm(1)), QPointF(page_.width(), y + mm(1)));
      // Text is drawn with the pen as well, so the gray must not stay set.
      painter_.setPen(QPen(Qt::black, pen_));
    }
    return y + mm(1);
  }

  // Draws rows from up to but not including to. Shading is counted from the column's own first
  // row, so both columns begin unshaded.
  void drawColumn(qreal x, qreal y, std::size_t from, std::size_t to) {
    y = drawHeader(x, y);
    for (std::size_t k = from; k < to; ++k) y = drawRow(x, y, rows_[k], (k - from) % 2 == 1);
  }

  qreal drawHeader(qreal x, qreal y) {
    painter_.setFont(sheetFont(false, true));
    const qreal base = y + QFontMetricsF(painter_.font(), &writer_).ascent();
    painter_.drawText(QPointF(x + column(1), base), QStringLiteral("Nr."));
    painter_.drawText(QPointF(x + column(2), base), QStringLiteral("Eintrag"));
    painter_.drawText(QPointF(x + column(3), base), QStringLiteral("Tasten"));
    const qreal rule = y + rowHeight_ * 0.95;
    painter_.setPen(QPen(Qt::black, pen_));
    painter_.drawLine(QPointF(x, rule), QPointF(x + half_, rule));
    return y + rowHeight_ * 1.15;
  }

  qreal drawRow(qreal x, qreal y, const KeyPressRow& row, bool shaded) {
    // Every other row shaded, so that the eye keeps to its row across it.
    if (shaded) painter_.fillRect(QRectF(x, y - rowHeight_ * 0.1, half_, rowHeight_), QColor(0xEE, 0xEE, 0xEE));
    painter_.setFont(sheetFont(false));
    const QFontMetricsF body(painter_.font(), &writer_);
    // Text is placed by its baseline, which lies one ascent below the top of the row.
    const qreal base = y + body.ascent();
    const qreal side = body.ascent() * 0.85;
    painter_.setPen(QPen(Qt::black, pen_));
    // Keeps the tick box white on a shaded row.
    painter_.setBrush(Qt::white);
    painter_.drawRect(QRectF(x + mm(0.8), base - side, side, side));
    painter_.drawText(QPointF(x + column(1), base), QString::number(row.number));
    painter_.setFont(sheetFont(true));
    painter_.drawText(QPointF(x + column(2), base), text(row.entry));
    painter_.setFont(sheetFont(true, true));
    const QFontMetricsF m(painter_.font(), &writer_);
    // Keys too long for the rest of the column are cut with an ellipsis, so they don't run into
    // the neighbouring column.
    painter_.drawText(QPointF(x + column(3), base),
                      m.elidedText(text(row.keys), Qt::ElideRight, half_ - column(3)));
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
  qreal pen_ = 1;
  qreal half_ = 0;  // a column's width
  int pages_ = 1;
};

// A track name that says only which track, instrument or role it is, not
// which song: "Track 1", "Piano", "Melody", "untitled".
bool namesTheSong(const std::string& name) {
  // Lower case, without blanks and numbers: "Track 12" is "track".
  std::string word;
  for (const char c : name) {
    // The character functions are undefined for negative values, which a plain char can have for
    // bytes beyond ASCII.
    const auto u = static_cast<unsigned char>(c);
    if (c != ' ' && !std::isdigit(u)) word += static_cast<char>(std::tolower(u));
  }
  if (word.empty() || melody::nameEvidence(name) != 0) return false;
  static const char* const kPlain[] = {"track", "spur", "voice", "stimme", "channel", "kanal", "untitled",
                                       "unbenannt", "sequence", "seq", "midi", "piano", "klavier", "instrument",
                                       "generalmidi", "gm", "new", "neu", "noname"};
  // Compares the whole word: "Piano 2" becomes "piano" and is refused, while "Piano Sonata"
  // becomes "pianosonata", which is not in the list.
  return std::none_of(std::begin(kPlain), std::end(kPlain), [&](const char* p) { return word == p; });
}

// The file's name without its extension and our prepared part's suffix.
}  // namespace

std::string keySheetTitle(const std::string& path, const melody::Song* song) {
  if (song) {
    for (const melody::Voice& voice : song->voices) {
      // Only voices of track 1 at the front of the list are asked; the first voice of another
      // track ends the search, and the title comes from the path.
      if (voice.track != 1) break;
      if (namesTheSong(voice.trackName)) return text(voice.trackName).simplified().toStdString();
    }
  }
  return melody::songName(path);
}

std::string keySheetInfoLine(std::int64_t tempo, int entries) {
  // The tempo is in microseconds per quarter note: 500000 gives 60000000 / 500000 = 120. Zero or a
  // negative value gives 0 instead of a division.
  const long bpm = tempo > 0 ? std::lround(60'000'000.0 / static_cast<double>(tempo)) : 0;
  return "Tempo: " + std::to_string(bpm) + " Viertel pro Minute · " + std::to_string(entries) +
         (entries == 1 ? " Eintrag" : " Einträge");
}

void saveKeySheetAsPdf(const NoteList& list, const std::string& title, std::int64_t tempo, const std::string& path,
                       const std::string& part) {
  // Returns the exception instead of throwing it, so that each throw stays visible where it
  // happens.
  const auto failed = [&](const std::string& why) {
    return EPdfSave("Die PDF-Datei „" + path + "“ kann nicht gespeichert werden: " + why);
  };
  // Opened before any drawing, so a path that can't be written fails at once.
  AtomicFile file(path);
  if (file.error() != 0) throw failed(file.message());
  // Drawn in memory (a sheet is a few kilobytes) and written through the
  // temporary file's checked writes: no name of it passes through a QString,
  // which could not hold a folder's name that isn't UTF-8.
  QBuffer pdf;
  pdf.open(QIODevice::WriteOnly);
  {
    // The inner block destroys the writer before the buffer is read.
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
  // A complete PDF ends with this marker, apart from white space. Without it the data is refused
  // before anything is written to the file.
  if (!bytes.trimmed().endsWith("%%EOF")) throw failed("die Datei kann nicht geschrieben werden");
  if (!file.write({reinterpret_cast<const std::uint8_t*>(bytes.constData()), static_cast<std::size_t>(bytes.size())}))
    throw failed(file.message() + " Eine alte Datei dieses Namens bleibt, wie sie war.");
  if (file.commit() != 0) throw failed(file.message());
}

}  // namespace notenlotse
