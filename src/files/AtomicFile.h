#pragma once
// Every replacement of a user's file goes through here, so that a failure
// leaves the old file as it was and a success leaves the whole new one:
//
//   AtomicFile file(path);                 // a temporary file beside `path`
//   if (!file.write(bytes)) ... file.error();
//   if (const int err = file.commit()) ... // mode, fsync, rename; 0 or errno
//   file.message()                         // why, in German, for the caller's box
//
// Only a regular file is replaced. Whatever else stands at `path` is
// refused before anything is written: a folder, a FIFO, a device, a socket,
// and a symbolic link, whatever it leads to (it is neither followed nor
// replaced). A file replaced keeps its mode, and its owner and group as far
// as the process may set them; a new one gets 0666 less the umask. The temporary file ".nl-XXXXXX" in the target's folder is short,
// so a name up to the file system's limit still works, and it is gone
// unless commit() succeeded, also when the process is ended by a signal
// whose handler calls TemporaryFiles::removeAll(). Plain POSIX: no Qt.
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
  // Whether the target was refused, and what stands there (its st_mode as
  // lstat gives it: S_IFLNK for a link), for the caller's message.
  bool refused() const { return refused_; }
  mode_t targetMode() const { return targetMode_; }
  // Why it failed, as a German sentence without the file's name ("Der
  // Datenträger ist voll."); empty while all went well.
  std::string message() const;

  // The temporary file, for writers that want a path (empty after a failed
  // start) and its descriptor (-1 then).
  const std::string& temporaryPath() const { return temp_; }
  int fd() const { return fd_; }

  // Appends `bytes`; false on failure, with error() telling why.
  bool write(std::span<const std::uint8_t> bytes);
  // For writers that wrote the temporary file by its path: the step that
  // failed there, so that commit() replaces nothing.
  void fail(int err);

  // Gives the temporary file its owner and mode, syncs it to the disk and renames it
  // over the target, then syncs the folder. 0 or the errno of the step that
  // failed; on failure the target is as it was.
  int commit();

  // All of the above in one, throwing nothing: "" or the message.
  static std::string replaceOrExplain(const std::string& path, std::span<const std::uint8_t> bytes);

  // Whether both names lead to one existing file (device and inode), so
  // that writing one would overwrite the other; and what to say then.
  static bool sameFile(const std::string& a, const std::string& b);
  static constexpr const char* kWouldOverwriteInput =
      "Die Ausgabe würde die Eingabedatei überschreiben; bitte einen anderen Namen wählen.";

 private:
  std::string target_;
  std::string temp_;
  int fd_ = -1;
  int slot_ = -1;  // in TemporaryFiles
  int error_ = 0;
  bool refused_ = false;
  bool noName_ = false;
  mode_t targetMode_ = 0;
  mode_t mode_ = 0;
  uid_t owner_ = 0;
  gid_t group_ = 0;
  bool keepMode_ = false;
  bool committed_ = false;
};

}  // namespace notenlotse
