#pragma once
#include <cstdint>
#include <fstream>
#include <string>
#include <unistd.h>

namespace reads {

// Bytes this process has taken in through read() and its kin so far, cached
// or not, holes of a sparse file included.
inline std::uint64_t soFar() {
  std::ifstream io("/proc/self/io");
  std::string key;
  std::uint64_t value = 0;
  while (io >> key >> value)
    if (key == "rchar:") return value;
  return 0;
}

// Grows the file at `path` to `size` bytes without writing them: a hole that
// reads as zeros and costs no disk.
inline bool padTo(const std::string& path, std::uint64_t size) {
  return ::truncate(path.c_str(), static_cast<off_t>(size)) == 0;
}

}  // namespace reads
