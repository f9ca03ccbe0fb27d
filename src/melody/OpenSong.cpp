#include "melody/OpenSong.h"

#include <utility>

#include "files/FileTexts.h"
#include "melody/Detail.h"
#include "midi/InOutError.h"

namespace notenlotse::melody {

namespace {

// What the scan raised when it couldn't read the file, as its own reader
// said it: the errno's code for a failed open or read, access denied for
// what isn't a regular file.
int scanErrorCode(const SongBytes& read, const std::string& path) {
  if (!read.opened()) return ioCodeFromErrno(read.openError, path);
  if (!read.regular()) return kAccessDenied;
  return ioCodeFromErrno(read.readError, path);
}

}  // namespace

OpenSong::OpenSong(std::string path, Converter& converter) : path_(std::move(path)), read_(readSongBytes(path_)) {
  if (read_.tooLarge()) {
    songError_ = fileMessage(path_, "Die Datei " + read_.tooLargeWords() + ".");
    return;
  }
  std::int32_t noteIndex = -1;
  try {
    if (!read_.ok()) {
      writeHeader(notes_, path_);
      throw InOutError(scanErrorCode(read_, path_));
    }
    convertBytes(converter, path_, read_.bytes, notes_, noteIndex);
  } catch (const std::exception&) {
    scanError_ = std::current_exception();
  }
  divisionRead_ = noteIndex == 0;
  try {
    // The bytes are read where they lie: a copy would double what a large file takes.
    throwUnlessRead(read_);
    song_ = readSong(read_.bytes);
  } catch (const MelodyError& e) {
    songError_ = fileMessage(path_, e.what());
  }
}

std::string OpenSong::fileName() const { return path_.substr(path_.find_last_of('/') + 1); }

std::int64_t OpenSong::tempo() const {
  if (song_ && song_->hasTempo && song_->firstTempo > 0) return song_->firstTempo;
  return kDefaultTempo;
}

const std::optional<OpenAdvice>& OpenSong::advice() const {
  std::call_once(adviceOnce_, [this] {
    if (song_) advice_ = adviseOnOpen(*song_, fileName(), notes_, scanError_ != nullptr);
  });
  return advice_;
}

}  // namespace notenlotse::melody
