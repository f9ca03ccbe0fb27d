// notenlotse-prepare: turns an everyday MIDI file into one that Notenlotse
// reads exactly as it sounds.
#include <charconv>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "Version.h"
#include "files/AtomicFile.h"
#include "files/TemporaryFiles.h"
#include "melody/Melody.h"

namespace {

namespace melody = notenlotse::melody;

constexpr const char* kUsage =
    "Aufruf: notenlotse-prepare [--stimme N] [--ab N] [--] EINGABE AUSGABE\n"
    "        notenlotse-prepare --stimmen EINGABE\n"
    "        notenlotse-prepare --help\n"
    "        notenlotse-prepare --version\n"
    "\n"
    "Macht aus einer beliebigen MIDI-Datei eine, die Notenlotse genau so\n"
    "liest, wie sie klingt: eine Stimme, eine Note zugleich, im Tonumfang\n"
    "des Handys (drei Oktaven), höchstens 49 Noten und Pausen.\n"
    "\n"
    "  --stimmen EINGABE  listet die Stimmen der Datei (Nummer, Spur, Kanal,\n"
    "                     Instrument, Notenzahl, Tonumfang)\n"
    "  --stimme N         nimmt Stimme N dieser Liste; ohne die Angabe die\n"
    "                     Stimme, die am ehesten die Melodie ist (fast nur\n"
    "                     einzelne Töne, die meisten Noten ab dem mittleren C;\n"
    "                     Kanal 10 ist Schlagzeug und nie die Melodie)\n"
    "  --ab N             beginnt den Abschnitt bei Note N der Melodie\n"
    "                     (ab 1); der Bericht nennt, wo der nächste beginnt\n"
    "  --                 beendet die Optionen (für Namen, die mit - beginnen)\n"
    "\n"
    "Was geändert wurde (Akkorde auf den obersten Ton, Überlappungen gekürzt,\n"
    "Transposition um ganze Oktaven, zu lange Noten geteilt …), steht im\n"
    "Bericht auf der Standardfehlerausgabe.\n"
    "\n"
    "Rückgabewert: 0 bei Erfolg, 1 wenn die Eingabe nicht gelesen oder die\n"
    "Ausgabe nicht geschrieben werden kann (dann wird nichts geschrieben),\n"
    "2 bei falschem Aufruf.\n";

int usage() {
  std::fputs(kUsage, stderr);
  return 2;
}

bool parseNumber(std::string_view text, int& out) {
  int v = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  if (ec != std::errc() || end != text.data() + text.size() || v < 1) return false;
  out = v;
  return true;
}

void printLine(std::FILE* to, const std::string& line) {
  std::fwrite(line.data(), 1, line.size(), to);
  std::fputc('\n', to);
}

int fail(const std::string& message) {
  std::fprintf(stderr, "notenlotse-prepare: %s\n", message.c_str());
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (const auto status = notenlotse::answerHelpOrVersion(argc, argv, "notenlotse-prepare", kUsage)) return *status;
  if (argc == 3 && std::strcmp(argv[1], "--stimmen") == 0) {
    try {
      const auto song = melody::readSongFile(argv[2]);
      for (std::size_t i = 0; i < song.voices.size(); ++i)
        printLine(stdout, melody::voiceLine(song.voices[i], static_cast<int>(i) + 1));
      if (song.voices.empty()) return fail(std::string("„") + argv[2] + "“: Die Datei enthält keine Noten.");
      const int suggested = melody::suggestVoice(song);
      if (suggested >= 0) std::fprintf(stdout, "Vorschlag: Stimme %d\n", suggested + 1);
      return std::fflush(stdout) == 0 ? 0 : fail("Die Ausgabe konnte nicht geschrieben werden.");
    } catch (const melody::MelodyError& e) {
      return fail(e.what());
    }
  }

  melody::PrepareOptions options;
  int i = 1;
  for (; i < argc && std::strncmp(argv[i], "--", 2) == 0; i += 2) {
    // "--" ends the options: a file may be called "--ab".
    if (std::strcmp(argv[i], "--") == 0) {
      ++i;
      break;
    }
    if (i + 1 >= argc) return usage();
    int n = 0;
    if (!parseNumber(argv[i + 1], n)) return usage();
    if (std::strcmp(argv[i], "--stimme") == 0) options.voice = n - 1;
    else if (std::strcmp(argv[i], "--ab") == 0) options.startNote = n;
    else return usage();
  }
  if (argc - i != 2) return usage();
  const std::string input = argv[i], output = argv[i + 1];
  // Ended while writing, the run takes its temporary file along.
  notenlotse::TemporaryFiles::removeOnSignals();
  if (notenlotse::AtomicFile::sameFile(input, output))
    return fail("„" + output + "“: " + notenlotse::AtomicFile::kWouldOverwriteInput);

  try {
    const auto song = melody::readSongFile(input);
    melody::Prepared prepared;
    try {
      prepared = melody::prepare(song, options);
    } catch (const melody::MelodyError& e) {
      throw melody::MelodyError("„" + input + "“: " + e.what());
    }
    melody::writeFileAtomically(output, melody::writeMidi(prepared));
    for (const auto& line : melody::reportLines(song, prepared.report)) printLine(stderr, line);
    if (prepared.report.nextNote)
      std::fprintf(stderr, "Weiter mit: notenlotse-prepare%s --ab %d EINGABE AUSGABE\n",
                   options.voice >= 0 ? (" --stimme " + std::to_string(options.voice + 1)).c_str() : "",
                   prepared.report.nextNote);
    return 0;
  } catch (const melody::MelodyError& e) {
    return fail(e.what());
  }
}
