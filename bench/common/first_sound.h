#pragma once
// Timing a start until it sounds: FluidSynth's file driver writes 32-bit
// float samples in real time, and the first one above -80 dB past a given
// offset is the first sound (no dither hides silence).
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace bench {

using Clock = std::chrono::steady_clock;

constexpr float kAudible = 1e-4f;  // -80 dB

inline double ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

inline double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

// Reads on from `offset` in the float file `path`; true once a sample past
// `offset` is audible.
inline bool audibleAfter(const std::string& path, long& offset) {
  const int fd = ::open(path.c_str(), O_RDONLY);
  if (fd < 0) return false;
  bool found = false;
  std::vector<float> buf(4096);
  for (;;) {
    const ssize_t n = ::pread(fd, buf.data(), buf.size() * sizeof(float), offset);
    if (n <= 0) break;
    const auto count = static_cast<std::size_t>(n) / sizeof(float);
    offset += static_cast<long>(count * sizeof(float));
    if (std::any_of(buf.begin(), buf.begin() + static_cast<long>(count),
                    [](float s) { return std::fabs(s) > kAudible; })) {
      found = true;
      break;
    }
  }
  ::close(fd);
  return found;
}

inline long fileSize(const std::string& path) {
  std::error_code ec;
  const auto size = std::filesystem::file_size(path, ec);
  return ec ? 0 : static_cast<long>(size);
}

// Time from `start` until the file has sound past `offset`; -1 after 10 s.
inline double untilSound(const std::string& path, long offset, Clock::time_point start) {
  while (Clock::now() - start < std::chrono::seconds(10)) {
    if (audibleAfter(path, offset)) return ms(Clock::now() - start);
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  return -1;
}

// FluidSynth settings for the file driver writing floats to `path`.
inline std::vector<std::pair<std::string, std::string>> fileOutput(const std::string& path) {
  return {{"audio.file.name", path}, {"audio.file.type", "raw"}, {"audio.file.format", "float"}};
}

}  // namespace bench
