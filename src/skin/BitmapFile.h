#pragma once
// A first look at a BMP file's headers, before any decoder sees it. Plain
// data: no Qt.
#include <cstdint>
#include <span>

namespace notenlotse {

// True when the file header and the info header of the BMP file `file` are
// ones we read (info header of 12, 40, 52, 56, 64, 108 or 124 bytes; 1, 4,
// 8, 16, 24 or 32 bits a pixel; uncompressed, bit fields or RLE) and its
// palette and pixel data lie within the file. A decoder would take a file cut
// short and fill the missing rows with black.
bool bitmapFitsFile(std::span<const std::uint8_t> file);

}  // namespace notenlotse
