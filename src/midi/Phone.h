#pragma once
// What the phone itself fixes, whoever asks: its keys and the tempo a song
// without one is played in.
#include <cstdint>

namespace notenlotse {

// The phone's three octaves: "C  1" is MIDI key 48, "H  3" key 83.
inline constexpr int kLowestPhoneKey = 48;
inline constexpr int kHighestPhoneKey = 83;

// Microseconds a quarter when a MIDI file sets no tempo: 120 BPM, as the
// standard has it.
inline constexpr std::int64_t kDefaultTempo = 500000;

}  // namespace notenlotse
