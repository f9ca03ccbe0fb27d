/*
 * Reads and writes window outlines as lists of rectangles, and derives such a list from pixels.
 * loadMask collects the bytes and leaves every check of their content to parseMask; writeMask
 * produces the same layout. Sizes found in a file are checked before they are used to index or
 * reserve.
 */
#include "platform/MaskFile.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <limits>
#include <memory>
#include <new>
#include <stdexcept>
#include <utility>

namespace notenlotse {

namespace {

// Six fields fill the header: its own size, type, rectangle count, rectangle bytes (4 bytes each)
// and the bounds (16 bytes).
constexpr std::uint32_t kHeaderSize = 32;
constexpr std::uint32_t kTypeRectangles = 1;
constexpr std::uint32_t kRectSize = 16;

// Built from single bytes, so the host's byte order does not matter. The caller must make sure
// that at + 3 lies within b.
std::uint32_t u32(std::span<const std::uint8_t> b, std::size_t at) {
  return static_cast<std::uint32_t>(b[at]) | static_cast<std::uint32_t>(b[at + 1]) << 8 |
         static_cast<std::uint32_t>(b[at + 2]) << 16 | static_cast<std::uint32_t>(b[at + 3]) << 24;
}

std::int32_t i32(std::span<const std::uint8_t> b, std::size_t at) { return static_cast<std::int32_t>(u32(b, at)); }

void put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<std::uint8_t>(v >> shift));
}

void putRect(std::vector<std::uint8_t>& out, const MaskRect& r) {
  for (std::int32_t v : {r.left, r.top, r.right, r.bottom}) put32(out, static_cast<std::uint32_t>(v));
}

}  // namespace

std::optional<std::vector<MaskRect>> parseMask(std::span<const std::uint8_t> file) {
  if (file.size() < 4) return std::nullopt;
  const std::uint32_t length = u32(file, 0);
  // Subtracting 4 from the size, known to be at least 4 here, cannot wrap, while adding 4 to a
  // huge length could. Bytes after the promised length are ignored.
  if (length == 0 || file.size() - 4 < length || length < kHeaderSize) return std::nullopt;
  const auto data = file.subspan(4, length);
  if (u32(data, 0) != kHeaderSize || u32(data, 4) != kTypeRectangles) return std::nullopt;
  const std::uint32_t count = u32(data, 8);
  // Dividing avoids an overflow in count * kRectSize: a length of 64 leaves room for (64 - 32) /
  // 16 = 2 rectangles.
  if (count > (length - kHeaderSize) / kRectSize) return std::nullopt;

  std::vector<MaskRect> rects;
  rects.reserve(count);
  for (std::uint32_t i = 0; i < count; ++i) {
    const std::size_t at = kHeaderSize + std::size_t{i} * kRectSize;
    const MaskRect r{i32(data, at), i32(data, at + 4), i32(data, at + 8), i32(data, at + 12)};
    if (r.left < r.right && r.top < r.bottom) rects.push_back(r);
  }
  if (rects.empty()) return std::nullopt;
  return rects;
}

// A file that can't be opened or read, or memory running out, gives opened = false. A readable
// file with unusable content gives opened = true without an outline.
MaskLoad loadMask(const std::string& path) {
  const std::unique_ptr<std::FILE, int (*)(std::FILE*)> f(std::fopen(path.c_str(), "rb"), &std::fclose);
  if (!f) return {};
  try {
    std::vector<std::uint8_t> bytes(4);
    const std::size_t got = std::fread(bytes.data(), 1, 4, f.get());
    if (std::ferror(f.get())) return {};
    if (got < 4) return {true, std::nullopt};

    // Read no further than the length field asks, and never reserve more
    // than the file holds, whatever that field says.
    std::uint64_t wanted = u32(bytes, 0);
    struct stat st {};
    if (::fstat(::fileno(f.get()), &st) == 0 && S_ISREG(st.st_mode) && st.st_size >= 4)
      bytes.reserve(4 + std::min<std::uint64_t>(wanted, static_cast<std::uint64_t>(st.st_size) - 4));
    constexpr std::size_t kPiece = 64 * 1024;
    // Grows piece by piece, so a false length costs at most one 64 KiB piece more than the data
    // that really arrives. A short read ends the loop, and parseMask then refuses the incomplete
    // data.
    while (wanted > 0) {
      const std::size_t piece = static_cast<std::size_t>(std::min<std::uint64_t>(wanted, kPiece));
      const std::size_t old = bytes.size();
      bytes.resize(old + piece);
      const std::size_t read = std::fread(bytes.data() + old, 1, piece, f.get());
      bytes.resize(old + read);
      if (read < piece) {
        if (std::ferror(f.get())) return {};
        break;
      }
      wanted -= read;
    }
    return {true, parseMask(bytes)};
  } catch (const std::bad_alloc&) {
    return {};
  }
}

std::vector<std::uint8_t> writeMask(const std::vector<MaskRect>& rects) {
  // Keeps the 32-bit length, header plus 16 bytes per rectangle, from overflowing.
  if (rects.size() > (std::numeric_limits<std::uint32_t>::max() - kHeaderSize) / kRectSize)
    throw std::length_error("Zu viele Rechtecke für eine Maskendatei");
  const auto count = static_cast<std::uint32_t>(rects.size());

  MaskRect bounds;
  if (!rects.empty()) {
    bounds = rects.front();
    for (const MaskRect& r : rects) {
      bounds.left = std::min(bounds.left, r.left);
      bounds.top = std::min(bounds.top, r.top);
      bounds.right = std::max(bounds.right, r.right);
      bounds.bottom = std::max(bounds.bottom, r.bottom);
    }
  }

  std::vector<std::uint8_t> out;
  out.reserve(4 + kHeaderSize + std::size_t{count} * kRectSize);
  // The length does not count its own 4 bytes: one rectangle gives 48 here and 52 bytes in all.
  put32(out, kHeaderSize + count * kRectSize);
  put32(out, kHeaderSize);
  put32(out, kTypeRectangles);
  put32(out, count);
  put32(out, count * kRectSize);
  putRect(out, bounds);
  for (const MaskRect& r : rects) putRect(out, r);
  return out;
}

// Compares each row's runs with those of the open band and writes the band out when they differ. A
// full 3 x 2 picture opens a band at y = 0, keeps it at y = 1 and ends as the one rectangle 0, 0,
// 3, 2. The function inside must give the same answer whenever it is asked about the same pixel.
std::vector<MaskRect> maskFromPixels(int width, int height, const std::function<bool(int x, int y)>& inside) {
  using Runs = std::vector<std::pair<int, int>>;  // [left, right) of each run in a row
  std::vector<MaskRect> rects;
  Runs band, row;
  int bandTop = 0;
  const auto closeBand = [&](int bottom) {
    for (const auto& [left, right] : band) rects.push_back({left, bandTop, right, bottom});
  };
  for (int y = 0; y < height; ++y) {
    row.clear();
    for (int x = 0; x < width;) {
      if (!inside(x, y)) {
        ++x;
        continue;
      }
      const int left = x;
      while (x < width && inside(x, y)) ++x;
      row.emplace_back(left, x);
    }
    if (row != band) {
      closeBand(y);
      band.swap(row);
      bandTop = y;
    }
  }
  // The last band has no differing row after it to close it. An empty band adds nothing.
  closeBand(height);
  return rects;
}

}  // namespace notenlotse
