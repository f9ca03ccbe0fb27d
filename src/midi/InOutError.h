#pragma once
#include <stdexcept>
#include <string>

namespace notenlotse {

// Codes of the file errors a conversion can raise.
enum IoCode : int {
  kFileNotFound = 2,
  kInvalidFilename = 3,
  kTooManyOpenFiles = 4,
  kAccessDenied = 5,
  kReadBeyondEnd = 100,
  kDiskFull = 101,
  kInvalidNumericInput = 106,
};

// The fixed English message for a code; "I/O error %d" for codes without one.
std::string ioMessage(int code);

// A failed file operation: carries the code and its message.
class InOutError : public std::runtime_error {
 public:
  explicit InOutError(int code) : std::runtime_error(ioMessage(code)), code_(code) {}
  int code() const { return code_; }

 private:
  int code_;
};

// Maps an errno from open() or read() of `path` onto the codes above.
int ioCodeFromErrno(int err, const std::string& path);

}  // namespace notenlotse
