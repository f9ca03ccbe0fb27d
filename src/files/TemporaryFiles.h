#pragma once
// The temporary files that are being written right now, so that a signal
// that ends the process can take them along: a signal handler can only
// reach what is global, and it may only call async-signal-safe functions,
// so the names sit in fixed slots and removeAll() does nothing but unlink.
//
//   int main() {
//     notenlotse::TemporaryFiles::removeOnSignals();  // SIGTERM, SIGINT, SIGHUP,
//                                                     // SIGQUIT, SIGXFSZ
//     ...
//   }
//
// For a command-line tool: the handler removes the files and ends the
// process by the same signal, so the caller sees how it ended.
namespace notenlotse {

class TemporaryFiles {
 public:
  // A slot for `path`, -1 when all are taken (the file is then only
  // removed by its owner).
  static int add(const char* path);
  static void drop(int slot);
  // Async-signal-safe.
  static void removeAll();
  // Installs a handler for SIGTERM, SIGINT, SIGHUP, SIGQUIT and SIGXFSZ (a
  // file grown past `ulimit -f`) that calls removeAll() and then dies of the
  // signal as it would have without the handler. An ignored SIGXFSZ stays
  // ignored: whoever ignores it wants write() to fail with EFBIG instead,
  // and then the writer removes its file and says why.
  static void removeOnSignals();
};

}  // namespace notenlotse
