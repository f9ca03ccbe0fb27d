// Any byte string as skin.msk or skin.bmp: no crash, no overflow, and the
// outline built in one pass is the union of the rectangles, pixel for pixel.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

#include "skin/BitmapFile.h"
#include "skin/MaskFile.h"

namespace {

// Small enough to mark every rectangle by hand.
constexpr int kWidth = 40, kHeight = 30;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> bytes(data, size);
  (void)notenlotse::bitmapFitsFile(bytes);

  std::vector<notenlotse::MaskRect> rects;
  if (notenlotse::readMask(bytes, [&](const notenlotse::MaskRect& r) { rects.push_back(r); }) !=
      notenlotse::MaskRead::Outline)
    return 0;
  notenlotse::WindowOutline outline(kWidth, kHeight);
  std::vector<int> want(kWidth * kHeight, 0);
  for (const notenlotse::MaskRect& r : rects) {
    if (r.left >= r.right || r.top >= r.bottom) std::abort();
    outline.add(r);
    for (std::int64_t y = std::max<std::int64_t>(r.top, 0); y < std::min<std::int64_t>(r.bottom, kHeight); ++y)
      for (std::int64_t x = std::max<std::int64_t>(r.left, 0); x < std::min<std::int64_t>(r.right, kWidth); ++x)
        want[static_cast<std::size_t>(y * kWidth + x)] = 1;
  }
  std::vector<int> got(kWidth * kHeight, 0);
  for (const notenlotse::MaskRect& b : outline.bands()) {
    if (b.left < 0 || b.top < 0 || b.right > kWidth || b.bottom > kHeight || b.left >= b.right || b.top >= b.bottom)
      std::abort();
    for (int y = b.top; y < b.bottom; ++y)
      for (int x = b.left; x < b.right; ++x)
        if (got[static_cast<std::size_t>(y * kWidth + x)]++) std::abort();  // bands never overlap
  }
  if (got != want) std::abort();
  return 0;
}
