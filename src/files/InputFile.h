#pragma once
// Files the user or a skin folder names may be anything: a FIFO without a
// writer, a device that never ends, a folder. An InputFile opens read-only
// and non-blocking, so that opening can't hold the caller, and tells what it
// found; callers read only regular files, whose size is known. Plain POSIX:
// no Qt.
#include <sys/stat.h>

#include <cstddef>

namespace notenlotse {

class InputFile {
 public:
  explicit InputFile(const char* path);
  ~InputFile();
  InputFile(const InputFile&) = delete;
  InputFile& operator=(const InputFile&) = delete;

  // -1 when the file could not be opened.
  int fd() const { return fd_; }
  // The errno of a failed open or status query; 0 when both worked.
  int error() const { return error_; }
  const struct stat& status() const { return status_; }
  bool regular() const { return error_ == 0 && S_ISREG(status_.st_mode); }

  // Up to n bytes into `into`; fewer only at the file's end. False on a read
  // error, with errno telling which.
  bool readUpTo(void* into, std::size_t n, std::size_t& got);

  // Hands the descriptor over; the InputFile no longer closes it.
  int release();

 private:
  int fd_ = -1;
  int error_ = 0;
  struct stat status_ {};
};

}  // namespace notenlotse
