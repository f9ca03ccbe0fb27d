#pragma once
// What a press of "Play" does, for the window's playMouseDown:
//
//   void TForm1::playMouseDown(...) {
//     notenlotse::pressPlay(*MediaPlayer1, *openSong,
//                           [this](const char* c) { play->setCaption(c); });
//   }
//
// Playing: caption "Play", then Stop. Otherwise Close, Open the song,
// Play, caption "Stop". An EMCIDeviceError from Open leaves the caption alone
// and goes on to the caller's error box. The caption is never put back in step
// with the player: a song that ends by itself leaves "Stop" standing.
#include <functional>
#include <string>

#include "melody/OpenSong.h"
#include "sound/MediaPlayer.h"

namespace notenlotse {

inline constexpr const char* kPlayCaption = "Play";
inline constexpr const char* kStopCaption = "Stop";

void pressPlay(TMediaPlayer& player, const melody::OpenSong& song,
               const std::function<void(const char*)>& setCaption);

}  // namespace notenlotse
