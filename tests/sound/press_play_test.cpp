// What a press of "Play" does to the caption and to the real player,
// through every state a press can meet.
#include <gtest/gtest.h>

#include <filesystem>

#include "audio.h"
#include "smf.h"
#include "sound/PressPlay.h"
#include "tempdir.h"

using namespace notenlotse;

namespace {

class PlayPress : public ::testing::Test {
 protected:
  void SetUp() override {
    songA = dir.file("a.mid");  // note, rest, note
    songB = dir.file("b.mid");  // a note every half second
    songs::writeFile(songA, songs::midiFile(songs::noteRestNote()));
    songs::writeFile(songB, songs::midiFile({{67, 0.0, 0.25}, {67, 0.5, 0.25}, {67, 1.0, 0.25}, {67, 1.5, 0.25}}));
  }
  AudioOutput manual() {
    AudioOutput out;
    out.manual = &output;
    return out;
  }
  // The message the error box would show, or empty.
  std::string press(const std::string& path) {
    try {
      pressPlay(player, melody::OpenSong(path), [this](const char* c) { caption = c; });
    } catch (const EMCIDeviceError& e) {
      return e.what();
    }
    return {};
  }
  audio::Sound render(double seconds) { return audio::render(output, seconds); }
  void renderToTheEnd() {
    for (int i = 0; i < 10 * 44100 / 64 && player.Mode() == TMPModes::mpPlaying; ++i) output.render(64);
    ASSERT_EQ(player.Mode(), TMPModes::mpStopped);
  }
  // "Stop", and the song sounds from its first note.
  void expectPlayingFromTheStart() {
    EXPECT_EQ(caption, "Stop");
    EXPECT_EQ(player.Mode(), TMPModes::mpPlaying);
    EXPECT_GT(render(0.4).peak(0.05, 0.4), audio::kNote) << "plays from the start";
  }

  TempDir dir;
  std::string songA, songB;
  ManualOutput output;
  TMediaPlayer player{manual()};
  std::string caption = kPlayCaption;
};

TEST_F(PlayPress, TogglesBetweenPlayingAndStoppedAndStartsFromTheBeginning) {
  EXPECT_EQ(press(songA), "");
  expectPlayingFromTheStart();
  render(0.6);  // into the rest

  EXPECT_EQ(press(songA), "");
  EXPECT_EQ(caption, "Play");
  EXPECT_EQ(player.Mode(), TMPModes::mpStopped);
  EXPECT_EQ(render(0.5).lastSound(0), -1);

  EXPECT_EQ(press(songA), "");
  expectPlayingFromTheStart();
}

TEST_F(PlayPress, ASongThatEndsByItselfLeavesStopAndTheNextPressStartsItAgain) {
  press(songA);
  renderToTheEnd();
  EXPECT_EQ(caption, "Stop");
  EXPECT_EQ(press(songA), "");
  expectPlayingFromTheStart();
}

TEST_F(PlayPress, AFileThatCannotBeOpenedKeepsTheCaptionAndClosesThePlayer) {
  const std::string message = "Die Datei „" + songA + "“ wurde nicht gefunden";
  std::filesystem::rename(songA, songA + ".weg");

  EXPECT_EQ(press(songA), message) << "deleted after it was converted";
  EXPECT_EQ(caption, "Play");
  EXPECT_EQ(player.Mode(), TMPModes::mpNotReady);

  press(songB);
  renderToTheEnd();
  EXPECT_EQ(press(songA), message);
  EXPECT_EQ(caption, "Stop") << "left as it was";
  EXPECT_EQ(player.Mode(), TMPModes::mpNotReady);

  std::filesystem::rename(songA + ".weg", songA);
  EXPECT_EQ(press(songA), "");
  expectPlayingFromTheStart();
}

TEST_F(PlayPress, ANewFileChosenWhilePlayingIsPlayedAfterOneStop) {
  press(songA);
  render(0.6);
  // Choosing song B doesn't touch the player: A goes on into its rest.
  EXPECT_LT(render(0.6).peak(0.3, 0.6), audio::kNote / 5) << "still song A";
  EXPECT_EQ(player.Mode(), TMPModes::mpPlaying);

  EXPECT_EQ(press(songB), "");
  EXPECT_EQ(caption, "Play");
  EXPECT_EQ(player.Mode(), TMPModes::mpStopped);

  EXPECT_EQ(press(songB), "");
  EXPECT_EQ(caption, "Stop");
  EXPECT_EQ(player.FileName(), songB);
  EXPECT_GT(render(1.25).peak(1.0, 1.25), audio::kNote) << "song B: A would rest here";
}

}  // namespace
