#pragma once
// The window program's command line, read before Qt starts so that --help
// and --version need no display.
#include <cstdio>
#include <optional>

namespace notenlotse {

// Answers --help (-h) and --version on `out` and gives the exit status;
// nothing for a start of the window. Arguments after "--" are file names.
std::optional<int> answerCommandLine(int argc, const char* const* argv, std::FILE* out = stdout);

}  // namespace notenlotse
