/*
 * Converts ticks of a song into bar numbers. The constructor cuts the song into stretches of one
 * meter each, and bar and intoBar find the stretch around a tick and divide by its bar length.
 */
#include "melody/BarGrid.h"

#include <algorithm>

namespace notenlotse::melody {

BarGrid::BarGrid(const Song& song) {
  const std::int64_t quarter = std::max(1, song.division);
  stretches_.push_back({0, 1, 4 * quarter});
  for (const Meter& m : song.meters) {
    // 6/8 at 480 ticks a quarter gives 6 * 4 * 480 / 8 = 1440. The lower limit of 1 keeps later
    // divisions from dividing by zero.
    const std::int64_t length = std::max<std::int64_t>(1, m.beats * 4 * quarter / std::max(1, m.beatValue));
    Stretch& last = stretches_.back();
    if (m.tick <= last.tick) {
      // Several at one tick, or at the start: the last one holds.
      last.length = length;
      continue;
    }
    // Rounds up, so a bar cut short still counts: with bars of 1920, a change at tick 2000 starts
    // bar 3.
    const std::int64_t bars = (m.tick - last.tick + last.length - 1) / last.length;
    stretches_.push_back({m.tick, last.bar + static_cast<int>(bars), length});
  }
}

const BarGrid::Stretch& BarGrid::stretchAt(std::int64_t tick) const {
  // The search needs ascending ticks, which the constructor ensures.
  const auto after = std::upper_bound(stretches_.begin(), stretches_.end(), tick,
                                      [](std::int64_t t, const Stretch& s) { return t < s.tick; });
  return after == stretches_.begin() ? stretches_.front() : *(after - 1);
}

int BarGrid::bar(std::int64_t tick) const {
  const Stretch& s = stretchAt(tick);
  return s.bar + static_cast<int>(std::max<std::int64_t>(0, tick - s.tick) / s.length);
}

std::int64_t BarGrid::intoBar(std::int64_t tick) const {
  const Stretch& s = stretchAt(tick);
  return std::max<std::int64_t>(0, tick - s.tick) % s.length;
}

}  // namespace notenlotse::melody
