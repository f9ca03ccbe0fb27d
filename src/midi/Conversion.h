#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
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

  // Scans `in` into `list` behind the header already there. `noteIndex`
  // becomes 0 once the division has been read. File errors raise
  // InOutError; the entries made before stay in the list.
  void scan(ByteReader& in, NoteList& list, std::int32_t& noteIndex);

 private:
  std::string LastOctave_;
};

// What the window does around the scan when it opens a file; the converter
// tool leaves both empty.
struct OpenHooks {
  // Runs once the header is written, before the file is opened: the window
  // sets its bar to 0 and shows its step, play and print labels.
  std::function<void()> headerWritten;
  // Runs after a scan that made at least one entry, with noteIndex at 0: the
  // window shows entry 0 and its keys.
  std::function<void()> firstEntry;
};

// Opening a file, for the window and the tool alike, in this order: the
// header lines for `path` (the list cleared), headerWritten, the scan
// (noteIndex 0 once the division is read) and, when the list holds an entry,
// noteIndex 0 and firstEntry. A file error ends it at that point with
// InOutError: the header, the entries made and what headerWritten did stay,
// firstEntry does not run.
void convertFile(Converter& converter, const std::string& path, NoteList& list, std::int32_t& noteIndex,
                 const OpenHooks& hooks = {});
// The same over the file's bytes, read before; `path` names it in the header.
void convertBytes(Converter& converter, const std::string& path, std::span<const std::uint8_t> bytes, NoteList& list,
                  std::int32_t& noteIndex, const OpenHooks& hooks = {});

}  // namespace notenlotse
