#pragma once
// SIGTERM, SIGINT and SIGHUP end the program as "Beenden" does: the event
// loop quits, every window and the private settings folder are cleaned up,
// and only then does the process die of the signal, so its parent still
// sees how it ended. The handler only writes the signal's number into a
// pipe (all it may safely do); the event loop reads it. A second signal
// before the loop gets to it ends the process at once.
//
//   QApplication app(argc, argv);
//   notenlotse::QuitOnSignals quitOnSignals;  // declared before what must be cleaned up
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
  std::unique_ptr<QSocketNotifier> notifier_;
};

}  // namespace notenlotse
