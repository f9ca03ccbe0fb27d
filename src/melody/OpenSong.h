#pragma once
// The file the window has open, read once: everything the window and its
// dialogs take from it is made of the same bytes, so that Play, the preview,
// the key sheet and the preparation see the file as the open saw it, and a
// file changed or moved meanwhile changes none of them.
//
//   auto song = std::make_shared<const OpenSong>(path, converter);
//   song->notes()        // the byte scan's list, header first
//   song->song()         // the strict read, null when it fails
//   song->advice()       // the question after opening, if any
#include <cstdint>
#include <exception>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <utility>

#include "melody/Melody.h"
#include "melody/OpenAdvice.h"
#include "melody/SongBytes.h"
#include "midi/Conversion.h"
#include "midi/NoteList.h"

namespace notenlotse::melody {

class OpenSong {
 public:
  // Reads `path` (bytes, as the file system takes it) and scans it with
  // `converter`, which keeps the octave pause names carry from one open to
  // the next. A file beyond the size cap is neither read nor scanned.
  OpenSong(std::string path, Converter& converter);
  OpenSong(std::string path, Converter&& converter) : OpenSong(std::move(path), converter) {}
  // For a song heard or printed without a window: a converter of its own.
  explicit OpenSong(std::string path) : OpenSong(std::move(path), Converter()) {}
  OpenSong(const OpenSong&) = delete;
  OpenSong& operator=(const OpenSong&) = delete;

  const std::string& path() const { return path_; }
  // The last part of the path, as the question names the file.
  std::string fileName() const;
  // How reading went; the bytes when it went well.
  const SongBytes& read() const { return read_; }
  std::span<const std::uint8_t> bytes() const { return read_.bytes; }

  // The scan's list: the header for the path and the entries it made, also
  // those before an error.
  const NoteList& notes() const { return notes_; }
  // The scan's error (InOutError), null when it read the file to its end.
  std::exception_ptr scanError() const { return scanError_; }
  // Whether the scan got as far as the division, which starts its entries.
  bool divisionRead() const { return divisionRead_; }

  // The strict read; null when the file isn't a MIDI file it can read, and
  // songError() says why, naming the file as readSongFile does.
  const Song* song() const { return song_ ? &*song_ : nullptr; }
  const std::string& songError() const { return songError_; }
  // The song's first tempo, microseconds a quarter; kDefaultTempo when it
  // sets none or can't be read (the scan may still have made a list of it).
  std::int64_t tempo() const;

  // The question after opening, worked out the first time it is wanted.
  const std::optional<OpenAdvice>& advice() const;

 private:
  std::string path_;
  SongBytes read_;
  NoteList notes_;
  std::exception_ptr scanError_;
  bool divisionRead_ = false;
  std::optional<Song> song_;
  std::string songError_;
  mutable std::once_flag adviceOnce_;
  mutable std::optional<OpenAdvice> advice_;
};

}  // namespace notenlotse::melody
