#pragma once
// Reading rendered sound: where it is loud and where it is silent.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>

#include "sound/ManualOutput.h"
#include "sound/MediaPlayer.h"

namespace audio {

// Well below the peak of a played note (near 0.02 at FluidSynth's default
// gain), far above the remains of a silenced one.
constexpr float kNote = 0.005f;

// Interleaved stereo frames.
struct Sound {
  std::vector<float> samples;
  int rate = 44100;

  std::size_t frames() const { return samples.size() / 2; }
  double seconds() const { return static_cast<double>(frames()) / rate; }
  std::size_t frameAt(double t) const {
    return std::min(frames(), static_cast<std::size_t>(std::max(0.0, t) * rate));
  }
  // Largest absolute sample between the two times.
  float peak(double from, double to) const {
    float p = 0;
    for (std::size_t i = 2 * frameAt(from); i < 2 * frameAt(to); ++i) p = std::max(p, std::fabs(samples[i]));
    return p;
  }
  // Time of the first sample above `threshold`, or -1.
  double firstSound(float threshold = kAudible) const {
    for (std::size_t i = 0; i < samples.size(); ++i)
      if (std::fabs(samples[i]) > threshold) return static_cast<double>(i / 2) / rate;
    return -1;
  }
  // Time just after the last sample above `threshold`, or -1.
  double lastSound(float threshold = kAudible) const {
    for (std::size_t i = samples.size(); i-- > 0;)
      if (std::fabs(samples[i]) > threshold) return static_cast<double>(i / 2 + 1) / rate;
    return -1;
  }
  void append(const std::vector<float>& more) { samples.insert(samples.end(), more.begin(), more.end()); }

  // About -60 dB: well below a played note, well above rounding noise.
  static constexpr float kAudible = 1e-3f;
};

// The next `seconds` pulled from `out`, in FluidSynth's blocks: of the one
// player bound to it, or of `player` where several share it.
inline Sound render(notenlotse::ManualOutput& out, const notenlotse::TMediaPlayer* player, double seconds) {
  Sound s;
  s.rate = out.sampleRate();
  const auto frames = static_cast<long>(seconds * s.rate);
  for (long done = 0; done < frames; done += 64) s.append(player ? out.render(*player, 64) : out.render(64));
  return s;
}
inline Sound render(notenlotse::ManualOutput& out, double seconds) { return render(out, nullptr, seconds); }
inline Sound render(notenlotse::ManualOutput& out, const notenlotse::TMediaPlayer& player, double seconds) {
  return render(out, &player, seconds);
}

// Raw signed 16-bit stereo in the machine's byte order, as FluidSynth's
// file driver writes it with audio.file.type "raw".
inline Sound readRawS16(const std::string& path, int rate) {
  std::ifstream in(path, std::ios::binary);
  std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  Sound s;
  s.rate = rate;
  s.samples.resize(bytes.size() / 4 * 2);
  for (std::size_t i = 0; i < s.samples.size(); ++i) {
    std::int16_t v;
    std::copy_n(bytes.data() + 2 * i, 2, reinterpret_cast<char*>(&v));
    s.samples[i] = static_cast<float>(v) / 32768.0f;
  }
  return s;
}

// Until the file at `path` (as readRawS16 reads it) has its sound's end and
// `quiet` seconds of silence after it, the driver writing on; false if that
// has not come by `deadline`.
// Woken by each write to the file's folder, not by a clock.
inline bool waitForQuietEnd(const std::string& path, int rate, double quiet,
                            std::chrono::steady_clock::time_point deadline) {
  const auto done = [&] {
    const Sound s = readRawS16(path, rate);
    return s.lastSound() >= 0 && s.seconds() - s.lastSound() >= quiet;
  };
  const int fd = inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
  const std::string folder = path.substr(0, path.find_last_of('/') + 1);
  if (fd < 0 || inotify_add_watch(fd, folder.empty() ? "." : folder.c_str(), IN_MODIFY | IN_CLOSE_WRITE | IN_CREATE) < 0) {
    if (fd >= 0) close(fd);
    return done();
  }
  bool quietEnd = done();
  while (!quietEnd) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) break;
    pollfd wake{fd, POLLIN, 0};
    if (poll(&wake, 1, static_cast<int>(left.count())) <= 0) {
      quietEnd = done();
      break;
    }
    char events[4096];
    while (read(fd, events, sizeof events) > 0) {
    }
    quietEnd = done();
  }
  close(fd);
  return quietEnd;
}

// FluidSynth's file driver writing what readRawS16 reads, at 44.1 kHz: the
// window's way of playing (a driver on its own thread), heard from a file.
inline notenlotse::AudioOutput rawFileOutput(const std::string& path) {
  notenlotse::AudioOutput file;
  file.drivers = {"file"};
  file.settings = {{"audio.file.name", path},
                   {"audio.file.type", "raw"},
                   {"audio.file.format", "s16"},
                   {"synth.sample-rate", "44100"}};
  return file;
}

}  // namespace audio
