/*
 * Turns errno values and file modes into German wording. errnoText() chooses by wording first and
 * by error second: the two fragment wordings return within the first switch, the two sentence
 * wordings share the second. Sentences bring their full stop and fragments have none, a difference
 * boxText() evens out for the error box.
 */
#include "files/FileTexts.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>

namespace notenlotse {

std::string errnoText(int err, ErrnoWording wording) {
  // Copied at once, as a later strerror() call may overwrite the text.
  const std::string system = std::strerror(err);
  switch (wording) {
    case ErrnoWording::readingPredicate:
      // The player names the file before: a missing folder is a missing file.
      if (err == ENOENT || err == ENOTDIR) return "wurde nicht gefunden";
      if (err == EACCES || err == EPERM) return "darf nicht gelesen werden";
      return "kann nicht gelesen werden: " + system;
    case ErrnoWording::readingCause:
      if (err == ENOENT) return "Datei nicht gefunden";
      if (err == EACCES || err == EPERM) return "keine Leseberechtigung";
      return system;
    case ErrnoWording::writing:
    case ErrnoWording::reading: break;
  }
  const bool writing = wording == ErrnoWording::writing;
  switch (err) {
    case ENOENT: return writing ? "Der Ordner existiert nicht." : "Die Datei wurde nicht gefunden.";
    case ENOTDIR: return "Ein Teil des Pfades ist kein Ordner.";
    case EACCES:
    case EPERM: return writing ? "Dort darf nicht geschrieben werden." : "Die Datei darf nicht gelesen werden.";
    case EISDIR: return "Das ist ein Ordner, keine Datei.";
    case ENOSPC: return "Der Datenträger ist voll.";
    case EDQUOT: return "Das Speicherkontingent ist erschöpft.";
    case EROFS: return "Der Datenträger ist schreibgeschützt.";
    case ENAMETOOLONG: return "Der Dateiname ist zu lang.";
    case EFBIG: return "Die Datei würde größer, als erlaubt ist.";
    case EIO: return "Ein-/Ausgabefehler des Datenträgers.";
    default: return (writing ? "Schreibfehler: " : "Lesefehler: ") + system + ".";
  }
}

// Each text has its article, so that it fits after "Dort ist ". A regular file's mode would reach
// the last line too: rule it out before calling.
std::string kindOf(mode_t mode) {
  if (S_ISLNK(mode)) return "ein symbolischer Verweis";
  if (S_ISDIR(mode)) return "ein Ordner";
  if (S_ISFIFO(mode)) return "eine benannte Pipe (FIFO)";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "eine Gerätedatei";
  if (S_ISSOCK(mode)) return "ein Socket";
  return "keine gewöhnliche Datei";
}

std::string fileMessage(const std::string& path, const std::string& cause) { return "„" + path + "“: " + cause; }

std::string boxText(std::string_view message) {
  std::string text(message);
  // The cast is for UTF-8: the closing “ ends in byte 0x9C, which is negative as a signed char and
  // would then get no full stop.
  if (!text.empty() && static_cast<unsigned char>(text.back()) > '.') text += '.';
  return text;
}

}  // namespace notenlotse
