#include "sound/MediaPlayer.h"

#include <fluidsynth.h>
#include <sys/stat.h>

#include <QObject>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <cerrno>
#include <cstdint>
#include <cmath>
#include <cstring>
#include <mutex>
#include <optional>
#include <span>
#include <vector>

#include "files/FileTexts.h"
#include "melody/Melody.h"
#include "melody/OpenSong.h"
#include "sound/FluidLibrary.h"
#include "sound/ManualOutput.h"

namespace notenlotse {
namespace {

constexpr const char* kUnknownError = "Unknown error code";

std::string quoted(const std::string& path) { return "„" + path + "“"; }

bool isReadableFile(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(path.c_str(), R_OK) == 0;
}

bool hasOption(fluid_settings_t* settings, const char* name, const std::string& option) {
  struct Find {
    const std::string* wanted;
    bool found = false;
  } find{&option};
  fl().fluid_settings_foreach_option(settings, name, &find, [](void* data, const char*, const char* o) {
    auto* f = static_cast<Find*>(data);
    if (*f->wanted == o) f->found = true;
  });
  return find.found;
}

std::string defaultString(fluid_settings_t* settings, const char* name) {
  char* value = nullptr;
  if (fl().fluid_settings_getstr_default(settings, name, &value) != FLUID_OK || !value) return {};
  return value;
}

EMCIDeviceError fileError(const std::string& path, const std::string& what) {
  return EMCIDeviceError("Die Datei " + quoted(path) + " " + what);
}

// The bytes the open read, once the song reader has taken them: chunks,
// events and lengths all sound, so FluidSynth gets nothing it could stumble
// over. The player is handed a copy, so a file moved since changes nothing.
std::vector<char> playableBytes(const melody::OpenSong& song) {
  const std::string& path = song.path();
  const melody::SongBytes& read = song.read();
  if (!read.opened()) {
    throw fileError(path, errnoText(path.empty() ? ENOENT : read.openError, ErrnoWording::readingPredicate));
  }
  const auto invalid = [&] { return fileError(path, "ist keine gültige MIDI-Datei"); };
  if (!read.regular()) throw invalid();
  // Turned down by its size alone: the open read none of it.
  if (read.tooLarge())
    throw fileError(path, read.tooLargeWords() + "; " + melody::noSongIsLarger());
  if (read.readError != 0)
    throw fileError(path, errnoText(read.readError, ErrnoWording::readingPredicate));
  if (!song.song()) throw invalid();
  const auto bytes = song.bytes();
  return std::vector<char>(bytes.begin(), bytes.end());
}

}  // namespace

std::vector<std::string> soundFontCandidates() {
  std::vector<std::string> out;
  if (fluid_settings_t* s = fl().new_fluid_settings()) {
    out.push_back(defaultString(s, "synth.default-soundfont"));
    fl().delete_fluid_settings(s);
  }
  for (const char* p : {"/usr/share/sounds/sf2/default-GM.sf2", "/usr/share/sounds/sf2/FluidR3_GM.sf2",
                        "/usr/share/sounds/sf2/TimGM6mb.sf2", "/usr/share/sounds/sf3/default-GM.sf3"})
    out.emplace_back(p);
  std::vector<std::string> unique;
  for (auto& p : out)
    if (!p.empty() && std::find(unique.begin(), unique.end(), p) == unique.end()) unique.push_back(p);
  return unique;
}

std::vector<std::string> desktopAudioDrivers() {
  std::vector<std::string> out;
  fluid_settings_t* s = fl().new_fluid_settings();
  if (!s) return out;
  // Jack is left out on purpose: without a running server it may try to
  // start one.
  for (std::string d : {defaultString(s, "audio.driver"), std::string("pipewire"),
                        std::string("pulseaudio"), std::string("alsa")}) {
    if (!d.empty() && hasOption(s, "audio.driver", d) && std::find(out.begin(), out.end(), d) == out.end())
      out.push_back(d);
  }
  fl().delete_fluid_settings(s);
  return out;
}

// Everything FluidSynth: made on the first Open, kept until the player dies.
struct TMediaPlayer::Engine {
  Engine(const TMediaPlayer* me, AudioOutput out) : self(me), output(std::move(out)) {}
  ~Engine() {
    // The driver's thread calls into the player: it ends first, and so does
    // pulling by hand.
    stopAudio();
    if (output.manual) output.manual->release(self);
    closePlayer();
    if (synth) fl().delete_fluid_synth(synth);
    if (settings) fl().delete_fluid_settings(settings);
  }

  const TMediaPlayer* self;
  AudioOutput output;
  // Lives on the owner's thread: what the audio thread notices is handled
  // there, on the owner's next turn of its event loop.
  QObject owner;
  fluid_settings_t* settings = nullptr;
  fluid_synth_t* synth = nullptr;
  fluid_audio_driver_t* driver = nullptr;
  std::string soundFont;

  // The open song.
  fluid_player_t* player = nullptr;

  struct Loudness {
    int program = 0, velocity = 0, pianoVelocity = 0;
  };
  std::optional<Loudness> loudness;

  // The RMS of middle C on `program` at `velocity` over its first quarter
  // second, rendered by hand before any driver runs the synthesizer. Whole
  // blocks of the synthesizer (64 frames), so that the song's first block
  // begins at the song's first frame, as without the measure.
  double rms(int program, int velocity) {
    constexpr int kFrames = 64 * 172;
    std::vector<float> left(kFrames), right(kFrames);
    fl().fluid_synth_program_change(synth, 0, program);
    fl().fluid_synth_noteon(synth, 0, 60, velocity);
    fl().fluid_synth_write_float(synth, kFrames, left.data(), 0, 1, right.data(), 0, 1);
    fl().fluid_synth_system_reset(synth);
    double sum = 0;
    for (int i = 0; i < kFrames; ++i) sum += double(left[i]) * left[i] + double(right[i]) * right[i];
    return std::sqrt(sum / (2.0 * kFrames));
  }

  void matchLoudness() {
    if (!loudness) return;
    const double piano = rms(0, loudness->pianoVelocity), own = rms(loudness->program, loudness->velocity);
    // A soundfont without one of the two keeps its own balance.
    if (piano > 0 && own > 0)
      fl().fluid_synth_set_gain(synth, static_cast<float>(fl().fluid_synth_get_gain(synth) * piano / own));
  }
  std::vector<char> song;
  bool started = false;  // the player has been played and must be made anew
  std::atomic<bool> endNoticed{false};
  std::function<void(int)> tickWatcher;  // set once, before the first song

  // Events pass from the player's thread to the synth only while this is
  // false; Stop sets it under the lock, so no note can start after the
  // silencing that follows.
  std::mutex eventLock;
  bool silenced = false;

  static int forwardEvent(void* data, fluid_midi_event_t* event) {
    auto* e = static_cast<Engine*>(data);
    std::lock_guard lock(e->eventLock);
    if (e->silenced) return FLUID_OK;
    return fl().fluid_synth_handle_midi_event(e->synth, event);
  }

  // On the thread that renders, as the song's time passes: once its last
  // tick has sounded, the output is closed on the owner's thread.
  static int watchTick(void* data, int tick) {
    auto* e = static_cast<Engine*>(data);
    if (e->tickWatcher) e->tickWatcher(tick);
    const int total = e->player ? fl().fluid_player_get_total_ticks(e->player) : 0;
    if (tick >= total && !e->endNoticed.exchange(true)) e->closeAudioWhenIdle();
    return FLUID_OK;
  }

  void closeAudioWhenIdle() {
    QMetaObject::invokeMethod(
        &owner,
        [this] {
          if (!isPlaying()) stopAudio();
        },
        Qt::QueuedConnection);
  }

  bool isPlaying() const {
    if (!player || fl().fluid_player_get_status(player) != FLUID_PLAYER_PLAYING) return false;
    // FluidSynth reports "playing" for a grace period after the last event;
    // the song is over once its last tick has played.
    const int total = fl().fluid_player_get_total_ticks(player);
    return !(total > 0 && fl().fluid_player_get_current_tick(player) >= total);
  }

  void makeSynth() {
    if (synth) return;
    if (!settings) settings = fl().new_fluid_settings();
    if (!settings) throw EMCIDeviceError(kUnknownError);
    fl().fluid_settings_setint(settings, "synth.dynamic-sample-loading", 1);
    // The song's time is the samples rendered: it begins when the output
    // really takes sound, so a slow start of the sound server cuts nothing.
    fl().fluid_settings_setstr(settings, "player.timing-source", "sample");
    // A sink that never blocks must not let the audio thread take the
    // machine: ordinary priority, like the rest of the program.
    for (const char* prio : {"audio.realtime-prio", "midi.realtime-prio"})
      if (fl().fluid_settings_get_type(settings, prio) == FLUID_INT_TYPE) fl().fluid_settings_setint(settings, prio, 0);
    for (const auto& [name, value] : output.settings) {
      switch (fl().fluid_settings_get_type(settings, name.c_str())) {
        case FLUID_INT_TYPE: fl().fluid_settings_setint(settings, name.c_str(), std::stoi(value)); break;
        case FLUID_NUM_TYPE: fl().fluid_settings_setnum(settings, name.c_str(), std::stod(value)); break;
        default: fl().fluid_settings_setstr(settings, name.c_str(), value.c_str()); break;
      }
    }
    synth = fl().new_fluid_synth(settings);
    if (!synth) throw EMCIDeviceError(kUnknownError);
    if (output.manual) {
      double rate = 44100;
      fl().fluid_settings_getnum(settings, "synth.sample-rate", &rate);
      output.manual->bind({self,
                           [this](float* frames, int count) {
                             fl().fluid_synth_write_float(synth, count, frames, 0, 2, frames, 1, 2);
                           },
                           static_cast<int>(rate)});
    }
  }

  void loadSoundFont() {
    if (!soundFont.empty()) return;
    const auto candidates = output.soundFonts.empty() ? soundFontCandidates() : output.soundFonts;
    for (const auto& path : candidates) {
      if (!isReadableFile(path)) continue;
      if (fl().fluid_synth_sfload(synth, path.c_str(), 1) != FLUID_FAILED) {
        soundFont = path;
        matchLoudness();
        if (output.soundFontLoaded) output.soundFontLoaded(path);
        return;
      }
    }
    throw EMCIDeviceError(
        "Es ist kein General-MIDI-Soundfont installiert (etwa aus dem Paket fluid-soundfont-gm oder "
        "timgm6mb-soundfont), ohne den nichts abgespielt werden kann");
  }

  void startAudio() {
    if (driver || output.manual) return;
    const auto drivers = output.drivers.empty() ? desktopAudioDrivers() : output.drivers;
    for (const auto& name : drivers) {
      fl().fluid_settings_setstr(settings, "audio.driver", name.c_str());
      driver = fl().new_fluid_audio_driver(settings, synth);
      if (driver) {
        if (output.audioChanged) output.audioChanged(true);
        return;
      }
    }
    throw EMCIDeviceError("Es ist keine Audioausgabe (PipeWire, PulseAudio oder ALSA) verfügbar");
  }

  // Nothing plays: an open stream would keep the sound server and our
  // audio thread busy for nothing.
  void stopAudio() {
    if (!driver) return;
    fl().delete_fluid_audio_driver(driver);
    driver = nullptr;
    if (output.audioChanged) output.audioChanged(false);
  }

  void makePlayer() {
    closePlayer();
    player = fl().new_fluid_player(synth);
    if (!player) throw EMCIDeviceError(kUnknownError);
    fl().fluid_player_set_playback_callback(player, &Engine::forwardEvent, this);
    fl().fluid_player_set_tick_callback(player, &Engine::watchTick, this);
    if (fl().fluid_player_add_mem(player, song.data(), song.size()) != FLUID_OK) {
      closePlayer();
      throw EMCIDeviceError(kUnknownError);
    }
    started = false;
  }

  void silence() {
    {
      std::lock_guard lock(eventLock);
      silenced = true;
    }
    if (player) fl().fluid_player_stop(player);
    fl().fluid_synth_all_sounds_off(synth, -1);
    // The reverb and chorus would ring on for a second; a fresh player
    // clears them with the reset it makes when it loads its song.
    fl().fluid_synth_reverb_on(synth, -1, 0);
    fl().fluid_synth_chorus_on(synth, -1, 0);
  }

  void restoreEffects() {
    int reverb = 1, chorus = 1;
    fl().fluid_settings_getint(settings, "synth.reverb.active", &reverb);
    fl().fluid_settings_getint(settings, "synth.chorus.active", &chorus);
    fl().fluid_synth_reverb_on(synth, -1, reverb);
    fl().fluid_synth_chorus_on(synth, -1, chorus);
  }

  void closePlayer() {
    if (!player) return;
    if (fl().fluid_player_get_status(player) == FLUID_PLAYER_PLAYING) silence();
    // The driver's thread runs the player's timer: it ends before the
    // player goes.
    stopAudio();
    fl().delete_fluid_player(player);
    player = nullptr;
  }
};

TMediaPlayer::TMediaPlayer() : TMediaPlayer(AudioOutput{}) {}

TMediaPlayer::TMediaPlayer(AudioOutput output) : engine_(std::make_unique<Engine>(this, std::move(output))) {}

TMediaPlayer::~TMediaPlayer() = default;

TMPModes TMediaPlayer::Mode() const {
  if (!engine_->player) return TMPModes::mpNotReady;
  return engine_->isPlaying() ? TMPModes::mpPlaying : TMPModes::mpStopped;
}

void TMediaPlayer::Close() {
  engine_->closePlayer();
  engine_->closeAudioWhenIdle();
  engine_->song.clear();
}

void TMediaPlayer::matchLoudness(int program, int velocity, int pianoVelocity) {
  engine_->loudness = Engine::Loudness{program, velocity, pianoVelocity};
}

const std::string& TMediaPlayer::FileName() const { return fileName_; }

void TMediaPlayer::Open(const melody::OpenSong& song) {
  Close();
  fileName_ = song.path();
  OpenSong(playableBytes(song));
}

void TMediaPlayer::OpenSong(std::vector<char> song) {
  Close();
  Engine& e = *engine_;
  e.makeSynth();
  e.loadSoundFont();
  e.song = std::move(song);
  // The player first: its timer joins the synthesizer before a driver's
  // thread runs it.
  e.makePlayer();
  try {
    e.startAudio();
  } catch (const EMCIDeviceError&) {
    Close();
    throw;
  }
}

void TMediaPlayer::Play() {
  Engine& e = *engine_;
  if (!e.player) return;
  if (e.started) {
    // From the start, as a fresh player begins. A player that can't be made
    // leaves the song closed; like a failed start, that goes unreported.
    try {
      e.makePlayer();
    } catch (const EMCIDeviceError&) {
      return;
    }
  }
  {
    std::lock_guard lock(e.eventLock);
    e.silenced = false;
  }
  e.restoreEffects();
  // Closed since the last song ended; a start that finds no output fails
  // unreported, as a failed start does.
  try {
    e.startAudio();
  } catch (const EMCIDeviceError&) {
    return;
  }
  e.started = true;
  e.endNoticed = false;
  fl().fluid_player_play(e.player);
}

void TMediaPlayer::Stop() {
  if (!engine_->player) return;
  engine_->silence();
  engine_->closeAudioWhenIdle();
}

void TMediaPlayer::setTickWatcher(std::function<void(int tick)> watcher) {
  engine_->tickWatcher = std::move(watcher);
}

std::string TMediaPlayer::soundFont() const { return engine_->soundFont; }

}  // namespace notenlotse
