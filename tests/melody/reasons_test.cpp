// The report's words for a verdict, and the README quoting the same tables
// and word lists the choice uses: a reason whose wording or measure changes
// in one place only fails here.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "melody/Reasons.h"

namespace notenlotse::melody {
namespace {

TEST(Reasons, VerdictsInWords) {
  using K = Verdict::Kind;
  using T = TuneSign;
  const auto verdict = [](K kind, std::vector<TuneSign> signs, bool equals = false) {
    Verdict v;
    v.kind = kind;
    v.signs = std::move(signs);
    v.trackName = "Lead";
    v.highestOfEquals = equals;
    return v;
  };
  struct Case {
    Verdict v;
    std::string why;
  };
  Verdict mid = verdict(K::Line, {T::Name});
  mid.line = Line::Middle;
  Verdict upperBySteps = verdict(K::Line, {});
  upperBySteps.line = Line::Upper;
  upperBySteps.lineMovesByStep = true;
  Verdict only = verdict(K::Voice, {T::Steps, T::Single});
  only.onlyVoice = true;
  Verdict none = verdict(K::NoTune, {});
  Verdict noneWithVoices = none;
  noneWithVoices.accompaniment = {{0, AccompanimentSign::Chords}, {3, AccompanimentSign::Bass}};
  const Case cases[] = {
      {verdict(K::Voice, {}), "sie von allen Stimmen am ehesten wie eine Melodie verläuft"},
      // At most three, what names the voice first, then its being highest of its equals.
      {verdict(K::Voice, {T::Name, T::Steps, T::Single, T::Phrases}, true),
       "sie „Lead“ heißt, die höchste von gleichwertigen Stimmen ist und sich meist schrittweise bewegt"},
      {verdict(K::Voice, {T::Lyrics, T::Rhythm}),
       "sie den Liedtext trägt und einen abwechslungsreichen Rhythmus hat"},
      {mid, "sie „Lead“ heißt, ihre Mittelstimme die Melodie trägt und die Akkorde um sie herum Begleitung sind"},
      {upperBySteps, "ihre Oberstimme sich meist schrittweise bewegt und die Akkorde darunter Begleitung sind"},
      {verdict(K::Turns, {}), "sie sich mit der Melodie abwechseln: eine setzt fort, wo die andere aufhört"},
      {only, "sie die einzige Stimme außer dem Schlagzeug ist"},
      {none, "keine Stimme verläuft wie eine Melodie"},
      {noneWithVoices, "alle Stimmen klingen nach Begleitung: Stimme 1 spielt Akkorde und Stimme 4 liegt als Bass "
                       "unter den anderen"},
  };
  for (const auto& c : cases) EXPECT_EQ(whyText(c.v), c.why);
}

TEST(Reasons, SaidOnlyWhereTheMeasureHolds) {
  VoiceFeatures f;
  using I = VoiceFeatures;
  using R = ReasonThresholds;
  f.x[I::Steps] = R::kSteps;
  f.x[I::Chords] = R::kSingle + 0.01;
  f.x[I::Rhythm] = R::kRhythm;
  f.x[I::EvenRhythm] = R::kEven + 0.01;  // varied distances, but one of them rules
  f.x[I::Presence] = R::kPresence;
  EXPECT_EQ(tuneSigns(f), (std::vector<TuneSign>{TuneSign::Steps, TuneSign::Presence}));
  AccompanimentSign sign{};
  EXPECT_FALSE(accompanimentSign(f, sign));
  // Held and off the beat: held comes first.
  f.x[I::LongNotes] = R::kHeld;
  f.x[I::Offbeat] = R::kOffbeat;
  ASSERT_TRUE(accompanimentSign(f, sign));
  EXPECT_EQ(sign, AccompanimentSign::Held);
}

TEST(Reasons, TheReadmeQuotesTheTablesAndWordsInUse) {
  std::ifstream in(NOTENLOTSE_README);
  ASSERT_TRUE(in) << NOTENLOTSE_README;
  std::stringstream text;
  text << in.rdbuf();
  const std::string readme = text.str();
  // A table is one block of lines; the word list stands on a line of its own.
  for (const std::string& quoted : {tuneReasonTable(), accompanimentReasonTable(), nameWordsText()})
    EXPECT_NE(readme.find(quoted), std::string::npos) << "README.md should quote:\n" << quoted;
}

TEST(Reasons, NameWords) {
  const std::pair<const char*, int> cases[] = {
      {"Melody", 1},        {"Lead Vocals", 1}, {"Right Hand", 1}, {"Voice 2", 0},  {"Strings 1", -1},
      {"Begleitung", -1},   {"Pads", -1},       {"Compass", 0},    {"Basso", 0},    {"Melody + Bass", -1},
      {"Piano", 0},         {"SOPRAN", 1},      {"Arpeggio", 0},   {"Arps", -1},    {"", 0},
  };
  for (const auto& [name, evidence] : cases) EXPECT_EQ(nameEvidence(name), evidence) << name;
}

}  // namespace
}  // namespace notenlotse::melody
