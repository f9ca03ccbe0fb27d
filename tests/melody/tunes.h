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

// A backing track without its tune: held chords, an arpeggio in sixteenths
// and a bass in quarters over eight bars; no voice of it is a tune.
inline smf::Bytes accompaniment() {
  const int chords[4][3] = {{60, 64, 67}, {65, 69, 72}, {67, 71, 74}, {60, 64, 67}};
  const auto note = [](std::uint32_t delta, int status, int key) {
    return smf::ev(delta, {static_cast<std::uint8_t>(status), static_cast<std::uint8_t>(key), 80});
  };
  smf::Bytes held, arpeggio, bass;
  for (int bar = 0; bar < 8; ++bar) {
    const int* c = chords[bar % 4];
    for (int k = 0; k < 3; ++k) held = smf::cat({held, note(k == 0 && bar > 0 ? 4 : 0, 0x90, c[k])});
    for (int k = 0; k < 3; ++k) held = smf::cat({held, note(k == 0 ? 380 : 0, 0x80, c[k])});
    for (int i = 0; i < 16; ++i)
      arpeggio = smf::cat({arpeggio, note(0, 0x91, c[i % 3] + 12), note(24, 0x81, c[i % 3] + 12)});
    for (int i = 0; i < 4; ++i)
      bass = smf::cat({bass, note(0, 0x92, c[0] - 24 + (i % 2 ? 7 : 0)), note(96, 0x82, c[0] - 24 + (i % 2 ? 7 : 0))});
  }
  return smf::file(1, 96, {held, arpeggio, bass});
}

}  // namespace tunes
