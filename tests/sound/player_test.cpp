// The media player on the real synthesizer and soundfont, without a sound
// card: rendered by hand, or through FluidSynth's file driver in real time.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "audio.h"
#include "melody/Melody.h"
#include "melody/OpenSong.h"
#include "reads.h"
#include "smf.h"
#include "sound/MediaPlayer.h"
#include "tempdir.h"

using namespace notenlotse;

namespace {

constexpr int kBlock = 64;  // FluidSynth's own block and default period

// The message Open raises, or empty.
std::string openError(TMediaPlayer& player, const std::string& path) {
  // The song is made inside the try as well, so an EMCIDeviceError from either step becomes the
  // returned text. Other exceptions pass through and fail the test.
  try {
    player.Open(melody::OpenSong(path));
  } catch (const EMCIDeviceError& e) {
    return e.what();
  }
  return {};
}

// Stores the address of `output`, which therefore has to outlive the player that gets the result.
AudioOutput manual(ManualOutput& output) {
  AudioOutput out;
  out.manual = &output;
  return out;
}

// A player whose sound comes out only as the test pulls it, so song time advances with rendered
// frames and not with the clock. The checks take the song as a first note until about 0.5 s, a
// rest until 1.5 s and a second note until 2 s.
class ManualPlayer : public ::testing::Test {
 protected:
  void SetUp() override {
    songPath = dir.file("song.mid");
    songs::writeFile(songPath, songs::midiFile(songs::noteRestNote()));
  }
  audio::Sound render(double seconds) { return audio::render(output, seconds); }
  AudioOutput counted() {
    AudioOutput out = manual(output);
    // Runs when a soundfont has been loaded, so the length of the list is the number of loads.
    out.soundFontLoaded = [this](const std::string& path) { soundFontsLoaded.push_back(path); };
    return out;
  }
  void openAndPlay(const std::string& path) {
    player.Open(melody::OpenSong(path));
    player.Play();
  }

  // Order matters: the player's initialiser calls counted(), which uses `output` and
  // `soundFontsLoaded`, so both stand before it. They are also destroyed after it.
  TempDir dir;
  std::string songPath;
  ManualOutput output;
  std::vector<std::string> soundFontsLoaded;
  TMediaPlayer player{counted()};
};

TEST_F(ManualPlayer, PlaysTheSongFromItsStartToItsEnd) {
  EXPECT_EQ(player.Mode(), TMPModes::mpNotReady);
  openAndPlay(songPath);
  EXPECT_EQ(player.Mode(), TMPModes::mpPlaying);

  audio::Sound s;
  s.rate = output.sampleRate();
  double endedAt = -1;
  // Mode is asked after each block, which fixes the end to within 64 frames. A player that never
  // stops leaves endedAt at -1 after 10 seconds, and the first assertion below fails instead of
  // the loop hanging.
  while (s.seconds() < 10 && endedAt < 0) {
    s.append(output.render(kBlock));
    if (player.Mode() != TMPModes::mpPlaying) endedAt = s.seconds();
  }
  // One more second catches the last note's fading, which goes on after the player has stopped.
  s.append(render(1.0).samples);

  ASSERT_GE(endedAt, 2.0) << "the song ran to its end";
  EXPECT_LT(endedAt, 2.2) << "over as soon as its last event has played, not after a grace period";
  EXPECT_EQ(player.Mode(), TMPModes::mpStopped) << "still open after the end";
  EXPECT_LT(s.firstSound(), 0.02);
  EXPECT_GT(s.peak(0.05, 0.45), audio::kNote) << "first note";
  // Measured well after the first note's end to let it fade, and against that note's own peak, so
  // the check doesn't hang on the soundfont's loudness.
  EXPECT_LT(s.peak(1.2, 1.45), s.peak(0.05, 0.45) / 10) << "the rest between the notes";
  EXPECT_GT(s.peak(1.55, 1.95), audio::kNote) << "last note";
  EXPECT_GT(s.lastSound(), 2.0);
  EXPECT_LT(s.lastSound(), 3.0) << "nothing after the last note but its fading";
}

TEST_F(ManualPlayer, StopIsSilentWithinOnePeriodAndKeepsTheFileOpen) {
  openAndPlay(songPath);
  // Makes sure a note is sounding at the moment of Stop; without it the silence below would prove
  // nothing.
  ASSERT_GT(render(0.25).peak(0.2, 0.25), audio::kNote);
  player.Stop();
  EXPECT_EQ(player.Mode(), TMPModes::mpStopped);
  const auto next = output.render(kBlock);
  // Both extremes are checked because a sample may be negative: a maximum of zero alone would let
  // those through.
  EXPECT_EQ(*std::max_element(next.begin(), next.end()), 0.0f);
  EXPECT_EQ(*std::min_element(next.begin(), next.end()), 0.0f);
  // With threshold 0 a single nonzero sample counts as sound. Stopped at 0.25 s, the song would
  // have reached its second note about 1.25 s into these 2 seconds.
  EXPECT_EQ(render(2.0).lastSound(0), -1) << "and stays silent, the second note included";
}

TEST_F(ManualPlayer, PlayAfterStopStartsAgainFromTheBeginning) {
  openAndPlay(songPath);
  render(1.0);  // into the rest
  player.Stop();
  player.Play();
  EXPECT_EQ(player.Mode(), TMPModes::mpPlaying);
  const auto again = render(0.4);
  // Had the song gone on from 1.0 s, these 0.4 s would lie in the rest. firstSound gives -1 for
  // silence, which passes here, so it is the peak below that tells the two cases apart.
  EXPECT_LT(again.firstSound(), 0.02);
  EXPECT_GT(again.peak(0.05, 0.4), audio::kNote) << "the first note, not the rest after it";
}

TEST_F(ManualPlayer, CloseSilencesAndClosesAndDoesNothingTwice) {
  openAndPlay(songPath);
  // Closes in the middle of the first note, so the silence afterwards comes from Close and not
  // from the song.
  render(0.25);
  player.Close();
  EXPECT_EQ(player.Mode(), TMPModes::mpNotReady);
  EXPECT_EQ(render(0.5).lastSound(0), -1);
  player.Close();
  player.Play();  // nothing open: nothing happens
  player.Stop();
  EXPECT_EQ(player.Mode(), TMPModes::mpNotReady);
}

TEST_F(ManualPlayer, KeepsPlayingWhatWasOpenedWhenTheFileGoesAway) {
  player.Open(melody::OpenSong(songPath));
  // Removed between Open and Play, so Play can't go back to the path for the notes.
  std::filesystem::remove(songPath);
  player.Play();
  EXPECT_GT(render(0.4).peak(0.05, 0.4), audio::kNote);
}

TEST_F(ManualPlayer, LoadsTheSoundFontOnceForManyOpens) {
  // The second and third Open come while the song is still playing, on the same player.
  for (int i = 0; i < 3; ++i) openAndPlay(songPath);
  ASSERT_EQ(soundFontsLoaded.size(), 1u);
  EXPECT_EQ(soundFontsLoaded.front(), player.soundFont());
  const auto candidates = soundFontCandidates();
  EXPECT_NE(std::find(candidates.begin(), candidates.end(), player.soundFont()), candidates.end());
  EXPECT_GT(render(0.3).peak(0.05, 0.3), audio::kNote);
}

TEST_F(ManualPlayer, OpenFailsWithAReadableMessageAndLeavesThePlayerClosed) {
  const std::string text = dir.file("notes.txt");
  std::ofstream(text) << "C  2(1/4)\n";
  const std::string noTrack = dir.file("header-only.mid");
  songs::writeFile(noTrack, {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 0x01, 0xE0});
  auto shortTrack = songs::midiFile(songs::noteRestNote());
  // Takes five bytes off the end, so the track breaks off before its data is complete.
  shortTrack.resize(shortTrack.size() - 5);
  const std::string cut = dir.file("cut.mid");
  songs::writeFile(cut, shortTrack);
  const std::string missing = dir.file("weg.mid");

  const struct {
    std::string path, message;
  } cases[] = {
      {missing, "Die Datei „" + missing + "“ wurde nicht gefunden"},
      {"", "Die Datei „“ wurde nicht gefunden"},
      {text, "Die Datei „" + text + "“ ist keine gültige MIDI-Datei"},
      {noTrack, "Die Datei „" + noTrack + "“ ist keine gültige MIDI-Datei"},
      {cut, "Die Datei „" + cut + "“ ist keine gültige MIDI-Datei"},
      {dir.path().string(), "Die Datei „" + dir.path().string() + "“ ist keine gültige MIDI-Datei"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    // Starts from a playing song in each case: a failed Open must also end what was open before,
    // which the mode and the silence below confirm.
    openAndPlay(songPath);
    EXPECT_EQ(openError(player, c.path), c.message);
    EXPECT_EQ(player.Mode(), TMPModes::mpNotReady);
    EXPECT_EQ(render(0.2).lastSound(0), -1) << "the song opened before is closed";
  }
}

// A song padded far beyond any song's size: turned down by its size before
// it is read, and one just at the limit still plays.
TEST_F(ManualPlayer, FilesBeyondTheSizeLimitAreTurnedDownUnread) {
  const std::uint64_t limit = melody::kMaxSongFileSize;
  const struct {
    std::string name;
    std::uint64_t size;
    // The size as the message shows it, rounded up to whole megabytes: one byte over the limit of
    // 16 reads 17.
    std::string megabytes;
  } cases[] = {
      {"gigabyte.mid", std::uint64_t{1} << 30, "1024"},
      {"one-byte-over.mid", limit + 1, "17"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = dir.file(c.name);
    // The file begins as a playable song, so its size is the one reason left for turning it down.
    songs::writeFile(path, songs::midiFile(songs::noteRestNote()));
    ASSERT_TRUE(reads::padTo(path, c.size));
    openAndPlay(songPath);
    // Taken after openAndPlay, so that reading the good song isn't counted.
    const std::uint64_t before = reads::soFar();
    EXPECT_EQ(openError(player, path), "Die Datei „" + path + "“ ist mit " + c.megabytes +
                                     " MB zu groß für eine MIDI-Datei; mehr als 16 MB hat kein Lied");
    // Leaves 1 MiB for incidental reads, far less than either file's size.
    EXPECT_LT(reads::soFar() - before, std::uint64_t{1} << 20) << "the file was read";
    EXPECT_EQ(player.Mode(), TMPModes::mpNotReady);
    EXPECT_EQ(render(0.2).lastSound(0), -1) << "the song opened before is closed";
  }

  const std::string atLimit = dir.file("at-limit.mid");
  songs::writeFile(atLimit, songs::midiFile(songs::noteRestNote()));
  // Exactly the limit is still accepted; the first size refused is one byte more.
  ASSERT_TRUE(reads::padTo(atLimit, limit));
  EXPECT_EQ(openError(player, atLimit), "");
  player.Play();
  EXPECT_GT(render(0.3).peak(0.05, 0.3), audio::kNote);
}

TEST(PlayerSetup, MissingSoundFontOrAudioOutputIsReportedAtOpen) {
  TempDir dir;
  const std::string song = dir.file("song.mid");
  songs::writeFile(song, songs::midiFile(songs::noteRestNote()));
  const std::string notASoundFont = dir.file("fake.sf2");
  std::ofstream(notASoundFont) << "RIFF";

  ManualOutput output;
  AudioOutput noSoundFont = manual(output);
  // One path doesn't exist and the other leads to a file of four bytes, so neither a missing nor
  // an unusable soundfont may pass.
  noSoundFont.soundFonts = {dir.file("none.sf2"), notASoundFont};
  AudioOutput noDevice;
  noDevice.drivers = {"alsa"};
  // Counts on the machine having no sound card with the number 99.
  noDevice.settings = {{"audio.alsa.device", "hw:99"}};
  AudioOutput unwritableFile;
  unwritableFile.drivers = {"file"};
  // The folder doesn't exist, so the driver can't create its file there.
  unwritableFile.settings = {{"audio.file.name", dir.file("no/such/folder.raw")}, {"audio.file.type", "raw"}};

  const std::string soundFontMessage =
      "Es ist kein General-MIDI-Soundfont installiert (etwa aus dem Paket fluid-soundfont-gm oder "
      "timgm6mb-soundfont), ohne den nichts abgespielt werden kann";
  const std::string audioMessage = "Es ist keine Audioausgabe (PipeWire, PulseAudio oder ALSA) verfügbar";
  const struct {
    const char* name;
    AudioOutput output;
    std::string message;
  } cases[] = {{"no soundfont", noSoundFont, soundFontMessage},
               {"no audio device", noDevice, audioMessage},
               {"audio file can't be written", unwritableFile, audioMessage}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Built outside openError: the constructor has to succeed even with an unusable setup, and the
    // message is expected from Open.
    TMediaPlayer player(c.output);
    for (int attempt = 0; attempt < 2; ++attempt) {  // the second time fails the same way
      EXPECT_EQ(openError(player, song), c.message);
      EXPECT_EQ(player.Mode(), TMPModes::mpNotReady);
    }
  }
}

TEST(PlayerSetup, DesktopDriversAreTheUsualOnesOnly) {
  const auto drivers = desktopAudioDrivers();
  // An empty list would pass the loop below without checking anything.
  ASSERT_FALSE(drivers.empty());
  for (const auto& d : drivers) EXPECT_TRUE(d == "pipewire" || d == "pulseaudio" || d == "alsa") << d;
}

// The path the window takes: an audio driver on its own thread, the song
// timed by the clock.
TEST(FileDriverPlayback, PlaysInTheBackgroundUntilTheSongEnds) {
  TempDir dir;
  const std::string song = dir.file("song.mid");
  songs::writeFile(song, songs::midiFile(songs::noteRestNote()));
  const std::string out = dir.file("out.raw");
  const AudioOutput file = audio::rawFileOutput(out);
  {
    // Lives in an inner block so that the player is gone before the file is read for the checks.
    TMediaPlayer player(file);
    player.Open(melody::OpenSong(song));
    player.Play();
    EXPECT_EQ(player.Mode(), TMPModes::mpPlaying) << "Play returned while the song plays";
    // One limit for both waits: what the song uses of the 20 seconds is no longer there for the
    // end of the sound.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (player.Mode() == TMPModes::mpPlaying && std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    // Running out of time leaves the mode at mpPlaying, so a song that never ends fails here.
    EXPECT_EQ(player.Mode(), TMPModes::mpStopped) << "the song ended by itself";
    // The driver writes on after the end: the last note's release is in the file.
    EXPECT_TRUE(audio::waitForQuietEnd(out, 44100, 0.25, deadline)) << "the end of the sound in the file";
  }
  const audio::Sound s = audio::readRawS16(out, 44100);
  // Times count from the first audible sample, as the driver may write silence before the song
  // begins. Without any sound this is -1, and the assertion ends the test before the peaks are
  // taken.
  const double t0 = s.firstSound();
  ASSERT_GE(t0, 0) << "something was played";
  EXPECT_GT(s.peak(t0 + 0.05, t0 + 0.45), audio::kNote) << "first note";
  EXPECT_LT(s.peak(t0 + 1.2, t0 + 1.4), s.peak(t0 + 0.05, t0 + 0.45) / 10) << "rest";
  EXPECT_GT(s.peak(t0 + 1.6, t0 + 1.9), audio::kNote) << "last note";
  // The last note ends about 2 s after the first begins, and its fading has to be over within
  // another second.
  EXPECT_GT(s.lastSound() - t0, 2.0);
  EXPECT_LT(s.lastSound() - t0, 3.0);
}

}  // namespace
