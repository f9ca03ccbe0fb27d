// "Notenliste anhören" on the real synthesizer: the note list's tones from
// memory, rendered by hand, and once through FluidSynth's file driver in
// real time for what only the preview promises: its first note whole.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <thread>

#include <QCoreApplication>

#include "audio.h"
#include "melody/OpenSong.h"
#include "midi/NoteList.h"
#include "smf.h"
#include "sound/TonePlayer.h"
#include "sound/Tones.h"
#include "tempdir.h"

using namespace notenlotse;

namespace {

NoteList listOf(std::initializer_list<const char*> entries) {
  NoteList list;
  writeHeader(list, "/tmp/lied.mid");
  for (const char* e : entries) list.append(e);
  return list;
}

// The fundamental of the left channel between two times, in Hz: the
// shortest lag (100 Hz to 2 kHz) at which the sound nearly repeats itself.
double pitch(const audio::Sound& s, double from, double to) {
  const std::size_t begin = s.frameAt(from), end = s.frameAt(to);
  const auto correlation = [&](std::size_t lag) {
    double sum = 0;
    for (std::size_t i = begin; i + lag < end; ++i) sum += double(s.samples[2 * i]) * s.samples[2 * (i + lag)];
    return sum;
  };
  const std::size_t shortest = static_cast<std::size_t>(s.rate / 2000), longest = static_cast<std::size_t>(s.rate / 100);
  std::vector<double> r;
  for (std::size_t lag = shortest; lag <= longest; ++lag) r.push_back(correlation(lag));
  const double best = *std::max_element(r.begin(), r.end());
  // The first peak near the best: a whole period, not two.
  for (std::size_t k = 1; k + 1 < r.size(); ++k)
    if (r[k] >= 0.9 * best && r[k] >= r[k - 1] && r[k] >= r[k + 1]) return double(s.rate) / double(shortest + k);
  return 0;
}

TEST(TonePlayer, SoundsEachEntryAtItsKeyAndLength) {
  ManualOutput output;
  AudioOutput manual;
  manual.manual = &output;
  TTonePlayer preview(manual);
  // 120 BPM: a quarter is half a second.
  preview.Play(entryTones(listOf({"A  2(1/4)", "p  2(1/2)", "? 81(1/4)"}), 500000));
  EXPECT_TRUE(preview.Playing());
  const audio::Sound s = audio::render(output, 2.6);
  const float note = s.peak(0.05, 0.45);
  EXPECT_GT(note, audio::kNote);
  EXPECT_NEAR(pitch(s, 0.1, 0.45), 440, 440 * 0.03) << "A 2 is key 69";
  // What rings on of a note dies away within a fifth of a second.
  EXPECT_LT(s.peak(0.7, 1.45), note / 20) << "the pause is silent";
  EXPECT_GT(s.peak(1.55, 1.95), audio::kNote);
  EXPECT_NEAR(pitch(s, 1.6, 1.95), 880, 880 * 0.03) << "a raw name sounds at its key";
  EXPECT_LT(s.peak(2.2, 2.6), note / 20) << "nothing after the last entry";
  EXPECT_FALSE(preview.Playing());
}

TEST(TonePlayer, StopSilencesAtOnce) {
  ManualOutput output;
  AudioOutput manual;
  manual.manual = &output;
  TTonePlayer preview(manual);
  preview.Play(entryTones(listOf({"C  2(1/1)"}), 500000));
  EXPECT_GT(audio::render(output, 0.3).peak(0.1, 0.3), audio::kNote);
  preview.Stop();
  EXPECT_FALSE(preview.Playing());
  EXPECT_EQ(audio::render(output, 0.3).lastSound(0), -1.0);
}

// The window's path: a driver on its own thread, timed by the clock.
TEST(TonePlayerFileDriver, PlaysTheWholeListInTheBackground) {
  TempDir dir;
  const std::string out = dir.file("out.raw");
  const AudioOutput file = audio::rawFileOutput(out);
  // 60 BPM: a second a quarter; 0.5 + 1 + 0.25 + 0.25 = 2 s in all.
  const auto list = listOf({"C  3(1/8)", "p  3(1/4)", "G  2(1/16)", "G  2(1/16)"});
  {
    TTonePlayer preview(file);
    preview.Play(entryTones(list, 1000000));
    EXPECT_TRUE(preview.Playing()) << "Play returns while the tones sound";
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (preview.Playing() && std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_FALSE(preview.Playing()) << "ended by itself";
    // The driver writes on after the end: the last note's release is in the file.
    EXPECT_TRUE(audio::waitForQuietEnd(out, 44100, 0.25, deadline)) << "the end of the sound in the file";
  }
  const audio::Sound s = audio::readRawS16(out, 44100);
  const double t0 = s.firstSound();
  ASSERT_GE(t0, 0) << "something was played";
  // The output's first samples carry the first note: nothing of it is lost
  // while the output starts.
  EXPECT_LT(t0, 0.05) << "the first note begins with the output";
  const float note = s.peak(t0 + 0.05, t0 + 0.45);
  EXPECT_GT(note, audio::kNote) << "first note";
  EXPECT_GT(s.peak(t0 + 0.40, t0 + 0.48), note / 4) << "the first note lasts its whole length";
  EXPECT_LT(s.peak(t0 + 0.7, t0 + 1.45), note / 20) << "the pause";
  EXPECT_GT(s.peak(t0 + 1.55, t0 + 1.95), audio::kNote) << "the last two notes";
  // The last note ends at 2 s and rings on for a moment, no more.
  const double length = s.lastSound(note / 20) - t0;
  EXPECT_GT(length, 1.95);
  EXPECT_LT(length, 2.2);
}

// The signals come through the event loop of the player's thread.
struct EventLoop {
  int argc = 1;
  char name[8] = "tests";
  char* argv[1] = {name};
  QCoreApplication app{argc, argv};
};

TEST(TonePlayerEntries, ReportedInOrderInStepWithTheSoundAndThenStopped) {
  EventLoop loop;
  ManualOutput output;
  AudioOutput manual;
  manual.manual = &output;
  TTonePlayer preview(manual);
  std::vector<std::pair<int, double>> entries;
  std::vector<double> stops;
  double rendered = 0;
  QObject::connect(&preview, &TTonePlayer::entryStarted, [&](int entry) { entries.emplace_back(entry, rendered); });
  QObject::connect(&preview, &TTonePlayer::stopped, [&] { stops.push_back(rendered); });
  // 120 BPM; entry 1 can't sound and has no tone; two short ones in a row.
  preview.Play(listOf({"A  2(1/4)", "X  2(1/4)", "p  2(1/8)", "C  2(1/32)", "D  2(1/32)", "E  2(1/4)"}), 500000);
  const int rate = output.sampleRate();
  while (rendered < 1.6) {
    output.render(64);
    rendered += 64.0 / rate;
    QCoreApplication::processEvents();
  }
  // Starts at 0, 0.5, 0.75, 0.8125, 0.875; the end at 1.375 s.
  const std::vector<std::pair<int, double>> expected = {{0, 0.0}, {2, 0.5}, {3, 0.75}, {4, 0.8125}, {5, 0.875}};
  ASSERT_EQ(entries.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(entries[i].first, expected[i].first);
    EXPECT_NEAR(entries[i].second, expected[i].second, 0.005) << "entry " << expected[i].first;
  }
  ASSERT_EQ(stops.size(), 1u);
  EXPECT_NEAR(stops[0], 1.375, 0.005);
  EXPECT_FALSE(preview.Playing());
}

TEST(TonePlayerEntries, StopEndsTheReportsAtOnce) {
  EventLoop loop;
  ManualOutput output;
  AudioOutput manual;
  manual.manual = &output;
  TTonePlayer preview(manual);
  std::vector<int> entries;
  int stops = 0;
  QObject::connect(&preview, &TTonePlayer::entryStarted, [&](int entry) { entries.push_back(entry); });
  QObject::connect(&preview, &TTonePlayer::stopped, [&] { ++stops; });
  preview.Play(listOf({"C  2(1/4)", "D  2(1/4)"}), 500000);
  audio::render(output, 0.3);
  preview.Stop();
  EXPECT_EQ(stops, 1) << "at once, not through the event loop";
  QCoreApplication::processEvents();
  EXPECT_EQ(entries, std::vector<int>{}) << "the first entry's notice came too late: dropped";
  preview.Stop();
  EXPECT_EQ(stops, 1) << "once per Play";
  // A new Play ends the old sequence first.
  preview.Play(listOf({"C  2(1/4)"}), 500000);
  audio::render(output, 0.1);
  QCoreApplication::processEvents();
  preview.Play(listOf({"D  2(1/4)"}), 500000);
  EXPECT_EQ(stops, 2);
  EXPECT_EQ(entries, std::vector<int>{0});
}

// An idle program keeps no sound stream open: once the tones have ended,
// or are stopped, the output closes on the event loop's next turn.
TEST(TonePlayerFileDriver, TheOutputClosesWhenNothingPlays) {
  EventLoop loop;
  TempDir dir;
  // What the player tells of its output, in order.
  std::vector<bool> opened;
  AudioOutput file = audio::rawFileOutput(dir.file("out.raw"));
  file.audioChanged = [&](bool open) { opened.push_back(open); };
  const auto audioOpen = [&] { return !opened.empty() && opened.back(); };
  TTonePlayer preview(file);
  bool stopped = false;
  QObject::connect(&preview, &TTonePlayer::stopped, [&] { stopped = true; });
  preview.Play(listOf({"C  2(1/16)"}), 500000);
  EXPECT_TRUE(audioOpen());
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!stopped && std::chrono::steady_clock::now() < deadline)
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
  ASSERT_TRUE(stopped) << "the end was told";
  QCoreApplication::processEvents();
  EXPECT_FALSE(audioOpen()) << "closed at the end";

  preview.Play(listOf({"C  2(1/1)"}), 500000);
  EXPECT_TRUE(audioOpen());
  preview.Stop();
  QCoreApplication::processEvents();
  EXPECT_FALSE(audioOpen()) << "closed after a stop";
  EXPECT_EQ(opened, (std::vector<bool>{true, false, true, false})) << "each opened once, closed once";
}

// "Play" of a file and the preview of its note list sound about as loud:
// the phone's square lead is much louder than a piano at the same velocity,
// by how much depends on the soundfont, so each one installed is tried.
TEST(TonePlayerLevel, AsLoudAsPlayWithinThreeDecibelsOnEverySoundfont) {
  TempDir dir;
  const std::string midi = dir.file("lied.mid");
  const std::vector<songs::Note> notes = {{60, 0.0, 0.5}, {64, 0.5, 0.5}, {67, 1.0, 0.5}, {72, 1.5, 0.5}};
  songs::writeFile(midi, songs::midiFile(notes));
  std::set<std::string> soundFonts;
  for (const std::string& path : soundFontCandidates())
    if (char* real = ::realpath(path.c_str(), nullptr)) {
      soundFonts.insert(real);
      std::free(real);
    }
  ASSERT_FALSE(soundFonts.empty());
  for (const std::string& soundFont : soundFonts) {
    SCOPED_TRACE(soundFont);
    ManualOutput output;
    AudioOutput manual;
    manual.manual = &output;
    manual.soundFonts = {soundFont};
    TMediaPlayer play(manual);
    play.Open(melody::OpenSong(midi));
    play.Play();
    const audio::Sound played = audio::render(output, play, 2.0);
    TTonePlayer preview(manual);
    preview.Play(entryTones(listOf({"C  2(1/4)", "E  2(1/4)", "G  2(1/4)", "C  3(1/4)"}), 500000));
    const audio::Sound previewed = audio::render(output, preview.player(), 2.0);
    const auto rms = [](const audio::Sound& s) {
      double sum = 0;
      for (float v : s.samples) sum += double(v) * v;
      return std::sqrt(sum / double(s.samples.size()));
    };
    const double rmsDb = 20 * std::log10(rms(previewed) / rms(played));
    const double peakDb = 20 * std::log10(previewed.peak(0, 2) / played.peak(0, 2));
    std::printf("%s: preview against Play: RMS %+.1f dB, peak %+.1f dB\n", soundFont.c_str(), rmsDb, peakDb);
    EXPECT_LT(std::fabs(rmsDb), 3.0) << "RMS of the preview against Play, in dB";
    EXPECT_LT(std::fabs(peakDb), 3.0) << "peak of the preview against Play, in dB";
  }
}

}  // namespace
