#pragma once
// Every replacement of a user's file goes through here, so that a failure
// leaves the old file as it was and a success leaves the whole new one:
//
//   AtomicFile file(path);                 // a temporary file beside `path`
//   if (!file.write(bytes)) ... file.error();
//   if (const int err = file.commit()) ... // mode, fsync, rename; 0 or errno
//
// A link to a regular file is followed: the link stays, its file is
// replaced. Only a regular file is replaced; a folder, a FIFO, a device, a
// socket, a link that leads nowhere or to any of these is refused, before
// anything is written. A file replaced keeps its mode; a new one gets 0666
// less the umask. The temporary file is gone unless commit() succeeded.
// Plain POSIX: no Qt. Messages are the caller's: it gets an errno.
#include <sys/types.h>

#include <cstdint>
#include <span>
#include <string>

namespace notenlotse {

class AtomicFile {
 public:
  explicit AtomicFile(const std::string& path);
  ~AtomicFile();
  AtomicFile(const AtomicFile&) = delete;
  AtomicFile& operator=(const AtomicFile&) = delete;

  // The errno of the first step that failed, 0 while all went well. A
  // refused target gives EISDIR for a folder and EEXIST for anything else.
  int error() const { return error_; }
  // Whether the target was refused, and what stands there (its st_mode,
  // S_IFLNK for a link that leads nowhere), for the caller's message.
  bool refused() const { return refused_; }
  mode_t targetMode() const { return targetMode_; }

  // The temporary file, for writers that want a path (empty after a failed
  // start) and its descriptor (-1 then).
  const std::string& temporaryPath() const { return temp_; }
  int fd() const { return fd_; }

  // Appends `bytes`; false on failure, with error() telling why.
  bool write(std::span<const std::uint8_t> bytes);

  // Gives the temporary file its mode, syncs it to the disk and renames it
  // over the target. 0 or the errno of the step that failed.
  int commit();

  // All of the above in one: 0 or errno.
  static int replace(const std::string& path, std::span<const std::uint8_t> bytes);

 private:
  void fail(int err);

  std::string target_;
  std::string temp_;
  int fd_ = -1;
  int error_ = 0;
  bool refused_ = false;
  mode_t targetMode_ = 0;
  mode_t mode_ = 0;
  bool keepMode_ = false;
  bool committed_ = false;
};

}  // namespace notenlotse
