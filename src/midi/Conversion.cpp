#include "midi/Conversion.h"

namespace notenlotse {

namespace {

constexpr std::uint8_t kNoteOn = 0x90;
constexpr std::uint8_t kNoteOff = 0x80;
// Bytes dropped after a note-on whose delta time starts with 0, the zero included.
constexpr std::size_t kDroppedAfterZeroDelta = 27;
constexpr int kMaxTrialDivisor = 254;

std::string tag(long long n) { return "(1/" + std::to_string(n) + ")"; }

}  // namespace

std::optional<std::string> durationTag(std::int64_t s, std::int32_t d) {
  if (s < 1 || d <= 0) return std::nullopt;
  if (s > d) {
    // s / d to the nearest integer, halves to even, in exact integer arithmetic.
    std::int64_t r = s / d;
    const std::int64_t twiceRest = 2 * (s % d);
    if (twiceRest > d || (twiceRest == d && r % 2 == 1)) ++r;
    switch (r) {
      case 1: return tag(4);
      case 2:
      case 3: return tag(2);
      case 4: return tag(1);
      default: return std::nullopt;
    }
  }
  if (s == d) return tag(4);
  int w = 2;
  while (s < d / w) {
    if (w == kMaxTrialDivisor) return std::nullopt;
    w += 2;
  }
  const int b = s == d / w ? w : w - 1;
  return tag(4LL * b);
}

std::string Converter::NoteName(std::uint8_t code) {
  static constexpr const char* kPitch[12] = {"C  ", "Cis", "D  ", "Dis", "E  ", "F  ",
                                             "Fis", "G  ", "Gis", "A  ", "Ais", "H  "};
  if (code == 0) return "p  " + LastOctave_;
  std::string name;
  if (code >= 48 && code <= 95) {
    const int k = code >= 84 ? code - 12 : code;
    name = std::string(kPitch[(k - 48) % 12]) + static_cast<char>('1' + (k - 48) / 12);
  } else {
    name = "? " + std::to_string(code);
  }
  // A one-digit raw key name has no fourth character: no octave to carry.
  LastOctave_ = name.size() >= 4 ? name.substr(3, 1) : std::string();
  return name;
}

void Converter::scanFile(const std::string& path, NoteList& list, std::int32_t& noteIndex) {
  FileByteReader in(path);
  scan(in, list, noteIndex);
}

void Converter::scan(ByteReader& in, NoteList& list, std::int32_t& noteIndex) {
  in.skip(12);
  const std::int32_t hi = in.read();
  const std::int32_t lo = in.read();
  const std::int32_t division = hi * 256 + lo;
  noteIndex = 0;

  std::uint8_t current;
  do {
    current = in.read();
  } while (current != kNoteOn);
  std::string name;

  while (!in.atEnd()) {
    if (list.count() > kEntryLimitLines) break;
    if (current == kNoteOn) {
      name = NoteName(in.read());
      current = in.read();  // velocity
    }
    if (current == kNoteOff) {
      in.read();  // key
      name = NoteName(0);
      current = in.read();  // velocity
    }
    current = in.read();
    if (current == 0 && name.find('p') == std::string::npos) {
      in.skip(kDroppedAfterZeroDelta - 1);
      current = in.read();
    }
    if (in.atEnd()) break;
    const std::int64_t ticks = in.sumUntilNoteEvent(current);
    if (auto t = durationTag(ticks, division)) list.append(name + *t);
  }
}

void convertFile(Converter& converter, const std::string& path, NoteList& list,
                 std::int32_t& noteIndex) {
  writeHeader(list, path);
  converter.scanFile(path, list, noteIndex);
}

}  // namespace notenlotse
