/*
 * Toggles playback by the player's mode, not by the caption, so after a song has ended by itself
 * the next press starts one.
 */
#include "sound/PressPlay.h"

namespace notenlotse {

void pressPlay(TMediaPlayer& player, const melody::OpenSong& song,
               const std::function<void(const char*)>& setCaption) {
  if (player.Mode() == TMPModes::mpPlaying) {
    setCaption(kPlayCaption);
    player.Stop();
    return;
  }
  player.Close();
  player.Open(song);
  player.Play();
  setCaption(kStopCaption);
}

}  // namespace notenlotse
