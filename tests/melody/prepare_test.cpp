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
  for (const auto& n : t) want.push_back({n[0], n[2] - n[1]});
  want.push_back({0, 192});
  want.push_back({60, 56});
  EXPECT_EQ(steps(d).size(), want.size()) << ::testing::PrintToString(steps(d));
  EXPECT_EQ(steps(d), want);

  // A note of no length struck with a real one takes nothing from it.
  const Prepared z = prepare(readSong(smf::file(0, 96, {voiceOf({{60, 0, 96}, {72, 0, 0}, {62, 96, 192}}, 0)})), {});
  EXPECT_EQ(steps(z), (Steps{{60, 96}, {62, 96}}));
  EXPECT_EQ(z.report.tooShort, 1);
}
