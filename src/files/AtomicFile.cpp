#include "files/AtomicFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdlib>

namespace notenlotse {
namespace {

// Six letters or digits that no other writer picks at the same moment.
std::string uniqueSuffix(int attempt) {
  static std::atomic<unsigned long long> counter{0};
  unsigned long long v = static_cast<unsigned long long>(std::chrono::steady_clock::now().time_since_epoch().count()) ^
                         (static_cast<unsigned long long>(::getpid()) << 32) ^ (counter++ * 0x9E3779B97F4A7C15ull) ^
                         static_cast<unsigned long long>(attempt);
  static constexpr char kChars[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  std::string out;
  for (int i = 0; i < 6; ++i, v /= 36) out += kChars[v % 36];
  return out;
}

}  // namespace

AtomicFile::AtomicFile(const std::string& path) : target_(path) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) == 0) {
    if (S_ISLNK(st.st_mode)) {
      // The link stays; the file it leads to is what gets replaced.
      struct stat to {};
      char* real = ::stat(path.c_str(), &to) == 0 ? ::realpath(path.c_str(), nullptr) : nullptr;
      if (!real) {
        refused_ = true;
        targetMode_ = st.st_mode;
        fail(EEXIST);
        return;
      }
      target_ = real;
      std::free(real);
      st = to;
    }
    targetMode_ = st.st_mode;
    if (!S_ISREG(st.st_mode)) {
      // Renaming over a device, a pipe or a folder would take it away from
      // everyone who uses it.
      refused_ = true;
      fail(S_ISDIR(st.st_mode) ? EISDIR : EEXIST);
      return;
    }
    keepMode_ = true;
    mode_ = st.st_mode & 07777;
  } else if (errno != ENOENT) {
    fail(errno);
    return;
  }
  // In the target's folder, so that the rename stays on one file system. A
  // new file is made with 0666, so the umask applies as to any other file.
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string temp = target_ + "." + uniqueSuffix(attempt);
    fd_ = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0666);
    if (fd_ >= 0) {
      temp_ = std::move(temp);
      return;
    }
    if (errno != EEXIST) break;
  }
  fail(errno);
}

AtomicFile::~AtomicFile() {
  if (fd_ >= 0) ::close(fd_);
  if (!committed_ && !temp_.empty()) ::unlink(temp_.c_str());
}

void AtomicFile::fail(int err) {
  if (error_ == 0) error_ = err;
}

bool AtomicFile::write(std::span<const std::uint8_t> bytes) {
  if (error_ != 0) return false;
  for (std::size_t done = 0; done < bytes.size();) {
    const ssize_t n = ::write(fd_, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      fail(errno);
      return false;
    }
    done += static_cast<std::size_t>(n);
  }
  return true;
}

int AtomicFile::commit() {
  if (error_ == 0 && keepMode_ && ::fchmod(fd_, mode_) != 0) fail(errno);
  if (error_ == 0 && ::fsync(fd_) != 0) fail(errno);
  if (fd_ >= 0 && ::close(fd_) != 0) fail(errno);
  fd_ = -1;
  if (error_ == 0 && ::rename(temp_.c_str(), target_.c_str()) != 0) fail(errno);
  committed_ = error_ == 0;
  if (!committed_ && !temp_.empty()) ::unlink(temp_.c_str());
  temp_.clear();
  return error_;
}

int AtomicFile::replace(const std::string& path, std::span<const std::uint8_t> bytes) {
  AtomicFile file(path);
  file.write(bytes);
  return file.commit();
}

}  // namespace notenlotse
