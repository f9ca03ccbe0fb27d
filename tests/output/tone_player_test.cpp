// "Notenliste anhören" on the real synthesizer: the note list's tones from
// memory, rendered by hand. Real-time playback through a driver is the
// player's, tested there.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "audio.h"
#include "midi/NoteList.h"
#include "sound/TonePlayer.h"
#include "sound/Tones.h"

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
  AudioOutput manual;
  manual.manual = true;
  TTonePlayer preview(manual);
  // 120 BPM: a quarter is half a second.
  preview.Play(entryTones(listOf({"A  2(1/4)", "p  2(1/2)", "? 81(1/4)"}), 500000));
  EXPECT_TRUE(preview.Playing());
  const audio::Sound s = audio::render(preview.player(), 2.6);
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
  AudioOutput manual;
  manual.manual = true;
  TTonePlayer preview(manual);
  preview.Play(entryTones(listOf({"C  2(1/1)"}), 500000));
  EXPECT_GT(audio::render(preview.player(), 0.3).peak(0.1, 0.3), audio::kNote);
  preview.Stop();
  EXPECT_FALSE(preview.Playing());
  EXPECT_EQ(audio::render(preview.player(), 0.3).lastSound(0), -1.0);
}

}  // namespace
