#pragma once
// A song file of the user's read whole, once, through InputFile and within
// kMaxSongFileSize; how the reading went is kept beside the bytes, so that
// everyone who takes them can say it in their own words.
#include <sys/stat.h>

#include <cstdint>
#include <string>
#include <vector>

namespace notenlotse::melody {

struct SongBytes {
  std::vector<std::uint8_t> bytes;  // empty unless regular() and not tooLarge()
  int openError = 0;   // errno of opening or its status query; 0: opened
  mode_t mode = 0;     // what the path is, once opened
  std::uint64_t size = 0;  // its size; past the limit when it grew while read
  int readError = 0;   // errno of a failed read; 0: read to its end

  bool opened() const { return openError == 0; }
  bool regular() const { return opened() && S_ISREG(mode); }
  bool tooLarge() const;
  // What a file too large is, in the words every message about it uses:
  // "ist mit 20 MB zu groß für eine MIDI-Datei".
  std::string tooLargeWords() const;
  // Opened, a regular file within the limit, read to its end.
  bool ok() const { return regular() && !tooLarge() && readError == 0; }
};

// Why a file past the limit is turned down: "mehr als 16 MB hat kein Lied".
std::string noSongIsLarger();

// A file beyond the limit is left unread: its size alone turns it down.
SongBytes readSongBytes(const std::string& path);

}  // namespace notenlotse::melody
