#pragma once
#include <cstdint>
#include <optional>
#include <string>

#include "midi/ByteReader.h"
#include "midi/NoteList.h"

namespace notenlotse {

// The duration tag for a tick sum s >= 1 at division d ("(1/4)", "(1/12)"),
// or nothing when the length has no tag: longer than 4.5 quarters, shorter
// than d div 254 ticks (beyond the shortest tag), or any length at division 0.
std::optional<std::string> durationTag(std::int64_t s, std::int32_t d);

// Turns MIDI files into note list entries. Keeps the octave of the last note
// name it made, which pause names carry, across conversions.
class Converter {
 public:
  // The note name for a key number, "p  " + LastOctave for 0 (a rest).
  std::string NoteName(std::uint8_t code);
  const std::string& LastOctave() const { return LastOctave_; }

  // Opens `path` and scans it into `list` behind the header already there.
  // `noteIndex` becomes 0 once the division has been read. File errors raise
  // InOutError; the entries made before stay in the list.
  void scanFile(const std::string& path, NoteList& list, std::int32_t& noteIndex);
  void scan(ByteReader& in, NoteList& list, std::int32_t& noteIndex);

 private:
  std::string LastOctave_;
};

// Header and scan in one, as opening the file in the window gives them.
void convertFile(Converter& converter, const std::string& path, NoteList& list,
                 std::int32_t& noteIndex);

}  // namespace notenlotse
