/*
 * Translates an errno into one of the IoCode values, and a code into its fixed text.
 * ioCodeFromErrno picks the code, which InOutError carries and passes to ioMessage for its what()
 * text. A missing path costs one extra stat.
 */
#include "midi/InOutError.h"

#include <sys/stat.h>

#include <cerrno>

namespace notenlotse {

std::string ioMessage(int code) {
  switch (code) {
    case kFileNotFound: return "File not found";
    case kInvalidFilename: return "Invalid filename";
    case kTooManyOpenFiles: return "Too many open files";
    case kAccessDenied: return "File access denied";
    case kReadBeyondEnd: return "Read beyond end of file";
    case kDiskFull: return "Disk full";
    case kInvalidNumericInput: return "Invalid numeric input";
    default: return "I/O error " + std::to_string(code);
  }
}

namespace {

bool parentFolderExists(const std::string& path) {
  const auto slash = path.find_last_of('/');
  if (slash == std::string::npos) return true;  // relative to the working folder
  // For a slash at index 0, substr would give an empty path, which stat rejects, so the root is
  // named outright.
  const std::string parent = slash == 0 ? "/" : path.substr(0, slash);
  struct stat st {};
  return ::stat(parent.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

int ioCodeFromErrno(int err, const std::string& path) {
  switch (err) {
    case ENOENT:
      if (path.empty()) return kInvalidFilename;
      // ENOENT doesn't say which part is missing: "/a/b.mid" gives 2 when "/a" is a folder, else
      // 3.
      return parentFolderExists(path) ? kFileNotFound : kInvalidFilename;
    case ENOTDIR:
    case ENAMETOOLONG:
    case EINVAL:
    case ELOOP:
      return kInvalidFilename;
    case EMFILE:
    case ENFILE:
      return kTooManyOpenFiles;
    case EACCES:
    case EPERM:
    case EISDIR:
      return kAccessDenied;
    default:
      return err;
  }
}

}  // namespace notenlotse
