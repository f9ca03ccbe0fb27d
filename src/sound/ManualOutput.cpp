/*
 * Renders sound on request: both render overloads pick a bound source, or none, and pull fills the
 * buffer from it.
 */
#include "sound/ManualOutput.h"

#include <algorithm>
#include <cstddef>
#include <stdexcept>
#include <utility>

namespace notenlotse {

std::vector<float> ManualOutput::pull(const Source* source, int frames) {
  // The vector starts zeroed, so without a source it is already silence; 64 frames give 128
  // floats, and a negative count gives an empty vector.
  std::vector<float> out(static_cast<std::size_t>(std::max(frames, 0)) * 2);
  if (source && frames > 0) source->write(out.data(), frames);
  return out;
}

std::vector<float> ManualOutput::render(int frames) {
  if (sources_.size() > 1)
    throw std::logic_error("ManualOutput::render: several players share this output; name the one to render");
  return pull(sources_.empty() ? nullptr : &sources_.front(), frames);
}

std::vector<float> ManualOutput::render(const TMediaPlayer& player, int frames) {
  const auto found = std::find_if(sources_.begin(), sources_.end(), [&](const Source& s) { return s.player == &player; });
  return pull(found == sources_.end() ? nullptr : &*found, frames);
}

int ManualOutput::sampleRate() const { return sources_.empty() ? 44100 : sources_.front().rate; }

void ManualOutput::bind(Source source) {
  // Dropping the player's earlier entry first keeps one source per player, so a repeated bind
  // replaces it.
  release(source.player);
  sources_.push_back(std::move(source));
}

void ManualOutput::release(const TMediaPlayer* player) {
  std::erase_if(sources_, [&](const Source& s) { return s.player == player; });
}

}  // namespace notenlotse
