#pragma once
// A mask file's outline as a whole, read by the program's own reader.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "skin/MaskFile.h"

namespace masks {

using notenlotse::MaskRead;
using notenlotse::MaskRect;

// The rectangles of an outline, or nothing when the bytes give none.
inline std::optional<std::vector<MaskRect>> parseMask(std::span<const std::uint8_t> file) {
  std::vector<MaskRect> rects;
  if (notenlotse::readMask(file, [&](const MaskRect& r) { rects.push_back(r); }) != MaskRead::Outline)
    return std::nullopt;
  return rects;
}

struct MaskLoad {
  bool opened = false;                           // false: could not be read
  std::optional<std::vector<MaskRect>> outline;  // as parseMask gives it
};

inline MaskLoad loadMask(const std::string& path) {
  std::vector<MaskRect> rects;
  switch (notenlotse::readMask(path, [&](const MaskRect& r) { rects.push_back(r); })) {
    case MaskRead::Unreadable: return {};
    case MaskRead::NoOutline: return {true, std::nullopt};
    case MaskRead::Outline: return {true, std::move(rects)};
  }
  return {};
}

}  // namespace masks
