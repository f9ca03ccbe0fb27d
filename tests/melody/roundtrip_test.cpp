// What is written must come back through the window's own scan as exactly
// the prepared notes and rests, and sound (read by a real reader) the same.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>

#include "midi/Conversion.h"
#include "midi/PhoneEntry.h"
#include "scan.h"

using namespace notenlotse::melody;
using smf::Bytes;

namespace {

// The prepared steps as a player hears the written file: notes and the
// silences between them, at the written division.
std::vector<std::pair<int, int>> heard(const Bytes& file) {
  const Song song = readSong(file);
  std::vector<std::pair<int, int>> out;
  if (song.voices.empty()) return out;
  EXPECT_EQ(song.voices.size(), 1u);
  EXPECT_EQ(song.division, kOutDivision);
  std::int64_t at = 0;
  for (const auto& n : song.voices[0].notes) {
    if (n.start > at && !out.empty()) out.emplace_back(0, static_cast<int>(n.start - at));
    out.emplace_back(n.key, static_cast<int>(n.end - n.start));
    at = n.end;
  }
  return out;
}

// Steps with consecutive rests merged, as a listener can't tell them apart.
std::vector<std::pair<int, int>> merged(const std::vector<Step>& steps) {
  std::vector<std::pair<int, int>> out;
  for (const auto& s : steps) {
    if (s.key == 0 && !out.empty() && out.back().first == 0) out.back().second += s.ticks;
    else out.emplace_back(s.key, s.ticks);
  }
  return out;
}

void expectRoundTrip(const Prepared& p) {
  const Bytes file = writeMidi(p);
  const auto scan = smf::scan(file);
  EXPECT_EQ(scan.error, "");
  EXPECT_EQ(scan.entries, smf::expectedEntries(p.steps));
  EXPECT_EQ(heard(file), merged(p.steps));
  // Nothing the scan reads before the first note may look like a note-on:
  // not the track's header and length, not the tempo event (bytes 14..28).
  ASSERT_GT(file.size(), 29u);
  EXPECT_EQ(std::count(file.begin() + 14, file.begin() + 29, 0x90), 0);
}

Prepared stepsOf(std::vector<Step> steps, std::int64_t tempo = 500000) {
  Prepared p;
  p.steps = std::move(steps);
  p.tempo = tempo;
  return p;
}

}  // namespace

TEST(RoundTrip, WriterEdgeCases) {
  std::vector<Step> notes16;  // 5 long and 11 short notes: a track of exactly 0x90 bytes
  for (int i = 0; i < 16; ++i) notes16.push_back({60 + i, i < 5 ? 200 : 8});
  struct Case {
    const char* name;
    Prepared p;
  };
  const Case cases[] = {
      {"one note", stepsOf({{60, 96}})},
      {"shortest and longest lengths", stepsOf({{48, 8}, {0, 8}, {83, 432}, {0, 432}, {72, 384}})},
      {"rests in a row", stepsOf({{60, 96}, {0, 384}, {0, 384}, {0, 8}, {62, 48}})},
      {"lengths around the two-byte edge", stepsOf({{60, 120}, {0, 128}, {61, 136}, {0, 256}, {62, 264}})},
      {"track length would be 0x90", stepsOf(notes16)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    expectRoundTrip(c.p);
  }
}

TEST(RoundTrip, TempoBytesNeverLookLikeANoteOn) {
  struct Case {
    std::int64_t tempo, written;
  };
  const Case cases[] = {
      {500000, 500000}, {0x079090, 0x079100}, {0x000090, 0x00008F},
      {0x909090, 0x910000}, {0x90FFF0, 0x910000},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.tempo);
    const Bytes file = writeMidi(stepsOf({{60, 96}, {0, 48}, {64, 48}}, c.tempo));
    EXPECT_EQ(smf::scan(file).entries, (std::vector<std::string>{"C  2(1/4)", "p  2(1/8)", "E  2(1/8)"}));
    EXPECT_EQ(readSong(file).firstTempo, c.written) << "the nearest tempo without a byte 0x90";
  }
}

TEST(RoundTrip, RandomSongsComeBackAsPrepared) {
  // Songs with chords, overlaps, tiny and huge notes and gaps, any octave,
  // several voices, odd divisions and tempos: every prepared section must
  // scan back exactly.
  std::mt19937 rng(20261215);
  const int divisions[] = {1, 24, 96, 120, 192, 384, 480, 960, 1000, 32767};
  for (int round = 0; round < 300; ++round) {
    SCOPED_TRACE(round);
    const int division = divisions[rng() % std::size(divisions)];
    // One to three voices, so that tune lines and voices taking turns are
    // offered and written too.
    Bytes voices[3];
    const int voiceCount = 1 + static_cast<int>(rng() % 3);
    std::uniform_int_distribution<int> key(0, 127);
    for (int v = 0; v < voiceCount; ++v) {
      const auto ch = static_cast<std::uint8_t>(v);
      const int count = 1 + static_cast<int>(rng() % 150);
      for (int i = 0; i < count; ++i) {
        const int k = key(rng);
        const auto length = static_cast<std::uint32_t>(rng() % (division * 7 + 1));
        const auto gap = static_cast<std::uint32_t>(rng() % 3 == 0 ? rng() % (division * 9 + 1) : 0);
        voices[v] = smf::cat({voices[v], smf::ev(gap, {static_cast<std::uint8_t>(0x90 | ch), static_cast<std::uint8_t>(k), 90})});
        if (rng() % 4 == 0)
          voices[v] = smf::cat({voices[v], smf::ev(0, {static_cast<std::uint8_t>(0x90 | ch), static_cast<std::uint8_t>(key(rng)), 90})});
        voices[v] = smf::cat({voices[v], smf::ev(length, {static_cast<std::uint8_t>(0x80 | ch), static_cast<std::uint8_t>(k), 0})});
      }
    }
    const auto tempo = static_cast<std::uint32_t>(1 + rng() % 0xFFFFFF);
    Song song;
    try {
      song = readSong(smf::file(1, division, {smf::tempo(0, tempo), voices[0], voices[1], voices[2]}));
    } catch (const MelodyError& e) {
      FAIL() << e.what();
    }
    // Every entry beyond the voices (tune lines, turns) and all voices together.
    const auto list = choices(song);
    for (std::size_t entry = song.voices.size(); entry < list.size() + 2; ++entry) {
      PrepareOptions other;
      if (entry < list.size()) other.voice = static_cast<int>(entry);
      else if (entry == list.size() && song.voices.size() > 1) {
        for (std::size_t v = 0; v < song.voices.size(); ++v) other.together.push_back(static_cast<int>(v));
      } else {
        continue;
      }
      try {
        expectRoundTrip(prepare(song, other));
      } catch (const MelodyError& e) {
        EXPECT_NE(std::string(e.what()).find("keine Note, die lang genug ist"), std::string::npos) << e.what();
      }
    }
    PrepareOptions opt;
    // Random notes often sound like accompaniment alone: then the voice most
    // like a tune, as a user would pick it.
    if (const Suggestion s = suggest(song); s.noTune()) opt.voice = s.likeliest;
    Prepared first;
    try {
      first = prepare(song, opt);
    } catch (const MelodyError& e) {
      // Only a voice made of notes too short to hear has nothing to give.
      EXPECT_NE(std::string(e.what()).find("keine Note, die lang genug ist"), std::string::npos) << e.what();
      continue;
    }
    expectRoundTrip(first);
    // Every note and rest lasts exactly what its tag says.
    for (const auto& step : first.steps) {
      const auto tag = notenlotse::durationTag(step.ticks, kOutDivision);
      ASSERT_TRUE(tag) << step.ticks;
      const auto divisor = notenlotse::tagDivisor(*tag);
      ASSERT_TRUE(divisor) << *tag;
      EXPECT_EQ(4 * kOutDivision / *divisor, step.ticks) << *tag;
    }
    if (first.report.nextNote) {
      opt.startNote = first.report.nextNote;
      expectRoundTrip(prepare(song, opt));
    }
  }
}

TEST(RoundTrip, FilesAreWrittenWholeOrNotAtAll) {
  namespace fs = std::filesystem;
  const fs::path dir = fs::temp_directory_path() / ("melody-write-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir / "ordner.mid");
  const Bytes bytes = writeMidi(stepsOf({{60, 96}}));

  writeFileAtomically((dir / "gut.mid").string(), bytes);
  std::ifstream in(dir / "gut.mid", std::ios::binary);
  EXPECT_EQ(Bytes(std::istreambuf_iterator<char>(in), {}), bytes);
  EXPECT_EQ(fs::status(dir / "gut.mid").permissions() & fs::perms::others_read, fs::perms::others_read);

  // Over an existing file: replaced whole.
  writeFileAtomically((dir / "gut.mid").string(), Bytes{1, 2, 3});
  EXPECT_EQ(fs::file_size(dir / "gut.mid"), 3u);

  struct Bad {
    fs::path path;
    std::string message;
  };
  const Bad bad[] = {
      {dir / "fehlt" / "x.mid", "Der Ordner existiert nicht."},
      {dir / "gut.mid" / "x.mid", "Ein Teil des Pfades ist kein Ordner."},
      {dir / "ordner.mid", "Das ist ein Ordner, keine Datei."},
  };
  for (const auto& b : bad) {
    SCOPED_TRACE(b.path);
    try {
      writeFileAtomically(b.path.string(), bytes);
      ADD_FAILURE() << "no error";
    } catch (const MelodyError& e) {
      EXPECT_EQ(e.what(), "„" + b.path.string() + "“: " + b.message);
    }
  }
  // No temporary file left behind.
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"gut.mid", "ordner.mid"}));
  fs::remove_all(dir);
}

TEST(RoundTrip, APartSaysWhichItIsAndTheScanReadsItAsBefore) {
  for (const PartMark& mark : {PartMark{"Teil 2 von 3, Takt 13–24", 2, 3, "2"},
                               PartMark{"Refrain, 3× im Lied, Takt 17–28", 0, 1, "2+5"}}) {
    Prepared p = stepsOf({{60, 96}, {0, 48}, {62, 48}, {64, 192}});
    p.mark = mark;
    expectRoundTrip(p);
    const Bytes file = writeMidi(p);
    // Up to the first note-on, nothing looks like one.
    const auto on = std::find(file.begin() + 14, file.end(), 0x90);
    ASSERT_NE(on, file.end());
    EXPECT_EQ(*(on + 1), 60) << mark.section;
    const PartMark back = readSong(file).mark;
    EXPECT_EQ(back.section, mark.section);
    EXPECT_EQ(back.part, mark.part);
    EXPECT_EQ(back.parts, mark.parts);
    EXPECT_EQ(back.voice, mark.voice);
  }
}
