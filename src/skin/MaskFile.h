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

enum class MaskRead {
  Unreadable,  // can't be opened or read, or is no regular file
  NoOutline,   // read, but gives no outline
  Outline,     // every rectangle of the outline went to `take`
};
// Reads the mask file at `path` and hands each rectangle that covers a pixel
// to `take`, in file order, without holding them all. Only a regular file is
// read (a FIFO, a device or a folder is Unreadable, and none can block), and
// never more bytes than it holds. No outline: shorter than 4 bytes, length
// 0, fewer bytes than the length promises, region data not accepted, or no
// rectangle that covers a pixel (an empty outline would leave a window no
// one can see or reach). Unless the result is Outline, what `take` got is
// to be dropped.
MaskRead readMask(const std::string& path, const std::function<void(const MaskRect&)>& take);
// The same for a mask file's bytes.
MaskRead readMask(std::span<const std::uint8_t> bytes, const std::function<void(const MaskRect&)>& take);

// The union of rectangles clipped to a width x height window, gathered in
// time linear in their number plus the window's area, whatever they overlap.
class WindowOutline {
 public:
  WindowOutline(int width, int height);
  void add(const MaskRect& r);
  // The union as maskFromPixels gives it: horizontal bands, no overlaps.
  std::vector<MaskRect> bands() const;

 private:
  int width_, height_;
  // Two-dimensional differences of the cover counts, one row and one column
  // more than the window, summed up only once at the end.
  std::vector<std::int32_t> corners_;
};

// The bytes of a mask file for `rects`, with bounds and byte counts filled in.
std::vector<std::uint8_t> writeMask(const std::vector<MaskRect>& rects);

// Rectangles in horizontal bands (sorted by top, then left, no overlaps)
// covering exactly the pixels of a width x height picture for which
// inside(x, y) holds. Rows with the same runs are merged into one band.
std::vector<MaskRect> maskFromPixels(int width, int height, const std::function<bool(int x, int y)>& inside);

}  // namespace notenlotse
