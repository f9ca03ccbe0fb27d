// notenlotse-prepare: turns an everyday MIDI file into one that Notenlotse
// reads exactly as it sounds.
#include <charconv>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "Version.h"
#include "files/AtomicFile.h"
#include "files/TemporaryFiles.h"
#include "melody/Melody.h"

namespace {

namespace melody = notenlotse::melody;

// Printed by usage() for a wrong call and handed to answerHelpOrVersion in main. The options,
// their meaning and the return values described here have to stay in step with main's parsing.
constexpr const char* kUsage =
    "Aufruf: notenlotse-prepare [--stimme N|N+M] [--abschnitt N | --ab N] [--] EINGABE AUSGABE\n"
    "        notenlotse-prepare --stimmen EINGABE\n"
    "        notenlotse-prepare [--stimme N|N+M] --abschnitte EINGABE\n"
    "        notenlotse-prepare --help\n"
    "        notenlotse-prepare --version\n"
    "\n"
    "Macht aus einer beliebigen MIDI-Datei eine, die Notenlotse genau so\n"
    "liest, wie sie klingt: eine Stimme, eine Note zugleich, im Tonumfang\n"
    "des Handys (drei Oktaven), höchstens 49 Noten und Pausen.\n"
    "\n"
    "  --stimmen EINGABE  listet die Stimmen der Datei (Nummer, Spur, Kanal,\n"
    "                     Instrument, Notenzahl, Tonumfang), dazu die\n"
    "                     Melodielinie einer Stimme mit Begleitung\n"
    "                     („Stimme 3, Oberstimme“) und Stimmen, die sich mit\n"
    "                     der Melodie abwechseln („Stimmen 2+5 im Wechsel“)\n"
    "  --stimme N         nimmt Eintrag N dieser Liste; N+M+… nimmt die\n"
    "                     Stimmen N, M, … zusammen als eine Melodie\n"
    "  --abschnitte EINGABE  listet die Abschnitte der Melodie: den Anfang,\n"
    "                     den Refrain (die Stelle, die am häufigsten\n"
    "                     wiederkommt) und die Teile, die aufeinander folgen,\n"
    "                     jeder so lang, wie das Handy fasst, und am Ende\n"
    "                     einer Phrase endend\n"
    "  --abschnitt N      nimmt Abschnitt N dieser Liste; ohne diese Option\n"
    "                     und ohne --ab den vorgeschlagenen (den Refrain,\n"
    "                     sonst den Anfang)\n"
    "  --ab N             beginnt den Abschnitt bei Note N der Melodie\n"
    "                     (ab 1); der Bericht nennt, wo der nächste beginnt\n"
    "  --                 beendet die Optionen (für Namen, die mit - beginnen)\n"
    "\n"
    "Ohne --stimme wird die Stimme vorgeschlagen, die am ehesten die Melodie\n"
    "ist; Kanal 10 ist Schlagzeug und nie die Melodie. Gewogen wird, was\n"
    "jede Stimme tut: Melodien gehen meist schrittweise, atmen in Phrasen,\n"
    "bleiben in singbarer Lage und sind durch das Lied zu hören; Begleitung\n"
    "wiederholt eine Figur Takt für Takt, folgt dem Akkord, hält Flächen\n"
    "oder schlägt nach dem Schlag an. Der Name der Spur zählt mit,\n"
    "entscheidet aber nie allein. Spielt eine Stimme Melodie und Begleitung\n"
    "zugleich, wird ihre Melodielinie vorgeschlagen; wechseln sich Stimmen\n"
    "mit der Melodie ab, alle zusammen. Der Bericht nennt die Gründe.\n"
    "Klingt keine Stimme nach einer Melodie, sagt --stimmen das\n"
    "(„Kein Vorschlag: …“), und ohne --stimme wird nichts vorbereitet.\n"
    "\n"
    "Was geändert wurde (Akkorde auf den obersten Ton, Überlappungen gekürzt,\n"
    "Transposition um ganze Oktaven, Längen auf Notenwerte des Handys\n"
    "gebracht …), steht im Bericht auf der Standardfehlerausgabe; jede Note\n"
    "und Pause dauert genau, was ihr Wert sagt, und das Tempo ist das des\n"
    "Abschnitts.\n"
    "\n"
    "Rückgabewert: 0 bei Erfolg, 1 wenn die Eingabe nicht gelesen oder die\n"
    "Ausgabe nicht geschrieben werden kann oder keine Stimme nach einer\n"
    "Melodie klingt (dann wird nichts geschrieben), 2 bei falschem Aufruf.\n";

// Returns the status for a wrong call, so that main can leave with "return usage();". The text
// goes to standard error and doesn't mix with a listing on standard output.
int usage() {
  std::fputs(kUsage, stderr);
  return 2;
}

// Accepts a whole number from 1 up and leaves `out` alone otherwise, so a caller's value survives
// a failed call.
bool parseNumber(std::string_view text, int& out) {
  int v = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  // Three ways to fail: no digits or a number too big for int sets ec; "12a" stops before the "a",
  // so end is not the text's end; "0" and "-3" parse but are below 1.
  if (ec != std::errc() || end != text.data() + text.size() || v < 1) return false;
  out = v;
  return true;
}

// Reports no failure itself; the listings find out by flushing standard output before they return
// 0.
void printLine(std::FILE* to, const std::string& line) {
  std::fwrite(line.data(), 1, line.size(), to);
  std::fputc('\n', to);
}

int fail(const std::string& message) {
  std::fprintf(stderr, "notenlotse-prepare: %s\n", message.c_str());
  return 1;
}

// The error of preparing `input`, with the way out when no voice sounds
// like a tune and none was given.
melody::MelodyError preparingFailed(const std::string& input, const melody::Song& song,
                                    const melody::PrepareOptions& options, const melody::MelodyError& e) {
  // The tests run left to right, so the voices are weighed again only when the user chose none. A
  // negative voice together with an empty `together` means just that.
  const bool none = options.voice < 0 && options.together.empty() && melody::suggest(song).noTune();
  return melody::MelodyError("„" + input + "“: " + e.what() +
                             (none ? " Mit --stimme N wird Stimme N trotzdem vorbereitet." : ""));
}

// Two nested try blocks, because the hint of preparingFailed needs the song: an error from reading
// the file goes straight to the outer handler, one from finding the sections is first reworded by
// the inner one. Both end in fail and status 1.
int listSectionsOf(const std::string& input, const melody::PrepareOptions& options) {
  try {
    const auto song = melody::readSongFile(input);
    melody::Sections found;
    try {
      found = melody::sections(song, options);
    } catch (const melody::MelodyError& e) {
      // Thrown from inside a handler, this leaves the inner try and is caught by the outer catch
      // below.
      throw preparingFailed(input, song, options, e);
    }
    for (std::size_t k = 0; k < found.list.size(); ++k)
      printLine(stdout, std::to_string(k + 1) + "  " + melody::sectionTitle(found.list[k]));
    // `suggested` counts from 0, the printed list from 1, so the number shown is the one to give
    // to --abschnitt.
    printLine(stdout, "Vorschlag: Abschnitt " + std::to_string(found.suggested + 1));
    return std::fflush(stdout) == 0 ? 0 : fail("Die Ausgabe konnte nicht geschrieben werden.");
  } catch (const melody::MelodyError& e) {
    return fail(e.what());
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (const auto status = notenlotse::answerHelpOrVersion(argc, argv, "notenlotse-prepare", kUsage)) return *status;
  // Only this exact form lists the voices. With more or fewer arguments "--stimmen" reaches the
  // option loop below, which doesn't know it and answers with the usage.
  if (argc == 3 && std::strcmp(argv[1], "--stimmen") == 0) {
    try {
      const auto song = melody::readSongFile(argv[2]);
      const auto suggested = melody::suggest(song);
      for (std::size_t i = 0; i < suggested.list.size(); ++i)
        printLine(stdout, melody::choiceLine(song, suggested.list, static_cast<int>(i)));
      if (song.voices.empty()) return fail(std::string("„") + argv[2] + "“: Die Datei enthält keine Noten.");
      // A negative entry means that nothing is suggested; the reason is printed only if that is
      // because no voice sounds like a tune.
      if (suggested.entry >= 0) {
        const auto& c = suggested.list[static_cast<std::size_t>(suggested.entry)];
        // Voices that take turns are named as --stimme takes them.
        printLine(stdout, "Vorschlag: Stimme " + (c.voices.size() > 1 ? melody::choiceNumber(c)
                                                                        : std::to_string(suggested.entry + 1)));
      } else if (suggested.noTune()) {
        printLine(stdout, "Kein Vorschlag: keine Stimme klingt nach einer Melodie (" + suggested.why + ").");
      }
      // Output is buffered, so a full disk may show only at this flush; it then turns the status
      // into 1.
      return std::fflush(stdout) == 0 ? 0 : fail("Die Ausgabe konnte nicht geschrieben werden.");
    } catch (const melody::MelodyError& e) {
      return fail(e.what());
    }
  }

  melody::PrepareOptions options;
  // `section` also records which option was given: -1 neither, 0 for --ab with its startNote, N
  // for --abschnitt N. The checks in the loop rely on these values to refuse the two together.
  options.section = -1;
  int i = 1;
  std::string voiceArg;
  const char* listSections = nullptr;
  // Each option takes one value, hence the step of two. The loop stops at the first argument
  // without "--" in front, so options after a file name are not seen as such but counted as names.
  for (; i < argc && std::strncmp(argv[i], "--", 2) == 0; i += 2) {
    // "--" ends the options: a file may be called "--ab".
    if (std::strcmp(argv[i], "--") == 0) {
      ++i;
      break;
    }
    // Keeps argv[i + 1] valid for all the branches below.
    if (i + 1 >= argc) return usage();
    int n = 0;
    if (std::strcmp(argv[i], "--stimme") == 0) {
      // "N", or voices that take turns: "2+5".
      voiceArg = argv[i + 1];
      std::string_view rest = voiceArg;
      std::vector<int> voices;
      // Takes one number off the front per round. For "2+5" the first round finds the plus at 1,
      // reads "2" and leaves "5"; the second finds no plus, reads "5" and leaves nothing, so
      // `voices` becomes {1, 4}, counted from 0.
      for (std::size_t plus; !rest.empty(); rest = plus == std::string_view::npos ? "" : rest.substr(plus + 1)) {
        plus = rest.find('+');
        if (!parseNumber(rest.substr(0, plus), n)) return usage();
        voices.push_back(n - 1);
        // Refuses a plus at the end: for "2+" the rest would be empty and the loop would stop as
        // if "2" had been given.
        if (plus == rest.size() - 1) return usage();
      }
      // An empty value never enters the loop above, so it is refused here.
      if (voices.empty()) return usage();
      if (voices.size() == 1) options.voice = voices[0], options.together.clear();
      else options.together = voices;
    } else if (std::strcmp(argv[i], "--ab") == 0) {
      // Refused after --abschnitt, which has set `section` above 0. Given twice, the later --ab
      // counts.
      if (!parseNumber(argv[i + 1], n) || options.section > 0) return usage();
      options.startNote = n;
      options.section = 0;
    } else if (std::strcmp(argv[i], "--abschnitt") == 0) {
      // The counterpart of the check at --ab: 0 means that option came first.
      if (!parseNumber(argv[i + 1], n) || options.section == 0) return usage();
      options.section = n;
    } else if (std::strcmp(argv[i], "--abschnitte") == 0) {
      listSections = argv[i + 1];
      // Has to be the last option with nothing after its file, and can't be joined with a choice
      // of section. A --stimme before it is allowed and decides whose sections are listed.
      if (i + 2 != argc || options.section >= 0) return usage();
    } else {
      return usage();
    }
  }
  // Waits until the loop is done, so `options` already holds the voice.
  if (listSections) return listSectionsOf(listSections, options);
  // Exactly two names have to be left, the input and the output.
  if (argc - i != 2) return usage();
  const std::string input = argv[i], output = argv[i + 1];
  // Ended while writing, the run takes its temporary file along.
  notenlotse::TemporaryFiles::removeOnSignals();
  // Asked before the input is read or the output touched, so a refusal leaves both as they are.
  if (notenlotse::AtomicFile::sameFile(input, output))
    return fail("„" + output + "“: " + notenlotse::AtomicFile::kWouldOverwriteInput);

  try {
    const auto song = melody::readSongFile(input);
    melody::Prepared prepared;
    try {
      prepared = melody::prepare(song, options);
    } catch (const melody::MelodyError& e) {
      throw preparingFailed(input, song, options, e);
    }
    // The whole result is built in memory first; the output file is not touched until the
    // comparison below is done.
    const auto bytes = melody::writeMidi(prepared);
    // Its own output again: nothing would change, and a copy named
    // "-handy-handy" would only be one more file.
    if (melody::fileHolds(input, bytes)) {
      // The status is 0 although no output file was made, so a caller can't take success as proof
      // that the output exists.
      printLine(stderr, "„" + input + "“ ist schon für das Handy vorbereitet; nichts geschrieben.");
      return 0;
    }
    // Written before the report is printed: if writing throws, the user sees only the error and no
    // account of changes that were never saved.
    melody::writeFileAtomically(output, bytes);
    for (const auto& line : melody::reportLines(song, prepared.report)) printLine(stderr, line);
    // 0 means that no further part follows. Otherwise the command for the next one repeats the
    // voice as it was typed: with "2+5" and note 50 it reads "--stimme 2+5 --ab 50". Without it
    // the next run would choose a voice anew.
    if (prepared.report.nextNote)
      std::fprintf(stderr, "Weiter mit: notenlotse-prepare%s --ab %d EINGABE AUSGABE\n",
                   voiceArg.empty() ? "" : (" --stimme " + voiceArg).c_str(),
                   prepared.report.nextNote);
    return 0;
  } catch (const melody::MelodyError& e) {
    return fail(e.what());
  }
}
