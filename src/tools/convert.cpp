// notenlotse-convert: the note list of a MIDI file, or the keys to press for
// each of its entries, on standard output.
#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>
#include <vector>

#include "Version.h"
#include "files/InputFile.h"
#include "guidance/KeyPressList.h"
#include "midi/Conversion.h"
#include "files/FileTexts.h"
#include "midi/InOutError.h"

namespace {

// The return values promised at the end are the ones main produces, so a change to either has to
// be made in both.
constexpr const char* kUsage =
    "Aufruf: notenlotse-convert [--] DATEI\n"
    "        notenlotse-convert --keys [--] DATEI\n"
    "        notenlotse-convert --help\n"
    "        notenlotse-convert --version\n"
    "\n"
    "Liest eine MIDI-Datei mit einer Melodie und gibt die Notenliste aus,\n"
    "wie Notenlotse sie beim Öffnen zeigt: sechs Kopfzeilen, dann eine Zeile\n"
    "je Note oder Pause (höchstens 49).\n"
    "\n"
    "Mit --keys kommt statt der Notenliste die Tastenfolge zum Eintippen:\n"
    "je Note oder Pause eine Zeile mit ihrer Nummer, einem Tabulator, der\n"
    "Zeile aus der Notenliste, einem Tabulator und den Tasten in der\n"
    "Reihenfolge, in der sie zu drücken sind, durch Leerzeichen getrennt:\n"
    "  *        Halbton umschalten\n"
    "  #        Oktave weiterschalten (jedes # ein Tastendruck)\n"
    "  1 ... 7  die Note C, D, E, F, G, A oder H\n"
    "  9        Pause\n"
    "Beispiel: \"3<TAB>D  2(1/8)<TAB>* # 2\". Lassen sich für eine Note die\n"
    "Tasten nicht bestimmen, steht in ihrer Zeile und in allen folgenden\n"
    "statt der Tasten die Fehlermeldung.\n"
    "\n"
    "-- beendet die Optionen: was danach folgt, ist der Dateiname, auch wenn\n"
    "er mit - beginnt.\n"
    "\n"
    "Rückgabewert: 0 bei Erfolg, 1 bei einem Dateifehler oder wenn die Ausgabe\n"
    "nicht geschrieben werden kann (die bis dahin erzeugten Zeilen werden\n"
    "ausgegeben, die Meldung steht mit dem Dateinamen davor auf der\n"
    "Standardfehlerausgabe), 2 bei falschem Aufruf oder einer unbekannten\n"
    "Option, 3 wenn mit --keys für eine Note die Tasten nicht bestimmt werden\n"
    "können.\n";

// False when the lines could not all be written (a full disk, a closed pipe).
bool printLines(const std::vector<std::string>& lines) {
  // The results of the single writes are not looked at here; the stream's error flag keeps a
  // failure until the return below asks for it.
  for (const auto& line : lines) {
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fputc('\n', stdout);
  }
  // Both tests are needed: the flush reports what was still buffered, while ferror also tells of a
  // write that failed earlier, when a long output had already emptied the buffer.
  return std::fflush(stdout) == 0 && !std::ferror(stdout);
}

// True when the file's first four bytes are "MThd"; false too when it can't
// be read (the conversion has reported that already).
bool startsWithMThd(const std::string& path) {
  notenlotse::InputFile file(path.c_str());
  char head[4] = {};
  std::size_t got = 0;
  // The order matters: nothing is read unless the file is a regular one, and memcmp counts only
  // when all four bytes arrived, so a file of three bytes gives false.
  return file.regular() && file.readUpTo(head, sizeof head, got) && got == sizeof head &&
         std::memcmp(head, "MThd", sizeof head) == 0;
}

// Most MIDI files are not one clean melody; say where the way out is.
void hintAtPrepare(const std::string& path, const notenlotse::NoteList& list, int fileErrorCode) {
  // A file that ended too early was still opened and read in part, so it can get the hint; after
  // other errors the message about the file has to do.
  const bool opened = fileErrorCode == 0 || fileErrorCode == notenlotse::kReadBeyondEnd;
  if (!opened) return;
  std::string why;
  // The missing "MThd" is asked for first because such a file may well give an empty list too, and
  // then this is the more useful reason. A file with the mark and at least one entry gets no hint.
  if (!startsWithMThd(path)) why = "Die Datei beginnt nicht mit „MThd“ und ist wohl keine MIDI-Datei.";
  else if (notenlotse::entryCount(list) == 0) why = "Die Notenliste hat keinen Eintrag.";
  else return;
  std::cerr << "Hinweis: " << why << "\n"
            << "Dateien mit mehreren Stimmen, Akkorden, laufendem Status oder Noten außerhalb der\n"
            << "drei Oktaven des Handys bereitet „notenlotse-prepare EINGABE AUSGABE“ so auf,\n"
            << "dass Notenlotse sie genau so liest, wie sie klingen.\n";
}

}  // namespace

int main(int argc, char** argv) {
  if (const auto status = notenlotse::answerHelpOrVersion(argc, argv, "notenlotse-convert", kUsage)) return *status;
  // Options come before the file; "--" ends them, so any name can be given.
  bool keys = false;
  std::vector<std::string> files;
  bool options = true, unknownOption = false;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (options && arg == "--") {
      options = false;
    } else if (options && arg == "--keys" && files.empty()) {
      // Counts only before the file name. After it, "--keys" falls through to the next branch and
      // makes the call a wrong one.
      keys = true;
    } else if (options && arg.size() > 1 && arg[0] == '-') {
      unknownOption = true;
    } else {
      // A lone "-" lands here as well, since an option needs more than one character; after "--"
      // every argument does.
      files.push_back(arg);
    }
  }
  if (unknownOption || files.size() != 1) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  const std::string& path = files.front();

  // Declared outside the try block, so that the lines made before an error are still there to be
  // printed.
  notenlotse::NoteList list;
  notenlotse::Converter converter;
  std::int32_t noteIndex = 0;
  int status = 0;
  int fileErrorCode = 0;
  std::string fileError;
  try {
    notenlotse::convertFile(converter, path, list, noteIndex);
  } catch (const notenlotse::InOutError& e) {
    fileError = notenlotse::boxText(e.what());
    fileErrorCode = e.code();
    status = 1;
  }
  bool written;
  if (keys) {
    const auto keyList = notenlotse::keyPressList(list);
    written = printLines(keyList.lines);
    // A file error keeps its status 1; 3 is given only when the file itself was read without one.
    if (status == 0 && keyList.failed) status = 3;
  } else {
    written = printLines(list.lines());
  }
  // Comes after the lines, which printLines has already flushed, so on a terminal the message
  // stands below them.
  if (!fileError.empty()) std::cerr << "notenlotse-convert: " << path << ": " << fileError << '\n';
  hintAtPrepare(path, list, fileErrorCode);
  if (!written) {
    std::cerr << "Die Ausgabe konnte nicht geschrieben werden.\n";
    // An earlier 1 or 3 is kept, as it names the first thing that went wrong.
    if (status == 0) status = 1;
  }
  return status;
}
