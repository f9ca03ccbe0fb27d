/*
 * Turns the lines of a note list into a playable MIDI file. entryTones reads a key and a length in
 * microseconds from each line, at a tempo such as songTempo takes from the song file, and toneSong
 * writes these tones as a single track. Key 0 means silence all the way through: it takes up time
 * but sounds no note.
 */
#include "guidance/Tones.h"

#include <array>
#include <charconv>
#include <optional>
#include <string_view>

#include "melody/Melody.h"

namespace notenlotse {
namespace {

// Key of a name as the conversion writes it, 0 for a pause name.
std::optional<int> keyOf(std::string_view name) {
  if (name.starts_with("p")) return 0;
  const auto number = [](std::string_view digits) -> std::optional<int> {
    int v = 0;
    // The whole text must be digits: "60x" is refused, not read as 60.
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), v);
    if (ec != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
    return v;
  };
  if (name.starts_with("? ")) {
    const auto key = number(name.substr(2));
    if (!key || *key < 0) return std::nullopt;
    // Beyond MIDI's keys nothing can sound; the length still counts.
    return *key > 127 ? 0 : *key;
  }
  if (name.size() != 4) return std::nullopt;
  static constexpr std::array<std::string_view, 12> kPitches = {"C  ", "Cis", "D  ", "Dis", "E  ", "F  ",
                                                                "Fis", "G  ", "Gis", "A  ", "Ais", "H  "};
  // Names are padded to three characters before the octave digit. "Gis2" is pitch 8 in octave 2,
  // so 48 + 12 + 8 = 68.
  const char octave = name[3];
  if (octave < '1' || octave > '3') return std::nullopt;
  for (std::size_t pc = 0; pc < kPitches.size(); ++pc)
    if (name.substr(0, 3) == kPitches[pc]) return 48 + (octave - '1') * 12 + static_cast<int>(pc);
  return std::nullopt;
}

// N of a tag "(1/N)".
std::optional<int> tagDivisor(std::string_view tag) {
  if (!tag.starts_with("(1/") || !tag.ends_with(")")) return std::nullopt;
  // Cuts off "(1/" and ")": "(1/16)" leaves "16". Zero is refused below because entryTones divides
  // by the result.
  const std::string_view digits = tag.substr(3, tag.size() - 4);
  int n = 0;
  const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), n);
  if (ec != std::errc() || end != digits.data() + digits.size() || n <= 0) return std::nullopt;
  return n;
}

// MIDI's variable-length number: seven bits a byte, highest group first, the top bit set on all
// but the last byte. The groups are collected from the low end and written in reverse, so 200
// becomes 0x81 0x48. Five bytes hold any 32-bit value.
void putVarLength(std::vector<std::uint8_t>& out, std::uint32_t v) {
  std::uint8_t bytes[5];
  int n = 0;
  bytes[n++] = v & 0x7F;
  while (v >>= 7) bytes[n++] = static_cast<std::uint8_t>(0x80 | (v & 0x7F));
  while (n) out.push_back(bytes[--n]);
}

void putU32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<std::uint8_t>(v >> shift));
}

}  // namespace

std::int64_t songTempo(const std::string& path) {
  try {
    const melody::Song song = melody::readSongFile(path);
    if (song.hasTempo && song.firstTempo > 0) return song.firstTempo;
  } catch (const melody::MelodyError&) {
    // The byte scan may still have made a list of it: played at 120 BPM.
  }
  return kDefaultTempo;
}

// A line that doesn't parse is left out entirely, not turned into silence, so the tones after it
// move forward.
std::vector<Tone> entryTones(const NoteList& list, std::int64_t tempo) {
  std::vector<Tone> tones;
  for (int k = kHeaderLines; k < list.count(); ++k) {
    const std::string_view line = list.line(k);
    const auto open = line.rfind('(');
    if (open == std::string_view::npos) continue;
    const auto key = keyOf(line.substr(0, open));
    const auto divisor = tagDivisor(line.substr(open));
    if (!key || !divisor) continue;
    // Adding half the divisor rounds to the nearest microsecond: at 500000 a quarter, "(1/3)"
    // gives 2000001 / 3 = 666667.
    tones.push_back({*key, (4 * tempo + *divisor / 2) / *divisor});
  }
  return tones;
}

std::vector<std::uint8_t> toneSong(const std::vector<Tone>& tones, int program) {
  // 500000 microseconds a quarter over 5000 ticks: a tick is 100 microseconds.
  constexpr std::int64_t kTickMicros = 100;
  std::vector<std::uint8_t> track = {0x00, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20,
                                     0x00, 0xC0, static_cast<std::uint8_t>(program & 0x7F)};
  // Boundaries are rounded from the exact running time, so no error adds up.
  std::int64_t micros = 0, tick = 0, pending = 0;
  for (const Tone& t : tones) {
    micros += t.micros;
    // Two tones of 150 microseconds end at ticks 2 and 3, so they last 2 ticks and 1; rounding
    // each alone would give 4 in all.
    const std::int64_t end = (micros + kTickMicros / 2) / kTickMicros;
    if (t.key > 0) {
      putVarLength(track, static_cast<std::uint32_t>(pending));
      track.insert(track.end(), {0x90, static_cast<std::uint8_t>(t.key), 100});
      putVarLength(track, static_cast<std::uint32_t>(end - tick));
      track.insert(track.end(), {0x80, static_cast<std::uint8_t>(t.key), 64});
      pending = 0;
    } else {
      // A pause writes no event. Its ticks pile up over pauses in a row and become the delta time
      // of the next note-on.
      pending += end - tick;
    }
    tick = end;
  }
  // Pauses at the end go before the end-of-track event, so the song keeps its full length.
  putVarLength(track, static_cast<std::uint32_t>(pending));
  track.insert(track.end(), {0xFF, 0x2F, 0x00});

  std::vector<std::uint8_t> song = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 5000 >> 8, 5000 & 0xFF,
                                    'M', 'T', 'r', 'k'};
  // The chunk header needs the track's byte count, so the track is finished first.
  putU32(song, static_cast<std::uint32_t>(track.size()));
  song.insert(song.end(), track.begin(), track.end());
  return song;
}

}  // namespace notenlotse
