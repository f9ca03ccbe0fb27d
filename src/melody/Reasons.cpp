// The report's words for the evidence: each sentence is said only where the
// measure it names holds, so a reason can be checked against its voice.
#include "melody/VoiceFeatures.h"

namespace notenlotse::melody {

std::vector<std::string> tuneReasons(const VoiceFeatures& f, const std::string& trackName) {
  using I = VoiceFeatures;
  using T = ReasonThresholds;
  const auto& x = f.x;
  std::vector<std::string> out;
  if (x[I::Name] > 0) out.push_back("„" + trackName + "“ heißt");
  if (x[I::Lyrics] >= T::kLyrics) out.push_back("den Liedtext trägt");
  if (x[I::Steps] >= T::kSteps) out.push_back("sich meist schrittweise bewegt");
  if (x[I::Chords] <= T::kSingle) out.push_back("fast nur einzelne Töne spielt");
  if (x[I::Rhythm] >= T::kRhythm && x[I::EvenRhythm] <= T::kEven) out.push_back("einen abwechslungsreichen Rhythmus hat");
  if (x[I::Phrases] >= T::kPhrases) out.push_back("in Phrasen mit Atempausen verläuft");
  if (x[I::Presence] >= T::kPresence) out.push_back("durch das ganze Lied zu hören ist");
  return out;
}

std::string accompanimentReason(const VoiceFeatures& f) {
  using I = VoiceFeatures;
  using T = ReasonThresholds;
  const auto& x = f.x;
  if (x[I::Chords] >= T::kChordy) return "spielt Akkorde";
  if (x[I::LongNotes] >= T::kHeld) return "hält lange Töne";
  // Stabs strike (nearly) only between the beats; running figures touch
  // them too and are said to repeat instead.
  if (x[I::Offbeat] >= T::kOffbeat) return "schlägt nach dem Schlag an";
  if (x[I::Figure] >= T::kFigure) return "wiederholt eine Figur Takt für Takt";
  if (x[I::Lowest] > 0) return "liegt als Bass unter den anderen";
  return {};
}

}  // namespace notenlotse::melody
