// The note list as tones: names and tags into keys and lengths, and the
// in-memory song a player takes them from.
#include <gtest/gtest.h>

#include <ostream>
#include <tuple>

#include "lists.h"
#include "melody/Melody.h"
#include "melody/OpenSong.h"
#include "smf.h"
#include "sound/Tones.h"
#include "tempdir.h"

using notenlotse::entryTones;
using notenlotse::Tone;

namespace {

struct EntryCase {
  const char* entry;
  std::int64_t tempo;
  std::vector<Tone> tones;  // empty: the entry is left out
};

void PrintTo(const EntryCase& c, std::ostream* os) { *os << '"' << c.entry << "\" at " << c.tempo; }

class EntryTones : public ::testing::TestWithParam<EntryCase> {};

TEST_P(EntryTones, KeyAndLength) {
  const auto& c = GetParam();
  EXPECT_EQ(entryTones(lists::of({c.entry}), c.tempo), c.tones) << c.entry;
}

INSTANTIATE_TEST_SUITE_P(
    Entries, EntryTones,
    ::testing::Values(
        // a quarter at 120 BPM is half a second; 4/N quarters for (1/N)
        EntryCase{"C  2(1/4)", 500000, {{60, 500000}}}, EntryCase{"C  1(1/1)", 500000, {{48, 2000000}}},
        EntryCase{"H  3(1/2)", 500000, {{83, 1000000}}}, EntryCase{"Cis1(1/8)", 500000, {{49, 250000}}},
        EntryCase{"Ais2(1/12)", 600000, {{70, 200000}}}, EntryCase{"Gis3(1/56)", 500000, {{80, 35714}}},
        EntryCase{"Dis1(1/16)", 1000000, {{51, 250000}}},
        // pauses, with or without the octave they carry
        EntryCase{"p  2(1/4)", 500000, {{0, 500000}}}, EntryCase{"p  (1/8)", 500000, {{0, 250000}}},
        // raw key names sound at their key
        EntryCase{"? 100(1/12)", 500000, {{100, 166667}}}, EntryCase{"? 5(1/4)", 500000, {{5, 500000}}},
        EntryCase{"? 127(1/4)", 500000, {{127, 500000}}},
        // no MIDI key: silent, but the rhythm holds
        EntryCase{"? 200(1/4)", 500000, {{0, 500000}}},
        // what no conversion writes is left out
        EntryCase{"X  2(1/4)", 500000, {}},
        EntryCase{"C  2", 500000, {}}, EntryCase{"C  2(1/0)", 500000, {}}, EntryCase{"C  4(1/4)", 500000, {}},
        EntryCase{"C  2(1/x)", 500000, {}}));

TEST(EntryTonesList, EveryEntryInOrderAndNoHeaderLine) {
  const auto list = lists::of({"C  2(1/4)", "D  2(1/8)", "p  2(1/8)", "E  2(1/2)", "G  2(1/16)"});
  const std::vector<Tone> expected = {{60, 500000}, {62, 250000}, {0, 250000}, {64, 1000000}, {67, 125000}};
  EXPECT_EQ(entryTones(list, 500000), expected);
  EXPECT_TRUE(entryTones(lists::of({}), 500000).empty());
}

// The song's channel events: (tick, status, key or program).
using Event = std::tuple<std::int64_t, int, int>;

std::vector<Event> channelEvents(const std::vector<std::uint8_t>& song, int& division) {
  division = song.at(12) << 8 | song.at(13);
  std::vector<Event> events;
  std::size_t at = 22;  // past the header and the track's own header
  std::int64_t tick = 0;
  while (at < song.size()) {
    std::int64_t delta = 0;
    for (std::uint8_t b = 0x80; b & 0x80;) {
      b = song.at(at++);
      delta = delta << 7 | (b & 0x7F);
    }
    tick += delta;
    const int status = song.at(at++);
    if (status == 0xFF) {
      const int type = song.at(at++);
      const int length = song.at(at++);
      at += static_cast<std::size_t>(length);
      if (type == 0x2F) events.emplace_back(tick, 0xFF, 0x2F);
    } else if ((status & 0xF0) == 0xC0) {
      events.emplace_back(tick, status, song.at(at++));
    } else {
      events.emplace_back(tick, status, song.at(at));
      at += 2;
    }
  }
  return events;
}

TEST(ToneSong, SquareLeadNotesAndSilencesAtTheirTimes) {
  const std::vector<Tone> tones = {{72, 500000}, {0, 1000000}, {60, 250000}, {60, 250000}, {0, 125000}};
  const auto song = notenlotse::toneSong(tones);
  // A file the strict reader takes, with the square lead on channel 1.
  const auto read = notenlotse::melody::readSong(song);
  EXPECT_EQ(read.firstTempo, 500000);
  ASSERT_EQ(read.voices.size(), 1u);
  EXPECT_EQ(read.voices[0].channel, 1);
  EXPECT_EQ(read.voices[0].program, 80);
  int division = 0;
  const auto events = channelEvents(song, division);
  // A tick is 100 microseconds.
  ASSERT_EQ(division, 5000);
  const std::vector<Event> expected = {{0, 0xC0, 80},      {0, 0x90, 72},      {5000, 0x80, 72},
                                       {15000, 0x90, 60}, {17500, 0x80, 60}, {17500, 0x90, 60},
                                       {20000, 0x80, 60}, {21250, 0xFF, 0x2F}};
  EXPECT_EQ(events, expected);
}

TEST(ToneSong, LengthsThatAreNoWholeTickAddUpWithoutDrift) {
  // (1/56) at 120 BPM: 35714 microseconds, 357.14 ticks each.
  const std::vector<Tone> tones(56, Tone{60, 35714});
  int division = 0;
  const auto events = channelEvents(notenlotse::toneSong(tones), division);
  EXPECT_EQ(std::get<0>(events.back()), (56 * 35714 + 50) / 100);
}

TEST(SongTempo, TheFilesFirstTempoElse120Bpm) {
  const TempDir dir;
  const auto write = [&](const std::string& name, const smf::Bytes& bytes) {
    smf::writeFile(dir.file(name), bytes);
    return dir.file(name);
  };
  // A tempo of 600000 after a note at tick 0, then the end of the track.
  const smf::Bytes slow =
      smf::file(0, 96, {smf::cat({smf::ev(0, {0x90, 60, 100}), smf::tempo(0, 600000), smf::ev(0x60, {0x80, 60, 64})})});
  std::vector<std::uint8_t> plain = notenlotse::toneSong({{60, 250000}});
  plain.erase(plain.begin() + 22, plain.begin() + 29);  // no tempo event
  plain[21] = static_cast<std::uint8_t>(plain[21] - 7);
  std::vector<std::uint8_t> broken = slow;
  broken.resize(broken.size() - 3);  // the track shorter than it says
  EXPECT_EQ(notenlotse::melody::OpenSong(write("slow.mid", slow)).tempo(), 600000);
  EXPECT_EQ(notenlotse::melody::OpenSong(write("plain.mid", plain)).tempo(), notenlotse::kDefaultTempo);
  EXPECT_EQ(notenlotse::melody::OpenSong(write("broken.mid", broken)).tempo(), notenlotse::kDefaultTempo);
  EXPECT_EQ(notenlotse::melody::OpenSong(dir.file("missing.mid")).tempo(), notenlotse::kDefaultTempo);
}

}  // namespace
