#pragma once
// Window outlines in the mask file layout: a 32-bit length N, then region
// data (a 32-byte header and C rectangles of four signed 32-bit values).
// Little-endian throughout. Plain data: no Qt.
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace notenlotse {

// Covers x = left .. right - 1 and y = top .. bottom - 1.
struct MaskRect {
  std::int32_t left = 0, top = 0, right = 0, bottom = 0;
  friend bool operator==(const MaskRect&, const MaskRect&) = default;
};

// The outline a mask file's bytes give, or nothing when they give none:
// shorter than 4 bytes, length 0, fewer bytes than the length promises,
// region data not accepted, or no rectangle at all (an empty outline would
// leave a window no one can see or reach). Rectangles that cover no pixel
// are left out. Never allocates more than the bytes hold.
std::optional<std::vector<MaskRect>> parseMask(std::span<const std::uint8_t> file);

struct MaskLoad {
  bool opened = false;                              // false: could not be read
  std::optional<std::vector<MaskRect>> outline;     // as parseMask gives it
};
// Reads the file at `path` (at most as many bytes as it holds).
MaskLoad loadMask(const std::string& path);

// The bytes of a mask file for `rects`, with bounds and byte counts filled in.
std::vector<std::uint8_t> writeMask(const std::vector<MaskRect>& rects);

// Rectangles in horizontal bands (sorted by top, then left, no overlaps)
// covering exactly the pixels of a width x height picture for which
// inside(x, y) holds. Rows with the same runs are merged into one band.
std::vector<MaskRect> maskFromPixels(int width, int height, const std::function<bool(int x, int y)>& inside);

}  // namespace notenlotse
