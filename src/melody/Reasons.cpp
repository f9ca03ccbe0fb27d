/*
 * Turns measured features of a voice into signs, and a finished verdict into a German clause
 * saying why a voice was or was not taken for the melody. The tables kTuneReasons and
 * kAccompanimentReasons drive both steps: their rows are tested in order against fixed thresholds,
 * and the same rows supply the wording. The two table functions at the end print those rows as
 * Markdown, so the documented reasons match the spoken ones.
 */
#include "melody/Reasons.h"

#include <cstddef>

namespace notenlotse::melody {

namespace {

bool holds(TuneSign sign, const VoiceFeatures& f) {
  using I = VoiceFeatures;
  using T = ReasonThresholds;
  const auto& x = f.x;
  switch (sign) {
    case TuneSign::Name: return x[I::Name] > 0;
    case TuneSign::Lyrics: return x[I::Lyrics] >= T::kLyrics;
    case TuneSign::Steps: return x[I::Steps] >= T::kSteps;
    case TuneSign::Single: return x[I::Chords] <= T::kSingle;
    // Needs both halves: enough rhythm, and not too much evenness.
    case TuneSign::Rhythm: return x[I::Rhythm] >= T::kRhythm && x[I::EvenRhythm] <= T::kEven;
    case TuneSign::Phrases: return x[I::Phrases] >= T::kPhrases;
    case TuneSign::Presence: return x[I::Presence] >= T::kPresence;
    // Cannot be told from one voice's features, so tuneSigns never yields it; whyText adds it from
    // the verdict's own flag.
    case TuneSign::HighestOfEquals: return false;
  }
  return false;
}

bool holds(AccompanimentSign sign, const VoiceFeatures& f) {
  using I = VoiceFeatures;
  using T = ReasonThresholds;
  const auto& x = f.x;
  switch (sign) {
    case AccompanimentSign::Chords: return x[I::Chords] >= T::kChordy;
    case AccompanimentSign::Held: return x[I::LongNotes] >= T::kHeld;
    case AccompanimentSign::Offbeat: return x[I::Offbeat] >= T::kOffbeat;
    case AccompanimentSign::Figure: return x[I::Figure] >= T::kFigure;
    case AccompanimentSign::Bass: return x[I::Lowest] > 0;
  }
  return false;
}

template <typename Sign, std::size_t N>
std::string_view wordsOf(Sign sign, const std::pair<Sign, ReasonRow> (&table)[N]) {
  for (const auto& [s, row] : table)
    if (s == sign) return row.words;
  return {};
}

// Only the first NAME in the row's words is replaced, so a track name that itself contains NAME is
// left as it is.
std::string tuneWords(TuneSign sign, const std::string& trackName) {
  std::string words(wordsOf(sign, kTuneReasons));
  if (const auto at = words.find("NAME"); at != std::string::npos) words.replace(at, 4, trackName);
  return words;
}

// Gives "a", "a und b" or "a, b und c"; an empty list gives an empty string.
std::string joinReasons(const std::vector<std::string>& r) {
  std::string out;
  for (std::size_t i = 0; i < r.size(); ++i) out += (i == 0 ? "" : i + 1 == r.size() ? " und " : ", ") + r[i];
  return out;
}

template <typename Sign, std::size_t N>
std::string table(std::string_view head, const std::pair<Sign, ReasonRow> (&rows)[N]) {
  std::string out = "| " + std::string(head) + " | gilt, wenn |\n|---|---|\n";
  for (const auto& [sign, row] : rows) out += "| " + std::string(row.words) + " | " + std::string(row.when) + " |\n";
  return out;
}

}  // namespace

std::vector<TuneSign> tuneSigns(const VoiceFeatures& f) {
  std::vector<TuneSign> out;
  for (const auto& [sign, row] : kTuneReasons)
    if (holds(sign, f)) out.push_back(sign);
  return out;
}

// The first matching row wins, so the table's order is the ranking. On false, `sign` keeps
// whatever the caller had in it.
bool accompanimentSign(const VoiceFeatures& f, AccompanimentSign& sign) {
  for (const auto& [s, row] : kAccompanimentReasons)
    if (holds(s, f)) {
      sign = s;
      return true;
    }
  return false;
}

std::string whyText(const Verdict& v) {
  std::vector<std::string> why;
  switch (v.kind) {
    case Verdict::Kind::NoTune: {
      // Voices are counted from 0 in the verdict but from 1 in the text.
      for (const auto& [voice, sign] : v.accompaniment)
        why.push_back("Stimme " + std::to_string(voice + 1) + " " + std::string(wordsOf(sign, kAccompanimentReasons)));
      if (why.empty()) return "keine Stimme verläuft wie eine Melodie";
      return "alle Stimmen klingen nach Begleitung: " + joinReasons(why);
    }
    case Verdict::Kind::Turns:
      return "sie sich mit der Melodie abwechseln: eine setzt fort, wo die andere aufhört";
    case Verdict::Kind::Line: {
      const bool mid = v.line == Line::Middle;
      const std::string line = mid ? "Mittelstimme" : "Oberstimme";
      why.push_back("ihre " + line + (v.lineMovesByStep ? " sich meist schrittweise bewegt" : " die Melodie trägt"));
      why.push_back("die Akkorde " + std::string(mid ? "um sie herum" : "darunter") + " Begleitung sind");
      break;
    }
    case Verdict::Kind::Voice: break;
  }
  // What sets it apart from voices much like it comes first: its name and
  // its words, then that it is the highest of its equals.
  std::vector<std::string> facts;
  // Doubles as the insert position below, which holds only while name and lyrics lead v.signs:
  // with Name, Steps, Single it is 1, giving Name, HighestOfEquals, Steps, Single.
  std::size_t named = 0;
  for (const TuneSign s : v.signs) {
    facts.push_back(tuneWords(s, v.trackName));
    named += s == TuneSign::Name || s == TuneSign::Lyrics;
  }
  if (v.highestOfEquals)
    facts.insert(facts.begin() + static_cast<std::ptrdiff_t>(named), tuneWords(TuneSign::HighestOfEquals, v.trackName));
  // Facts of the voice itself read "sie …"; a line's reasons speak of the line.
  const bool ofTheVoice = !facts.empty() || v.kind == Verdict::Kind::Voice;
  why.insert(why.begin(), facts.begin(), facts.end());
  // Replaces the whole list, since without a rival voice no comparison matters.
  if (v.onlyVoice) why.assign(1, "die einzige Stimme außer dem Schlagzeug ist");
  // Cuts from the end, so a line's own reasons go first: two facts leave room for one of them,
  // three for none.
  if (why.size() > 3) why.resize(3);
  if (why.empty()) why.push_back("von allen Stimmen am ehesten wie eine Melodie verläuft");
  return (ofTheVoice ? "sie " : "") + joinReasons(why);
}

std::string tuneReasonTable() { return table("Grund („weil sie …“)", kTuneReasons); }

std::string accompanimentReasonTable() { return table("Begleitung („Stimme N …“)", kAccompanimentReasons); }

}  // namespace notenlotse::melody
