#pragma once
// The window program's command line, read before Qt starts so that --help
// and --version need no display.
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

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

// Qt takes its own options ("-reverse", "-style x") from anywhere on the
// line, "--" or not, so a file of such a name would vanish without a word.
// Qt is handed only the line before "--"; the program reads what Qt left
// of it together with "--" and the rest.
//
//   QtArguments arguments(argc, argv);
//   QApplication app(arguments.argc(), arguments.argv());
//   const auto line = arguments.all();
//   fileArgument(static_cast<int>(line.size()), line.data());
class QtArguments {
 public:
  QtArguments(int argc, char** argv);
  QtArguments(const QtArguments&) = delete;
  QtArguments& operator=(const QtArguments&) = delete;
  // For QApplication, which keeps both and takes its options out of them.
  int& argc() { return argc_; }
  char** argv() { return head_.data(); }
  // What Qt left, then "--" and everything after it.
  std::vector<const char*> all() const;

 private:
  int argc_ = 0;
  std::vector<char*> head_;  // null-terminated, as main's argv
  std::vector<char*> tail_;
};

}  // namespace notenlotse
