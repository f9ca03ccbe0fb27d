#pragma once
// The window program's command line, read before Qt starts so that --help
// and --version need no display.
#include <cstdio>
#include <optional>
#include <string>

namespace notenlotse {

// Answers --help (-h) and --version on `out` and gives the exit status;
// nothing for a start of the window. Arguments after "--" are file names.
std::optional<int> answerCommandLine(int argc, const char* const* argv, std::FILE* out = stdout);

// The program's own command line, after Qt has taken its options: at most
// one file to open, "--" before a name that begins with "-".
struct FileArgument {
  std::optional<std::string> path;  // absolute, as the file system takes it
  std::string error;                // German; empty when the line is fine
};

FileArgument fileArgument(int argc, const char* const* argv);

}  // namespace notenlotse
