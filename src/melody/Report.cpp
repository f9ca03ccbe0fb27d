/*
 * Puts a Song and its finished Report into German lines for the user. reportLines gives the whole
 * account in a fixed order, while voiceLine and choiceLine each make one numbered entry of a list
 * to pick from. They keep no state and share the small helpers for titles, pitches and counted
 * nouns. Voices are indexed from 0 inside and shown from 1, a step that choiceNumber takes for a
 * choice's voices.
 */
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string_view>

#include "melody/Detail.h"
#include "melody/Melody.h"

namespace notenlotse::melody {
namespace {

// "C4", "Fis5" – German pitch names with the scientific octave.
std::string pitchName(int key) {
  // The key must not be negative, since % would then give a negative index. Key 60 takes entry 0
  // and octave 60 / 12 - 1 = 4.
  std::string_view name = kPitchNames[key % 12];
  // Only the part before the first blank is kept; without a blank, find gives npos and the whole
  // entry stays.
  name = name.substr(0, name.find(' '));
  return std::string(name) + std::to_string(key / 12 - 1);
}

// Only exactly 1 takes the singular, so zero reads "0 Noten".
std::string count(int n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

std::string voiceTitle(const Voice& v) {
  std::string t = "Spur " + std::to_string(v.track);
  if (!v.trackName.empty()) t += " „" + v.trackName + "“";
  t += ", Kanal " + std::to_string(v.channel);
  // An instrument that equals the track name is left out, so the title doesn't say it twice.
  if (!v.instrument.empty() && v.instrument != v.trackName) t += ", " + v.instrument;
  return t;
}

}  // namespace

// The number is printed as given, so a caller with a 0-based index adds 1 first, as choiceLine
// does.
std::string voiceLine(const Voice& v, int number) {
  std::string line = std::to_string(number) + "  " + voiceTitle(v) + ": " + count(static_cast<int>(v.notes.size()), "Note", "Noten") +
                     ", " + pitchName(v.lowest) + "–" + pitchName(v.highest);
  // Drums are asked first, so a drum voice is never described as having chords.
  if (v.drums()) line += ", Schlagzeug (keine Melodie)";
  else if (v.chords) line += ", mit Akkorden";
  return line;
}

std::vector<std::string> reportLines(const Song& song, const Report& r) {
  std::vector<std::string> out;
  int drums = 0;
  for (const auto& v : song.voices) drums += v.drums();
  std::string found = "Stimmen gefunden: " + std::to_string(r.voicesFound);
  if (drums) found += " (davon " + std::to_string(drums) + " Schlagzeug)";
  out.push_back(found);
  // Without a chosen voice the line is left out, and the rest of the report still follows.
  if (!r.chosen.voices.empty()) {
    const Choice& c = r.chosen;
    // With several voices c.line is not looked at: voices 0 and 2 read "Stimmen 1+3 im Wechsel".
    std::string what = c.voices.size() > 1 ? "Stimmen " + choiceNumber(c) + " im Wechsel"
                       : "Stimme " + choiceNumber(c) + (c.line == Line::Upper    ? ", Oberstimme"
                                                        : c.line == Line::Middle ? ", Mittelstimme"
                                                                                 : "");
    std::string titles;
    for (const int v : c.voices) titles += (titles.empty() ? "" : "; ") + voiceTitle(song.voices[static_cast<std::size_t>(v)]);
    // The reason follows "weil " directly, so r.why has to be a clause that fits there; it is used
    // only for a suggested voice.
    out.push_back("Gewählt: " + what + " (" + titles + ")" +
                  (r.voiceSuggested ? " – vorgeschlagen, weil " + r.why
                                    : " – von Hand gewählt"));
  }
  if (r.accompaniment > 0)
    out.push_back("Begleitung derselben Stimme weggelassen: " + count(r.accompaniment, "Note", "Noten"));
  if (r.transpose == 0) {
    out.push_back("Transponiert: nein");
  } else {
    // The text knows whole octaves only, and the sign is said separately: -24 gives "2 Oktaven
    // nach unten".
    const int octaves = std::abs(r.transpose) / 12;
    out.push_back("Transponiert: um " + count(octaves, "Oktave", "Oktaven") + (r.transpose > 0 ? " nach oben" : " nach unten"));
  }
  // The tempo is in microseconds per beat: 60e6 / 500000 gives 120. The lower bound of 1 keeps a
  // tempo of 0 from dividing by zero.
  const auto bpm = static_cast<long long>(std::llround(60e6 / static_cast<double>(std::max<std::int64_t>(1, r.tempo))));
  out.push_back("Tempo: " + std::to_string(bpm) + " Schläge pro Minute" +
                (r.tempoFromFile ? ", aus der Datei" : " (die Datei nennt keins)"));
  out.push_back("Akkorde: " + (r.chordsReduced ? count(r.chordsReduced, "Ton", "Töne") + " unter dem obersten weggelassen"
                                               : std::string("keine")));
  out.push_back("In den Tonumfang des Handys verschoben: " + count(r.movedIntoRange, "Note", "Noten"));
  out.push_back("Gekürzt, wo die nächste Note einsetzt: " + count(r.notesCut, "Note", "Noten"));
  out.push_back("Zu kurz zum Hören, weggelassen: " + count(r.tooShort, "Note", "Noten"));
  if (r.swingStraightened > 0)
    out.push_back("Durchweg geswingt, gerade gespielt: " + count(r.swingStraightened, "Note", "Noten") +
                  " auf die halbe Zählzeit gerückt");
  if (r.graceNotes > 0)
    out.push_back("Vorschläge (Verzierungen) weggelassen, ihre Zeit hat die Hauptnote: " +
                  count(r.graceNotes, "Note", "Noten"));
  out.push_back("Kurze Lücken der Note davor zugeschlagen: " + std::to_string(r.gapsClosed));
  out.push_back("Auf Notenwerte des Handys gebracht: " + count(r.notesSplit, "Note", "Noten") +
                " (Note und Pause), " + count(r.restsSplit, "Pause", "Pausen") + " (aus mehreren Werten)");
  // The bars are added only when the section has no title; a title made by sectionTitle already
  // ends with them.
  const std::string bars = barRange(r.firstBar, r.lastBar);
  out.push_back("Abschnitt: " + (r.section.empty() ? std::string() : r.section + " – ") + "Note " +
                std::to_string(r.firstNote) + " bis " + std::to_string(r.lastNote) + " von " +
                std::to_string(r.lineNotes) + (r.section.empty() ? " (" + bars + ")" : std::string()) + ", " +
                count(r.entries, "Eintrag", "Einträge") + " (Noten und Pausen)");
  // A nextNote of 0 means nothing is left. Otherwise both openings share the rest of the sentence,
  // so only the first letter changes: "d" after the semicolon, "D" at the start.
  out.push_back(r.nextNote ? std::string(r.endsAtPhrase ? "Der Abschnitt endet am Ende einer Phrase; d" : "D") +
                                 "er nächste Abschnitt beginnt bei Note " + std::to_string(r.nextNote) + "."
                           : std::string("Die Melodie ist damit bis zum Ende erfasst."));
  return out;
}

std::string choiceNumber(const Choice& choice) {
  std::string out;
  for (const int v : choice.voices) out += (out.empty() ? "" : "+") + std::to_string(v + 1);
  return out;
}

// The index is 0-based and must lie within the list, as it isn't checked here.
std::string choiceLine(const Song& song, const std::vector<Choice>& list, int index) {
  const Choice& c = list[static_cast<std::size_t>(index)];
  // A single whole voice has its range stored already; the other choices must have their notes
  // gathered first.
  if (c.line == Line::Whole && c.voices.size() == 1)
    return voiceLine(song.voices[static_cast<std::size_t>(c.voices[0])], index + 1);
  const auto notes = choiceNotes(song, c);
  // Starting from the opposite ends of the MIDI range, the first note sets both bounds. Without
  // notes they stay crossed, which is why the range is then left out below.
  int low = 127, high = 0;
  for (const auto& n : notes) low = std::min(low, n.key), high = std::max(high, n.key);
  // Line::Whole with one voice has returned above, so a single voice that isn't Upper is Middle
  // here.
  const std::string what = c.voices.size() > 1 ? "Stimmen " + choiceNumber(c) + " im Wechsel"
                           : "Stimme " + choiceNumber(c) + (c.line == Line::Upper ? ", Oberstimme" : ", Mittelstimme");
  return std::to_string(index + 1) + "  " + what + ": " + count(static_cast<int>(notes.size()), "Note", "Noten") +
         (notes.empty() ? "" : ", " + pitchName(low) + "–" + pitchName(high));
}

}  // namespace notenlotse::melody
