// The tempo a file starts with, read through its tracks' events.
#include <gtest/gtest.h>

#include <ostream>

#include "fixtures.h"
#include "midi/Tempo.h"

using fixtures::Bytes;
using fixtures::cat;

namespace {

// Puts the events into a track chunk, whose length is four bytes with the highest first, so 12
// bytes of events give 0, 0, 0, 12.
Bytes track(const Bytes& events) {
  const auto n = static_cast<std::uint32_t>(events.size());
  Bytes t = {'M', 'T', 'r', 'k', static_cast<std::uint8_t>(n >> 24), static_cast<std::uint8_t>(n >> 16),
             static_cast<std::uint8_t>(n >> 8), static_cast<std::uint8_t>(n)};
  t.insert(t.end(), events.begin(), events.end());
  return t;
}

// The tempo is microseconds a quarter in three bytes, highest first: 600000 becomes 09 27 C0. The
// delta is written as a single byte, so it has to stay below 0x80.
Bytes tempo(std::uint8_t delta, std::uint32_t micros) {
  return {delta, 0xFF, 0x51, 0x03, static_cast<std::uint8_t>(micros >> 16), static_cast<std::uint8_t>(micros >> 8),
          static_cast<std::uint8_t>(micros)};
}

const Bytes kEnd = {0x00, 0xFF, 0x2F, 0x00};
// Key 60 held for 0x60 = 96 ticks, a quarter at the division of 96 used below.
const Bytes kNote = {0x00, 0x90, 60, 100, 0x60, 0x80, 60, 64};
// A text event, a program change and a running-status note before anything else.
const Bytes kClutter = {0x00, 0xFF, 0x03, 0x04, 'L', 'i', 'e', 'd', 0x00, 0xC0, 5,
                        0x00, 0x90, 62,   100,  0x10, 62,  0,   0x00, 0xF0, 0x01, 0xF7};

struct Case {
  const char* what;
  Bytes file;
  std::int64_t tempo;
};

// GoogleTest finds this by its name and prints the description for a parameter, where it would
// otherwise dump the bytes of the struct.
void PrintTo(const Case& c, std::ostream* os) { *os << c.what; }

class FirstTempo : public ::testing::TestWithParam<Case> {};

TEST_P(FirstTempo, Reads) { EXPECT_EQ(notenlotse::firstTempo(GetParam().file), GetParam().tempo) << GetParam().what; }

// Where no tempo is found, 500000 is expected: 60000000 / 500000 = 120 BPM. In the case of the
// earliest tempo, the second track wins because tick 16 comes before tick 96. The cut track
// announces 256 bytes but holds 5, ending inside its tempo event.
INSTANTIATE_TEST_SUITE_P(
    Files, FirstTempo,
    ::testing::Values(
        Case{"tempo at the start", fixtures::midi(96, track(cat({tempo(0, 600000), kNote, kEnd}))), 600000},
        Case{"after other events", fixtures::midi(96, track(cat({kClutter, tempo(0, 400000), kEnd}))), 400000},
        Case{"none: 120 BPM", fixtures::midi(96, track(cat({kNote, kEnd}))), 500000},
        Case{"the earliest over the tracks",
             fixtures::midi(96, cat({track(cat({tempo(0x60, 300000), kEnd})), track(cat({tempo(0x10, 700000), kEnd}))})),
             700000},
        Case{"the first track wins a tie",
             fixtures::midi(96, cat({track(cat({tempo(0, 300000), kEnd})), track(cat({tempo(0, 700000), kEnd}))})),
             300000},
        Case{"only the first tempo of a track",
             fixtures::midi(96, track(cat({tempo(0, 450000), tempo(0x60, 900000), kEnd}))), 450000},
        Case{"after the end of track: none", fixtures::midi(96, track(cat({kEnd, tempo(0, 300000)}))), 500000},
        Case{"a cut track", fixtures::midi(96, Bytes{'M', 'T', 'r', 'k', 0, 0, 1, 0, 0x00, 0xFF, 0x51, 0x03, 0x07}),
             500000},
        Case{"no file at all", Bytes{}, 500000}, Case{"a tempo of 0 is none",
                                                       fixtures::midi(96, track(cat({tempo(0, 0), kEnd}))), 500000}));

TEST(FirstTempoOfFile, MissingFileOrFolderGivesTheDefault) {
  EXPECT_EQ(notenlotse::firstTempoOfFile("/nonexistent/lied.mid"), notenlotse::kDefaultTempo);
  // This path exists but is a folder, so it tests a different failure from the missing file above.
  EXPECT_EQ(notenlotse::firstTempoOfFile("/"), notenlotse::kDefaultTempo);
}

}  // namespace
