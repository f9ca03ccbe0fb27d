/*
 * Keeps the names in a global table whose slots go from 0 through 1 to 2 and back to 0. add()
 * claims and fills a slot, drop() frees it, and the signal handler unlinks whatever is in state 2.
 */
#include "files/TemporaryFiles.h"

#include <limits.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <iterator>
#include <cstring>

namespace notenlotse {
namespace {

struct Slot {
  std::atomic<int> state{0};  // 0 free, 1 being filled, 2 holds a name
  char path[PATH_MAX];
};

// A handful: one writer at a time is the rule, a few nested ones the most.
Slot slots[8];

}  // namespace

int TemporaryFiles::add(const char* path) {
  if (std::strlen(path) >= PATH_MAX) return -1;
  for (int i = 0; i < static_cast<int>(std::size(slots)); ++i) {
    int expected = 0;
    // Of several threads one wins the slot; state 1 hides the half-copied name from removeAll().
    if (!slots[i].state.compare_exchange_strong(expected, 1)) continue;
    std::strcpy(slots[i].path, path);
    slots[i].state = 2;
    return i;
  }
  return -1;
}

void TemporaryFiles::drop(int slot) {
  if (slot >= 0) slots[slot].state = 0;
}

namespace {

// The signal is blocked while its handler runs, so the raised one strikes on return, with the
// default action.
void removeAndDie(int sig) {
  TemporaryFiles::removeAll();
  ::signal(sig, SIG_DFL);
  ::raise(sig);
}

}  // namespace

void TemporaryFiles::removeOnSignals() {
  static constexpr int kSignals[] = {SIGTERM, SIGINT, SIGHUP, SIGQUIT, SIGXFSZ};
  struct sigaction action {};
  action.sa_handler = removeAndDie;
  sigemptyset(&action.sa_mask);
  // Holds back the other signals too, so none interrupts the removal.
  for (int sig : kSignals) sigaddset(&action.sa_mask, sig);
  for (int sig : kSignals) {
    struct sigaction before {};
    if (sig == SIGXFSZ && ::sigaction(sig, nullptr, &before) == 0 && before.sa_handler == SIG_IGN) continue;
    ::sigaction(sig, &action, nullptr);
  }
}

void TemporaryFiles::removeAll() {
  static_assert(std::atomic<int>::is_always_lock_free);
  for (Slot& s : slots)
    if (s.state == 2) ::unlink(s.path);
}

}  // namespace notenlotse
