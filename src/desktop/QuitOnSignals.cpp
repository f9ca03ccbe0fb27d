/*
 * Carries a signal from the handler through a socket pair into the event loop, which notes the
 * number and quits; the destructor raises it again. The handler finds the pair through the global
 * writeEnd, so one object at a time is served.
 */
#include "desktop/QuitOnSignals.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QCoreApplication>
#include <cerrno>

namespace notenlotse {
namespace {

constexpr int kSignals[] = {SIGTERM, SIGINT, SIGHUP, SIGQUIT};
int writeEnd = -1;

void onSignal(int sig) {
  // write() may change errno, which the interrupted code may be about to read.
  const int saved = errno;
  const unsigned char number = static_cast<unsigned char>(sig);
  [[maybe_unused]] const ssize_t n = ::write(writeEnd, &number, 1);
  ::signal(sig, SIG_DFL);
  errno = saved;
}

}  // namespace

QuitOnSignals::QuitOnSignals() {
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, fds_) != 0) return;
  // Set before the handlers are installed: a signal may arrive right after.
  writeEnd = fds_[0];
  notifier_ = std::make_unique<QSocketNotifier>(fds_[1], QSocketNotifier::Read);
  QObject::connect(notifier_.get(), &QSocketNotifier::activated, [this] {
    unsigned char number = 0;
    // The first signal read stays the one to die of.
    if (::read(fds_[1], &number, 1) == 1 && received_ == 0) received_ = number;
    QCoreApplication::quit();
  });
  struct sigaction action {};
  action.sa_handler = onSignal;
  sigemptyset(&action.sa_mask);
  for (int sig : kSignals) ::sigaction(sig, &action, nullptr);
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  ::sigaction(SIGXFSZ, &ignore, &fileSizeBefore_);
}

QuitOnSignals::~QuitOnSignals() {
  notifier_.reset();
  if (received_ != 0) {
    ::signal(received_, SIG_DFL);
    ::raise(received_);
  }
  // Handlers go before the descriptors, or a late signal would write into a closed one.
  for (int sig : kSignals) ::signal(sig, SIG_DFL);
  ::sigaction(SIGXFSZ, &fileSizeBefore_, nullptr);
  writeEnd = -1;
  for (int fd : fds_)
    if (fd >= 0) ::close(fd);
}

}  // namespace notenlotse
