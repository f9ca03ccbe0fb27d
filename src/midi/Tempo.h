#pragma once
// The tempo a Standard MIDI File starts with, for playing its note list.
#include <cstdint>
#include <span>
#include <string>

namespace notenlotse {

inline constexpr std::int64_t kDefaultTempo = 500000;  // microseconds a quarter: 120 BPM

// The first tempo event of the file (the earliest in time over all tracks,
// the first track winning a tie), in microseconds per quarter; kDefaultTempo
// when there is none. Never throws: what can't be read is passed over.
std::int64_t firstTempo(std::span<const std::uint8_t> bytes);
// Same for the file at `path`; kDefaultTempo when it can't be read.
std::int64_t firstTempoOfFile(const std::string& path);

}  // namespace notenlotse
