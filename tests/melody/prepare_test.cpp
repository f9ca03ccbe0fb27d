#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <unistd.h>
#include <cmath>
#include <map>
#include <set>
#include <random>

#include "melody/BarGrid.h"
#include "melody/VoiceFeatures.h"
#include "scan.h"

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

using Notes = std::vector<std::array<int, 3>>;  // (key, start, end)

// A voice of notes given as (key, start, end) at division 96, with a track
// name and lyric syllables at the given ticks.
Bytes voiceOf(const Notes& notes, int channel = 0, const std::string& name = "", const std::vector<int>& lyrics = {}) {
  struct E {
    int tick, order;
    Bytes bytes;
  };
  std::vector<E> events;
  if (!name.empty()) {
    Bytes meta = {0xFF, 0x03, static_cast<std::uint8_t>(name.size())};
    meta.insert(meta.end(), name.begin(), name.end());
    events.push_back({0, -1, meta});
  }
  for (const int t : lyrics) events.push_back({t, -1, {0xFF, 0x05, 0x02, 'l', 'a'}});
  for (const auto& n : notes) {
    events.push_back({n[1], 1, {static_cast<std::uint8_t>(0x90 | channel), static_cast<std::uint8_t>(n[0]), 100}});
    // An off goes before ons of the same tick, unless it ends a note of no length.
    events.push_back({n[2], n[2] == n[1] ? 2 : 0,
                      {static_cast<std::uint8_t>(0x80 | channel), static_cast<std::uint8_t>(n[0]), 100}});
  }
  std::stable_sort(events.begin(), events.end(),
                   [](const E& a, const E& b) { return a.tick != b.tick ? a.tick < b.tick : a.order < b.order; });
  Bytes out;
  int at = 0;
  for (const auto& e : events) {
    const Bytes b = cat({smf::vlq(static_cast<std::uint32_t>(e.tick - at)), e.bytes});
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

TEST(Prepare, WritesOnlyLengthsThePhonePlaysExactly) {
  // Every note starts where the song has it; a length the phone has no value
  // for sounds for the longest value within it, the rest of its time joins
  // the silence after it, and silence is written as values the phone has.
  struct Case {
    const char* name;
    Bytes voice;
    Steps want;
    int notesSplit, restsSplit;
  };
  const Case cases[] = {
      {"4.5 quarters: a whole and an eighth's rest", smf::line({{60, 432}, {62, 96}}), {{60, 384}, {0, 48}, {62, 96}}, 1, 0},
      {"six quarters: whole and rest", smf::line({{60, 576}, {62, 96}}), {{60, 384}, {0, 192}, {62, 96}}, 1, 0},
      {"long note, then a rest", smf::line({{60, 480}, {62, 96, 96}}), {{60, 384}, {0, 192}, {62, 96}}, 1, 0},
      {"ten quarters of rest", smf::line({{60, 96}, {62, 96, 960}}), {{60, 96}, {0, 384}, {0, 384}, {0, 192}, {62, 96}}, 0, 1},
      {"long last note loses its tail", smf::line({{60, 96}, {62, 2000}}), {{60, 96}, {62, 384}}, 1, 0},
      {"dotted quarter and eighth", smf::line({{60, 144}, {62, 48}, {64, 192}}), {{60, 96}, {0, 48}, {62, 48}, {64, 192}}, 1, 0},
      {"dotted quarter, then a rest: one rest", smf::line({{60, 144}, {62, 96, 48}}), {{60, 96}, {0, 96}, {62, 96}}, 1, 0},
      {"eighth triplets are the phone's own", smf::line({{60, 32}, {62, 32}, {64, 32}, {65, 96}}),
       {{60, 32}, {62, 32}, {64, 32}, {65, 96}}, 0, 0},
      {"a quarter triplet: an eighth and a triplet rest", smf::line({{60, 64}, {62, 64}, {64, 64}, {65, 96}}),
       {{60, 48}, {0, 16}, {62, 48}, {0, 16}, {64, 48}, {0, 16}, {65, 96}}, 3, 0},
      {"a rest of five eighths", smf::line({{60, 96}, {62, 96, 240}}), {{60, 96}, {0, 192}, {0, 48}, {62, 96}}, 0, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Prepared p = prepareBytes(smf::file(0, 96, {c.voice}));
    EXPECT_EQ(steps(p), c.want);
    EXPECT_EQ(p.report.notesSplit, c.notesSplit);
    EXPECT_EQ(p.report.restsSplit, c.restsSplit);
  }
}

TEST(Prepare, LeavesGraceNotesOut) {
  struct Case {
    const char* name;
    Bytes voice;
    Steps want;
    int graces;
  };
  const Case cases[] = {
      {"a grace into a quarter gives it its time",
       smf::line({{60, 96}, {62, 8}, {64, 88}, {65, 96}, {67, 96}}), {{60, 96}, {64, 96}, {65, 96}, {67, 96}}, 1},
      {"a 32nd into a note far away is a note",
       smf::line({{60, 96}, {50, 8}, {64, 88}, {65, 96}, {67, 96}}), {{60, 96}, {50, 8}, {64, 48}, {0, 24}, {0, 16}, {65, 96}, {67, 96}}, 0},
      {"a run of 32nds is the tune",
       smf::line({{60, 8}, {62, 8}, {64, 8}, {65, 8}, {67, 8}, {69, 8}, {71, 8}, {72, 8}}),
       {{60, 8}, {62, 8}, {64, 8}, {65, 8}, {67, 8}, {69, 8}, {71, 8}, {72, 8}}, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Prepared p = prepareBytes(smf::file(0, 96, {c.voice}));
    EXPECT_EQ(steps(p), c.want);
    EXPECT_EQ(p.report.graceNotes, c.graces);
  }
}

TEST(Prepare, PlaysASwungVoiceStraight) {
  // Long-short pairs (64 + 32 ticks) throughout: straight eighths, one entry each.
  Bytes swung, mixed;
  for (int i = 0; i < 12; ++i) {
    swung = cat({swung, smf::line({{60 + i % 5, 64}, {62 + i % 5, 32}})});
    // The same, but half the pairs straight: this player means both.
    mixed = cat({mixed, i % 2 ? smf::line({{60 + i % 5, 64}, {62 + i % 5, 32}}) : smf::line({{60 + i % 5, 48}, {62 + i % 5, 48}})});
  }
  const Prepared p = prepareBytes(smf::file(0, 96, {swung}));
  EXPECT_EQ(p.report.swingStraightened, 12);
  EXPECT_EQ(p.report.entries, 24);
  for (const auto& s : p.steps) EXPECT_EQ(s.ticks, 48);
  // Dotted eighths and sixteenths throughout are written so, not swing.
  Bytes dotted;
  for (int i = 0; i < 12; ++i) dotted = cat({dotted, smf::line({{60 + i % 5, 72}, {62 + i % 5, 24}})});
  const Prepared d = prepareBytes(smf::file(0, 96, {dotted}));
  EXPECT_EQ(d.report.swingStraightened, 0);
  const Prepared q = prepareBytes(smf::file(0, 96, {mixed}));
  EXPECT_EQ(q.report.swingStraightened, 0);
  EXPECT_GT(q.report.entries, 24);  // the swung pairs as the phone has them, with a rest each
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

TEST(Prepare, EndsASectionWhereAPhraseEnds) {
  // Phrases of seven eighths and a quarter, then an eighth's rest: the 49
  // entries would stop inside the fourth phrase; the section stops after
  // the third.
  Bytes phrases;
  for (int i = 0; i < 64; ++i) {
    const bool last = i % 8 == 7;
    phrases = cat({phrases, smf::line({{60 + i % 8, last ? 96 : 48, i > 0 && i % 8 == 0 ? 48 : 0}})});
  }
  const Prepared p = prepareBytes(smf::file(0, 96, {phrases}));
  EXPECT_EQ(p.report.lastNote % 8, 0) << p.report.lastNote;
  EXPECT_TRUE(p.report.endsAtPhrase);
  EXPECT_EQ(p.report.nextNote, p.report.lastNote + 1);
  EXPECT_NE(reportLines(readSong(smf::file(0, 96, {phrases})), p.report).back().find("Ende einer Phrase"), std::string::npos);
  // Running eighths, legato: a quarter after them and eighths again is a
  // cadence (notes 14 and 28 of 60); the last one in the last half ends the section.
  Bytes running;
  for (int i = 0; i < 60; ++i) running = cat({running, smf::line({{60 + i % 7, i % 14 == 13 ? 96 : 48}})});
  const Prepared c = prepareBytes(smf::file(0, 96, {running}));
  EXPECT_EQ(c.report.lastNote, 42);
  EXPECT_TRUE(c.report.endsAtPhrase);
  // Without a phrase end in the last half it takes what fits: a cadence
  // before it (note 21) would waste more than half the entries.
  Bytes even;
  for (int i = 0; i < 60; ++i) even = cat({even, smf::line({{60 + i % 12, i == 20 ? 96 : 48}})});
  const Prepared q = prepareBytes(smf::file(0, 96, {even}));
  EXPECT_EQ(q.report.lastNote, 49);
  EXPECT_FALSE(q.report.endsAtPhrase);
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

TEST(Prepare, CarriesTheTempoOfItsSection) {
  // Eight quarters from tick 960 on; tempos given as (tick, microseconds).
  Notes notes;
  for (int i = 0; i < 8; ++i) notes.push_back({60 + i, 960 + 96 * i, 960 + 96 * (i + 1)});
  struct Case {
    const char* name;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> tempos;
    int startNote;
    std::int64_t want;
    const char* line;
  };
  const Case cases[] = {
      {"none: MIDI's own", {}, 1, 500000, "Tempo: 120 Schläge pro Minute (die Datei nennt keins)"},
      {"120 at the start, the song's own before its first note", {{0, 500000}, {900, 400000}}, 1, 400000,
       "Tempo: 150 Schläge pro Minute, aus der Datei"},
      {"set on the first note itself", {{0, 500000}, {960, 600000}}, 1, 600000,
       "Tempo: 100 Schläge pro Minute, aus der Datei"},
      {"a change inside: the one that holds longest", {{0, 400000}, {960 + 96 * 3, 600000}}, 1, 600000,
       "Tempo: 100 Schläge pro Minute, aus der Datei"},
      {"a later section has its own", {{0, 400000}, {960 + 96 * 4, 300000}}, 5, 300000,
       "Tempo: 200 Schläge pro Minute, aus der Datei"},
      {"a change after the section does not count", {{0, 400000}, {960 + 96 * 8, 300000}}, 1, 400000,
       "Tempo: 150 Schläge pro Minute, aus der Datei"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Bytes conductor;
    std::uint32_t at = 0;
    for (const auto& [tick, value] : c.tempos) {
      conductor = cat({conductor, smf::tempo(tick - at, value)});
      at = tick;
    }
    const Song song = readSong(smf::file(1, 96, {conductor, voiceOf(notes)}));
    PrepareOptions o;
    o.startNote = c.startNote;
    const Prepared p = prepare(song, o);
    EXPECT_EQ(p.tempo, c.want);
    const auto lines = reportLines(song, p.report);
    EXPECT_NE(std::find(lines.begin(), lines.end(), c.line), lines.end()) << ::testing::PrintToString(lines);
    // What is written is what plays.
    EXPECT_EQ(readSong(writeMidi(p)).firstTempo, c.want);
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
      "Tempo: 150 Schläge pro Minute, aus der Datei",
      "Akkorde: 1 Ton unter dem obersten weggelassen",
      "In den Tonumfang des Handys verschoben: 0 Noten",
      "Gekürzt, wo die nächste Note einsetzt: 0 Noten",
      "Zu kurz zum Hören, weggelassen: 0 Noten",
      "Kurze Lücken der Note davor zugeschlagen: 0",
      "Auf Notenwerte des Handys gebracht: 1 Note (Note und Pause), 0 Pausen (aus mehreren Werten)",
      "Abschnitt: Note 1 bis 2 von 2 (Takt 1), 2 Einträge (Noten und Pausen)",
      "Die Melodie ist damit bis zum Ende erfasst.",
  };
  EXPECT_EQ(lines, want);
}

namespace {

// A tune of 24 notes that moves mostly by step in varied values, and what
// arrangers put around it; chords are C, F and G by turns, a whole each.
Notes tune(int shift = 0) {
  const int keys[] = {67, 69, 71, 72, 71, 69, 67, 64, 65, 67, 69, 67, 65, 64, 62, 60,
                      62, 64, 65, 67, 72, 71, 69, 67};
  const int lengths[] = {96, 48, 48, 192, 96, 48, 48, 96, 96, 48, 48, 192, 96, 96, 48, 144,
                         48, 48, 96, 192, 96, 96, 96, 96};
  Notes out;
  int at = 0;
  for (int i = 0; i < 24; ++i) {
    out.push_back({keys[i] + shift, at, at + lengths[i]});
    at += lengths[i];
  }
  return out;
}
constexpr int kTuneTicks = 2208;
const int kChord[3][3] = {{60, 64, 67}, {65, 69, 72}, {67, 71, 74}};

// Broken chords in sixteenths, `up` keys above the chord's place.
Notes arpeggio(int up) {
  Notes out;
  const int pattern[] = {0, 2, 1, 2};
  for (int t = 0, i = 0; t < kTuneTicks; t += 24, ++i) {
    const int* c = kChord[(t / 384) % 3];
    out.push_back({c[pattern[i % 4]] + up, t, t + 24});
  }
  return out;
}

// Chords struck every quarter, their notes `spread` ticks apart.
Notes chords(int low, int spread) {
  Notes out;
  for (int t = 0; t < kTuneTicks; t += 96) {
    const int* c = kChord[(t / 384) % 3];
    for (int k = 0; k < 3; ++k) out.push_back({c[k] - 60 + low, t + k * spread, t + 90});
  }
  return out;
}

Notes merged(std::initializer_list<Notes> parts) {
  Notes out;
  for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
  std::sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a[1] != b[1] ? a[1] < b[1] : a[0] < b[0]; });
  return out;
}

std::vector<int> onsets(const Notes& notes) {
  std::vector<int> out;
  for (const auto& n : notes) out.push_back(n[1]);
  return out;
}

}  // namespace

TEST(Prepare, SuggestsTheTuneOnEvidenceAndSaysWhy) {
  const Notes t = tune();
  Notes thirdBelow, firstHalf, secondHalf, bass;
  for (std::size_t i = 0; i < t.size(); ++i) {
    thirdBelow.push_back({t[i][0] - (t[i][0] % 12 == 4 || t[i][0] % 12 == 9 || t[i][0] % 12 == 11 ? 3 : 4), t[i][1], t[i][2]});
    ((i / 6) % 2 ? secondHalf : firstHalf).push_back(t[i]);
  }
  for (int at = 0; at < kTuneTicks; at += 192) bass.push_back({at % 384 ? 43 : 36, at, at + 180});
  struct Case {
    const char* name;
    Bytes file;
    std::string entry;  // the voice list's line of the suggestion, from its number on
    const char* why;
  };
  const Case cases[] = {
      {"busy arpeggio above loses to the tune", smf::file(1, 96, {voiceOf(arpeggio(12), 1), voiceOf(t, 0)}),
       "2  Spur 2, Kanal 1", "sich meist schrittweise bewegt"},
      {"strummed chords above lose", smf::file(1, 96, {voiceOf(chords(72, 4), 1), voiceOf(t, 0)}),
       "2  Spur 2, Kanal 1", "fast nur einzelne Töne spielt"},
      {"a low tune under a descant in long notes",
       smf::file(1, 96, {voiceOf(t, 0, "", {}), voiceOf(merged({chords(84, 0)}), 1)}), "1  Spur 1, Kanal 1",
       "schrittweise"},
      {"the name decides", smf::file(1, 96, {voiceOf(thirdBelow, 1, "Melody"), voiceOf(t, 0, "Strings")}),
       "1  Spur 1 „Melody“", "„Melody“ heißt"},
      {"the lyrics decide", smf::file(1, 96, {voiceOf(arpeggio(0), 1), voiceOf(t, 0, "", onsets(t))}),
       "2  Spur 2, Kanal 1", "den Liedtext trägt"},
      {"lyrics in a words track", smf::file(1, 96, {voiceOf({}, 0, "Words", onsets(t)), voiceOf(thirdBelow, 1),
                                                    voiceOf(t, 2, "", {})}),
       "2  Spur 3, Kanal 3", "den Liedtext trägt"},
      {"the top of equals", smf::file(1, 96, {voiceOf(thirdBelow, 1), voiceOf(t, 0)}), "2  Spur 2, Kanal 1",
       "die höchste von gleichwertigen Stimmen ist"},
      {"voices that take turns", smf::file(1, 96, {voiceOf(firstHalf, 0), voiceOf(bass, 2), voiceOf(secondHalf, 1)}),
       "4  Stimmen 1+3 im Wechsel: 24 Noten", "sich mit der Melodie abwechseln"},
      {"a piano's tune line on top", smf::file(0, 96, {voiceOf(merged({t, chords(48, 0), bass}), 0)}),
       "2  Stimme 1, Oberstimme: 24 Noten", "ihre Oberstimme sich meist schrittweise bewegt"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Song song = readSong(c.file);
    const Suggestion s = suggest(song);
    ASSERT_GE(s.entry, 0);
    const std::string line = choiceLine(song, s.list, s.entry);
    EXPECT_EQ(line.substr(0, c.entry.size()), c.entry) << line;
    EXPECT_NE(s.why.find(c.why), std::string::npos) << s.why;
    // The reason never claims single notes for a voice listed with chords.
    if (line.find("mit Akkorden") != std::string::npos) {
      EXPECT_EQ(s.why.find("einzelne Töne"), std::string::npos);
    }
    // What is suggested is the tune's 24 notes, whatever the accompaniment.
    const Prepared p = prepare(song, {});
    EXPECT_EQ(p.report.lineNotes, 24) << ::testing::PrintToString(steps(p));
    EXPECT_EQ(p.report.why, s.why);
  }
}

TEST(Prepare, TakesVoicesTogetherAndKeepsDetachedValues) {
  const Notes t = tune();
  Notes a, b, detached;
  for (std::size_t i = 0; i < t.size(); ++i) {
    (i % 8 < 4 ? a : b).push_back(t[i]);
    detached.push_back({t[i][0], t[i][1], t[i][1] + (t[i][2] - t[i][1]) * 6 / 10});
  }
  const Song song = readSong(smf::file(1, 96, {voiceOf(a, 0), voiceOf(b, 1)}));
  PrepareOptions both;
  both.together = {1, 0};
  const Prepared p = prepare(song, both);
  EXPECT_EQ(p.report.lineNotes, 24);
  EXPECT_EQ(p.report.chosen.voices, (std::vector<int>{0, 1}));
  EXPECT_EQ(reportLines(song, p.report)[1].rfind("Gewählt: Stimmen 1+2 im Wechsel (", 0), 0u);
  PrepareOptions bad;
  bad.together = {0, 2};
  EXPECT_THROW(prepare(song, bad), MelodyError);

  // Played detached throughout: the written values come back, the rests
  // the tune doesn't have stay away; a written rest stays.
  Notes withRest = detached;
  withRest.push_back({60, kTuneTicks + 192, kTuneTicks + 192 + 58});
  const Prepared d = prepare(readSong(smf::file(0, 96, {voiceOf(withRest, 0)})), {});
  Steps want;
  for (const auto& n : t) {
    // The tune's one dotted quarter is a quarter and an eighth's rest on the phone.
    want.push_back({n[0], n[2] - n[1] == 144 ? 96 : n[2] - n[1]});
    if (n[2] - n[1] == 144) want.push_back({0, 48});
  }
  want.push_back({0, 192});
  want.push_back({60, 48});
  EXPECT_EQ(steps(d).size(), want.size()) << ::testing::PrintToString(steps(d));
  EXPECT_EQ(steps(d), want);

  // A note of no length struck with a real one takes nothing from it.
  const Prepared z = prepare(readSong(smf::file(0, 96, {voiceOf({{60, 0, 96}, {72, 0, 0}, {62, 96, 192}}, 0)})), {});
  EXPECT_EQ(steps(z), (Steps{{60, 96}, {62, 96}}));
  EXPECT_EQ(z.report.tooShort, 1);
}

namespace {

// Each reason the suggestion gives, recomputed from the notes of the voice
// it names: a reason that does not hold of that voice is a false report.
void expectReasonsHold(const Song& song, const Suggestion& s) {
  ASSERT_GE(s.entry, 0);
  const Choice& c = s.list[static_cast<std::size_t>(s.entry)];
  std::string why = s.why;
  if (why.rfind("sie ", 0) == 0) why = why.substr(4);
  std::vector<std::string> reasons;
  for (std::size_t at = 0; at <= why.size();) {
    std::size_t next = why.size();
    for (const std::string sep : {", ", " und "})
      if (const auto p = why.find(sep, at); p != std::string::npos && p < next) next = p;
    reasons.push_back(why.substr(at, next - at));
    at = next == why.size() ? next + 1 : next + (why.compare(next, 2, ", ") == 0 ? 2 : 5);
  }
  const Voice& v = song.voices[static_cast<std::size_t>(c.voices[0])];
  // The top key of each onset, and the onsets.
  std::map<std::int64_t, std::vector<int>> byStart;
  for (const auto& n : v.notes) byStart[n.start].push_back(n.key);
  std::vector<int> tops;
  std::vector<std::int64_t> starts;
  int chordOnsets = 0;
  for (const auto& [t, keys] : byStart) {
    tops.push_back(*std::max_element(keys.begin(), keys.end()));
    starts.push_back(t);
    const int first = keys[0];
    chordOnsets += std::any_of(keys.begin(), keys.end(), [first](int k) { return k != first; });
  }
  const double onsetCount = static_cast<double>(starts.size());
  for (const auto& r : reasons) {
    SCOPED_TRACE(r);
    if (r == "sich meist schrittweise bewegt") {
      double steps = 0;
      for (std::size_t i = 1; i < tops.size(); ++i) {
        const int d = std::abs(tops[i] - tops[i - 1]);
        steps += d == 0 ? 0.5 : d <= 2 ? 1 : 0;
      }
      EXPECT_GE(steps / (onsetCount - 1), 0.5);
    } else if (r == "fast nur einzelne Töne spielt") {
      EXPECT_LE(chordOnsets / onsetCount, 0.05);
    } else if (r.size() > 7 && r.ends_with(" heißt")) {
      EXPECT_EQ(r, "„" + v.trackName + "“ heißt");
      EXPECT_GT(nameEvidence(v.trackName), 0);
    } else if (r == "den Liedtext trägt") {
      std::vector<std::int64_t> syllables = v.lyricOnsets();
      for (const auto& w : song.words) syllables.insert(syllables.end(), w.onsets.begin(), w.onsets.end());
      int met = 0;
      for (const auto t : syllables) met += std::binary_search(starts.begin(), starts.end(), t);
      EXPECT_GE(met, 0.8 * static_cast<double>(syllables.size()));
      EXPECT_GE(met, 0.8 * onsetCount);
    } else if (r == "einen abwechslungsreichen Rhythmus hat") {
      std::map<std::int64_t, int> gaps;
      for (std::size_t i = 1; i < starts.size(); ++i) ++gaps[starts[i] - starts[i - 1]];
      double bits = 0;
      int most = 0;
      for (const auto& [g, n] : gaps) {
        const double p = n / (onsetCount - 1);
        bits -= p * std::log2(p);
        most = std::max(most, n);
      }
      EXPECT_GE(bits, 1.2);
      EXPECT_LE(most / (onsetCount - 1), 0.6);
    } else if (r == "durch das ganze Lied zu hören ist") {
      std::int64_t first = INT64_MAX, last = 0;
      for (const auto& o : song.voices)
        if (!o.drums())
          for (const auto& n : o.notes) first = std::min(first, n.start), last = std::max(last, n.end);
      std::set<std::int64_t> bars;
      for (const auto& n : v.notes)
        for (std::int64_t b = (n.start - first) / 384; b * 384 + first < n.end; ++b) bars.insert(b);
      EXPECT_GE(static_cast<double>(bars.size()), 0.8 * static_cast<double>((last - first + 383) / 384));
    } else if (r == "in Phrasen mit Atempausen verläuft") {
      // A breath: a rest of an eighth, or a note of two beats or more.
      std::map<std::int64_t, bool> spans;
      for (std::size_t i = 0; i < v.notes.size(); ++i) {
        const auto& n = v.notes[i];
        const std::int64_t gap = i + 1 < v.notes.size() ? v.notes[i + 1].start - n.end : 0;
        spans[n.start / (4 * 384)] |= n.end - n.start >= 192 || gap >= 48;
      }
      const auto breaths = std::count_if(spans.begin(), spans.end(), [](const auto& span) { return span.second; });
      EXPECT_GE(static_cast<double>(breaths), 0.6 * static_cast<double>(spans.size()));
    } else if (r == "die höchste von gleichwertigen Stimmen ist") {
      const auto mean = [](const Voice& x) {
        double sum = 0;
        for (const auto& n : x.notes) sum += n.key;
        return sum / static_cast<double>(x.notes.size());
      };
      EXPECT_TRUE(std::any_of(song.voices.begin(), song.voices.end(), [&](const Voice& o) {
        if (&o == &v || o.drums() || o.notes.size() != v.notes.size()) return false;
        for (std::size_t i = 0; i < o.notes.size(); ++i)
          if (o.notes[i].start != v.notes[i].start) return false;
        return mean(o) < mean(v);
      }));
    } else if (r == "die einzige Stimme außer dem Schlagzeug ist") {
      EXPECT_EQ(std::count_if(song.voices.begin(), song.voices.end(), [](const Voice& o) { return !o.drums(); }), 1);
    } else if (r.rfind("sich mit der Melodie abwechseln", 0) == 0) {
      EXPECT_GT(c.voices.size(), 1u);
    } else if (r.rfind("ihre Oberstimme", 0) == 0 || r.rfind("ihre Mittelstimme", 0) == 0 ||
               r.rfind("die Akkorde", 0) == 0) {
      EXPECT_NE(c.line, Line::Whole);
    } else {
      ADD_FAILURE() << "a reason nobody checks: " << r;
    }
  }
}

// The tune's notes by turns on two voices in blocks of `bars` bars, the
// idle one holding the chord's root an octave down where `holds`.
std::pair<Notes, Notes> inBlocks(const Notes& t, int bars, bool holds) {
  Notes a, b;
  for (const auto& n : t) ((n[1] / (384 * bars)) % 2 ? b : a).push_back(n);
  if (holds)
    for (int bar = 0; bar * 384 < kTuneTicks; ++bar) {
      Notes& idle = (bar / bars) % 2 ? a : b;
      idle.push_back({kChord[bar % 3][0] - 12, bar * 384, bar * 384 + 380});
    }
  for (Notes* x : {&a, &b})
    std::sort(x->begin(), x->end(), [](const auto& p, const auto& q) { return p[1] < q[1]; });
  return {a, b};
}

}  // namespace

TEST(Prepare, ReasonsHoldOfTheVoiceTheyName) {
  const Notes t = tune();
  Notes leaps = t;
  for (std::size_t i = 0; i < leaps.size(); ++i) leaps[i][0] = 60 + (i % 2 ? 7 : 0) + (i % 3 ? 5 : 0);
  Notes bass;
  for (int at = 0; at < kTuneTicks; at += 192) bass.push_back({at % 384 ? 43 : 36, at, at + 180});
  const Bytes files[] = {
      smf::file(1, 96, {voiceOf(arpeggio(12), 1), voiceOf(t, 0)}),
      smf::file(1, 96, {voiceOf(chords(72, 4), 1), voiceOf(t, 0, "Melody")}),
      smf::file(1, 96, {voiceOf(arpeggio(0), 1), voiceOf(t, 0, "", onsets(t))}),
      smf::file(1, 96, {voiceOf({}, 0, "Words", onsets(t)), voiceOf(bass, 1), voiceOf(t, 2, "", {})}),
      smf::file(0, 96, {voiceOf(t, 0)}),
      smf::file(0, 96, {voiceOf(merged({t, chords(48, 0), bass}), 0)}),
      // A tune of leaps over held chords: no step to claim.
      smf::file(1, 96, {voiceOf(leaps, 0), voiceOf(chords(48, 0), 1)}),
  };
  for (std::size_t i = 0; i < std::size(files); ++i) {
    SCOPED_TRACE(i);
    const Song song = readSong(files[i]);
    expectReasonsHold(song, suggest(song));
  }
}

TEST(Prepare, SaysSoWhenNoVoiceCarriesATune) {
  // A band without its singer: arpeggio, chords, bass and drums.
  Notes bass, drums;
  for (int at = 0; at < kTuneTicks; at += 192) bass.push_back({at % 384 ? 43 : 36, at, at + 180});
  for (int at = 0; at < kTuneTicks; at += 48) drums.push_back({at % 96 ? 42 : 36, at, at + 24});
  const Song song = readSong(smf::file(
      1, 96, {voiceOf(arpeggio(12), 0), voiceOf(chords(60, 0), 1), voiceOf(bass, 2), voiceOf(drums, 9)}));
  const Suggestion s = suggest(song);
  EXPECT_EQ(s.entry, -1);
  ASSERT_TRUE(s.noTune());
  // The question after opening asks this alone, without the rest of the choice.
  EXPECT_TRUE(suggestsNoTune(song));
  EXPECT_EQ(s.why.rfind("alle Stimmen klingen nach Begleitung: Stimme ", 0), 0u) << s.why;
  // Each voice it names does what it is said to do.
  EXPECT_NE(s.why.find("Stimme 2 spielt Akkorde"), std::string::npos) << s.why;
  const auto thrown = [&](const PrepareOptions& o) -> std::string {
    try {
      prepare(song, o);
    } catch (const MelodyError& e) {
      return e.what();
    }
    return {};
  };
  EXPECT_EQ(thrown({}).rfind("Keine Stimme klingt nach einer Melodie (alle Stimmen klingen nach Begleitung", 0), 0u);
  // The user may still take a voice.
  PrepareOptions first;
  first.voice = 0;
  const Prepared p = prepare(song, first);
  EXPECT_FALSE(p.report.voiceSuggested);
  EXPECT_GT(p.report.lineNotes, 0);

  // A tune among the same accompaniment is found again.
  const Song withTune = readSong(smf::file(
      1, 96, {voiceOf(arpeggio(12), 0), voiceOf(chords(60, 0), 1), voiceOf(bass, 2), voiceOf(tune(), 3)}));
  EXPECT_EQ(suggest(withTune).entry, 3);
  EXPECT_FALSE(suggestsNoTune(withTune));
  // The question may weigh the highest voice alone: whatever it finds there,
  // it answers as the whole choice does, also with a pad or with the tune
  // under its accompaniment.
  Notes pad;
  for (int at = 0; at < kTuneTicks; at += 384) pad.push_back({52, at, at + 380});
  const Bytes songs[] = {
      smf::file(1, 96, {voiceOf(arpeggio(24), 0), voiceOf(tune(-12), 1), voiceOf(bass, 2)}),
      smf::file(1, 96, {voiceOf(tune(), 0), voiceOf(pad, 1)}),
      smf::file(1, 96, {voiceOf(pad, 0), voiceOf(chords(36, 0), 1), voiceOf(bass, 2)}),
      smf::file(1, 96, {voiceOf(chords(72, 0), 0), voiceOf(arpeggio(0), 1), voiceOf(tune(-12), 2)}),
  };
  std::set<bool> answers;
  for (std::size_t i = 0; i < std::size(songs); ++i) {
    SCOPED_TRACE(i);
    const Song other = readSong(songs[i]);
    EXPECT_EQ(suggestsNoTune(other), suggest(other).noTune());
    answers.insert(suggestsNoTune(other));
  }
  EXPECT_EQ(answers.size(), 2u);
  // A voice alone is the tune, however little it sounds like one.
  const Song chordsAlone = readSong(smf::file(1, 96, {voiceOf(chords(60, 0), 0), voiceOf(drums, 9)}));
  EXPECT_FALSE(suggest(chordsAlone).noTune());
  EXPECT_FALSE(suggestsNoTune(chordsAlone));
}

// How much of a voice's line meets a chord tone of the others is asked of
// few voices one by one and of many in one sweep: both give the same.
TEST(Prepare, ChordTonesAreTheSameForFewVoicesAndForMany) {
  Notes bass, held, sharps;
  for (int at = 0; at < kTuneTicks; at += 192) bass.push_back({at % 384 ? 43 : 36, at, at + 180});
  for (int at = 0; at < kTuneTicks; at += 384) held.push_back({at % 768 ? 55 : 52, at + 5, at + 380});
  // Black keys only, against chords of C, F and G: never a chord tone.
  const int black[] = {73, 75, 78, 80, 82};
  for (int at = 0, i = 0; at < kTuneTicks; at += 96, ++i) sharps.push_back({black[i % 5], at, at + 90});
  const std::vector<Notes> eight = {tune(),        arpeggio(12), chords(60, 0), bass,
                                    chords(48, 3), sharps,       held,          merged({tune(), chords(36, 0)})};
  // A ninth voice after all the others' notes: it changes none of their answers.
  const Notes after = {{72, 10 * kTuneTicks, 10 * kTuneTicks + 96}, {76, 10 * kTuneTicks + 96, 10 * kTuneTicks + 192}};
  // A track a voice.
  const auto measured = [](const std::vector<Notes>& voices) {
    Bytes bytes = smf::header(1, static_cast<int>(voices.size()), 96);
    for (std::size_t v = 0; v < voices.size(); ++v) bytes = cat({bytes, smf::track(voiceOf(voices[v], static_cast<int>(v)))});
    const Song song = readSong(bytes);
    std::vector<double> out;
    const auto all = voiceFeatures(song);
    // A voice measured alone, as the question after opening may, has the
    // measures it has among all.
    const VoiceMeasures alone(song);
    for (std::size_t k = 0; k < all.size(); ++k) {
      out.push_back(all[k].x[VoiceFeatures::ChordTones]);
      const VoiceFeatures f = alone.measure(k);
      EXPECT_EQ(f.x, all[k].x) << k;
      EXPECT_EQ(f.meanKey, alone.meanKey(k));
    }
    return out;
  };
  const auto fewTones = measured(eight);
  ASSERT_EQ(fewTones.size(), 8u);
  // Answers of every kind, else their being equal would say little.
  EXPECT_EQ(*std::max_element(fewTones.begin(), fewTones.end()), 1.0);
  EXPECT_EQ(fewTones[5], 0.0) << ::testing::PrintToString(fewTones);
  std::vector<Notes> nine = eight;
  nine.push_back(after);
  auto manyTones = measured(nine);
  ASSERT_EQ(manyTones.size(), 9u);
  manyTones.pop_back();
  EXPECT_EQ(manyTones, fewTones);
}

TEST(Prepare, TellsTurnsFromAnswers) {
  const Notes t = tune();
  Notes bass;
  for (int at = 0; at < kTuneTicks; at += 192) bass.push_back({at % 384 ? 43 : 36, at, at + 180});
  // Verse and chorus on two instruments, in blocks of two bars; the idle one
  // holds the chord's root meanwhile.
  const auto [a, b] = inBlocks(t, 2, true);
  const Song blocks = readSong(smf::file(1, 96, {voiceOf(a, 0), voiceOf(bass, 2), voiceOf(b, 1)}));
  const Suggestion s = suggest(blocks);
  ASSERT_GE(s.entry, 0);
  EXPECT_EQ(s.list[static_cast<std::size_t>(s.entry)].voices, (std::vector<int>{0, 2}));

  // Call and response: another instrument answers in the tune's long
  // notes with a short figure; the answer is no part of the tune.
  Notes answers;
  for (const auto& n : t)
    if (n[2] - n[1] >= 192)
      for (int k = 0; k < 3; ++k) answers.push_back({n[0] + 7 - 2 * k, n[1] + 96 + 24 * k, n[1] + 120 + 24 * k});
  const Song answered = readSong(smf::file(1, 96, {voiceOf(t, 0), voiceOf(answers, 1), voiceOf(bass, 2)}));
  const Suggestion r = suggest(answered);
  ASSERT_GE(r.entry, 0);
  EXPECT_EQ(r.list[static_cast<std::size_t>(r.entry)].voices, (std::vector<int>{0}));

  // Statements of the tune (six bars each) from the bars given.
  const auto statements = [&](std::initializer_list<int> bars) {
    Notes out;
    for (const int bar : bars)
      for (const auto& n : t) out.push_back({n[0], n[1] + bar * 384, n[2] + bar * 384});
    return out;
  };
  const auto alone = [](const Song& song) {
    const Suggestion g = suggest(song);
    return g.entry >= 0 ? g.list[static_cast<std::size_t>(g.entry)].voices : std::vector<int>{};
  };
  // A solo between the first verses, once, at the tune's pace and pitch: a break,
  // not the tune handed on.
  Notes solo;
  for (int bar = 6; bar < 16; ++bar)
    for (const int at : {0, 96, 144, 192, 288})
      solo.push_back({67 + (bar + at / 48) % 7, bar * 384 + at, bar * 384 + at + 40});
  const Song withBreak = readSong(smf::file(1, 96, {voiceOf(statements({0, 16, 22, 28}), 0), voiceOf(solo, 1)}));
  EXPECT_EQ(alone(withBreak), (std::vector<int>{0}));
  // An echo of two notes in the bars between statements, twice: it never
  // sounds with the tune, but plays at half its pace.
  Notes echo;
  for (const int bar : {6, 8, 16, 18})
    for (const int at : {0, 96}) echo.push_back({67 + bar % 3, bar * 384 + at, bar * 384 + at + 90});
  const Song echoed = readSong(smf::file(1, 96, {voiceOf(statements({0, 10, 20}), 0), voiceOf(echo, 1)}));
  EXPECT_EQ(alone(echoed), (std::vector<int>{0}));
}

TEST(Sections, CountsBarsAsTheTimeSignaturesLayThemOut) {
  const auto meter = [](std::uint32_t delta, int beats, int power) {
    return ev(delta, {0xFF, 0x58, 0x04, static_cast<std::uint8_t>(beats), static_cast<std::uint8_t>(power), 24, 8});
  };
  struct Case {
    const char* what;
    Bytes conductor;
    std::int64_t tick;
    int bar;
    std::int64_t intoBar;
  } cases[] = {
      {"none: four quarters", {}, 384 * 2 + 5, 3, 5},
      {"3/4 from the start", meter(0, 3, 2), 288 * 4, 5, 0},
      {"6/8", meter(0, 6, 3), 288 + 100, 2, 100},
      {"4/4, then 3/4 from bar 3", cat({meter(0, 4, 2), meter(768, 3, 2)}), 768 + 288 + 10, 4, 10},
      {"a change inside a bar starts a new one", meter(500, 3, 2), 500 + 288, 4, 0},
      {"two at one tick: the last holds", cat({meter(0, 4, 2), meter(0, 2, 2)}), 192 * 3, 4, 0},
  };
  for (const auto& c : cases) {
    const Song song = readSong(smf::file(1, 96, {c.conductor, voiceOf({{60, 0, 96}})}));
    const BarGrid bars(song);
    EXPECT_EQ(bars.bar(c.tick), c.bar) << c.what;
    EXPECT_EQ(bars.intoBar(c.tick), c.intoBar) << c.what;
  }
}

namespace {

// A phrase of quarters at 96 ticks from `at`, its last note held `held` ticks.
Notes phrase(std::initializer_list<int> keys, int at, int held) {
  Notes out;
  for (const int k : keys) {
    out.push_back({k, at, at + 96});
    at += 96;
  }
  out.back()[2] = out.back()[1] + held;
  return out;
}

Notes join(std::initializer_list<Notes> parts) {
  Notes out;
  for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

}  // namespace

TEST(Sections, FindsTheRefrainAndCutsTheRestIntoParts) {
  // 4/4, verse and refrain of four bars each (12 quarters and a held
  // note), as V R V' R R; the second verse with another note, as another
  // verse's words have it.
  const auto verse = [](int at, int changed) {
    return phrase({60, 62, 64, 65, 67, 65, 64, 62, changed, 62, 64, 65, 64}, at, 288);
  };
  const auto chorus = [](int at) { return phrase({72, 71, 69, 67, 69, 71, 72, 74, 72, 71, 69, 67, 69}, at, 288); };
  const int bars4 = 4 * 384;
  const Song song = readSong(smf::file(
      1, 96, {voiceOf(join({verse(0, 60), chorus(bars4), verse(2 * bars4, 59), chorus(3 * bars4), chorus(4 * bars4)}))}));
  const Sections found = sections(song, {});
  ASSERT_GE(found.list.size(), 3u);
  EXPECT_EQ(found.suggested, 1);
  const Section& refrain = found.list[1];
  EXPECT_EQ(refrain.kind, Section::Kind::Refrain);
  EXPECT_EQ(refrain.times, 3);
  EXPECT_EQ(refrain.firstNote, 14);
  EXPECT_EQ(refrain.lastNote, 26);
  EXPECT_EQ(sectionTitle(refrain), "Refrain, 3× im Lied (Takt 5–8)");
  // The parts follow one another from the first note to the last, each
  // ending at a phrase end (a held note) while the melody goes on.
  EXPECT_EQ(found.list[0].kind, Section::Kind::Beginning);
  EXPECT_EQ(sectionTitle(found.list[0]).rfind("Anfang (Takt 1", 0), 0u);
  int expectFirst = 1;
  for (std::size_t k = 0; k < found.list.size(); ++k) {
    if (k == 1) continue;
    const Section& s = found.list[k];
    EXPECT_EQ(s.firstNote, expectFirst) << k;
    EXPECT_EQ(s.part, k == 0 ? 1 : static_cast<int>(k)) << k;
    const Prepared p = prepare(song, {-1, 1, {}, 0, static_cast<int>(k) + 1});
    EXPECT_EQ(p.report.lastNote, s.lastNote) << k;
    EXPECT_LE(p.report.entries, kMaxEntries) << k;
    if (p.report.nextNote) {
      EXPECT_TRUE(p.report.endsAtPhrase) << k;
    }
    expectFirst = s.lastNote + 1;
  }
  EXPECT_EQ(expectFirst - 1, 5 * 13);
  EXPECT_EQ(found.parts, static_cast<int>(found.list.size()) - 1);
  // Taken without a section named, the suggested one; by number another.
  const Prepared taken = prepare(song, {-1, 1, {}, 0, -1});
  EXPECT_EQ(taken.report.section, "Refrain, 3× im Lied (Takt 5–8)");
  EXPECT_EQ(taken.report.firstNote, 14);
  EXPECT_EQ(taken.report.lastNote, 26);
  EXPECT_EQ(taken.report.nextNote, 27);
  try {
    prepare(song, {-1, 1, {}, 0, 9});
    ADD_FAILURE() << "no error for a section past the list";
  } catch (const MelodyError& e) {
    EXPECT_EQ(std::string(e.what()), "Es gibt keinen Abschnitt 9; die Melodie hat " +
                                         std::to_string(found.list.size()) + ".");
  }
}

TEST(Sections, NoRefrainWhereNothingComesBack) {
  struct Case {
    const char* what;
    Notes notes;
  } cases[] = {
      // 70 notes of a walk that never repeats itself for eight notes.
      {"through-composed", [] {
         Notes n;
         std::mt19937 rng(7);
         for (int i = 0; i < 70; ++i) n.push_back({60 + static_cast<int>(rng() % 19), i * 96, i * 96 + 96});
         return n;
       }()},
      // The same bar again and again from the first note: its beginning.
      {"a riff from the start", [] {
         Notes n;
         for (int i = 0; i < 80; ++i) n.push_back({60 + (i % 4) * 2, i * 96, i * 96 + 96});
         return n;
       }()},
      // Comes back, but only within three bars: a figure, not a refrain.
      {"a short figure", join({phrase({60, 62, 64, 65, 67, 69, 71, 72}, 0, 96), phrase({74, 72, 71, 69}, 768, 192),
                               phrase({60, 62, 64, 65, 67, 69, 71, 72}, 1152, 96), phrase({76, 77, 76, 74}, 1920, 192),
                               phrase({60, 62, 64, 65, 67, 69, 71, 72}, 2304, 96), phrase({79, 77, 76, 74}, 3072, 192)})},
  };
  for (const auto& c : cases) {
    const Sections found = sections(readSong(smf::file(1, 96, {voiceOf(c.notes)})), {});
    EXPECT_EQ(found.suggested, 0) << c.what;
    for (const auto& s : found.list) EXPECT_NE(s.kind, Section::Kind::Refrain) << c.what;
  }
}

TEST(Sections, APartsMarkIsReadOnlyWhenItIsOne) {
  struct Case {
    const char* text;
    int part, parts;
  } cases[] = {
      {"Notenlotse: Teil 2 von 3, Takt 13–24; Stimme 2", 2, 3},
      {"Notenlotse: Refrain, 3× im Lied, Takt 5–8; Stimme 1+4", 0, 1},
      {"Notenlotse: Teil 4 von 3, Takt 1; Stimme 2", 0, 0},
      {"Notenlotse: Teil 2 von 3, Takt 1; Stimme zwei", 0, 0},
      {"Notenlotse: Teil 2 von 3, Takt 1; Stimme 2++3", 0, 0},
      {"Notenlotse: Teil 2 von 3, Takt 1; Stimme 2+", 0, 0},
      {"Notenlotse: Teil 2 von 3, Takt 1; Stimme 0", 0, 0},
      {"Notenlotse: Teil x von 3, Takt 1; Stimme 2", 0, 0},
      {"Notenlotse: Teil 2 von 3; Stimme 2", 0, 0},
      {"Teil 2 von 3, Takt 13–24; Stimme 2", 0, 0},
      {"Ein Lied von Notenlotse: Teil 2 von 3, Takt 1; Stimme 2", 0, 0},
  };
  for (const auto& c : cases) {
    const PartMark m = PartMark::parse(c.text);
    EXPECT_EQ(m.part, c.part) << c.text;
    EXPECT_EQ(m.parts, c.parts) << c.text;
    if (!m.empty()) {
      EXPECT_EQ(m.text(), c.text);
    }
  }
}

TEST(Sections, TheNextPartComesFromTheSongBesideThePart) {
  const auto dir = std::filesystem::temp_directory_path() / ("next-part-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const auto verse = [](int at) { return phrase({60, 62, 64, 65, 67, 65, 64, 62, 60, 62, 64, 65, 64}, at, 288); };
  const auto chorus = [](int at) { return phrase({72, 71, 69, 67, 69, 71, 72, 74, 72, 71, 69, 67, 69}, at, 288); };
  const Bytes song = smf::file(1, 96, {voiceOf(join({verse(0), chorus(1536), verse(3072), chorus(4608), chorus(6144)}), 0),
                                       voiceOf(phrase({36, 43, 36, 43}, 0, 96), 1)});
  const std::string source = (dir / "Lied.mid").string();
  writeFileAtomically(source, song);
  // The beginning, saved as the dialog proposes, says it is part 1 of 2 with voice 1.
  const Prepared first = prepare(readSong(song), {-1, 1, {}, 0, 1});
  EXPECT_EQ(first.mark.text(), "Notenlotse: Teil 1 von 2, Takt 1–12; Stimme 1");
  const std::string partPath = (dir / "Lied-handy.mid").string();
  writeFileAtomically(partPath, writeMidi(first));
  const NextPart next = prepareNextPart(partPath, readSongFile(partPath).mark);
  EXPECT_EQ(next.source, source);
  EXPECT_EQ(next.target, (dir / "Lied-handy-2.mid").string());
  EXPECT_EQ(next.prepared.report.section, "Teil 2 (Takt 13–20)");
  EXPECT_EQ(next.prepared.mark.part, 2);
  EXPECT_EQ(next.prepared.report.firstNote, first.report.nextNote);
  // The last part has no next one; a part whose song is gone or whose name
  // says nothing of a song can't be continued.
  const auto error = [](const std::string& path, const PartMark& mark) {
    try {
      prepareNextPart(path, mark);
    } catch (const MelodyError& e) {
      return std::string(e.what());
    }
    return std::string("no error");
  };
  EXPECT_EQ(error(next.target, next.prepared.mark), "Nach diesem Abschnitt gibt es keinen weiteren Teil des Liedes.");
  EXPECT_NE(error((dir / "Lied-Kopie.mid").string(), first.mark).find("Der Name sagt nicht, aus welchem Lied"),
            std::string::npos);
  std::filesystem::remove(source);
  EXPECT_EQ(error(partPath, first.mark),
            "Das Lied „" + source + "“, aus dem dieser Teil stammt, liegt nicht neben ihm.");
  // Cut anew into another number of parts, the song has changed.
  writeFileAtomically(source, smf::file(1, 96, {voiceOf(join({verse(0), chorus(1536)}), 0)}));
  EXPECT_NE(error(partPath, first.mark).find("Das Lied hat sich geändert: es hat jetzt 1 Teil statt 2."),
            std::string::npos);
  std::filesystem::remove_all(dir);
}
