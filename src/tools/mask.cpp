// notenlotse-mask: makes the outline file "skin.msk" for a skin picture.
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "Version.h"
#include "platform/InputFile.h"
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
    "Nur eine gewöhnliche Datei wird ersetzt: Ist MASKENDATEI ein Gerät, eine\n"
    "Pipe, ein Ordner oder dieselbe Datei wie BILD, bleibt sie unangetastet.\n"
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

// What kind of thing other than a regular file stands at a path.
QString kindOf(mode_t mode) {
  if (S_ISDIR(mode)) return QStringLiteral("ein Ordner");
  if (S_ISFIFO(mode)) return QStringLiteral("eine benannte Pipe (FIFO)");
  if (S_ISCHR(mode) || S_ISBLK(mode)) return QStringLiteral("eine Gerätedatei");
  if (S_ISSOCK(mode)) return QStringLiteral("ein Socket");
  return QStringLiteral("keine gewöhnliche Datei");
}

class Fd {
 public:
  explicit Fd(int fd = -1) : fd_(fd) {}
  ~Fd() {
    if (fd_ >= 0) ::close(fd_);
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int get() const { return fd_; }
  int release() { return std::exchange(fd_, -1); }

 private:
  int fd_;
};

// Writes `bytes` to a temporary file beside `target` and renames it over
// `target`, so that a failure leaves the old file as it was. A link is
// followed, so the link stays and its file gets the new content. 0 or errno.
int writeReplacing(const std::string& target, const std::vector<std::uint8_t>& bytes) {
  std::string dest = target;
  struct stat st {};
  if (::lstat(target.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
    if (char* real = ::realpath(target.c_str(), nullptr)) {
      dest = real;
      std::free(real);
    }
  }
  mode_t mode = 0;
  if (::stat(dest.c_str(), &st) == 0) {
    mode = st.st_mode & 07777;
  } else {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    mode = 0666 & ~mask;
  }

  std::string temp = dest + ".XXXXXX";
  Fd fd(::mkostemp(temp.data(), O_CLOEXEC));
  if (fd.get() < 0) return errno;
  int error = 0;
  if (::fchmod(fd.get(), mode) != 0) error = errno;
  for (std::size_t done = 0; error == 0 && done < bytes.size();) {
    const ssize_t n = ::write(fd.get(), bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) error = errno;
    else done += static_cast<std::size_t>(n);
  }
  if (error == 0 && ::fsync(fd.get()) != 0) error = errno;
  if (::close(fd.release()) != 0 && error == 0) error = errno;
  if (error == 0 && ::rename(temp.c_str(), dest.c_str()) != 0) error = errno;
  if (error != 0) ::unlink(temp.c_str());
  return error;
}

const QString kNothingWritten = QStringLiteral(" Es wurde keine Maskendatei geschrieben.");

}  // namespace

int main(int argc, char** argv) {
  if (const auto status = notenlotse::answerHelpOrVersion(argc, argv, "notenlotse-mask", kUsage)) return *status;
  QCoreApplication app(argc, argv);
  if (argc != 3) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  const char* picturePath = argv[1];
  const char* maskPath = argv[2];

  if (std::strcmp(picturePath, maskPath) == 0)
    return complain(QStringLiteral("Bild und Maskendatei sind dieselbe Datei „"), picturePath,
                    QStringLiteral("“; das Bild würde überschrieben.") + kNothingWritten);

  // A FIFO without a writer can't hold us; only a regular file is read.
  notenlotse::InputFile pictureInput(picturePath);
  const struct stat& pictureStat = pictureInput.status();
  QString unreadable;
  if (pictureInput.fd() < 0) {
    const int error = pictureInput.error();
    unreadable = error == ENOENT ? QStringLiteral("Datei nicht gefunden")
                 : error == EACCES || error == EPERM ? QStringLiteral("keine Leseberechtigung")
                                                     : systemError(error);
  } else if (pictureInput.error() != 0) {
    unreadable = systemError(pictureInput.error());
  } else if (!pictureInput.regular()) {
    unreadable = kindOf(pictureStat.st_mode) + QStringLiteral(", keine Bilddatei");
  }
  if (!unreadable.isEmpty())
    return complain(QStringLiteral("Das Bild „"), picturePath,
                    QStringLiteral("“ kann nicht gelesen werden (%1).").arg(unreadable) + kNothingWritten);

  // Only a regular file is replaced: renaming over a device, a pipe or a
  // folder would take it away from everyone who uses it.
  struct stat maskStat {};
  if (::stat(maskPath, &maskStat) == 0) {
    if (!S_ISREG(maskStat.st_mode))
      return complain(QStringLiteral("Die Maskendatei „"), maskPath,
                      QStringLiteral("“ kann nicht geschrieben werden (dort ist %1, keine gewöhnliche Datei; "
                                     "sie bleibt, wie sie ist).")
                          .arg(kindOf(maskStat.st_mode)));
    if (maskStat.st_dev == pictureStat.st_dev && maskStat.st_ino == pictureStat.st_ino)
      return complain(QStringLiteral("Bild und Maskendatei sind dieselbe Datei („"), maskPath,
                      QStringLiteral("“ ist nur ein anderer Name für das Bild); das Bild würde überschrieben.") +
                          kNothingWritten);
  }

  QFile pictureFile;
  if (!pictureFile.open(pictureInput.release(), QIODevice::ReadOnly, QFileDevice::AutoCloseHandle))
    return complain(QStringLiteral("Das Bild „"), picturePath,
                    QStringLiteral("“ kann nicht gelesen werden (%1).").arg(pictureFile.errorString()) +
                        kNothingWritten);
  // The name's ending picks the format first, as for a file opened by name.
  QImageReader reader(&pictureFile, QFileInfo(QFile::decodeName(picturePath)).suffix().toLower().toLatin1());
  QImage picture = reader.read();
  if (picture.isNull())
    return complain(QStringLiteral("Das Bild „"), picturePath,
                    QStringLiteral("“ kann nicht gelesen werden (%1).").arg(why(reader)) + kNothingWritten);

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
    return complain(QStringLiteral("Das Bild „"), picturePath,
                    QStringLiteral("“ ist ganz weiß; ein leerer Umriss würde das Fenster unsichtbar machen.") +
                        kNothingWritten);

  const std::vector<std::uint8_t> bytes = notenlotse::writeMask(rects);
  if (const int error = writeReplacing(maskPath, bytes))
    return complain(QStringLiteral("Die Maskendatei „"), maskPath,
                    QStringLiteral("“ kann nicht geschrieben werden (%1).").arg(systemError(error)));
  std::printf("%s: %zu Rechtecke, %zu Bytes\n", maskPath, rects.size(), bytes.size());
  return 0;
}
