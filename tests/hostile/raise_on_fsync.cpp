// Preloaded into a tool: its first fsync (the moment before the rename that
// replaces the output) raises the signal named in HOSTILE_SIGNAL instead, as
// if the user had pressed Ctrl+C right then.
#include <csignal>
#include <cstdlib>

extern "C" int fsync(int) {
  const char* sig = std::getenv("HOSTILE_SIGNAL");
  std::raise(sig ? std::atoi(sig) : SIGTERM);
  return 0;
}
