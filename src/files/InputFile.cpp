/*
 * Opens a file once and takes its status from the descriptor, not the path, so that it describes
 * the very file read afterwards, even if the name is replaced meanwhile.
 */
#include "files/InputFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <utility>

namespace notenlotse {

InputFile::InputFile(const char* path) : fd_(::open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY)) {
  if (fd_ < 0 || ::fstat(fd_, &status_) != 0) error_ = errno;
}

InputFile::~InputFile() {
  if (fd_ >= 0) ::close(fd_);
}

bool InputFile::readUpTo(void* into, std::size_t n, std::size_t& got) {
  auto* bytes = static_cast<std::uint8_t*>(into);
  got = 0;
  while (got < n) {
    const ssize_t r = ::read(fd_, bytes + got, n - got);
    // Interrupted before a byte came: nothing is lost by asking again.
    if (r < 0 && errno == EINTR) continue;
    if (r < 0) return false;
    if (r == 0) break;
    got += static_cast<std::size_t>(r);
  }
  return true;
}

int InputFile::release() { return std::exchange(fd_, -1); }

}  // namespace notenlotse
