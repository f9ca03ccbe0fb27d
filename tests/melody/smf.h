/*
 * Builds MIDI files in memory and runs the converter over them, so a test can state its input as
 * notes and events. Events come from vlq() and ev(), are joined with cat() or line(), and are then
 * wrapped by track() and file() into length-prefixed chunks behind a header. scan() and
 * expectedEntries() give the two sides of a comparison: the text entries a scan makes, and the
 * entries a list of steps should yield.
 */
#pragma once
// Byte builders for Standard MIDI Files in the tests.
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "melody/Melody.h"
#include "midi/ByteReader.h"
#include "midi/Conversion.h"
#include "midi/NoteList.h"

namespace smf {

using Bytes = std::vector<std::uint8_t>;

// Appends the low n bytes of v, highest first: be(b, 96, 2) adds 00 60. Bits above those n bytes
// are dropped.
inline void be(Bytes& out, std::uint32_t v, int n) {
  for (int i = n - 1; i >= 0; --i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

// Groups of seven bits, highest first, with the top bit set on all but the last: 200 gives 81 48.
// The last group is written before the loop, so 0 still yields one byte, 00.
inline Bytes vlq(std::uint32_t v) {
  Bytes b;
  b.push_back(static_cast<std::uint8_t>(v & 0x7F));
  while (v >>= 7) b.insert(b.begin(), static_cast<std::uint8_t>(0x80 | (v & 0x7F)));
  return b;
}

inline Bytes cat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

inline Bytes header(int format, int tracks, int division) {
  Bytes b = {'M', 'T', 'h', 'd', 0, 0, 0, 6};
  be(b, static_cast<std::uint32_t>(format), 2);
  be(b, static_cast<std::uint32_t>(tracks), 2);
  be(b, static_cast<std::uint32_t>(division), 2);
  return b;
}

// A track chunk around `events`, with an end-of-track event appended.
inline Bytes track(const Bytes& events, bool endOfTrack = true) {
  Bytes body = events;
  if (endOfTrack) body.insert(body.end(), {0x00, 0xFF, 0x2F, 0x00});
  Bytes b = {'M', 'T', 'r', 'k'};
  // Taken after the end-of-track event is added, so the length covers its four bytes too.
  be(b, static_cast<std::uint32_t>(body.size()), 4);
  b.insert(b.end(), body.begin(), body.end());
  return b;
}

inline Bytes file(int format, int division, std::initializer_list<Bytes> tracks) {
  Bytes b = header(format, static_cast<int>(tracks.size()), division);
  for (const auto& t : tracks) {
    const Bytes chunk = track(t);
    b.insert(b.end(), chunk.begin(), chunk.end());
  }
  return b;
}

// One event: delta time then the bytes.
inline Bytes ev(std::uint32_t delta, std::initializer_list<std::uint8_t> bytes) {
  Bytes b = vlq(delta);
  b.insert(b.end(), bytes);
  return b;
}

inline Bytes tempo(std::uint32_t delta, std::uint32_t usPerQuarter) {
  return ev(delta, {0xFF, 0x51, 0x03, static_cast<std::uint8_t>(usPerQuarter >> 16),
                    static_cast<std::uint8_t>(usPerQuarter >> 8), static_cast<std::uint8_t>(usPerQuarter)});
}

// A monophonic line on `channel` (0-based): (key, length, gap before) in ticks.
struct N {
  int key, length, gap = 0;
};
inline Bytes line(std::initializer_list<N> notes, int channel = 0) {
  Bytes b;
  for (const auto& n : notes) {
    // The channel is merged into the status byte by OR, so it must stay within 0 to 15.
    const Bytes on = ev(static_cast<std::uint32_t>(n.gap), {static_cast<std::uint8_t>(0x90 | channel),
                                                             static_cast<std::uint8_t>(n.key), 100});
    const Bytes off = ev(static_cast<std::uint32_t>(n.length), {static_cast<std::uint8_t>(0x80 | channel),
                                                                 static_cast<std::uint8_t>(n.key), 64});
    b.insert(b.end(), on.begin(), on.end());
    b.insert(b.end(), off.begin(), off.end());
  }
  return b;
}

// The entries the window's scan makes of `bytes`, or the error's message.
struct Scan {
  std::vector<std::string> entries;
  std::string error;
};
inline Scan scan(const Bytes& bytes) {
  notenlotse::Converter conv;
  notenlotse::NoteList list;
  notenlotse::writeHeader(list, "x.mid");
  std::int32_t index = 0;
  Scan s;
  notenlotse::MemoryByteReader in(bytes);
  try {
    conv.scan(in, list, index);
  } catch (const std::exception& e) {
    s.error = e.what();
  }
  // Runs after a caught error as well, so entries made before a broken spot are kept beside the
  // message.
  for (int k = notenlotse::kHeaderLines; k < list.count(); ++k) s.entries.push_back(list.line(k));
  return s;
}

// The entries the steps must give: each note's name and tag by the scan's
// own rules, at the written division.
inline std::vector<std::string> expectedEntries(const std::vector<notenlotse::melody::Step>& steps) {
  notenlotse::Converter names;
  std::vector<std::string> out;
  for (const auto& s : steps) {
    const auto tag = notenlotse::durationTag(s.ticks, notenlotse::melody::kOutDivision);
    // A step whose length has no tag still takes its place in the list, so later entries don't
    // shift.
    out.push_back(names.NoteName(static_cast<std::uint8_t>(s.key)) + tag.value_or("<kein Eintrag>"));
  }
  return out;
}

}  // namespace smf
