// notenlotse-mask: makes the outline file "skin.msk" for a skin picture.
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QLocale>
#include <QPainter>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "Version.h"
#include "files/AtomicFile.h"
#include "files/FileTexts.h"
#include "files/TemporaryFiles.h"
#include "files/InputFile.h"
#include "skin/MaskFile.h"

namespace {

constexpr const char* kUsage =
    "Aufruf: notenlotse-mask [--] BILD MASKENDATEI\n"
    "        notenlotse-mask --help\n"
    "        notenlotse-mask --version\n"
    "\n"
    "Schreibt zu einem Skin-Bild (etwa skin.bmp) die passende Maskendatei\n"
    "(etwa skin.msk) mit dem Umriss des Telefons: Jeder Bildpunkt, der nicht\n"
    "reines Weiß (255, 255, 255) ist, liegt innerhalb, alles reine Weiß\n"
    "außerhalb. Durchsichtige Bildpunkte zählen als weiß.\n"
    "\n"
    "Legt man beide Dateien in den Ordner des Programms oder in den Datenordner\n"
    "des Benutzers (~/.local/share/notenlotse/), zeigt Notenlotse nur das\n"
    "Telefon, ohne den weißen Hintergrund.\n"
    "\n"
    "Nur eine gewöhnliche Datei wird ersetzt: Ist MASKENDATEI ein Gerät, eine\n"
    "Pipe, ein Ordner oder dieselbe Datei wie BILD, bleibt sie unangetastet.\n"
    "\n"
    "Bilder mit mehr als 4.194.304 Bildpunkten (etwa 2048 × 2048) oder mehr\n"
    "als 16.384 an einer Seite werden abgelehnt.\n"
    "\n"
    "Rückgabewert: 0 bei Erfolg, 1 wenn das Bild nicht gelesen oder die\n"
    "Maskendatei nicht geschrieben werden kann (dann bleibt die Datei, wie sie\n"
    "war), 2 bei falschem Aufruf.\n";

QString why(const QImageReader& reader) {
  switch (reader.error()) {
    case QImageReader::FileNotFoundError: return QStringLiteral("Datei nicht gefunden");
    case QImageReader::DeviceError: return QStringLiteral("Datei lässt sich nicht lesen");
    case QImageReader::UnsupportedFormatError: return QStringLiteral("kein bekanntes Bildformat");
    case QImageReader::InvalidDataError: return QStringLiteral("Bilddaten fehlerhaft");
    default: return reader.errorString();
  }
}

// File names are taken byte for byte as given, whatever their encoding;
// messages show them the same way.
int complain(const QString& before, const char* name, const QString& after) {
  std::fprintf(stderr, "notenlotse-mask: %s%s%s\n", before.toLocal8Bit().constData(), name,
               after.toLocal8Bit().constData());
  return 1;
}

QString systemError(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

const QString kNothingWritten = QStringLiteral(" Es wurde keine Maskendatei geschrieben.");

// A phone's picture fits on a screen; these bound what a picture, its mask
// and the mask file's bytes take, whatever the picture shows.
constexpr int kLongestSide = 16384;
constexpr int kSquareSide = 2048;
constexpr qint64 kMostPixels = qint64{kSquareSide} * kSquareSide;

bool tooLarge(const QSize& size) {
  return size.width() > kLongestSide || size.height() > kLongestSide ||
         qint64{size.width()} * size.height() > kMostPixels;
}

QString german(qint64 n) { return QLocale(QLocale::German).toString(n); }

// The picture's pixels as 32-bit RGB on white, a band of rows at a time, for
// a reader that goes down the rows: a whole copy would take four bytes a
// pixel beside the picture. Transparent parts show nothing, so they count
// as the white background.
class PixelRows {
 public:
  explicit PixelRows(const QImage& picture) : picture_(picture) {}

  QRgb pixel(int x, int y) {
    if (y < top_ || y >= top_ + band_.height()) load(y);
    return reinterpret_cast<const QRgb*>(band_.constScanLine(y - top_))[x];
  }

 private:
  static constexpr int kBandRows = 64;

  void load(int y) {
    top_ = y;
    const int rows = std::min(kBandRows, picture_.height() - y);
    if (picture_.hasAlphaChannel()) {
      band_ = QImage(picture_.width(), rows, QImage::Format_RGB32);
      band_.fill(Qt::white);
      QPainter(&band_).drawImage(0, -y, picture_);
    } else {
      band_ = picture_.copy(0, y, picture_.width(), rows).convertToFormat(QImage::Format_RGB32);
    }
  }

  const QImage& picture_;
  QImage band_;
  int top_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
  if (const auto status = notenlotse::answerHelpOrVersion(argc, argv, "notenlotse-mask", kUsage)) return *status;
  // Qt sees the program's name alone: a picture named like one of its
  // options stays a picture. "--" before the names ends the options.
  int qtArgc = 1;
  QCoreApplication app(qtArgc, argv);
  const int first = argc > 1 && std::strcmp(argv[1], "--") == 0 ? 2 : 1;
  if (argc - first != 2) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  const char* picturePath = argv[first];
  const char* maskPath = argv[first + 1];

  if (std::strcmp(picturePath, maskPath) == 0)
    return complain(QStringLiteral("Bild und Maskendatei sind dieselbe Datei „"), picturePath,
                    QStringLiteral("“; das Bild würde überschrieben.") + kNothingWritten);

  // A FIFO without a writer can't hold us; only a regular file is read.
  notenlotse::InputFile pictureInput(picturePath);
  const struct stat& pictureStat = pictureInput.status();
  QString unreadable;
  if (pictureInput.error() != 0) {
    unreadable = QString::fromLocal8Bit(
        notenlotse::errnoText(pictureInput.error(), notenlotse::ErrnoWording::readingCause).c_str());
  } else if (!pictureInput.regular()) {
    unreadable = QString::fromStdString(notenlotse::kindOf(pictureStat.st_mode)) + QStringLiteral(", keine Bilddatei");
  }
  if (!unreadable.isEmpty())
    return complain(QStringLiteral("Das Bild „"), picturePath,
                    QStringLiteral("“ kann nicht gelesen werden (%1).").arg(unreadable) + kNothingWritten);

  // The picture itself under another name is not replaced; nor is anything
  // but a regular file (AtomicFile refuses the rest, links included).
  struct stat maskStat {};
  const bool maskThere = ::stat(maskPath, &maskStat) == 0;
  if (maskThere && maskStat.st_dev == pictureStat.st_dev && maskStat.st_ino == pictureStat.st_ino)
    return complain(QStringLiteral("Bild und Maskendatei sind dieselbe Datei („"), maskPath,
                    QStringLiteral("“ ist nur ein anderer Name für das Bild); das Bild würde überschrieben.") +
                        kNothingWritten);
  notenlotse::TemporaryFiles::removeOnSignals();
  notenlotse::AtomicFile maskFile(maskPath);
  if (maskFile.refused()) {
    // A link to a FIFO, a device or a folder is named by what it leads to.
    const mode_t there = S_ISLNK(maskFile.targetMode()) && maskThere && !S_ISREG(maskStat.st_mode)
                             ? maskStat.st_mode
                             : maskFile.targetMode();
    return complain(QStringLiteral("Die Maskendatei „"), maskPath,
                    QStringLiteral("“ kann nicht geschrieben werden (dort ist %1, keine gewöhnliche Datei; "
                                   "sie bleibt, wie sie ist).")
                        .arg(QString::fromStdString(notenlotse::kindOf(there))));
  }

  QFile pictureFile;
  if (!pictureFile.open(pictureInput.release(), QIODevice::ReadOnly, QFileDevice::AutoCloseHandle))
    return complain(QStringLiteral("Das Bild „"), picturePath,
                    QStringLiteral("“ kann nicht gelesen werden (%1).").arg(pictureFile.errorString()) +
                        kNothingWritten);
  // The name's ending picks the format first, as for a file opened by name.
  QImageReader reader(&pictureFile, QFileInfo(QFile::decodeName(picturePath)).suffix().toLower().toLatin1());
  // The header alone tells the size: a picture of a few kilobytes may
  // unpack to gigabytes, so the size is checked before any pixel is read.
  if (const QSize size = reader.size(); size.isValid() && tooLarge(size))
    return complain(QStringLiteral("Das Bild „"), picturePath,
                    QStringLiteral("“ ist mit %1 × %2 Bildpunkten zu groß für eine Maske: erlaubt sind "
                                   "höchstens %3 Bildpunkte (etwa %4 × %4) und %5 an einer Seite.")
                            .arg(german(size.width()), german(size.height()), german(kMostPixels),
                                 german(kSquareSide), german(kLongestSide)) +
                        kNothingWritten);
  const QImage picture = reader.read();
  if (picture.isNull())
    return complain(QStringLiteral("Das Bild „"), picturePath,
                    QStringLiteral("“ kann nicht gelesen werden (%1).").arg(why(reader)) + kNothingWritten);

  PixelRows rows(picture);
  const auto rects = notenlotse::maskFromPixels(picture.width(), picture.height(), [&](int x, int y) {
    return (rows.pixel(x, y) & 0xFFFFFFu) != 0xFFFFFFu;
  });
  if (rects.empty())
    return complain(QStringLiteral("Das Bild „"), picturePath,
                    QStringLiteral("“ ist ganz weiß; ein leerer Umriss würde das Fenster unsichtbar machen.") +
                        kNothingWritten);

  const std::vector<std::uint8_t> bytes = notenlotse::writeMask(rects);
  maskFile.write(bytes);
  if (const int error = maskFile.commit())
    return complain(QStringLiteral("Die Maskendatei „"), maskPath,
                    QStringLiteral("“ kann nicht geschrieben werden (%1).").arg(systemError(error)));
  std::printf("%s: %zu Rechtecke, %zu Bytes\n", maskPath, rects.size(), bytes.size());
  return 0;
}
