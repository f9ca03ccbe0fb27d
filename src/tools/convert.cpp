// notenlotse-convert: the note list of a MIDI file on standard output.
#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>

#include "midi/Conversion.h"
#include "midi/InOutError.h"

namespace {

constexpr const char* kUsage =
    "Aufruf: notenlotse-convert DATEI\n"
    "\n"
    "Liest eine MIDI-Datei mit einer Melodie und gibt die Notenliste aus,\n"
    "wie Notenlotse sie beim Öffnen zeigt: sechs Kopfzeilen, dann eine Zeile\n"
    "je Note oder Pause (höchstens 49).\n"
    "\n"
    "Rückgabewert: 0 bei Erfolg, 1 bei einem Dateifehler (die bis dahin\n"
    "erzeugten Zeilen werden ausgegeben, die Meldung steht auf der\n"
    "Standardfehlerausgabe), 2 bei falschem Aufruf.\n";

void printLines(const notenlotse::NoteList& list) {
  for (const auto& line : list.lines()) {
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fputc('\n', stdout);
  }
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
    std::fputs(kUsage, stdout);
    return 0;
  }
  if (argc != 2) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  notenlotse::NoteList list;
  notenlotse::Converter converter;
  std::int32_t noteIndex = 0;
  try {
    notenlotse::convertFile(converter, argv[1], list, noteIndex);
  } catch (const notenlotse::InOutError& e) {
    printLines(list);
    std::cerr << notenlotse::boxText(e.what()) << '\n';
    return 1;
  }
  printLines(list);
  return 0;
}
