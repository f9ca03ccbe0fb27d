#include "files/AtomicFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>

#include "files/FileTexts.h"
#include "files/TemporaryFiles.h"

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

// The folder part of `path`, ending in '/'; empty for the working folder.
std::string folderOf(const std::string& path) {
  const auto slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// What stands at a refused target and what becomes of it; a folder is
// refused as EISDIR and said so there.
std::string refusal(mode_t mode) {
  if (S_ISLNK(mode)) return kindOf(mode) + "; er wird weder verfolgt noch ersetzt";
  const bool named = S_ISFIFO(mode) || S_ISCHR(mode) || S_ISBLK(mode) || S_ISSOCK(mode);
  return kindOf(mode) + (named ? ", keine gewöhnliche Datei" : "") +
         (S_ISSOCK(mode) ? "; er bleibt, wie er ist" : "; sie bleibt, wie sie ist");
}

// Run as root, the new file would be root's, and a private file of someone
// else's could no longer be read by its owner. Anyone else may only give it
// a group of their own and owns it anyway: EPERM is no failure then, nor
// EINVAL for an owner this user namespace cannot name. 0 or errno.
int keepOwner(int fd, uid_t owner, gid_t group) {
  if (::fchown(fd, owner, group) == 0) return 0;
  if (errno == EPERM && ::fchown(fd, static_cast<uid_t>(-1), group) == 0) return 0;
  return errno == EPERM || errno == EINVAL ? 0 : errno;
}

}  // namespace

AtomicFile::AtomicFile(const std::string& path) : target_(path) {
  if (path.empty()) {
    noName_ = true;
    fail(ENOENT);
    return;
  }
  if (path.back() == '/') {
    fail(EISDIR);
    return;
  }
  // lstat: a link is judged as itself, never by what it leads to.
  struct stat st {};
  if (::lstat(path.c_str(), &st) == 0) {
    targetMode_ = st.st_mode;
    if (!S_ISREG(st.st_mode)) {
      // Renaming over a device, a pipe or a folder would take it away from
      // everyone who uses it; over a link, it would cut the link.
      refused_ = true;
      fail(S_ISDIR(st.st_mode) ? EISDIR : EEXIST);
      return;
    }
    keepMode_ = true;
    mode_ = st.st_mode & 07777;
    owner_ = st.st_uid;
    group_ = st.st_gid;
  } else if (errno != ENOENT) {
    fail(errno);
    return;
  }
  // In the target's folder, so that the rename stays on one file system. A
  // new file is made with 0666, so the umask applies as to any other file.
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string temp = folderOf(path) + ".nl-" + uniqueSuffix(attempt);
    fd_ = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, 0666);
    if (fd_ >= 0) {
      temp_ = std::move(temp);
      slot_ = TemporaryFiles::add(temp_.c_str());
      return;
    }
    if (errno != EEXIST) break;
  }
  fail(errno);
}

AtomicFile::~AtomicFile() {
  if (fd_ >= 0) ::close(fd_);
  if (!committed_ && !temp_.empty()) ::unlink(temp_.c_str());
  TemporaryFiles::drop(slot_);
}

void AtomicFile::fail(int err) {
  if (error_ == 0) error_ = err;
}

std::string AtomicFile::message() const {
  if (error_ == 0) return {};
  if (refused_ && error_ != EISDIR) return "Dort ist " + refusal(targetMode_) + ".";
  if (error_ == ENOENT && noName_) return "Es ist kein Dateiname angegeben.";
  return errnoText(error_, ErrnoWording::writing);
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
  // The owner before the mode: a change of owner clears the set-ID bits.
  if (error_ == 0 && keepMode_) fail(keepOwner(fd_, owner_, group_));
  if (error_ == 0 && keepMode_ && ::fchmod(fd_, mode_) != 0) fail(errno);
  // Some file systems tell of a full disk only here.
  if (error_ == 0 && ::fsync(fd_) != 0) fail(errno);
  if (fd_ >= 0 && ::close(fd_) != 0) fail(errno);
  fd_ = -1;
  if (error_ == 0 && ::rename(temp_.c_str(), target_.c_str()) != 0) fail(errno);
  committed_ = error_ == 0;
  if (committed_) {
    // The new name is on the disk too, not only the new content.
    const std::string folder = folderOf(target_);
    const int dir = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
      ::fsync(dir);
      ::close(dir);
    }
  } else if (!temp_.empty()) {
    ::unlink(temp_.c_str());
  }
  TemporaryFiles::drop(slot_);
  slot_ = -1;
  temp_.clear();
  return error_;
}

bool AtomicFile::sameFile(const std::string& a, const std::string& b) {
  struct stat sa {}, sb {};
  return ::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev &&
         sa.st_ino == sb.st_ino;
}

std::string AtomicFile::replaceOrExplain(const std::string& path, std::span<const std::uint8_t> bytes) {
  AtomicFile file(path);
  file.write(bytes);
  file.commit();
  return file.message();
}

}  // namespace notenlotse
