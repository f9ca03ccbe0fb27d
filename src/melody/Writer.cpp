// The prepared melody as a file that the window's byte scan reads exactly as
// it sounds. The scan takes every byte after a note event up to the next 0x80
// or 0x90 as a length, so the file holds nothing else there, and no byte
// before the first note-on may be 0x90.
#include <algorithm>

#include "files/AtomicFile.h"
#include "files/FileTexts.h"
#include "melody/Detail.h"
#include "melody/Melody.h"

namespace notenlotse::melody {
namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr std::uint8_t kVelocity = 100, kOffVelocity = 64;

void vlq(Bytes& out, int ticks) {
  // Lengths are at most 4.5 quarters: one or two bytes, the scan's limit.
  // The first of two bytes is 0x81..0x83, never 0x80 or 0x90.
  if (ticks >= 128) out.push_back(static_cast<std::uint8_t>(0x80 | (ticks >> 7)));
  out.push_back(static_cast<std::uint8_t>(ticks & 0x7F));
}

bool has90(std::uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i)
    if (((v >> (8 * i)) & 0xFF) == 0x90) return true;
  return false;
}

}  // namespace

std::vector<std::uint8_t> writeMidi(const Prepared& prepared) {
  // A tempo a microsecond off is inaudible; a byte 0x90 in it is a note-on
  // to the scan.
  const auto wanted = static_cast<std::uint32_t>(std::clamp<std::int64_t>(prepared.tempo, 1, 0xFFFFFF));
  std::uint32_t tempo = wanted;
  for (std::uint32_t d = 1; has90(tempo, 3); ++d) {
    if (wanted > d && !has90(wanted - d, 3)) tempo = wanted - d;
    else if (wanted + d <= 0xFFFFFF && !has90(wanted + d, 3)) tempo = wanted + d;
  }

  Bytes events = {0x00, 0xFF, 0x51, 0x03, static_cast<std::uint8_t>(tempo >> 16),
                  static_cast<std::uint8_t>(tempo >> 8), static_cast<std::uint8_t>(tempo)};
  // Which part of which song, before the first note: its words are ASCII
  // and UTF-8 of "–" and "×", none of which holds the byte 0x90.
  if (!prepared.mark.empty()) {
    const std::string text = prepared.mark.text();
    events.insert(events.end(), {0x00, 0xFF, 0x01});
    putVarLength(events, static_cast<std::uint32_t>(text.size()));
    events.insert(events.end(), text.begin(), text.end());
  }
  // Delta times stand before events; a rest is the delta after a note-off,
  // and a second rest in a row needs a note-off (of a silent key) to begin.
  int delta = 0;
  std::uint8_t lastKey = 60;
  for (const Step& s : prepared.steps) {
    if (s.key > 0) {
      lastKey = static_cast<std::uint8_t>(s.key);
      vlq(events, delta);
      events.insert(events.end(), {0x90, lastKey, kVelocity});
      vlq(events, s.ticks);
      events.insert(events.end(), {0x80, lastKey, kOffVelocity});
      delta = 0;
    } else {
      if (delta > 0) {
        vlq(events, delta);
        events.insert(events.end(), {0x80, lastKey, kOffVelocity});
      }
      delta = s.ticks;
    }
  }
  vlq(events, delta);
  events.insert(events.end(), {0xFF, 0x2F, 0x00});

  // The track's length stands before the first note-on too; a text event
  // in front moves it off 0x90.
  if (has90(static_cast<std::uint32_t>(events.size()), 4))
    events.insert(events.begin(), {0x00, 0xFF, 0x01, 0x01, ' '});
  return singleTrackSong(kOutDivision, events);
}

std::vector<std::uint8_t> singleTrackSong(int division, std::span<const std::uint8_t> events) {
  const auto length = static_cast<std::uint32_t>(events.size());
  const std::uint8_t head[] = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1,
                               static_cast<std::uint8_t>(division >> 8), static_cast<std::uint8_t>(division),
                               'M', 'T', 'r', 'k', static_cast<std::uint8_t>(length >> 24),
                               static_cast<std::uint8_t>(length >> 16), static_cast<std::uint8_t>(length >> 8),
                               static_cast<std::uint8_t>(length)};
  Bytes out(sizeof head + events.size());
  std::copy(std::begin(head), std::end(head), out.begin());
  std::copy(events.begin(), events.end(), out.begin() + sizeof head);
  return out;
}

void putVarLength(std::vector<std::uint8_t>& out, std::uint32_t value) {
  std::uint8_t bytes[5];
  int n = 0;
  bytes[n++] = value & 0x7F;
  while (value >>= 7) bytes[n++] = static_cast<std::uint8_t>(0x80 | (value & 0x7F));
  while (n) out.push_back(bytes[--n]);
}

void writeFileAtomically(const std::string& path, std::span<const std::uint8_t> bytes) {
  const std::string why = AtomicFile::replaceOrExplain(path, bytes);
  if (!why.empty()) throw MelodyError(fileMessage(path, why));
}

bool fileHolds(const std::string& path, std::span<const std::uint8_t> bytes) {
  try {
    const auto held = readFileBytes(path);
    return std::equal(held.begin(), held.end(), bytes.begin(), bytes.end());
  } catch (const MelodyError&) {
    return false;
  }
}

}  // namespace notenlotse::melody
