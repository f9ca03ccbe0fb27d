// Starts the program and the minimal window in turns, N times each, and
// measures from just before the process is started to its first painted
// frame (the probe reports the moment), and its peak resident memory.
//   bench_startup PROGRAM MINIMAL [ROUNDS]
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

namespace {

long long nowNs() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<long long>(t.tv_sec) * 1000000000LL + t.tv_nsec;
}

struct Run {
  double ms = 0;     // wall time to the first frame
  double cpuMs = 0;  // processor time of the whole run, less disturbed by other load
  long peakKiB = 0;
};

bool runOnce(const char* program, Run& out) {
  int pipeFds[2];
  if (pipe(pipeFds) != 0) return false;
  const long long start = nowNs();
  const pid_t pid = fork();
  if (pid < 0) return false;
  if (pid == 0) {
    dup2(pipeFds[1], STDOUT_FILENO);
    close(pipeFds[0]);
    close(pipeFds[1]);
    execl(program, program, static_cast<char*>(nullptr));
    _exit(127);
  }
  close(pipeFds[1]);
  std::string text;
  char buf[64];
  ssize_t got;
  while ((got = read(pipeFds[0], buf, sizeof buf)) > 0) text.append(buf, static_cast<size_t>(got));
  close(pipeFds[0]);
  int status = 0;
  rusage usage{};
  if (wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return false;
  const long long frame = std::atoll(text.c_str());
  if (frame <= start) return false;
  out.ms = static_cast<double>(frame - start) / 1e6;
  out.peakKiB = usage.ru_maxrss;
  const auto ms = [](const timeval& t) { return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_usec) / 1e3; };
  out.cpuMs = ms(usage.ru_utime) + ms(usage.ru_stime);
  return true;
}

template <class T>
T median(std::vector<T> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

}  // namespace

int main(int argc, char* argv[]) {
  if (argc < 3) {
    std::fprintf(stderr, "Aufruf: %s PROGRAMM MINIMAL [RUNDEN]\n", argv[0]);
    return 2;
  }
  const int rounds = argc > 3 ? std::max(1, std::atoi(argv[3])) : 15;
  std::vector<double> appMs, minMs, appCpu, minCpu;
  std::vector<long> appKiB, minKiB;
  // One start of each first, unmeasured: fonts and libraries into the cache.
  Run warm;
  if (!runOnce(argv[1], warm) || !runOnce(argv[2], warm)) {
    std::fprintf(stderr, "Start fehlgeschlagen\n");
    return 1;
  }
  for (int i = 0; i < rounds; ++i) {
    Run a, m;
    if (!runOnce(argv[1], a) || !runOnce(argv[2], m)) {
      std::fprintf(stderr, "Start fehlgeschlagen\n");
      return 1;
    }
    appMs.push_back(a.ms);
    minMs.push_back(m.ms);
    appCpu.push_back(a.cpuMs);
    minCpu.push_back(m.cpuMs);
    appKiB.push_back(a.peakKiB);
    minKiB.push_back(m.peakKiB);
  }
  const double tApp = median(appMs), tMin = median(minMs);
  const long kApp = median(appKiB), kMin = median(minKiB);
  std::printf("rounds %d (median)\n", rounds);
  std::printf("start to first frame: notenlotse %.1f ms, minimal window %.1f ms, ratio %.2f\n", tApp, tMin, tApp / tMin);
  const double cApp = median(appCpu), cMin = median(minCpu);
  std::printf("processor time:       notenlotse %.1f ms, minimal window %.1f ms, ratio %.2f\n", cApp, cMin, cApp / cMin);
  std::printf("peak memory:          notenlotse %ld KiB, minimal window %ld KiB, ratio %.2f\n", kApp, kMin,
              static_cast<double>(kApp) / static_cast<double>(kMin));
  const bool ok = tApp / tMin <= 1.3 && static_cast<double>(kApp) / static_cast<double>(kMin) <= 1.3;
  std::printf("target ratio <= 1.3 on both: %s\n", ok ? "met" : "MISSED");
  return 0;
}
