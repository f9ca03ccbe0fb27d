#include "skin/BitmapFile.h"

namespace notenlotse {

namespace {

constexpr std::uint64_t kFileHeader = 14;

std::uint32_t u16(std::span<const std::uint8_t> b, std::size_t at) {
  return static_cast<std::uint32_t>(b[at]) | static_cast<std::uint32_t>(b[at + 1]) << 8;
}

std::uint32_t u32(std::span<const std::uint8_t> b, std::size_t at) {
  return u16(b, at) | u16(b, at + 2) << 16;
}

enum Compression : std::uint32_t { kRgb = 0, kRle8 = 1, kRle4 = 2, kBitFields = 3 };

}  // namespace

bool bitmapFitsFile(std::span<const std::uint8_t> file) {
  const std::uint64_t size = file.size();
  if (size < kFileHeader + 4 || file[0] != 'B' || file[1] != 'M') return false;
  // A file header claiming more bytes than there are means the file was cut.
  if (u32(file, 2) > size) return false;
  const std::uint64_t offBits = u32(file, 10);
  const std::uint64_t infoSize = u32(file, 14);
  if (size < kFileHeader + infoSize) return false;

  std::int64_t width = 0, height = 0;
  std::uint32_t planes = 0, bits = 0, compression = kRgb, colours = 0;
  std::uint64_t sizeImage = 0, paletteEntry = 4;
  switch (infoSize) {
    case 12:  // OS/2 1.x: 16-bit sizes, three-byte palette entries
      width = static_cast<std::int16_t>(u16(file, 18));
      height = static_cast<std::int16_t>(u16(file, 20));
      planes = u16(file, 22);
      bits = u16(file, 24);
      paletteEntry = 3;
      break;
    case 40: case 52: case 56: case 64: case 108: case 124:
      width = static_cast<std::int32_t>(u32(file, 18));
      height = static_cast<std::int32_t>(u32(file, 22));
      planes = u16(file, 26);
      bits = u16(file, 28);
      compression = u32(file, 30);
      sizeImage = u32(file, 34);
      colours = u32(file, 46);
      break;
    default:
      return false;
  }
  if (width <= 0 || height == 0 || planes != 1) return false;
  const std::uint64_t rows = static_cast<std::uint64_t>(height < 0 ? -height : height);

  switch (bits) {
    case 1: case 4: case 8: case 16: case 24: case 32: break;
    default: return false;
  }
  // Three colour masks follow the plain 40-byte header; larger ones hold them.
  std::uint64_t masks = 0;
  switch (compression) {
    case kRgb: break;
    case kRle8: if (bits != 8) return false; break;
    case kRle4: if (bits != 4) return false; break;
    case kBitFields:
      if (bits != 16 && bits != 32) return false;
      if (infoSize == 40) masks = 12;
      break;
    default: return false;
  }
  std::uint64_t palette = 0;
  if (bits <= 8) {
    if (colours == 0) colours = 1u << bits;
    if (colours > 256) return false;
    palette = colours * paletteEntry;
  }
  if (offBits < kFileHeader + infoSize + masks + palette || offBits > size) return false;
  const std::uint64_t data = size - offBits;

  if (compression == kRle8 || compression == kRle4) {
    // Runs have no size to compute; the image size field says how many bytes.
    return data > 0 && sizeImage <= data;
  }
  // Rows are padded to four bytes. width < 2^31 and bits <= 32 keep the
  // stride below 2^37; the height is divided rather than multiplied.
  const std::uint64_t stride = (static_cast<std::uint64_t>(width) * bits + 31) / 32 * 4;
  return stride <= data / rows;
}

}  // namespace notenlotse
