#pragma once
// Standard MIDI files written for the playback tests and the benchmark.
#include <algorithm>
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

namespace songs {

using Bytes = std::vector<std::uint8_t>;

struct Note {
  int key;
  double start;   // seconds
  double length;  // seconds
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
  std::stable_sort(events.begin(), events.end(),
                   [](const Event& a, const Event& b) { return a.tick < b.tick; });

  Bytes track = {0x00, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20,  // 500000 us a quarter
                 0x00, 0xC0, 0x00};                          // program 1: piano
  auto delta = [&](long d) {
    Bytes v;
    v.push_back(static_cast<std::uint8_t>(d & 0x7F));
    while (d >>= 7) v.insert(v.begin(), static_cast<std::uint8_t>(0x80 | (d & 0x7F)));
    track.insert(track.end(), v.begin(), v.end());
  };
  long now = 0;
  for (const Event& e : events) {
    delta(e.tick - now);
    now = e.tick;
    track.insert(track.end(), e.data.begin(), e.data.end());
  }
  track.insert(track.end(), {0x00, 0xFF, 0x2F, 0x00});

  Bytes file = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, kDivision >> 8, kDivision & 0xFF,
                'M', 'T', 'r', 'k'};
  const auto n = static_cast<std::uint32_t>(track.size());
  file.insert(file.end(), {static_cast<std::uint8_t>(n >> 24), static_cast<std::uint8_t>(n >> 16),
                           static_cast<std::uint8_t>(n >> 8), static_cast<std::uint8_t>(n)});
  file.insert(file.end(), track.begin(), track.end());
  return file;
}

inline void writeFile(const std::string& path, const Bytes& bytes) {
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                              static_cast<std::streamsize>(bytes.size()));
}

// A note, a second of rest, a note: two seconds in all. A start in the
// middle of the rest would begin with silence.
inline std::vector<Note> noteRestNote() { return {{72, 0.0, 0.5}, {60, 1.5, 0.5}}; }

}  // namespace songs
