// Starts the program and the minimal window in turns, N times each, and
// measures from just before the process is started to its first painted
// frame (the probe reports the moment), and its peak resident memory.
// Given a label window and a song, then times steps: the program with the
// song open against the label window, both pressed the right arrow key by
// the probe, from the press to the last frame it caused.
//   bench_startup PROGRAM MINIMAL [ROUNDS [LABEL_WINDOW SONG [STEP_RUNS]]]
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
  std::vector<double> stepMs;  // one per key press, when asked for
};

constexpr int kStepsPerRun = 12;

bool runOnce(const char* program, Run& out, const char* argument = nullptr, int steps = 0) {
  int pipeFds[2];
  if (pipe(pipeFds) != 0) return false;
  const long long start = nowNs();
  const pid_t pid = fork();
  if (pid < 0) return false;
  if (pid == 0) {
    dup2(pipeFds[1], STDOUT_FILENO);
    close(pipeFds[0]);
    close(pipeFds[1]);
    if (steps > 0) setenv("NOTENLOTSE_BENCH_STEPS", std::to_string(steps).c_str(), 1);
    execl(program, program, argument, static_cast<char*>(nullptr));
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
  // The lines after the first: "step NS".
  for (std::size_t at = text.find("\nstep "); at != std::string::npos; at = text.find("\nstep ", at + 1)) {
    out.stepMs.push_back(static_cast<double>(std::atoll(text.c_str() + at + 6)) / 1e6);
  }
  return static_cast<int>(out.stepMs.size()) == steps;
}

constexpr double kTarget = 1.3;

template <class T>
T median(std::vector<T> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

}  // namespace

int main(int argc, char* argv[]) {
  if (argc < 3) {
    std::fprintf(stderr, "Aufruf: %s PROGRAMM MINIMAL [RUNDEN [BESCHRIFTUNGSFENSTER LIED [SCHRITTRUNDEN]]]\n", argv[0]);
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
  const bool ok = tApp / tMin <= kTarget && static_cast<double>(kApp) / static_cast<double>(kMin) <= kTarget;
  std::printf("target ratio <= %.2f on both: %s\n", kTarget, ok ? "met" : "MISSED");
  if (argc < 6) return 0;

  // Steps: each program started afresh a few times, every press counted.
  // One press varies by a third from the next under a virtual machine's
  // scheduling; more runs narrow the median.
  const int stepRuns = argc > 6 ? std::max(1, std::atoi(argv[6])) : 5;
  std::vector<double> appStep, labelStep;
  for (int i = 0; i < stepRuns; ++i) {
    Run a, l;
    if (!runOnce(argv[1], a, argv[5], kStepsPerRun) || !runOnce(argv[4], l, nullptr, kStepsPerRun)) {
      std::fprintf(stderr, "Schritte fehlgeschlagen\n");
      return 1;
    }
    appStep.insert(appStep.end(), a.stepMs.begin(), a.stepMs.end());
    labelStep.insert(labelStep.end(), l.stepMs.begin(), l.stepMs.end());
  }
  const double sApp = median(appStep), sLabel = median(labelStep);
  std::printf("key press to frame:   notenlotse %.2f ms, label window %.2f ms, ratio %.2f (%zu presses each)\n",
              sApp, sLabel, sApp / sLabel, appStep.size());
  std::printf("target ratio <= %.2f: %s\n", kTarget, sApp / sLabel <= kTarget ? "met" : "MISSED");
  return 0;
}
