#pragma once
// The song's bars, as its time signatures lay them out: bar 1 starts at the
// song's first tick; a time signature set inside a bar starts a new one, as
// notation programs count them. Without any, bars are of four quarters.
#include <cstdint>
#include <vector>

#include "melody/Melody.h"

namespace notenlotse::melody {

class BarGrid {
 public:
  explicit BarGrid(const Song& song);
  // The 1-based bar at `tick` of the song.
  int bar(std::int64_t tick) const;
  // Ticks from the start of that bar to `tick`.
  std::int64_t intoBar(std::int64_t tick) const;

 private:
  struct Stretch {
    std::int64_t tick;    // where the meter starts
    int bar;              // the bar starting there
    std::int64_t length;  // of each bar, ticks
  };
  const Stretch& stretchAt(std::int64_t tick) const;
  std::vector<Stretch> stretches_;
};

}  // namespace notenlotse::melody
