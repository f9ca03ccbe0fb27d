#pragma once
// The one builder of MIDI bytes for every test: whole Standard MIDI Files
// from chunks and events, the bare byte runs the window's scan reads after
// the header, and timed songs for the players.
#include <algorithm>
#include <cstdint>
#include <fstream>
#include <initializer_list>
#include <string>
#include <vector>

namespace smf {

using Bytes = std::vector<std::uint8_t>;

inline void be(Bytes& out, std::uint32_t v, int n) {
  for (int i = n - 1; i >= 0; --i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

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
    const Bytes on = ev(static_cast<std::uint32_t>(n.gap), {static_cast<std::uint8_t>(0x90 | channel),
                                                             static_cast<std::uint8_t>(n.key), 100});
    const Bytes off = ev(static_cast<std::uint32_t>(n.length), {static_cast<std::uint8_t>(0x80 | channel),
                                                                 static_cast<std::uint8_t>(n.key), 64});
    b.insert(b.end(), on.begin(), on.end());
    b.insert(b.end(), off.begin(), off.end());
  }
  return b;
}

// The scan reads no chunks: after the division it takes events from byte
// 14 on, so these are a header's first 14 bytes (format 0, one track) and
// `body` straight after.
inline Bytes headerless(int division, const Bytes& body) {
  return cat({header(0, 1, division), body});
}

// Note-on of `key`, a delta time of `ticks` (one or two bytes), note-off, in
// the scan's byte run.
inline Bytes scanNote(std::uint8_t key, int ticks) {
  return cat({{0x90, key, 0x64}, vlq(static_cast<std::uint32_t>(ticks)), {0x80, key, 0x40}});
}

// A melody of `keys` for the scan, each a quarter at division 96, separated
// by rests of length 0 (no entry), ending in an end-of-track event.
inline Bytes scanMelody(std::initializer_list<std::uint8_t> keys) {
  Bytes body;
  for (std::uint8_t k : keys) body = cat({body, scanNote(k, 96), {0x00}});
  return headerless(96, cat({body, {0xFF, 0x2F, 0x00}}));
}

// A note of a timed song, in seconds.
struct Note {
  int key;
  double start;
  double length;
};

// Format 0, one track: tempo 120 (a quarter lasts 0.5 s), a piano on
// channel 1 and the notes; the end of track comes with the last note-off.
inline Bytes midiFile(const std::vector<Note>& notes) {
  constexpr int kDivision = 480;  // ticks per quarter, so 960 ticks a second
  struct Event {
    long tick;
    Bytes data;
  };
  std::vector<Event> events;
  for (const Note& n : notes) {
    const auto k = static_cast<std::uint8_t>(n.key);
    events.push_back({static_cast<long>(n.start * 960 + 0.5), {0x90, k, 100}});
    events.push_back({static_cast<long>((n.start + n.length) * 960 + 0.5), {0x80, k, 64}});
  }
  std::stable_sort(events.begin(), events.end(), [](const Event& a, const Event& b) { return a.tick < b.tick; });

  Bytes body = cat({tempo(0, 500000), ev(0, {0xC0, 0x00})});  // program 1: piano
  long now = 0;
  for (const Event& e : events) {
    body = cat({body, vlq(static_cast<std::uint32_t>(e.tick - now)), e.data});
    now = e.tick;
  }
  return cat({header(0, 1, kDivision), track(body)});
}

// A note, a second of rest, a note: two seconds in all. A start in the
// middle of the rest would begin with silence.
inline std::vector<Note> noteRestNote() { return {{72, 0.0, 0.5}, {60, 1.5, 0.5}}; }

inline void writeFile(const std::string& path, const Bytes& bytes) {
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}
}  // namespace smf

// The playback tests speak of songs.
namespace songs = smf;
