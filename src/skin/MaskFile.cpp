#include "skin/MaskFile.h"

#include <algorithm>
#include <array>
#include <limits>
#include <stdexcept>
#include <utility>

#include "files/InputFile.h"

namespace notenlotse {

namespace {

constexpr std::uint32_t kHeaderSize = 32;
constexpr std::uint32_t kTypeRectangles = 1;
constexpr std::uint32_t kRectSize = 16;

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

namespace {

// The number of rectangles to read when the length field and the region
// header at the front of `head` are accepted for a file of `size` bytes.
// `head` holds the file's first 36 bytes, or all of it when it is shorter.
std::optional<std::uint32_t> acceptedCount(std::span<const std::uint8_t> head, std::uint64_t size) {
  if (size < 4 || head.size() < 4) return std::nullopt;
  const std::uint32_t length = u32(head, 0);
  if (length == 0 || size - 4 < length || length < kHeaderSize || head.size() < 4 + kHeaderSize) return std::nullopt;
  if (u32(head, 4) != kHeaderSize || u32(head, 8) != kTypeRectangles) return std::nullopt;
  const std::uint32_t count = u32(head, 12);
  if (count > (length - kHeaderSize) / kRectSize) return std::nullopt;
  return count;
}

constexpr std::size_t kFirstRect = 4 + kHeaderSize;

MaskRect rectAt(std::span<const std::uint8_t> b, std::size_t at) {
  return {i32(b, at), i32(b, at + 4), i32(b, at + 8), i32(b, at + 12)};
}

bool coversPixels(const MaskRect& r) { return r.left < r.right && r.top < r.bottom; }

}  // namespace

namespace {

// The one reading of a mask file, over `read` (up to n bytes, fewer only at
// the end; false on a read error) of a file of `size` bytes.
MaskRead readMaskFrom(std::uint64_t size, const std::function<bool(void*, std::size_t, std::size_t&)>& read,
                      const std::function<void(const MaskRect&)>& take) {
  std::array<std::uint8_t, kFirstRect> head{};
  std::size_t got = 0;
  if (!read(head.data(), head.size(), got)) return MaskRead::Unreadable;
  const auto count = acceptedCount(std::span(head).first(got), size);
  if (!count) return MaskRead::NoOutline;

  // The rectangles a piece at a time; a file that shrinks meanwhile gives
  // none, as one shorter than its length field.
  constexpr std::size_t kPieceRects = 4096;
  std::vector<std::uint8_t> piece(std::min<std::size_t>(*count, kPieceRects) * kRectSize);
  bool any = false;
  for (std::uint32_t left = *count; left > 0;) {
    const std::size_t rects = std::min<std::size_t>(left, kPieceRects);
    if (!read(piece.data(), rects * kRectSize, got)) return MaskRead::Unreadable;
    if (got < rects * kRectSize) return MaskRead::NoOutline;
    for (std::size_t i = 0; i < rects; ++i) {
      const MaskRect r = rectAt(piece, i * kRectSize);
      if (!coversPixels(r)) continue;
      take(r);
      any = true;
    }
    left -= static_cast<std::uint32_t>(rects);
  }
  return any ? MaskRead::Outline : MaskRead::NoOutline;
}

}  // namespace

MaskRead readMask(const std::string& path, const std::function<void(const MaskRect&)>& take) {
  // Non-blocking, so that a FIFO without a writer can't hold start-up; only a
  // regular file has a size to trust.
  InputFile file(path.c_str());
  if (!file.regular()) return MaskRead::Unreadable;
  return readMaskFrom(
      static_cast<std::uint64_t>(file.status().st_size),
      [&](void* into, std::size_t n, std::size_t& got) { return file.readUpTo(into, n, got); }, take);
}

MaskRead readMask(std::span<const std::uint8_t> bytes, const std::function<void(const MaskRect&)>& take) {
  std::size_t at = 0;
  return readMaskFrom(
      bytes.size(),
      [&](void* into, std::size_t n, std::size_t& got) {
        got = std::min(n, bytes.size() - at);
        std::copy_n(bytes.data() + at, got, static_cast<std::uint8_t*>(into));
        at += got;
        return true;
      },
      take);
}

WindowOutline::WindowOutline(int width, int height)
    : width_(std::max(width, 0)),
      height_(std::max(height, 0)),
      corners_(static_cast<std::size_t>(width_ + 1) * static_cast<std::size_t>(height_ + 1), 0) {}

void WindowOutline::add(const MaskRect& r) {
  // A mask file may hold any 32-bit value: take what reaches into the window.
  const auto clampTo = [](std::int32_t v, int hi) { return static_cast<int>(std::clamp<std::int64_t>(v, 0, hi)); };
  const int left = clampTo(r.left, width_), right = clampTo(r.right, width_);
  const int top = clampTo(r.top, height_), bottom = clampTo(r.bottom, height_);
  if (left >= right || top >= bottom) return;
  const auto at = [this](int x, int y) -> std::int32_t& {
    return corners_[static_cast<std::size_t>(y) * static_cast<std::size_t>(width_ + 1) + static_cast<std::size_t>(x)];
  };
  ++at(left, top);
  --at(right, top);
  --at(left, bottom);
  ++at(right, bottom);
}

std::vector<MaskRect> WindowOutline::bands() const {
  // Summing the differences along rows and then down columns gives each
  // pixel's cover count.
  std::vector<std::int32_t> cover(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_), 0);
  std::vector<std::int32_t> above(static_cast<std::size_t>(width_), 0);
  for (int y = 0; y < height_; ++y) {
    std::int32_t row = 0;
    for (int x = 0; x < width_; ++x) {
      row += corners_[static_cast<std::size_t>(y) * static_cast<std::size_t>(width_ + 1) + static_cast<std::size_t>(x)];
      above[static_cast<std::size_t>(x)] += row;
      cover[static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) + static_cast<std::size_t>(x)] =
          above[static_cast<std::size_t>(x)];
    }
  }
  return maskFromPixels(width_, height_, [&](int x, int y) {
    return cover[static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) + static_cast<std::size_t>(x)] > 0;
  });
}

std::vector<std::uint8_t> writeMask(const std::vector<MaskRect>& rects) {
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
  put32(out, kHeaderSize + count * kRectSize);
  put32(out, kHeaderSize);
  put32(out, kTypeRectangles);
  put32(out, count);
  put32(out, count * kRectSize);
  putRect(out, bounds);
  for (const MaskRect& r : rects) putRect(out, r);
  return out;
}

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
  closeBand(height);
  return rects;
}

}  // namespace notenlotse
