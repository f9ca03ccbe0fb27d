#include "sound/TonePlayer.h"

namespace notenlotse {

void TTonePlayer::Play(const std::vector<Tone>& tones) {
  const std::vector<std::uint8_t> song = toneSong(tones);
  player_.OpenSong(std::vector<char>(song.begin(), song.end()));
  player_.Play();
}

}  // namespace notenlotse
