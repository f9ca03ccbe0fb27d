/*
 * Reads MIDI bytes in one forward pass: past the header, on to the first 0x90, then in turn a name
 * and the ticks that follow it, which together make an entry. Running out of bytes ends the pass
 * quietly where left() is asked first, and otherwise throws from read().
 */
#pragma once
// The scan written out read for read, one byte at a time from a plain index:
// the model that the buffered scan has to match byte for byte.
#include <cstdint>
#include <span>
#include <string>

#include "midi/Conversion.h"
#include "midi/InOutError.h"
#include "midi/NoteList.h"

namespace reference {

inline void scan(notenlotse::Converter& conv, std::span<const std::uint8_t> bytes, notenlotse::NoteList& list,
                 std::int32_t& noteIndex) {
  std::size_t pos = 0;
  const auto left = [&] { return pos < bytes.size(); };
  const auto read = [&]() -> std::uint8_t {
    if (!left()) throw notenlotse::InOutError(notenlotse::kReadBeyondEnd);
    return bytes[pos++];
  };
  for (int i = 0; i < 12; ++i) read();
  const std::int32_t hi = read();
  const std::int32_t lo = read();
  const std::int32_t division = hi * 256 + lo;
  noteIndex = 0;
  std::uint8_t current;
  do {
    current = read();
  } while (current != 0x90);
  std::string name;
  while (left()) {
    // Six header lines and 49 entries make 55, which ends the scan.
    if (list.count() > 54) break;
    if (current == 0x90) {
      name = conv.NoteName(read());
      current = read();
    }
    if (current == 0x80) {
      read();
      name = conv.NoteName(0);
      current = read();
    }
    current = read();
    if (current == 0 && name.find('p') == std::string::npos)
      for (int i = 0; i < 27; ++i) current = read();
    if (!left()) break;
    std::int64_t sum = 0;
    while (current != 0x80 && current != 0x90) {
      // A byte from 128 up counts its low part times 128: 0x81 0x48 gives 128 + 72 = 200 ticks.
      sum += current < 128 ? current : (current - 128) * 128;
      current = read();
      if (!left()) break;
    }
    if (sum >= 1)
      if (auto tag = notenlotse::durationTag(sum, division)) list.append(name + *tag);
  }
}

}  // namespace reference
