#pragma once
// TMediaPlayer: plays one MIDI file in the background through FluidSynth.
//
//   TMediaPlayer player;                 // nothing open; Mode() == mpNotReady
//   player.Open(song);                   // an open song; throws EMCIDeviceError (what() = message)
//   player.Play();                       // returns at once, plays from the start
//   player.Mode() == TMPModes::mpPlaying // until the song has ended
//   player.Stop();                       // silence at once; the file stays open
//   player.Close();                      // does nothing when nothing is open
//
// The synthesizer and its soundfont are made on the first Open and kept for
// the player's life; every Open makes a fresh MIDI player. The audio output
// is opened by Open and Play and closed, on the owner's next turn of its
// event loop, once nothing plays (stopped, closed or at its end), so an idle
// program keeps no sound stream and no audio thread running. The song's
// time is counted in samples the output has taken. The destructor closes,
// so the sound ends with the window that owns it.
//
// For the window the default AudioOutput is all there is to it. Tests and
// benchmarks pick FluidSynth's file driver, or no driver at all and pull the
// samples themselves through a ManualOutput, and may listen to the output
// opening and closing and to the soundfont being loaded.
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace notenlotse {

namespace melody {
class OpenSong;
}  // namespace melody

class ManualOutput;

// A failed Open; what() is the text for the error box.
class EMCIDeviceError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

enum class TMPModes { mpNotReady, mpStopped, mpPlaying };

struct AudioOutput {
  // FluidSynth audio drivers to try in turn; empty: the desktop's (see
  // desktopAudioDrivers()).
  std::vector<std::string> drivers;
  // No driver: nothing sounds until this output's owner pulls the sound
  // (see ManualOutput). Not owned; it outlives the players given it.
  ManualOutput* manual = nullptr;
  // Further FluidSynth settings, e.g. {"audio.file.name", "/tmp/out.raw"},
  // each set with the type FluidSynth gives it.
  std::vector<std::pair<std::string, std::string>> settings;
  // Soundfonts to try in turn; empty: the system's (see soundFontCandidates()).
  std::vector<std::string> soundFonts;
  // Told on the owner's thread each time an audio driver starts (true) or
  // ends (false); a manual output has none.
  std::function<void(bool open)> audioChanged;
  // Told each time a soundfont is loaded, with its path.
  std::function<void(const std::string& path)> soundFontLoaded;
};

// Where a General MIDI soundfont is looked for: FluidSynth's own default
// first, then the Debian paths.
std::vector<std::string> soundFontCandidates();
// FluidSynth's default audio driver where one is set, then PipeWire, PulseAudio
// and ALSA, as far as this FluidSynth has them (no duplicates).
std::vector<std::string> desktopAudioDrivers();

class TMediaPlayer {
 public:
  TMediaPlayer();
  explicit TMediaPlayer(AudioOutput output);
  ~TMediaPlayer();
  TMediaPlayer(const TMediaPlayer&) = delete;
  TMediaPlayer& operator=(const TMediaPlayer&) = delete;

  // mpNotReady while nothing is open; mpPlaying exactly while the open song
  // is being played.
  TMPModes Mode() const;
  void Close();
  // The path of the open song opened last.
  const std::string& FileName() const;
  // Closes what is open, then opens `song` at its start, from the bytes its
  // open read: messages as for the file, "wurde nicht gefunden" and so on,
  // where that read failed or the song reader can't read them.
  void Open(const melody::OpenSong& song);
  // Closes what is open, then opens a Standard MIDI File held in memory
  // (FileName() is left alone). Throws EMCIDeviceError as Open does.
  void OpenSong(std::vector<char> song);
  void Play();
  void Stop();

  // Called with the song's current tick on the thread that renders (the
  // driver's, or the manual output's puller), in step with the sound, while
  // a song plays. Set it before the first Open.
  void setTickWatcher(std::function<void(int tick)> watcher);

  // The soundfont in use, empty before the first successful Open.
  std::string soundFont() const;

  // Songs on `program` struck at `velocity` sound as loud as the piano
  // struck at `pianoVelocity`: measured on the soundfont when it is loaded,
  // since soundfonts differ by 10 dB and more in how far a lead stands
  // above the piano. Set it before the first Open.
  void matchLoudness(int program, int velocity, int pianoVelocity);

 private:
  struct Engine;
  std::unique_ptr<Engine> engine_;
  std::string fileName_;
};

}  // namespace notenlotse
