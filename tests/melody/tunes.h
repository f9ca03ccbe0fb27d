#pragma once
// Tunes the tests of the question after opening share.
#include <initializer_list>

#include "smf.h"

namespace tunes {

// A scale of `count` quarters from `base` on 0-based `channel`, an eighth
// rest between: the scan reads it exactly.
inline smf::Bytes scale(int count, int base = 60, int channel = 0) {
  smf::Bytes b;
  for (int i = 0; i < count; ++i) {
    const smf::Bytes n = smf::line({{base + i % 12, 96, i == 0 ? 0 : 48}}, channel);
    b.insert(b.end(), n.begin(), n.end());
  }
  return b;
}

// abc2midi's way: running status, note-offs as note-ons of velocity 0.
inline smf::Bytes runningStatus(std::initializer_list<int> keys) {
  smf::Bytes b = {0x00, 0x90};
  for (int k : keys) {
    if (b.size() > 2) b.push_back(0x00);
    b.insert(b.end(), {static_cast<std::uint8_t>(k), 100, 96, static_cast<std::uint8_t>(k), 0});
  }
  return b;
}

}  // namespace tunes
