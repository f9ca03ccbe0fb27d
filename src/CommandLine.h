#pragma once
// The program's own command line, after Qt has taken its options: at most
// one file to open, "--" before a name that begins with "-".
#include <optional>
#include <string>

namespace notenlotse {

struct FileArgument {
  std::optional<std::string> path;  // absolute, as the file system takes it
  std::string error;                // German; empty when the line is fine
};

FileArgument fileArgument(int argc, const char* const* argv);

}  // namespace notenlotse
