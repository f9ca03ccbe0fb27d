#pragma once
// ManualOutput: sound that no audio driver takes; its owner pulls it.
//
//   ManualOutput out;
//   AudioOutput config;
//   config.manual = &out;          // out outlives the players given it
//   TMediaPlayer player(config);
//   player.Open(song); player.Play();
//   out.render(64);                // the next 64 frames; the song moves on by as much
//
// A player given it binds its synthesizer here once it has one, and lets go
// when it dies. Nothing sounds and no song time passes but what render()
// pulls, so sound and timing can be checked frame by frame. Several players
// may share one output (a window's players made from one AudioOutput); then
// each is rendered by name.
#include <functional>
#include <vector>

namespace notenlotse {

class TMediaPlayer;

class ManualOutput {
 public:
  ManualOutput() = default;
  ManualOutput(const ManualOutput&) = delete;
  ManualOutput& operator=(const ManualOutput&) = delete;

  // The next `frames` stereo frames (interleaved left/right) of the one
  // player bound here; silence while none is. Throws std::logic_error when
  // several are: which one would be a guess.
  std::vector<float> render(int frames);
  // The same for `player`; silence unless it is bound here.
  std::vector<float> render(const TMediaPlayer& player, int frames);
  // The bound players' sample rate (the first one's); 44100 while none is.
  int sampleRate() const;

 private:
  friend class TMediaPlayer;
  struct Source {
    const TMediaPlayer* player;
    // Writes that many frames, interleaved, into the buffer.
    std::function<void(float* frames, int count)> write;
    int rate;
  };
  void bind(Source source);
  void release(const TMediaPlayer* player);
  static std::vector<float> pull(const Source* source, int frames);

  std::vector<Source> sources_;
};

}  // namespace notenlotse
