/*
 * Pins down how the scan turns MIDI bytes into note entries, first by worked examples and then by
 * comparison with plainer models. The fixed cases cover length tags, note names and whole small
 * files. The random cases feed one file to a byte-by-byte reference and to converters behind two
 * readers, one serving memory and one handing out small pieces, and demand equal results.
 * Converters live on across those files because the last octave carries over, so they must see the
 * same files in the same order. Finally two tick summing routines are checked against a simple
 * loop.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "scan.h"
#include "reference_scan.h"
#include "midi/InOutError.h"

using namespace notenlotse;
using smf::Bytes;
using smf::cat;
using smf::scan;
using smf::headerless;
using smf::scanNote;
using Entries = std::vector<std::string>;

TEST(Conversion, WorkedExampleFromItsBytes) {
  // The division is 0x60, 96 ticks to a quarter. The first note lasts 0x60 = 96 ticks, a quarter;
  // the second 0x30 = 48, an eighth, and the 0x30 after its note-off makes the eighth rest. 0x81
  // 0x40 is 1 * 128 + 64 = 192, a half, and 0x18 is 24, a sixteenth. Rests of 0 ticks leave no
  // entry.
  const Bytes file = {
      0x4D, 0x54, 0x68, 0x64, 0x00, 0x00, 0x00, 0x06, 0x00, 0x00, 0x00, 0x01, 0x00, 0x60,
      0x4D, 0x54, 0x72, 0x6B, 0x00, 0x00, 0x00, 0x2F, 0x00, 0xFF, 0x51, 0x03, 0x07, 0xA1,
      0x20, 0x00, 0xC0, 0x00, 0x00,
      0x90, 0x3C, 0x64, 0x60, 0x80, 0x3C, 0x40, 0x00,
      0x90, 0x3E, 0x64, 0x30, 0x80, 0x3E, 0x40, 0x30,
      0x90, 0x40, 0x64, 0x81, 0x40, 0x80, 0x40, 0x40, 0x00,
      0x90, 0x43, 0x64, 0x18, 0x80, 0x43, 0x40, 0x00, 0xFF, 0x2F, 0x00};
  const auto r = scan(file);
  EXPECT_EQ(r.errorCode, 0);
  EXPECT_EQ(r.noteIndex, 0);
  EXPECT_EQ(r.entries, (Entries{"C  2(1/4)", "D  2(1/8)", "p  2(1/8)", "E  2(1/2)", "G  2(1/16)"}));
}

TEST(DurationTag, WorkedTableForDivision96) {
  // Below 96 the even divisors W are tried until 96 div W is no longer above S. For S = 10 that is
  // W = 10, where 96 div 10 is 9; since 10 misses 9, the tag uses W - 1 = 9, and 4 * 9 gives 1/36.
  // From 96 up the ratio is rounded: 143/96 is 1.49 and stays a quarter, 144/96 is 1.5 and becomes
  // 2, a half.
  struct Row { int from, to; const char* tag; };
  const Row rows[] = {
      {6, 6, "(1/56)"},   {7, 7, "(1/52)"},   {8, 8, "(1/48)"},    {9, 9, "(1/40)"},
      {10, 11, "(1/36)"}, {12, 12, "(1/32)"}, {13, 15, "(1/28)"},  {16, 16, "(1/24)"},
      {17, 23, "(1/20)"}, {24, 24, "(1/16)"}, {25, 47, "(1/12)"},  {48, 48, "(1/8)"},
      {49, 143, "(1/4)"}, {144, 335, "(1/2)"}, {336, 432, "(1/1)"},
  };
  for (const auto& row : rows)
    for (int s = row.from; s <= row.to; ++s) EXPECT_EQ(durationTag(s, 96), row.tag) << "S=" << s;
  for (int s : {433, 500, 10000}) EXPECT_EQ(durationTag(s, 96), std::nullopt) << "S=" << s;
  EXPECT_EQ(durationTag(0, 96), std::nullopt);
}

TEST(DurationTag, RatioBoundariesRoundHalfToEven) {
  struct Case { std::int64_t s; int d; std::optional<std::string> tag; };
  // Halves go to the even neighbour: 180/120 = 1.5 rounds up to 2, while 300/120 = 2.5 rounds down
  // to 2 and 540/120 = 4.5 down to 4, so 541 gets no tag. At the short end, 1/507 still gives
  // 1/1016 because 507 div 254 is 1, but 508 div 254 is 2 and no larger divisor fits.
  const Case cases[] = {
      {120, 120, "(1/4)"},  {60, 120, "(1/8)"},   {61, 120, "(1/4)"},   {119, 120, "(1/4)"},
      {59, 120, "(1/12)"},  {41, 120, "(1/12)"},  {180, 120, "(1/2)"},  {179, 120, "(1/4)"},
      {300, 120, "(1/2)"},  {419, 120, "(1/2)"},  {420, 120, "(1/1)"},  {540, 120, "(1/1)"},
      {541, 120, std::nullopt},  {144, 96, "(1/2)"}, {143, 96, "(1/4)"},
      // a division of 0 has no ratio: no tag instead of a division by zero
      {1, 0, std::nullopt}, {96, 0, std::nullopt},
      // the shortest tag the composer knows; anything shorter is dropped
      {3, 960, "(1/968)"}, {2, 960, std::nullopt}, {1, 960, std::nullopt},
      {1, 254, "(1/512)"}, {1, 507, "(1/1016)"}, {1, 508, std::nullopt}, {2, 761, "(1/1016)"}, {2, 762, std::nullopt},
      {1, 1, "(1/4)"}, {2, 1, "(1/2)"}, {4, 1, "(1/1)"}, {5, 1, std::nullopt},
      // lengths far beyond 32 bits stay lengths, never wrapped values
      {(std::int64_t{1} << 32) + 96, 96, std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(durationTag(c.s, c.d), c.tag) << c.s << "/" << c.d;
}

TEST(DurationTag, ShortLengthsFollowTheTrialDivisors) {
  // Below D: W from 2 up in steps of 2 while S < D div W; B is W when S hits
  // D div W, else W - 1. No tag once W would pass its eight bits.
  const auto byTrial = [](int s, int d) -> std::optional<std::string> {
    int w = 2;
    while (s < d / w) {
      // 254 is the last even value that eight bits hold. The loop condition has already tried it
      // by now, so a length still below D div 254 has no tag.
      if (w == 254) return std::nullopt;
      w += 2;
    }
    return "(1/" + std::to_string(4 * (s == d / w ? w : w - 1)) + ")";
  };
  std::vector<int> divisions;
  for (int d = 1; d <= 1100; ++d) divisions.push_back(d);
  divisions.insert(divisions.end(), {2047, 4096, 65535});
  for (int d : divisions)
    for (int s = 1; s < d; ++s)
      if (durationTag(s, d) != byTrial(s, d)) {
        ADD_FAILURE() << "S=" << s << " D=" << d << ": " << durationTag(s, d).value_or("none");
        return;
      }
}

TEST(NoteName, TableAndRawNames) {
  const char* pitch[] = {"C  ", "Cis", "D  ", "Dis", "E  ", "F  ", "Fis", "G  ", "Gis", "A  ", "Ais", "H  "};
  Converter conv;
  for (int k = 48; k <= 95; ++k) {
    // Keys 84 to 95 would compute to octave 4 but are held at 3, so 72 and 84 share a name. Key 60
    // gives 12 / 12 + 1 = 2.
    const int octave = k >= 84 ? 3 : (k - 48) / 12 + 1;
    const std::string expected = std::string(pitch[(k - 48) % 12]) + char('0' + octave);
    EXPECT_EQ(conv.NoteName(static_cast<std::uint8_t>(k)), expected) << k;
    EXPECT_EQ(conv.LastOctave(), std::string(1, char('0' + octave)));
  }
  EXPECT_EQ(conv.NoteName(60), "C  2");
  // Codes outside the table are named by number. The octave kept from such a name is its fourth
  // character, hence 5 for "? 45" but 0 for "? 100"; with one digit there is no fourth character
  // and the octave is empty.
  const std::tuple<int, const char*, const char*> raw[] = {
      {1, "? 1", ""},   {5, "? 5", ""},       {45, "? 45", "5"}, {47, "? 47", "7"},
      {96, "? 96", "6"}, {100, "? 100", "0"}, {127, "? 127", "2"}, {255, "? 255", "5"},
  };
  for (const auto& [code, name, octave] : raw) {
    EXPECT_EQ(conv.NoteName(static_cast<std::uint8_t>(code)), name);
    EXPECT_EQ(conv.LastOctave(), octave) << code;
  }
}

TEST(NoteName, PauseCarriesTheLastOctaveAcrossConversions) {
  Converter conv;
  EXPECT_EQ(conv.NoteName(0), "p  ");
  conv.NoteName(80);  // "Gis3"
  EXPECT_EQ(conv.NoteName(0), "p  3");
  EXPECT_EQ(conv.LastOctave(), "3");
  // A later file starting with a rest still carries it.
  const auto r = scan(headerless(96, cat({{0x90, 0x00, 0x40, 0x60, 0x80, 0, 0, 0x01}})), &conv);
  EXPECT_EQ(r.entries, (Entries{"p  3(1/4)"}));
  // One-digit raw names carry no octave, and no character 0 into a pause name.
  conv.NoteName(7);
  EXPECT_EQ(conv.NoteName(0), "p  ");
}

// One file and what its scan must leave behind. An error doesn't clear the entries made before it,
// so a row can expect both entries and code 100. The index becomes 0 once the division has been
// read, which is why 13 bytes leave it untouched.
struct ScanCase {
  const char* name;
  Bytes file;
  Entries entries;
  int errorCode;
  std::int32_t noteIndex;  // -1: untouched
};

Bytes repeat(std::uint8_t b, std::size_t n) { return Bytes(n, b); }

TEST(Conversion, EdgeCases) {
  // 30 bytes after a zero delta: the zero and the 26 after it are dropped.
  Bytes chord = {0x90, 0x3C, 0x64, 0x00};
  for (int i = 0; i < 26; ++i) chord.push_back(0x90);  // even note-ons are dropped
  // The 0x30 is the first byte that counts after the drop: 48 ticks, an eighth, ended by the 0x80.
  // The 0x60 after that note-off is a quarter rest, and the 0x00 ends the file.
  chord.insert(chord.end(), {0x30, 0x80, 0x3C, 0x40, 0x60, 0x00});

  // A byte below 0x80 adds its value to a length and a higher one adds 128 for each step above
  // 0x80, until a 0x80 or 0x90 ends the sum. The file's last byte is not counted: 0x30, 0x30, 0x7F
  // makes 96 ticks, a quarter. Position decides what a byte means, so 0x90 0x00, written as a
  // delta of 2048, is taken for a note-on of key 0, and the 0x30 behind it becomes an eighth rest.
  // A note-on of velocity 0 still makes an entry, which turns the 48 ticks after it into a C.
  const ScanCase cases[] = {
      {"only 0x90 is the last byte", headerless(96, {0x01, 0x90}), {}, 0, 0},
      {"fewer than 14 bytes", Bytes{'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 0}, {}, 100, -1},
      {"no note-on after the header", headerless(96, {0x91, 0x3C, 0x64, 0x60, 0x81, 0x3C}), {}, 100, 0},
      {"rest of length 0 makes no entry", headerless(96, cat({scanNote(60, 96), {0x00}, scanNote(62, 96), {0x00, 0x00}})),
       {"C  2(1/4)", "D  2(1/4)"}, 0, 0},
      {"key 0 before any note", headerless(96, {0x90, 0x00, 0x40, 0x60, 0x80, 0, 0, 0x00}), {"p  (1/4)"}, 0, 0},
      {"key 100", headerless(96, cat({scanNote(100, 96), {0x00}})), {"? 100(1/4)"}, 0, 0},
      {"keys 84-95 fall into octave 3", headerless(96, cat({scanNote(84, 48), {0x00}, scanNote(95, 48), {0x00}})),
       {"C  3(1/8)", "H  3(1/8)"}, 0, 0},
      {"zero delta after note-on drops 27 bytes", headerless(96, chord), {"C  2(1/8)", "p  2(1/4)"}, 0, 0},
      {"dropped bytes run out", headerless(96, {0x90, 0x3C, 0x64, 0x00, 1, 2, 3}), {}, 100, 0},
      {"velocity 0 as note-off keeps the note's name",
       headerless(96, {0x90, 0x3C, 0x64, 0x60, 0x90, 0x3C, 0x00, 0x30, 0x90, 0x3E, 0x64, 0x60, 0x00}),
       {"C  2(1/4)", "C  2(1/8)", "D  2(1/4)"}, 0, 0},
      {"running status counts as length",
       headerless(96, {0x90, 0x3C, 0x64, 0x10, 0x3C, 0x00, 0x10, 0x3E, 0x64, 0x10, 0x80, 0, 0, 0x00}),
       {"C  2(1/2)"}, 0, 0},  // 16+60+0+16+62+100+16 = 270 ticks, R = 3
      {"controller between notes adds to the length",
       headerless(4000, {0x90, 0x3C, 0x64, 0x30, 0xB0, 0x07, 0x64, 0x00, 0x80, 0x3C, 0x40, 0x00}),
       {"C  2(1/2)"}, 0, 0},  // 48 + 6144 + 7 + 100 + 0 = 6299 ticks, R = 2
      {"delta 2048 written as 90 00 ends the sum",
       headerless(96, {0x90, 0x3C, 0x64, 0x90, 0x00, 0x40, 0x30, 0x80, 0x3E, 0x40, 0x00}),
       {"p  2(1/8)"}, 0, 0},
      {"file ends inside a tick sum", headerless(96, {0x90, 0x3C, 0x64, 0x30, 0x30, 0x7F}), {"C  2(1/4)"}, 0, 0},
      {"file ends after a note-off's velocity",
       headerless(96, cat({scanNote(60, 96), {0x00}, {0x90, 0x3E, 0x64, 0x30, 0x80, 0x3E, 0x40}})),
       {"C  2(1/4)", "D  2(1/8)"}, 100, 0},
      {"file ends right after the note-on's key", headerless(96, {0x90, 0x3C}), {}, 100, 0},
      {"division 0 gives no entry", headerless(0, cat({scanNote(60, 96), {0x00}})), {}, 0, 0},
      {"step 4 byte is the last", headerless(96, {0x90, 0x3C, 0x64, 0x60}), {}, 0, 0},
      {"two-byte delta weighs 128 per step", headerless(96, {0x90, 0x3C, 0x64, 0x81, 0x00, 0x80, 0x3C, 0x40, 0x00}),
       {"C  2(1/4)"}, 0, 0},  // 128 ticks; 256 would make a half
      {"long run of high bytes", headerless(507, cat({{0x90, 0x3C, 0x64}, repeat(0x81, 16), {0x05, 0x80, 0x3C, 0x40, 0x00}})),
       {"C  2(1/1)"}, 0, 0},  // 16 * 128 + 5 = 2053 ticks, R = 4
      {"long run of low bytes", headerless(2000, cat({{0x90, 0x3C, 0x64}, repeat(0x7F, 48), {0x80, 0x3C, 0x40, 0x00}})),
       {"C  2(1/2)"}, 0, 0},  // 48 * 127 = 6096 ticks, R = 3
      {"velocity 0x80 runs the note-off step too",
       headerless(96, {0x90, 0x3C, 0x80, 0x3C, 0x40, 0x30, 0x90, 0x3E, 0x64, 0x60, 0x00}),
       {"p  2(1/8)", "D  2(1/4)"}, 0, 0},
      {"26 bytes after a zero delta are one too few",
       headerless(96, cat({{0x90, 0x3C, 0x64, 0x00}, repeat(0x01, 26)})), {}, 100, 0},
      {"a second track's header adds to the rest before it",
       headerless(96, cat({scanNote(60, 96), {0x00, 'M', 'T', 'r', 'k', 0, 0, 0, 0x0C, 0x00}, scanNote(62, 96), {0x00}})),
       {"C  2(1/4)", "p  2(1/1)", "D  2(1/4)"}, 0, 0},  // 77+84+114+107+12 = 394 ticks
      {"a note after a rest is no rest: its zero delta drops 27 bytes",
       headerless(96, cat({scanNote(60, 96), {0x30, 0x90, 0x3C, 0x64, 0x00}, repeat(0x01, 26), {0x60, 0x80, 0x3C, 0x40, 0x00}})),
       {"C  2(1/4)", "p  2(1/8)", "C  2(1/4)"}, 0, 0},
      {"key 0 after a rest stays a rest: its zero delta is kept",
       headerless(96, cat({scanNote(60, 96), {0x30, 0x90, 0x00, 0x64, 0x00, 0x18, 0x80, 0x3C, 0x40, 0x00}})),
       {"C  2(1/4)", "p  2(1/8)", "p  2(1/16)"}, 0, 0},  // 0 + 24 ticks
      {"rests carry the octave of the note just before them",
       headerless(96, cat({scanNote(60, 96), {0x30}, scanNote(80, 96), {0x30}, scanNote(60, 96), {0x30, 0x00}})),
       {"C  2(1/4)", "p  2(1/8)", "Gis3(1/4)", "p  3(1/8)", "C  2(1/4)", "p  2(1/8)"}, 0, 0},
      {"a raw key name between notes of one key",
       headerless(96, cat({scanNote(62, 96), {0x00}, scanNote(100, 48), {0x00}, scanNote(62, 24), {0x18, 0x00}})),
       {"D  2(1/4)", "? 100(1/8)", "D  2(1/16)", "p  2(1/16)"}, 0, 0},
      {"0x90 inside a tempo event ends the sum",
       headerless(96, cat({scanNote(60, 48), {0x00, 0xFF, 0x51, 0x03, 0x07, 0x90, 0x20, 0x00, 0x90, 0x3E, 0x64, 0x60, 0x00}})),
       {"C  2(1/8)", "D  2(1/4)"}, 0, 0},
  };
  for (const auto& c : cases) {
    const auto r = scan(c.file);
    EXPECT_EQ(r.entries, c.entries) << c.name;
    EXPECT_EQ(r.errorCode, c.errorCode) << c.name;
    EXPECT_EQ(r.noteIndex, c.noteIndex) << c.name;
  }
}

TEST(Conversion, StopsAtFortyNineEntriesAndReadsNoFurther) {
  Bytes body;
  for (int i = 0; i < 60; ++i) body = cat({body, scanNote(static_cast<std::uint8_t>(60 + i % 12), 96), {0x00}});
  auto file = headerless(96, body);
  // A truncated tail after the 49th entry is never reached.
  file.resize(file.size() - 3 * 8);
  // A note-on that ends after its key gives error 100 when it is read, so code 0 below shows that
  // the scan stopped before this point.
  file.insert(file.end(), {0x90, 0x3C});
  const auto r = scan(file);
  EXPECT_EQ(r.errorCode, 0);
  ASSERT_EQ(r.entries.size(), 49u);
  EXPECT_EQ(r.entries.front(), "C  2(1/4)");
  EXPECT_EQ(r.entries.back(), "C  2(1/4)");  // 48 % 12 == 0
}

TEST(Conversion, LongTickSumIsNeverAWrapped32BitValue) {
  // 2^32 + 96 ticks: a 32-bit sum would wrap to 96, a bogus quarter note.
  const std::int64_t target = (std::int64_t{1} << 32) + 96;
  // 0xFF is worth 127 * 128 = 16256 ticks, the most one byte can add. 2^32 + 96 takes 264208 of
  // them and leaves 2144, which the loop below pays out as sixteen bytes of 127 and one of 112.
  const std::int64_t highBytes = target / 16256;
  std::int64_t rest = target - highBytes * 16256;
  Bytes body = {0x90, 0x3C, 0x64};
  body.insert(body.end(), static_cast<std::size_t>(highBytes), 0xFF);
  while (rest > 0) {
    const auto b = static_cast<std::uint8_t>(std::min<std::int64_t>(rest, 0x7F));
    body.push_back(b);
    rest -= b;
  }
  // The overlong note has no tag and makes no entry. This second note-on ends its sum and must
  // come out as a plain quarter.
  body.insert(body.end(), {0x90, 0x3E, 0x64, 0x60, 0x00});
  const auto r = scan(headerless(96, body));
  EXPECT_EQ(r.errorCode, 0);
  EXPECT_EQ(r.entries, (Entries{"D  2(1/4)"}));
}

// A file made of the pieces that steer the scan, in random order: note
// events with table, raw and pause keys, velocities 0 and 0x80, zero and
// other delta times, runs of rests every four bytes, and runs of other bytes
// of every length, some long enough to cross the reader's buffer.
Bytes randomFile(std::mt19937& rng, std::size_t size) {
  const auto pick = [&](auto... v) {
    const int all[] = {v...};
    return static_cast<std::uint8_t>(all[rng() % sizeof...(v)]);
  };
  // Mostly zeros unless `dense`, so that long runs still give lengths with a tag.
  const auto run = [&](Bytes& out, std::size_t n, bool withEvents, bool dense) {
    for (std::size_t i = 0; i < n; ++i) {
      auto b = static_cast<std::uint8_t>(dense || rng() % 16 == 0 ? rng() : 0);
      // Without events the run must hold nothing that ends a tick sum; 0x7F is an ordinary low
      // byte.
      if (!withEvents && (b == 0x80 || b == 0x90)) b = 0x7F;
      out.push_back(b);
    }
  };
  const int divisions[] = {96, 96, 1, 7, 120, 254, 480, 507, 0, 960, 20000, 65535};
  Bytes out = headerless(divisions[rng() % std::size(divisions)], {});
  run(out, rng() % 3, false, true);
  // The size is a lower limit: the last piece is added whole, and a long run alone can add 70,000
  // to 219,999 bytes.
  while (out.size() < size) {
    switch (rng() % 9) {
      case 0:
      case 1: out.insert(out.end(), {0x90, pick(0, 5, 45, 60, 60, 62, 67, 80, 84, 95, 100, 127, 0x80, 0x90), pick(0x64, 0x64, 0x00, 0x80)}); break;
      case 2:
      case 3: out.insert(out.end(), {0x80, pick(60, 62, 0x90), pick(0x40, 0x40, 0x00, 0x80)}); break;
      case 4: out.push_back(pick(0x00, 0x00, 0x01, 0x18, 0x30, 0x60, 0x7F)); break;
      case 5: out.insert(out.end(), {pick(0x81, 0x83, 0xFF), pick(0x00, 0x40)}); break;
      case 6:
        for (auto k = rng() % 40; k > 0; --k) out.insert(out.end(), {0x80, 0x3C, 0x40, 0x00});
        break;
      case 7: run(out, rng() % 300, rng() % 4 == 0, rng() % 2 == 0); break;
      default: run(out, rng() % 100 == 0 ? 70000 + rng() % 150000 : rng() % 40, false, rng() % 2 == 0); break;
    }
  }
  return out;
}

// Hands out the bytes a few at a time, so that every buffer boundary of the
// reader lands somewhere else.
class TrickleReader final : public ByteReader {
 public:
  TrickleReader(const Bytes& bytes, unsigned seed) : bytes_(bytes), rng_(seed) {}

 protected:
  std::size_t fill(std::uint8_t* dest, std::size_t capacity) override {
    std::uniform_int_distribution<std::size_t> step(1, 40);
    // Between 1 and 40 bytes, cut to the room offered and to what is left, so 0 comes back once
    // all bytes have been handed out.
    const std::size_t n = std::min({capacity, bytes_.size() - pos_, step(rng_)});
    std::copy_n(bytes_.begin() + static_cast<std::ptrdiff_t>(pos_), n, dest);
    pos_ += n;
    return n;
  }

 private:
  const Bytes& bytes_;
  std::size_t pos_ = 0;
  std::mt19937 rng_;
};

// Collects the reference's result in a form that can be compared field by field. Entries are read
// after the catch, so those made before an error count too. The caller passes the model in because
// its last octave must carry on to the next file.
smf::Scan referenceRun(Converter& model, const Bytes& file) {
  smf::Scan expected;
  NoteList list;
  writeHeader(list, "x.mid");
  try {
    reference::scan(model, file, list, expected.noteIndex);
  } catch (const InOutError& e) {
    expected.errorCode = e.code();
  }
  for (int k = kHeaderLines; k < list.count(); ++k) expected.entries.push_back(list.line(k));
  return expected;
}

TEST(Conversion, MatchesTheByteByByteScanWhateverTheReadSizes) {
  // A reported round can be replayed only together with the rounds before it: this generator and
  // the three converters carry their state along.
  std::mt19937 rng(1234);
  // The converters live on across files, as the window's does.
  Converter model, whole, trickled;
  for (int round = 0; round < 400; ++round) {
    const auto file = randomFile(rng, round % 40 == 0 ? 200000 : 14 + rng() % 600);
    const auto expected = referenceRun(model, file);
    MemoryByteReader memory(file);
    TrickleReader trickle(file, static_cast<unsigned>(round));
    for (auto [conv, in] : {std::pair<Converter*, ByteReader*>{&whole, &memory}, {&trickled, &trickle}}) {
      const auto r = smf::scanWith(*conv, *in);
      // ASSERT rather than EXPECT: once one converter's octave differs, later pauses could differ
      // too and hide the first cause.
      ASSERT_EQ(r.entries, expected.entries) << "round " << round;
      ASSERT_EQ(r.errorCode, expected.errorCode) << "round " << round;
      ASSERT_EQ(r.noteIndex, expected.noteIndex) << "round " << round;
      ASSERT_EQ(conv->LastOctave(), model.LastOctave()) << "round " << round;
    }
  }
}

TEST(Conversion, FindsTheFirstNoteOnBehindLongRunsLikeTheByteLoop) {
  // The bytes before the first note-on are searched a buffer at a time:
  // note-ons at and around the reader's buffer edges, none at all, and runs
  // full of note-offs and other bytes that must not stop the search.
  const std::size_t buffer = 128 * 1024;
  std::mt19937 rng(7);
  Converter model, whole, trickled;
  for (std::size_t lead : {std::size_t{0}, std::size_t{1}, buffer - 15, buffer - 14, buffer - 1, buffer, buffer + 1,
                           2 * buffer + 50, 3 * buffer}) {
    for (bool noteOn : {true, false}) {
      Bytes file = headerless(96, {});
      for (std::size_t i = 0; i < lead; ++i) {
        auto b = static_cast<std::uint8_t>(rng());
        // A stray 0x90 would be taken as the first note-on and end the search early; as 0x80 it is
        // one more note-off to pass over.
        file.push_back(b == 0x90 ? 0x80 : b);
      }
      if (noteOn) file.insert(file.end(), {0x90, 60, 0x64, 0x60, 0x80, 60, 0x40, 0x00});
      const auto expected = referenceRun(model, file);
      // Checks the reference itself, so that both sides can't agree on a wrong outcome: without a
      // note-on the search must run off the end.
      EXPECT_EQ(expected.errorCode, noteOn ? 0 : kReadBeyondEnd) << lead;
      MemoryByteReader memory(file);
      TrickleReader trickle(file, static_cast<unsigned>(lead));
      for (auto [conv, in] : {std::pair<Converter*, ByteReader*>{&whole, &memory}, {&trickled, &trickle}}) {
        const auto r = smf::scanWith(*conv, *in);
        ASSERT_EQ(r.entries, expected.entries) << lead << " " << noteOn;
        ASSERT_EQ(r.errorCode, expected.errorCode) << lead << " " << noteOn;
      }
    }
  }
}

TEST(TickRun, SumsAndStopsLikeTheByteLoop) {
  // Every start alignment and length around the wide loop's steps, with no
  // note event, or one at each kind of place.
  std::mt19937 rng(99);
  // Aligned to 64, so offset is the exact distance of p from a 64-byte boundary. The furthest use
  // is 63 + 336 = 399 bytes, inside the 464.
  alignas(64) std::uint8_t bytes[64 + 400];
  for (std::size_t offset = 0; offset < 64; ++offset) {
    for (std::size_t n : {0, 1, 7, 8, 9, 31, 32, 63, 64, 65, 100, 127, 128, 129, 200, 255, 256, 257, 333, 400 - 64}) {
      for (int eventAt : {-1, 0, 5, 33, 64, 70, 127, 128, 130, 191, 250, 300}) {
        std::uint8_t* p = bytes + offset;
        // Only the first n bytes are filled anew. Bytes behind them may stem from earlier passes
        // and must not affect the result.
        for (std::size_t i = 0; i < n; ++i) {
          p[i] = static_cast<std::uint8_t>(rng());
          if (isNoteEvent(p[i])) p[i] = 0xFF;
        }
        if (eventAt >= 0 && static_cast<std::size_t>(eventAt) < n) p[eventAt] = rng() % 2 ? 0x80 : 0x90;
        // Starts at 5 instead of 0 to show that the run is added to the caller's sum and doesn't
        // replace it.
        std::int64_t expectedSum = 5;
        std::size_t expectedAt = n;
        for (std::size_t i = 0; i < n; ++i) {
          if (isNoteEvent(p[i])) {
            expectedAt = i;
            break;
          }
          // 0x7F adds 127 and 0x81 adds 128. The event byte is left out, as the loop breaks before
          // this line.
          expectedSum += p[i] < 0x80 ? p[i] : (p[i] - 0x80) * 128;
        }
        std::int64_t sum = 5;
        ASSERT_EQ(sumTickRun(p, n, sum), expectedAt) << offset << " " << n << " " << eventAt;
        ASSERT_EQ(sum, expectedSum) << offset << " " << n << " " << eventAt;
        sum = 5;
        ASSERT_EQ(sumLongTickRun(p, n, sum), expectedAt) << offset << " " << n << " " << eventAt;
        ASSERT_EQ(sum, expectedSum) << offset << " " << n << " " << eventAt;
      }
    }
  }
}
