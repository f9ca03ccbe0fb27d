#include "melody/SongBytes.h"

#include <algorithm>
#include <cerrno>

#include "files/InputFile.h"
#include "melody/Melody.h"

namespace notenlotse::melody {

bool SongBytes::tooLarge() const { return regular() && size > kMaxSongFileSize; }

std::string SongBytes::tooLargeWords() const {
  return "ist mit " + std::to_string(megabytes(size)) + " MB zu groß für eine MIDI-Datei";
}

std::string noSongIsLarger() { return "mehr als " + std::to_string(megabytes(kMaxSongFileSize)) + " MB hat kein Lied"; }

SongBytes readSongBytes(const std::string& path) {
  SongBytes out;
  // Non-blocking, so that a named pipe can't stall the caller.
  InputFile file(path.c_str());
  out.openError = file.error();
  if (out.openError != 0) return out;
  out.mode = file.status().st_mode;
  out.size = static_cast<std::uint64_t>(file.status().st_size);
  if (!out.regular() || out.tooLarge()) return out;
  // The size fstat gave and a byte more: that byte tells the file has grown
  // since, and it is then read on, but never past the limit.
  out.bytes.resize(static_cast<std::size_t>(out.size) + 1);
  std::size_t have = 0;
  for (;;) {
    std::size_t got = 0;
    if (!file.readUpTo(out.bytes.data() + have, out.bytes.size() - have, got)) {
      out.readError = errno;
      out.bytes.clear();
      return out;
    }
    have += got;
    if (have < out.bytes.size()) break;
    if (have > kMaxSongFileSize) {
      out.size = have;
      out.bytes.clear();
      return out;
    }
    out.bytes.resize(std::min(out.bytes.size() * 2, kMaxSongFileSize + 1));
  }
  // Fewer bytes when it shrank meanwhile.
  out.bytes.resize(have);
  out.size = have;
  return out;
}

}  // namespace notenlotse::melody
