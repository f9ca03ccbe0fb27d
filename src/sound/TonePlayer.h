#pragma once
// Plays a sequence of tones from memory on the phone's square lead, through
// the same FluidSynth engine as TMediaPlayer ("Notenliste anhören"), and
// tells which entry is sounding.
//
//   TTonePlayer preview;
//   connect(&preview, &TTonePlayer::entryStarted, ...);  // 0-based entry
//   connect(&preview, &TTonePlayer::stopped, ...);
//   preview.Play(list, tempo);   // returns at once; EMCIDeviceError
//   preview.Playing()            // until the last tone has ended
//   preview.Stop();              // silence at once
//
// The signals come on the player's own thread, through its event loop:
// entryStarted(entry) as the entry's tone (or silence) begins to sound,
// every entry once and in order; stopped() once per Play, when the last
// tone has ended, or at once from Stop() (and from a Play that ends a
// sequence still playing; the destructor stops silently). After stopped()
// no entryStarted of that sequence follows. The sequence's time is the
// samples the output has taken, so it begins with the first note whole
// however long the output takes to start.
#include <QObject>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <vector>

#include "midi/NoteList.h"
#include "sound/MediaPlayer.h"
#include "sound/Tones.h"

namespace notenlotse {

class TTonePlayer : public QObject {
  Q_OBJECT
 public:
  TTonePlayer() : TTonePlayer(AudioOutput{}) {}
  explicit TTonePlayer(AudioOutput output);
  ~TTonePlayer() override;

  // The entries of `list` that can sound, `tempo` microseconds a quarter.
  void Play(const NoteList& list, std::int64_t tempo);
  // `tones` as they are; tone k is entry `entries[k]`, or entry k when
  // `entries` is empty.
  void Play(const std::vector<Tone>& tones, std::vector<int> entries = {});
  void Stop();
  bool Playing() const { return player_.Mode() == TMPModes::mpPlaying; }

  // The player underneath (tests name it to a ManualOutput several players share).
  TMediaPlayer& player() { return player_; }

 signals:
  void entryStarted(int entry);
  void stopped();

 private:
  // On the rendering thread.
  void onTick(int tick);
  void finish(int sequence);

  TMediaPlayer player_;
  // The sequence playing: its number (bumped by every Play and Stop, so a
  // late notice of an earlier one is dropped), each tone's first tick and
  // entry, and the next tone to report. The lock keeps the rendering thread
  // off them while Play changes them.
  std::mutex lock_;
  std::atomic<int> sequence_{0};
  std::vector<std::int64_t> starts_;
  std::vector<int> entries_;
  std::size_t next_ = 0;
  bool ended_ = true;
  // On the owner's thread: a Play whose stopped() is still to come.
  bool running_ = false;
};

}  // namespace notenlotse
