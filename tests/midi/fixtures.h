#pragma once
// Small MIDI byte fixtures built in the tests.
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "midi/ByteReader.h"
#include "midi/Conversion.h"
#include "midi/InOutError.h"
#include "midi/NoteList.h"

namespace fixtures {

using Bytes = std::vector<std::uint8_t>;

// Header chunk with the given division, then `body` from byte 14 on.
inline Bytes midi(int division, const Bytes& body) {
  Bytes b = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1,
             static_cast<std::uint8_t>(division >> 8), static_cast<std::uint8_t>(division & 0xFF)};
  b.insert(b.end(), body.begin(), body.end());
  return b;
}

inline Bytes cat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

// Note-on of key, a delta time of `ticks` (one or two bytes), note-off.
inline Bytes note(std::uint8_t key, int ticks) {
  Bytes b = {0x90, key, 0x64};
  if (ticks >= 128) b.push_back(static_cast<std::uint8_t>(0x80 | (ticks >> 7)));
  b.push_back(static_cast<std::uint8_t>(ticks & 0x7F));
  b.insert(b.end(), {0x80, key, 0x40});
  return b;
}

struct Result {
  std::vector<std::string> entries;
  std::int32_t noteIndex = -1;
  int errorCode = 0;  // 0: no error
};

inline Result run(notenlotse::Converter& conv, notenlotse::ByteReader& in) {
  notenlotse::NoteList list;
  notenlotse::writeHeader(list, "x.mid");
  Result r;
  try {
    conv.scan(in, list, r.noteIndex);
  } catch (const notenlotse::InOutError& e) {
    r.errorCode = e.code();
  }
  for (int k = notenlotse::kHeaderLines; k < list.count(); ++k) r.entries.push_back(list.line(k));
  return r;
}

inline Result convert(const Bytes& bytes, notenlotse::Converter* conv = nullptr) {
  notenlotse::Converter fresh;
  notenlotse::MemoryByteReader in(bytes);
  return run(conv ? *conv : fresh, in);
}

}  // namespace fixtures
