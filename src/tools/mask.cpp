// notenlotse-mask: makes the outline file "skin.msk" for a skin picture.
#include <QCoreApplication>
#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <QSaveFile>
#include <QStringList>

#include <cstdio>

#include "Version.h"
#include "platform/MaskFile.h"

namespace {

constexpr const char* kUsage =
    "Aufruf: notenlotse-mask BILD MASKENDATEI\n"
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
    "Rückgabewert: 0 bei Erfolg, 1 wenn das Bild nicht gelesen oder die\n"
    "Maskendatei nicht geschrieben werden kann (dann bleibt die Datei, wie sie\n"
    "war), 2 bei falschem Aufruf.\n";

QString why(const QImageReader& reader) {
  switch (reader.error()) {
    case QImageReader::FileNotFoundError: return QStringLiteral("Datei nicht gefunden");
    case QImageReader::DeviceError: return QStringLiteral("Datei lässt sich nicht öffnen");
    case QImageReader::UnsupportedFormatError: return QStringLiteral("kein bekanntes Bildformat");
    case QImageReader::InvalidDataError: return QStringLiteral("Bilddaten fehlerhaft");
    default: return reader.errorString();
  }
}

int complain(const QString& message) {
  std::fprintf(stderr, "notenlotse-mask: %s\n", qPrintable(message));
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (const auto status = notenlotse::answerHelpOrVersion(argc, argv, "notenlotse-mask", kUsage)) return *status;
  QCoreApplication app(argc, argv);
  const QStringList args = app.arguments().mid(1);
  if (args.size() != 2) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  const QString& picturePath = args[0];
  const QString& maskPath = args[1];

  QImageReader reader(picturePath);
  QImage picture = reader.read();
  if (picture.isNull())
    return complain(QStringLiteral("Das Bild „%1“ kann nicht gelesen werden (%2). Es wurde keine Maskendatei geschrieben.")
                        .arg(picturePath, why(reader)));

  // Transparent parts show nothing, so they count as the white background.
  if (picture.hasAlphaChannel()) {
    QImage onWhite(picture.size(), QImage::Format_RGB32);
    onWhite.fill(Qt::white);
    QPainter(&onWhite).drawImage(0, 0, picture);
    picture = onWhite;
  } else {
    picture = picture.convertToFormat(QImage::Format_RGB32);
  }

  const auto rects = notenlotse::maskFromPixels(picture.width(), picture.height(), [&](int x, int y) {
    return (picture.pixel(x, y) & 0xFFFFFFu) != 0xFFFFFFu;
  });
  if (rects.empty())
    return complain(QStringLiteral("Das Bild „%1“ ist ganz weiß; ein leerer Umriss würde das Fenster unsichtbar machen. "
                                   "Es wurde keine Maskendatei geschrieben.")
                        .arg(picturePath));

  const std::vector<std::uint8_t> bytes = notenlotse::writeMask(rects);
  QSaveFile out(maskPath);
  if (!out.open(QIODevice::WriteOnly) ||
      out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<qint64>(bytes.size())) !=
          static_cast<qint64>(bytes.size()) ||
      !out.commit())
    return complain(QStringLiteral("Die Maskendatei „%1“ kann nicht geschrieben werden (%2).")
                        .arg(maskPath, out.errorString()));
  std::printf("%s: %zu Rechtecke, %zu Bytes\n", qPrintable(maskPath), rects.size(), bytes.size());
  return 0;
}
