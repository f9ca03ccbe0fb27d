// The outline file: what the reader accepts, what the writer produces, and
// the banding of pixel pictures into rectangles.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <QRegion>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "masks.h"
#include "skin/MaskFile.h"

using notenlotse::MaskRect;
using Bytes = std::vector<std::uint8_t>;

namespace {

// Writes the lowest byte first whatever the order of the machine: 592 becomes 0x50 0x02 0 0.
void put32(Bytes& b, std::uint32_t v) {
  for (int s = 0; s < 32; s += 8) b.push_back(static_cast<std::uint8_t>(v >> s));
}

// Left, top, right, bottom, with the last two exclusive: the first covers columns 26 to 127 of row
// 0.
const std::vector<MaskRect> kTwo = {{26, 0, 128, 1}, {22, 1, 131, 2}};

// A mask file put together field by field, so each case can get one wrong.
struct Fields {
  // As 0 means the computed length here, a real length of 0 can't be asked for; the case that
  // needs one changes the finished bytes instead.
  std::uint32_t length = 0;  // 0: 32 + 16 * rects
  std::uint32_t headerSize = 32;
  std::uint32_t type = 1;
  // For the same reason the case with a huge count uses 0xFFFFFFF0, not all ones.
  std::uint32_t count = 0xFFFFFFFF;  // all ones: the number of rects
  std::vector<MaskRect> rects;
  Bytes tail;  // bytes after the rectangles
};

// The two rectangles of kTwo, changed by `change`.
Bytes build(const std::function<void(Fields&)>& change = {}) {
  Fields f;
  f.rects = kTwo;
  // Runs before anything is written, so a change to rects carries over into the computed length,
  // count and size, while a length or count set by hand stays as it is.
  if (change) change(f);
  Bytes b;
  const auto n = static_cast<std::uint32_t>(f.rects.size());
  put32(b, f.length ? f.length : 32 + 16 * n);
  put32(b, f.headerSize);
  put32(b, f.type);
  put32(b, f.count == 0xFFFFFFFF ? n : f.count);
  // Written from the real number of rectangles, whatever count the case claims.
  put32(b, 16 * n);
  for (int i = 0; i < 4; ++i) put32(b, 0);  // bounds are not read
  for (const MaskRect& r : f.rects)
    for (std::int32_t v : {r.left, r.top, r.right, r.bottom}) put32(b, static_cast<std::uint32_t>(v));
  b.insert(b.end(), f.tail.begin(), f.tail.end());
  return b;
}

// build() without changes gives 4 + 32 + 2 * 16 = 68 bytes. The cases cut that to 67, one short of
// its length, or to 35, which matches a length of 31.
Bytes truncated(Bytes b, std::size_t size) {
  b.resize(size);
  return b;
}

struct ParseCase {
  const char* name;
  Bytes file;
  // nullopt stands for a file the reader takes no outline from.
  std::optional<std::vector<MaskRect>> outline;
};

// The top byte is widened before its shift, as it could otherwise reach the sign bit of an int.
// Offsets aren't checked, so callers must stay within the bytes.
std::uint32_t u32At(const Bytes& b, std::size_t at) {
  return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<std::uint32_t>(b[at + 3]) << 24;
}

}  // namespace

// Each case breaks one rule and leaves the rest valid. For the length set to 0, clearing byte 0 is
// enough because 64 fits into it. A count of 3 needs 32 + 48 = 80 bytes where the length says 64,
// so nothing is accepted, while a count of 1 takes the first rectangle alone.
TEST(MaskParse, AcceptsWhatTheLayoutAllowsAndNothingElse) {
  const std::vector<ParseCase> cases = {
      {"empty file", {}, std::nullopt},
      {"three bytes", {1, 0, 0}, std::nullopt},
      {"length 0", {0, 0, 0, 0}, std::nullopt},
      {"length 0, then valid region data", [] { auto b = build(); b[0] = 0; return b; }(), std::nullopt},
      {"valid", build(), kTwo},
      {"bytes beyond the length are ignored", build([](Fields& f) { f.tail = {9, 9, 9, 9, 9}; }), kTwo},
      {"length larger than the rectangles need", build([](Fields& f) { f.length = 32 + 16 * 2 + 7; f.tail = Bytes(7); }), kTwo},
      {"fewer bytes than the length says", truncated(build(), 4 + 32 + 16 * 2 - 1), std::nullopt},
      {"length below the header size", truncated(build([](Fields& f) { f.length = 31; }), 35), std::nullopt},
      {"header size not 32", build([](Fields& f) { f.headerSize = 36; }), std::nullopt},
      {"type not 1", build([](Fields& f) { f.type = 2; }), std::nullopt},
      {"count beyond the length", build([](Fields& f) { f.count = 3; }), std::nullopt},
      {"count fewer than held: only those", build([](Fields& f) { f.count = 1; }), std::vector<MaskRect>{kTwo[0]}},
      {"no rectangle: no outline", build([](Fields& f) { f.rects.clear(); }), std::nullopt},
      {"only rectangles covering nothing", build([](Fields& f) { f.rects = {{5, 5, 5, 9}, {5, 5, 9, 5}, {9, 5, 5, 9}}; }), std::nullopt},
      {"rectangles covering nothing are left out",
       build([](Fields& f) { f.rects = {{5, 5, 5, 9}, {0, 0, 3, 3}, {9, 9, 1, 1}}; }), std::vector<MaskRect>{{0, 0, 3, 3}}},
      {"negative coordinates are kept", build([](Fields& f) { f.rects = {{-10, -5, 3, 2}}; }), std::vector<MaskRect>{{-10, -5, 3, 2}}},
      {"length promising 4 GiB", build([](Fields& f) { f.length = 0xFFFFFFFF; }), std::nullopt},
      {"count promising 4 G rectangles", build([](Fields& f) { f.count = 0xFFFFFFF0; }), std::nullopt},
  };
  for (const ParseCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(masks::parseMask(c.file), c.outline);
  }
}

TEST(MaskWrite, HeaderFieldsOfTheExampleFile) {
  // 35 rectangles whose extent is (1, 0, 151, 150), the first three as in the
  // example: 596 bytes holding the length 592.
  std::vector<MaskRect> rects = {{26, 0, 128, 1}, {22, 1, 131, 2}, {20, 2, 134, 3}};
  // 31 rows, 3 to 33, which with the three above and the one below make 35.
  for (int i = 3; i < 34; ++i) rects.push_back({10, i, 140, i + 1});
  rects.push_back({1, 34, 151, 150});

  const Bytes file = notenlotse::writeMask(rects);
  ASSERT_EQ(file.size(), 596u);
  // Length 32 + 16 * 35 = 592, header size, type, count, size 16 * 35 = 560, then the four bounds
  // 1, 0, 151, 150. The remaining values are the first two rectangles and the left edge of the
  // third, which fixes where the rectangles start.
  const std::vector<std::uint32_t> header = {592, 32, 1, 35, 560, 1, 0, 151, 150, 26, 0, 128, 1, 22, 1, 131, 2, 20};
  for (std::size_t i = 0; i < header.size(); ++i) EXPECT_EQ(u32At(file, 4 * i), header[i]) << "field at " << 4 * i;
  // Reading back must give the same list in the same order.
  EXPECT_EQ(masks::parseMask(file), rects);
}

TEST(MaskWrite, NoRectanglesGiveAnEmptyRegionTheReaderIgnores) {
  const Bytes file = notenlotse::writeMask({});
  // The length is still 32, the header alone, and the bounds are all 0.
  EXPECT_EQ(file, (Bytes{32, 0, 0, 0, 32, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                         0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(masks::parseMask(file), std::nullopt);
}

TEST(MaskWrite, BoundsTakeNegativeCoordinates) {
  // Each bound comes from whichever rectangle reaches furthest: left, right and bottom from the
  // first, top from the second. Bytes 20 to 35 hold them as left, top, right, bottom.
  const Bytes file = notenlotse::writeMask({{-3, 4, 2, 6}, {0, -7, 1, 1}});
  // Negative values are stored in two's complement, so the unsigned field is cast back before the
  // comparison.
  EXPECT_EQ(static_cast<std::int32_t>(u32At(file, 20)), -3);
  EXPECT_EQ(static_cast<std::int32_t>(u32At(file, 24)), -7);
  EXPECT_EQ(u32At(file, 28), 2u);
  EXPECT_EQ(u32At(file, 32), 6u);
}

namespace {

// Rows of a picture: '#' inside, anything else outside.
using Art = std::vector<std::string>;

std::vector<MaskRect> fromArt(const Art& art) {
  const int h = static_cast<int>(art.size());
  // Width comes from the first row, so all rows must be equally long; the check on h keeps art[0]
  // from being touched when there are no rows.
  const int w = h ? static_cast<int>(art[0].size()) : 0;
  // The callback gets x before y, while the art is indexed by row first.
  return notenlotse::maskFromPixels(w, h, [&](int x, int y) { return art[y][x] == '#'; });
}

// Each pixel covered how often.
std::vector<std::vector<int>> coverage(const std::vector<MaskRect>& rects, int w, int h) {
  // Counts instead of flags, so a pixel covered twice shows as 2. The loops are clipped to the
  // picture, which keeps a rectangle that sticks out from writing past the rows.
  std::vector<std::vector<int>> c(h, std::vector<int>(w, 0));
  for (const MaskRect& r : rects)
    for (int y = std::max(r.top, 0); y < std::min<int>(r.bottom, h); ++y)
      for (int x = std::max(r.left, 0); x < std::min<int>(r.right, w); ++x) ++c[y][x];
  return c;
}

}  // namespace

TEST(MaskFromPixels, BandsAreExactAndCoalesced) {
  // Rows 0 and 1 are alike and become one band, row 2 stands alone, and rows 3 and 4 share a band
  // of two runs. That makes four rectangles, listed from top to bottom and left to right within a
  // band.
  const Art art = {
      "..##..",
      "..##..",
      "######",
      "#....#",
      "#....#",
  };
  EXPECT_EQ(fromArt(art), (std::vector<MaskRect>{
                              {2, 0, 4, 2},
                              {0, 2, 6, 3},
                              {0, 3, 1, 5},
                              {5, 3, 6, 5},
                          }));
}

TEST(MaskFromPixels, UnionEqualsThePixelsInBandOrder) {
  // The staircase has pixels that meet at corners only and must stay separate; the ring has a hole
  // with an island in it.
  const std::vector<std::pair<const char*, Art>> cases = {
      {"nothing", {"....", "...."}},
      {"everything", {"###", "###"}},
      {"one pixel in a corner", {"...", "..#"}},
      {"ring with a hole", {"#####", "#...#", "#.#.#", "#...#", "#####"}},
      {"staircase", {"#...", ".#..", "..#.", "...#"}},
      {"runs that change every row", {"#.#.#", ".#.#.", "##.##", "#####", "....#"}},
  };
  for (const auto& [name, art] : cases) {
    SCOPED_TRACE(name);
    const auto rects = fromArt(art);
    const int h = static_cast<int>(art.size()), w = static_cast<int>(art[0].size());
    const auto cover = coverage(rects, w, h);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) EXPECT_EQ(cover[y][x], art[y][x] == '#' ? 1 : 0) << "x " << x << " y " << y;
    // Starting at 1 also suits the picture that gives no rectangles. Strictly a.right < b.left
    // means two runs of a band never touch, else they should have been one.
    for (std::size_t i = 1; i < rects.size(); ++i) {
      const MaskRect &a = rects[i - 1], &b = rects[i];
      EXPECT_TRUE(a.top < b.top || (a.top == b.top && a.bottom == b.bottom && a.right < b.left)) << "rect " << i;
    }
  }
}

class MaskLoadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The test's name is part of the folder's name, so tests of this fixture running at the same
    // time don't touch each other's files.
    dir_ = std::filesystem::temp_directory_path() /
           ("maskload-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(dir_);
  }
  // remove_all deletes symbolic links themselves and doesn't follow them, which matters for the
  // links to devices made below.
  void TearDown() override { std::filesystem::remove_all(dir_); }
  std::string write(const std::string& name, const Bytes& bytes) {
    const auto path = (dir_ / name).string();
    // The stream is a temporary, closed and flushed at the end of this statement, so the file is
    // complete before its path is handed on. An existing file of that name is replaced.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    return path;
  }
  std::filesystem::path dir_;
};

TEST_F(MaskLoadTest, ReadsTheOutlineOfAFile) {
  const auto load = masks::loadMask(write("skin.msk", build()));
  EXPECT_TRUE(load.opened);
  EXPECT_EQ(load.outline, kTwo);
}

// Keeps two results apart: opened tells whether the file could be read at all, outline whether its
// content was usable. A caller can thus tell a missing file from a bad one.
TEST_F(MaskLoadTest, FilesGivingNoOutlineAreStillOpened) {
  for (const Bytes& bytes : {Bytes{}, Bytes{0, 0, 0, 0}, truncated(build(), 50),
                             build([](Fields& f) { f.length = 0xFFFFFFFF; })}) {
    const auto load = masks::loadMask(write("skin.msk", bytes));
    EXPECT_TRUE(load.opened);
    EXPECT_EQ(load.outline, std::nullopt);
  }
}

TEST_F(MaskLoadTest, WhatCannotBeReadIsNotOpened) {
  EXPECT_FALSE(masks::loadMask((dir_ / "fehlt.msk").string()).opened);
  // On Linux a folder can be opened for reading and fails only when read, so a successful open
  // alone isn't enough to say that a file was opened.
  EXPECT_FALSE(masks::loadMask(dir_.string()).opened);  // a folder
}

TEST_F(MaskLoadTest, WhatIsNoRegularFileIsNotReadAndDoesNotBlock) {
  // A FIFO without a writer would block a plain open for ever; a link to an
  // endless device would be read for ever.
  const auto fifo = dir_ / "fifo.msk";
  // Made without a writer on purpose: if the reader waited for one, this test would hang instead
  // of failing.
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const auto random = dir_ / "random.msk";
  std::filesystem::create_symlink("/dev/urandom", random);
  const auto zero = dir_ / "zero.msk";
  std::filesystem::create_symlink("/dev/zero", zero);
  for (const auto& path : {fifo, random, zero, dir_}) {
    SCOPED_TRACE(path.string());
    int taken = 0;
    // Besides the result, no rectangle may reach the callback, as random bytes must not be taken
    // for an outline.
    EXPECT_EQ(notenlotse::readMask(path.string(), [&](const MaskRect&) { ++taken; }), notenlotse::MaskRead::Unreadable);
    EXPECT_EQ(taken, 0);
  }
}

TEST_F(MaskLoadTest, HandsOverTheRectanglesOneByOne) {
  // A million rectangles, streamed: only those covering pixels, in file order.
  std::vector<MaskRect> rects;
  // Every seventh has no height; some reach past a 160 x 473 window.
  for (int i = 0; i < 1'000'000; ++i)
    rects.push_back({i % 200, i % 500, i % 200 + 1 + i % 3, i % 500 + (i % 7 ? 1 : 0)});
  const std::string path = write("viele.msk", notenlotse::writeMask(rects));
  // Mismatches are counted instead of checked one by one, which would flood the output if the
  // order slipped early.
  std::size_t next = 0, mismatches = 0;
  // next follows the list in step with the callback: it skips the entries without height, which
  // the reader leaves out, then expects exactly the one it stands on. A call too many runs into
  // the bounds check and counts as a mismatch.
  EXPECT_EQ(notenlotse::readMask(path, [&](const MaskRect& r) {
              while (next < rects.size() && rects[next].bottom == rects[next].top) ++next;
              if (next >= rects.size() || !(rects[next] == r)) ++mismatches;
              ++next;
            }),
            notenlotse::MaskRead::Outline);
  EXPECT_EQ(mismatches, 0u);
  while (next < rects.size() && rects[next].bottom == rects[next].top) ++next;
  // The last index, 999999, is 7 * 142857 and so has no height. Without the skip just before, next
  // would stop one short of the end.
  EXPECT_EQ(next, rects.size());
}

TEST_F(MaskLoadTest, AFileCutShortGivesNothingEvenAfterRectanglesWereTaken) {
  std::vector<MaskRect> rects(10'000, MaskRect{0, 0, 5, 5});
  Bytes bytes = notenlotse::writeMask(rects);
  // The length now promises one byte more than the file holds. The callback drops what it gets, so
  // the return value alone has to tell that the outline can't be used.
  bytes.resize(bytes.size() - 1);
  EXPECT_EQ(notenlotse::readMask(write("kurz.msk", bytes), [](const MaskRect&) {}), notenlotse::MaskRead::NoOutline);
}

namespace {

// setRects takes its input as it is and requires rectangles that don't overlap and are sorted in
// bands from top to bottom and left to right. It therefore suits the output of WindowOutline, not
// arbitrary lists.
QRegion regionOf(const std::vector<MaskRect>& bands) {
  std::vector<QRect> rects;
  for (const MaskRect& r : bands) rects.emplace_back(r.left, r.top, r.right - r.left, r.bottom - r.top);
  QRegion region;
  region.setRects(rects.data(), static_cast<int>(rects.size()));
  return region;
}

// The plain way: each rectangle clipped to the window, added to a region.
QRegion unionOf(const std::vector<MaskRect>& rects, int width, int height) {
  QRegion region;
  for (const MaskRect& r : rects) {
    // Brings any 32-bit coordinate into 0 to hi before differences are formed. A rectangle right
    // of a 160 wide window, such as 200 to 300, gets 160 for both edges and is dropped below as
    // empty.
    const auto clamp = [](std::int32_t v, int hi) { return static_cast<int>(std::clamp<std::int64_t>(v, 0, hi)); };
    const int left = clamp(r.left, width), right = clamp(r.right, width);
    const int top = clamp(r.top, height), bottom = clamp(r.bottom, height);
    if (left < right && top < bottom) region += QRect(left, top, right - left, bottom - top);
  }
  return region;
}

void expectSameOutline(const std::vector<MaskRect>& rects, int width, int height) {
  notenlotse::WindowOutline outline(width, height);
  for (const MaskRect& r : rects) outline.add(r);
  const QRegion fast = regionOf(outline.bands());
  const QRegion plain = unionOf(rects, width, height);
  // An empty difference proves that both cover the same pixels; the comparison after it also
  // demands the same division into rectangles.
  EXPECT_TRUE((fast ^ plain).isEmpty());
  // Banded like Qt's own regions, so the two compare equal rect by rect.
  EXPECT_EQ(fast, plain);
}

}  // namespace

// One window size, 160 x 473, against hand-picked shapes. The case with the lowest and highest int
// has a width that doesn't fit into 32 bits, so clipping must come before any subtraction. Its
// lower limit is written as a difference because 2147483648 is no int.
TEST(WindowOutline, TheUnionOfTheRectanglesClippedToTheWindow) {
  std::vector<MaskRect> example = {{26, 0, 128, 1}, {22, 1, 131, 2}, {20, 2, 134, 3}};
  for (int i = 3; i < 34; ++i) example.push_back({10, i, 140, i + 1});
  example.push_back({1, 34, 151, 150});
  const std::vector<std::pair<const char*, std::vector<MaskRect>>> cases = {
      {"the 35 rectangles of the example file", example},
      {"nothing", {}},
      {"the whole window and beyond", {{-2147483647 - 1, -5, 2147483647, 2147483647}}},
      {"all outside", {{200, 0, 300, 100}, {0, 500, 10, 600}, {-9, -9, 0, 0}}},
      {"overlapping and touching", {{0, 0, 10, 10}, {5, 5, 15, 15}, {10, 0, 20, 5}, {0, 10, 10, 20}}},
      {"same rectangle twice", {{3, 3, 9, 9}, {3, 3, 9, 9}}},
      {"ring", {{0, 0, 30, 5}, {0, 5, 5, 25}, {25, 5, 30, 25}, {0, 25, 30, 30}}},
      {"rows of single pixels", [] {
         std::vector<MaskRect> r;
         // 80 single pixels in each of 473 rows, shifted by one from row to row. No two neighbours
         // can be merged in either direction, so the outline has to keep all 37840.
         for (int y = 0; y < 473; ++y)
           for (int x = y % 2; x < 160; x += 2) r.push_back({x, y, x + 1, y + 1});
         return r;
       }()},
  };
  for (const auto& [name, rects] : cases) {
    SCOPED_TRACE(name);
    expectSameOutline(rects, 160, 473);
  }
}

TEST(WindowOutline, RandomRectangleSetsGiveThePlainUnion) {
  // The fixed seed gives the same generator sequence on every run, so a failing round can be
  // repeated by its number in the trace.
  std::mt19937 random(20261215);
  for (int round = 0; round < 200; ++round) {
    SCOPED_TRACE(round);
    // Small windows make overlaps likely; coordinates reach past every edge.
    const int width = 1 + static_cast<int>(random() % 160), height = 1 + static_cast<int>(random() % 473);
    std::uniform_int_distribution<int> xs(-20, width + 20), ys(-20, height + 20);
    // May be 0, so sets without any rectangle are among the rounds.
    std::vector<MaskRect> rects(random() % 60);
    for (MaskRect& r : rects) {
      r.left = xs(random);
      // Widths and heights from 0 to 39: some rectangles cover nothing and must leave the outline
      // unchanged.
      r.right = r.left + static_cast<int>(random() % 40);
      r.top = ys(random);
      r.bottom = r.top + static_cast<int>(random() % 40);
    }
    expectSameOutline(rects, width, height);
  }
}
