/*
 * Turns one button press into stop or start, by the player's mode; the Stop caption waits until
 * Open and Play have returned.
 */
#include "sound/PlayCaption.h"

namespace notenlotse {

void pressPlay(TMediaPlayer& player, const std::string& path,
               const std::function<void(const char*)>& setCaption) {
  if (player.Mode() == TMPModes::mpPlaying) {
    setCaption(kPlayCaption);
    player.Stop();
    return;
  }
  player.Close();
  player.setFileName(path);
  player.Open();
  player.Play();
  setCaption(kStopCaption);
}

}  // namespace notenlotse
