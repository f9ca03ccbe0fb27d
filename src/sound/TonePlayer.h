#pragma once
// Plays a sequence of tones from memory on the phone's square lead, through
// the same FluidSynth engine as TMediaPlayer ("Notenliste anhören").
//
//   TTonePlayer preview;
//   preview.Play(entryTones(list, tempo));  // returns at once; EMCIDeviceError
//   preview.Playing()                        // until the last tone has ended
//   preview.Stop();                          // silence at once
#include <QObject>
#include <vector>

#include "sound/MediaPlayer.h"
#include "sound/Tones.h"

namespace notenlotse {

class TTonePlayer : public QObject {
  Q_OBJECT
 public:
  TTonePlayer() = default;
  explicit TTonePlayer(AudioOutput output) : player_(std::move(output)) {}

  void Play(const std::vector<Tone>& tones);
  void Stop() { player_.Close(); }
  bool Playing() const { return player_.Mode() == TMPModes::mpPlaying; }

  // The player underneath (tests and benchmarks render from it).
  TMediaPlayer& player() { return player_; }

 signals:
  void entryStarted(int entry);
  void stopped();

 private:
  TMediaPlayer player_;
};

}  // namespace notenlotse
