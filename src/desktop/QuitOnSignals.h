#pragma once
// SIGTERM, SIGINT, SIGHUP and SIGQUIT end the program as "Beenden" does: the event
// loop quits, every window and the private settings folder are cleaned up,
// and only then does the process die of the signal, so its parent still
// sees how it ended. The handler only writes the signal's number into a
// pipe (all it may safely do); the event loop reads it. A second signal
// before the loop gets to it ends the process at once.
//
// SIGXFSZ is ignored while it lives: a file that would grow past the
// file-size limit (ulimit -f) then fails to be written, with EFBIG, and is
// reported and cleaned up like any failed write, instead of the signal
// killing the window in the middle of it and leaving the temporary file.
//
//   QApplication app(argc, argv);
//   notenlotse::QuitOnSignals quitOnSignals;  // declared before what must be cleaned up
#include <signal.h>

#include <QObject>
#include <QSocketNotifier>
#include <memory>

namespace notenlotse {

class QuitOnSignals {
 public:
  QuitOnSignals();
  // Dies of the signal that quit the loop, if one did.
  ~QuitOnSignals();
  QuitOnSignals(const QuitOnSignals&) = delete;
  QuitOnSignals& operator=(const QuitOnSignals&) = delete;

 private:
  int fds_[2] = {-1, -1};
  int received_ = 0;
  struct sigaction fileSizeBefore_ {};
  std::unique_ptr<QSocketNotifier> notifier_;
};

}  // namespace notenlotse
