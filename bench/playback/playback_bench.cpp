// How long a press of "Play" takes to sound, against the fluidsynth command
// line player starting the same file in the same run, and how long printing
// a full note list takes.
//
//   notenlotse-bench-playback SONG.mid [ROUNDS]
//
// Sound is timed from the press to the first sample above -80 dB in the
// file that FluidSynth's file driver writes in real time (32-bit float, so
// no dither hides silence); the command line player writes its own file the
// same way and is timed from its start. The first press makes the
// synthesizer and loads the soundfont; later presses find them made.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QGuiApplication>
#include <QPrinter>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "common/first_sound.h"
#include "midi/NoteList.h"
#include "platform/MediaPlayer.h"
#include "platform/NotePrinter.h"
#include "platform/PlayCaption.h"

using namespace notenlotse;
using namespace bench;

namespace {

double commandLineStart(const std::string& song, const std::string& soundFont, const std::string& out) {
  std::filesystem::remove(out);
  const auto start = Clock::now();
  const pid_t pid = ::fork();
  if (pid == 0) {
    const int null = ::open("/dev/null", O_WRONLY);
    ::dup2(null, 1);
    ::dup2(null, 2);
    const std::string name = "audio.file.name=" + out;
    ::execlp("fluidsynth", "fluidsynth", "-ni", "-a", "file", "-o", name.c_str(), "-o", "audio.file.type=raw",
             "-o", "audio.file.format=float", soundFont.c_str(), song.c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  const double t = untilSound(out, 0, start);
  ::kill(pid, SIGTERM);
  ::waitpid(pid, nullptr, 0);
  return t;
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
  const std::string ours = (dir / "ours.raw").string(), theirs = (dir / "cli.raw").string();

  std::vector<double> first, later, cli;
  std::string soundFont;
  for (int r = 0; r < rounds; ++r) {
    std::filesystem::remove(ours);
    AudioOutput out;
    out.drivers = {"file"};
    out.settings = fileOutput(ours);
    TMediaPlayer player(out);
    std::string caption = kPlayCaption;
    const auto setCaption = [&](const char* c) { caption = c; };

    auto start = Clock::now();
    pressPlay(player, song, setCaption);
    first.push_back(untilSound(ours, 0, start));
    soundFont = player.soundFont();
    for (int k = 0; k < 5; ++k) {
      pressPlay(player, song, setCaption);  // stop
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      const long offset = fileSize(ours);
      start = Clock::now();
      pressPlay(player, song, setCaption);  // and play again
      later.push_back(untilSound(ours, offset, start));
    }
    cli.push_back(commandLineStart(song, soundFont, theirs));
  }

  // A full list: the header and 49 entries, into a PDF.
  QGuiApplication app(argc, argv);
  NoteList list;
  writeHeader(list, song);
  for (int k = 0; k < kMaxEntries; ++k) list.append("Cis1(1/16)");
  std::vector<double> printing;
  const std::string pdf = (dir / "list.pdf").string();
  for (int r = 0; r < 10; ++r) {
    const auto start = Clock::now();
    printNoteList(list, song, [&] {
      auto p = std::make_unique<QPrinter>(QPrinter::HighResolution);
      p->setOutputFormat(QPrinter::PdfFormat);
      p->setOutputFileName(QString::fromStdString(pdf));
      return p;
    });
    printing.push_back(ms(Clock::now() - start));
  }
  std::filesystem::remove_all(dir);

  const double f = median(first), l = median(later), c = median(cli);
  std::printf("song: %s\nsoundfont: %s\nrounds: %d (medians; later presses: %zu)\n", song.c_str(),
              soundFont.c_str(), rounds, later.size());
  std::printf("first press to sound:        %7.1f ms\n", f);
  std::printf("later press to sound:        %7.1f ms (max %.1f)\n", l, *std::max_element(later.begin(), later.end()));
  std::printf("fluidsynth command line:     %7.1f ms\n", c);
  std::printf("first press / command line:  %7.2f (target at most 1.5)\n", c > 0 ? f / c : 0);
  std::printf("later press under 50 ms:     %s\n", l >= 0 && l < 50 ? "yes" : "no");
  std::printf("printing 55 lines into PDF:  %7.1f ms (max %.1f)\n", median(printing),
              *std::max_element(printing.begin(), printing.end()));
  const bool failed = std::any_of(first.begin(), first.end(), [](double t) { return t < 0; }) ||
                      std::any_of(later.begin(), later.end(), [](double t) { return t < 0; }) ||
                      std::any_of(cli.begin(), cli.end(), [](double t) { return t < 0; });
  if (failed) std::printf("some start gave no sound within 10 s\n");
  return failed ? 1 : 0;
}
