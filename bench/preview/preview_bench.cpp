// How long "Notenliste anhören" takes from the click to its first sound,
// against "Play" on the same file in the same run.
//
//   notenlotse-bench-preview SONG.mid [ROUNDS]
//
// Each round makes a fresh player for each (synthesizer made, soundfont
// loaded: the first click of a run), then stops and starts each five times
// more (later clicks). The preview's click takes what the window does: the
// file's first tempo read, the list turned into tones and a song in memory.
// Both are timed to the first sample above -80 dB that FluidSynth's file
// driver writes in real time.
#include <cstdio>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

#include "common/first_sound.h"
#include "melody/OpenSong.h"
#include "sound/MediaPlayer.h"
#include "sound/PressPlay.h"
#include "sound/TonePlayer.h"
#include "sound/Tones.h"

using namespace notenlotse;
using namespace bench;

namespace {

AudioOutput fileDriver(const std::string& path) {
  AudioOutput out;
  out.drivers = {"file"};
  out.settings = fileOutput(path);
  return out;
}

struct Times {
  std::vector<double> first, later;
};

// One fresh start and five restarts of `start`, each timed to its sound.
template <typename Start, typename Stop>
void timeStarts(const std::string& out, Times& times, Start start, Stop stop) {
  auto t = Clock::now();
  start();
  times.first.push_back(untilSound(out, 0, t));
  for (int k = 0; k < 5; ++k) {
    stop();
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    // Every start opens the output anew, and the file driver rewrites it.
    const long offset = 0;
    t = Clock::now();
    start();
    times.later.push_back(untilSound(out, offset, t));
  }
  stop();
}

bool anyFailed(const Times& t) {
  for (const auto* v : {&t.first, &t.later})
    for (double x : *v)
      if (x < 0) return true;
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s SONG.mid [ROUNDS]\n", argv[0]);
    return 2;
  }
  const std::string song = std::filesystem::absolute(argv[1]).string();
  const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
  const auto dir = std::filesystem::temp_directory_path() / ("notenlotse-bench-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);

  // The list as the window holds it once the file is open.
  NoteList list;
  // The window reads the file when it opens it, not on "Play" or the preview.
  const melody::OpenSong open(song);
  list = open.notes();

  Times play, preview;
  for (int r = 0; r < rounds; ++r) {
    // Alternating which goes first, so neither always finds the disk cache warm.
    for (int which = 0; which < 2; ++which) {
      const std::string out = (dir / ("out" + std::to_string(which) + ".raw")).string();
      std::filesystem::remove(out);
      if ((which + r) % 2 == 0) {
        TMediaPlayer player(fileDriver(out));
        std::string caption = kPlayCaption;
        const auto setCaption = [&](const char* c) { caption = c; };
        timeStarts(out, play, [&] { pressPlay(player, open, setCaption); }, [&] { player.Stop(); });
      } else {
        TTonePlayer player(fileDriver(out));
        timeStarts(out, preview, [&] { player.Play(entryTones(list, open.tempo())); },
                   [&] { player.Stop(); });
      }
    }
  }
  std::filesystem::remove_all(dir);

  const double pf = median(play.first), vf = median(preview.first);
  const double pl = median(play.later), vl = median(preview.later);
  std::printf("song: %s (%d entries)\nrounds: %d (medians)\n", song.c_str(), entryCount(list), rounds);
  std::printf("                          Play   Notenliste anhören   ratio\n");
  std::printf("first click to sound:  %7.1f ms   %7.1f ms          %5.2f (target at most 1.5)\n", pf, vf,
              pf > 0 ? vf / pf : 0);
  std::printf("later click to sound:  %7.1f ms   %7.1f ms          %5.2f (target at most 1.5)\n", pl, vl,
              pl > 0 ? vl / pl : 0);
  const bool failed = anyFailed(play) || anyFailed(preview);
  if (failed) std::printf("some start gave no sound within 10 s\n");
  return failed ? 1 : 0;
}
