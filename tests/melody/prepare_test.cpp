#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <random>

#include "smf.h"

using namespace notenlotse::melody;
using smf::Bytes;
using smf::cat;
using smf::ev;
using smf::N;

namespace {

using Steps = std::vector<std::pair<int, int>>;  // (key, ticks at 96)

Steps steps(const Prepared& p) {
  Steps out;
  for (const auto& s : p.steps) out.emplace_back(s.key, s.ticks);
  return out;
}

Prepared prepareBytes(const Bytes& bytes, PrepareOptions opt = {}) { return prepare(readSong(bytes), opt); }

// A voice of notes given as (key, start, end) at division 96.
Bytes voiceOf(std::initializer_list<std::array<int, 3>> notes, int channel = 0) {
  struct E {
    int tick, order;
    std::uint8_t status, key;
  };
  std::vector<E> events;
  for (const auto& n : notes) {
    events.push_back({n[1], 1, static_cast<std::uint8_t>(0x90 | channel), static_cast<std::uint8_t>(n[0])});
    // An off goes before ons of the same tick, unless it ends a note of no length.
    events.push_back({n[2], n[2] == n[1] ? 2 : 0, static_cast<std::uint8_t>(0x80 | channel),
                      static_cast<std::uint8_t>(n[0])});
  }
  std::stable_sort(events.begin(), events.end(),
                   [](const E& a, const E& b) { return a.tick != b.tick ? a.tick < b.tick : a.order < b.order; });
  Bytes out;
  int at = 0;
  for (const auto& e : events) {
    const Bytes b = ev(static_cast<std::uint32_t>(e.tick - at), {e.status, e.key, 100});
    out.insert(out.end(), b.begin(), b.end());
    at = e.tick;
  }
  return out;
}

}  // namespace

TEST(Prepare, MakesOneLine) {
  struct Case {
    const char* name;
    Bytes voice;
    Steps want;
    int chords, cut, gaps, tooShort;
  };
  const Case cases[] = {
      {"chord keeps its top note", voiceOf({{60, 0, 96}, {67, 0, 96}, {64, 0, 96}, {62, 96, 192}}),
       {{67, 96}, {62, 96}}, 2, 0, 0, 0},
      {"spread chord is still a chord", voiceOf({{60, 0, 96}, {64, 5, 96}, {67, 10, 96}, {65, 96, 192}}),
       {{67, 96}, {65, 96}}, 2, 0, 0, 0},
      {"overlap is cut where the next starts", voiceOf({{60, 0, 150}, {62, 96, 192}}), {{60, 96}, {62, 96}}, 0, 1, 0, 0},
      {"lifted finger is no rest", voiceOf({{60, 0, 86}, {62, 96, 180}, {64, 192, 288}}),
       {{60, 96}, {62, 96}, {64, 96}}, 0, 0, 2, 0},
      {"real rests stay", voiceOf({{60, 0, 96}, {62, 120, 168}, {64, 216, 312}}),
       {{60, 96}, {0, 24}, {62, 48}, {0, 48}, {64, 96}}, 0, 0, 0, 0},
      {"too short to hear goes", voiceOf({{60, 0, 96}, {61, 96, 98}, {62, 140, 140}, {64, 192, 288}}),
       {{60, 96}, {0, 96}, {64, 96}}, 0, 0, 0, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Prepared p = prepareBytes(smf::file(0, 96, {c.voice}));
    EXPECT_EQ(steps(p), c.want);
    EXPECT_EQ(p.report.chordsReduced, c.chords);
    EXPECT_EQ(p.report.notesCut, c.cut);
    EXPECT_EQ(p.report.gapsClosed, c.gaps);
    EXPECT_EQ(p.report.tooShort, c.tooShort);
  }
}

TEST(Prepare, SnapsToTwelfthsOfAQuarterAtAnyDivision) {
  // Triplet eighths and sixteenths at division 480, slightly off the beat.
  const Prepared p = prepareBytes(smf::file(0, 480, {voiceOf({{60, 3, 160}, {62, 160, 322}, {64, 318, 480},
                                                              {65, 480, 600}, {67, 601, 720}})}));
  EXPECT_EQ(steps(p), (Steps{{60, 32}, {62, 32}, {64, 32}, {65, 24}, {67, 24}}));
  const auto entries = smf::expectedEntries(p.steps);
  EXPECT_EQ(entries, (std::vector<std::string>{"C  2(1/12)", "D  2(1/12)", "E  2(1/12)", "F  2(1/16)", "G  2(1/16)"}));
}

TEST(Prepare, FitsThePhonesThreeOctaves) {
  struct Case {
    const char* name;
    std::vector<int> keys;
    int transpose, moved;
    int low, high;  // of the result
  };
  const Case cases[] = {
      {"already fits", {48, 60, 83}, 0, 0, 48, 83},
      {"two octaves down", {96, 100, 107}, -24, 0, 72, 83},
      {"two octaves up", {24, 30, 35}, 24, 0, 48, 59},
      {"wider than the phone", {36, 48, 60, 72, 83, 95}, 0, 2, 48, 83},
      {"tie goes to fewer octaves", {40, 50, 60, 70, 80, 90}, 0, 2, 50, 80},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Bytes voice;
    for (int k : c.keys) voice = cat({voice, smf::line({{k, 96}})});
    const Prepared p = prepareBytes(smf::file(0, 96, {voice}));
    EXPECT_EQ(p.report.transpose, c.transpose);
    EXPECT_EQ(p.report.movedIntoRange, c.moved);
    int low = 127, high = 0;
    for (const auto& s : p.steps) low = std::min(low, s.key), high = std::max(high, s.key);
    EXPECT_EQ(low, c.low);
    EXPECT_EQ(high, c.high);
  }
}

TEST(Prepare, SplitsWhatNoTagHolds) {
  struct Case {
    const char* name;
    Bytes voice;
    Steps want;
    int notesSplit, restsSplit;
  };
  const Case cases[] = {
      {"4.5 quarters still a whole", smf::line({{60, 432}, {62, 96}}), {{60, 432}, {62, 96}}, 0, 0},
      {"six quarters: whole and rest", smf::line({{60, 576}, {62, 96}}), {{60, 384}, {0, 192}, {62, 96}}, 1, 0},
      {"long note, then a rest", smf::line({{60, 480}, {62, 96, 96}}), {{60, 384}, {0, 192}, {62, 96}}, 1, 0},
      {"ten quarters of rest", smf::line({{60, 96}, {62, 96, 960}}), {{60, 96}, {0, 384}, {0, 384}, {0, 192}, {62, 96}}, 0, 1},
      {"long last note loses its tail", smf::line({{60, 96}, {62, 2000}}), {{60, 96}, {62, 384}}, 1, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Prepared p = prepareBytes(smf::file(0, 96, {c.voice}));
    EXPECT_EQ(steps(p), c.want);
    EXPECT_EQ(p.report.notesSplit, c.notesSplit);
    EXPECT_EQ(p.report.restsSplit, c.restsSplit);
  }
}

TEST(Prepare, TakesSectionsOfWholeNotesUpTo49Entries) {
  Bytes eighths, withRests;
  for (int i = 0; i < 60; ++i) {
    eighths = cat({eighths, smf::line({{60 + i % 12, 48}})});
    withRests = cat({withRests, smf::line({{60 + i % 12, 48, i ? 48 : 0}})});
  }
  struct Case {
    const char* name;
    const Bytes& voice;
    int start;
    int first, last, next, entries;
  };
  const Case cases[] = {
      {"from the start", eighths, 1, 1, 49, 50, 49},
      {"the rest", eighths, 50, 50, 60, 0, 11},
      {"the last note", eighths, 60, 60, 60, 0, 1},
      {"with rests: never ends on a rest", withRests, 1, 1, 25, 26, 49},
      {"with rests, second section", withRests, 26, 26, 50, 51, 49},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    PrepareOptions opt;
    opt.startNote = c.start;
    const Prepared p = prepareBytes(smf::file(0, 96, {c.voice}), opt);
    EXPECT_EQ(p.report.firstNote, c.first);
    EXPECT_EQ(p.report.lastNote, c.last);
    EXPECT_EQ(p.report.nextNote, c.next);
    EXPECT_EQ(p.report.entries, c.entries);
    EXPECT_EQ(p.report.lineNotes, 60);
    ASSERT_FALSE(p.steps.empty());
    EXPECT_NE(p.steps.front().key, 0);
    EXPECT_NE(p.steps.back().key, 0);
  }
}

TEST(Prepare, AGapOfAnyLengthCostsNothing) {
  // Two notes of one tick with 2^28 ticks between them: the rest alone
  // would take some 700,000 whole rests.
  const Bytes file = smf::file(0, 1, {cat({ev(0, {0x90, 60, 64}), ev(1, {0x80, 60, 64}),
                                           ev(0x0FFFFFFF, {0x90, 62, 64}), ev(1, {0x80, 62, 64})})});
  const Prepared p = prepareBytes(file);
  EXPECT_EQ(steps(p), (Steps{{60, 96}}));
  EXPECT_EQ(p.report.nextNote, 2);
  PrepareOptions second;
  second.startNote = 2;
  EXPECT_EQ(steps(prepareBytes(file, second)), (Steps{{62, 96}}));
}

TEST(Prepare, ChoosesTheTuneAndRefusesWhatIsNone) {
  Bytes chords;  // an accompaniment high up, in chords
  for (int i = 0; i < 16; ++i) chords = cat({chords, voiceOf({{72, 0, 96}, {76, 0, 96}, {79, 0, 96}}, 1)});
  Bytes bass, tune, drums;
  for (int i = 0; i < 20; ++i) {
    bass = cat({bass, smf::line({{36 + i % 5, 96}}, 2)});
    tune = cat({tune, smf::line({{67 + i % 5, 96}}, 0)});
    drums = cat({drums, smf::line({{38, 48}, {42, 48}}, 9)});
  }
  const Song band = readSong(smf::file(1, 96, {drums, chords, bass, tune}));
  ASSERT_EQ(band.voices.size(), 4u);
  EXPECT_EQ(suggestVoice(band), 3);
  const Prepared p = prepare(band, {});
  EXPECT_EQ(p.report.voice, 3);
  EXPECT_TRUE(p.report.voiceSuggested);
  EXPECT_EQ(p.report.voicesFound, 4);

  PrepareOptions bassOpt;
  bassOpt.voice = 2;
  const Prepared b = prepare(band, bassOpt);
  EXPECT_FALSE(b.report.voiceSuggested);
  EXPECT_EQ(b.report.transpose, 12);

  struct Bad {
    const char* name;
    Song song;
    int voice, start;
    const char* message;
  };
  const Bad bad[] = {
      {"drums only", readSong(smf::file(0, 96, {drums})), -1, 1, "keine Noten außerhalb des Schlagzeugkanals 10"},
      {"drum voice chosen", band, 0, 1, "Stimme 1 ist Schlagzeug"},
      {"no such voice", band, 4, 1, "Es gibt keine Stimme 5; die Datei hat 4."},
      {"start past the end", band, -1, 21, "Die Melodie hat 20 Noten; sie kann nicht bei Note 21 beginnen."},
      {"no notes at all", readSong(smf::file(0, 96, {smf::tempo(0, 500000)})), -1, 1, "keine Noten"},
  };
  for (const auto& c : bad) {
    SCOPED_TRACE(c.name);
    PrepareOptions opt;
    opt.voice = c.voice;
    opt.startNote = c.start;
    try {
      prepare(c.song, opt);
      ADD_FAILURE() << "no error";
    } catch (const MelodyError& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
    }
  }
}

TEST(Prepare, ReportSaysWhatChanged) {
  const Song song = readSong(smf::file(1, 96, {cat({smf::tempo(0, 400000), ev(0, {0xFF, 0x03, 0x03, 'L', 'e', 'd'}),
                                                    voiceOf({{84, 0, 96}, {88, 0, 96}, {86, 96, 700}})})}));
  const Prepared p = prepare(song, {});
  EXPECT_EQ(p.tempo, 400000);
  const auto lines = reportLines(song, p.report);
  const std::vector<std::string> want = {
      "Stimmen gefunden: 1",
      "Gewählt: Stimme 1 (Spur 1 „Led“, Kanal 1) – vorgeschlagen, weil sie die einzige Stimme außer dem Schlagzeug ist",
      "Transponiert: um 1 Oktave nach unten",
      "Akkorde: 1 Ton unter dem obersten weggelassen",
      "In den Tonumfang des Handys verschoben: 0 Noten",
      "Gekürzt, wo die nächste Note einsetzt: 0 Noten",
      "Zu kurz zum Hören, weggelassen: 0 Noten",
      "Kurze Lücken der Note davor zugeschlagen: 0",
      "Geteilt: 1 lange Note (ganze Note und Pause), 0 lange Pausen",
      "Abschnitt: Note 1 bis 2 von 2, 2 Einträge (Noten und Pausen)",
      "Die Melodie ist damit bis zum Ende erfasst.",
  };
  EXPECT_EQ(lines, want);
}
