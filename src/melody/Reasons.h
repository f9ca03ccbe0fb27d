#pragma once
// The report's words for why a voice is (or no voice is) taken for the tune.
// The choice decides from the evidence and hands over a Verdict; only here
// does it become German. Each sentence stands in a table beside the measure
// it needs, the README quotes the same tables, and a sentence is said only
// where its measure holds, so every reason can be checked against the voice
// it names.
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "melody/Melody.h"
#include "melody/VoiceFeatures.h"

namespace notenlotse::melody {

// What marks a voice as the tune, strongest first; the first two name the
// voice rather than describe how it moves.
enum class TuneSign { Name, Lyrics, Steps, Single, Rhythm, Phrases, Presence, HighestOfEquals };
// What makes a voice sound like accompaniment, in the order they are tried.
enum class AccompanimentSign { Chords, Held, Offbeat, Figure, Bass };

struct ReasonRow {
  std::string_view words;  // to follow "weil sie " or "Stimme N "; NAME stands for the track's name
  std::string_view when;   // the measure it needs, as the README says it
};

inline constexpr std::pair<TuneSign, ReasonRow> kTuneReasons[] = {
    {TuneSign::Name, {"„NAME“ heißt", "der Name der Spur nach Melodie klingt"}},
    {TuneSign::Lyrics,
     {"den Liedtext trägt", "mindestens 80 % der Silben auf ihren Einsätzen liegen und 80 % ihrer Einsätze eine Silbe tragen"}},
    {TuneSign::Steps,
     {"sich meist schrittweise bewegt",
      "mindestens die Hälfte ihrer Tonschritte Sekunden sind (Tonwiederholungen zählen halb)"}},
    {TuneSign::Single, {"fast nur einzelne Töne spielt", "höchstens 5 % ihrer Einsätze Akkorde sind"}},
    {TuneSign::Rhythm,
     {"einen abwechslungsreichen Rhythmus hat",
      "die Abstände ihrer Einsätze mindestens 1,2 Bit Entropie haben und keiner mehr als 60 % ausmacht"}},
    {TuneSign::Phrases,
     {"in Phrasen mit Atempausen verläuft",
      "mindestens 60 % ihrer Viertakter eine Pause (ab einer Achtel) oder eine Note von mindestens zwei Schlägen haben"}},
    {TuneSign::Presence, {"durch das ganze Lied zu hören ist", "sie in mindestens 80 % der Takte klingt"}},
    {TuneSign::HighestOfEquals,
     {"die höchste von gleichwertigen Stimmen ist", "eine tiefere Stimme im selben Rhythmus geht"}},
};

inline constexpr std::pair<AccompanimentSign, ReasonRow> kAccompanimentReasons[] = {
    {AccompanimentSign::Chords, {"spielt Akkorde", "mindestens die Hälfte ihrer Einsätze Akkorde sind"}},
    {AccompanimentSign::Held, {"hält lange Töne", "mindestens die Hälfte ihrer Noten zwei Schläge oder länger sind"}},
    // Stabs strike (nearly) only between the beats; running figures touch
    // them too and are said to repeat instead.
    {AccompanimentSign::Offbeat, {"schlägt nach dem Schlag an", "mindestens 90 % ihrer Einsätze zwischen den Schlägen liegen"}},
    {AccompanimentSign::Figure,
     {"wiederholt eine Figur Takt für Takt",
      "mindestens 80 % ihrer Einsätze eine Figur (2, 3 oder 4 Schläge) später wiederkommen"}},
    {AccompanimentSign::Bass, {"liegt als Bass unter den anderen", "sie von mehreren Stimmen die tiefste ist"}},
};

// The signs of the tune that hold of the voice measured as `f`, strongest
// first (HighestOfEquals is the choice's to add).
std::vector<TuneSign> tuneSigns(const VoiceFeatures& f);
// The first sign of accompaniment that holds of it; false when none does.
bool accompanimentSign(const VoiceFeatures& f, AccompanimentSign& sign);

// What the choice found, before a word of it is said.
struct Verdict {
  enum class Kind {
    NoTune,  // no voice carries a tune
    Turns,   // voices that take turns, together
    Line,    // the tune line inside a voice with accompaniment
    Voice,   // one voice as it is
  };
  Kind kind = Kind::Voice;
  // NoTune: the likeliest voices (0-based) with what each does instead.
  std::vector<std::pair<int, AccompanimentSign>> accompaniment;
  // Line: which line, and whether that line moves mostly by step.
  Line line = Line::Whole;
  bool lineMovesByStep = false;
  // Voice, Line: the signs that hold of what is taken (of a line, only
  // those naming its voice), strongest first; the track's name for Name.
  std::vector<TuneSign> signs;
  std::string trackName;
  bool highestOfEquals = false;
  bool onlyVoice = false;  // the one voice beside the drums
};

// The reason in German, to follow "weil " (or, for NoTune, in the brackets
// after "keine Stimme klingt nach einer Melodie").
std::string whyText(const Verdict& verdict);

// The two tables above as the README shows them (Markdown).
std::string tuneReasonTable();
std::string accompanimentReasonTable();

}  // namespace notenlotse::melody
