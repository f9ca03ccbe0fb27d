// How long a press of "Play" takes to sound, against the fluidsynth command
// line player starting the same file in the same run, and how long printing
// a full note list takes.
//
//   notenlotse-bench-playback SONG.mid [ROUNDS]
//
// Sound is timed from the press to the first sample above -80 dB in the
// file that FluidSynth's file driver writes in real time (32-bit float, so
// no dither hides silence); the command line player writes its own file the
// same way and is timed from its start. Every round runs in a process of
// its own (this program started again with --round), so that its first
// press loads the FluidSynth library, makes the synthesizer and loads the
// soundfont, as the program's first press does; later presses find them.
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
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "common/first_sound.h"
#include "midi/NoteList.h"
#include "printing/NotePrinter.h"
#include "sound/MediaPlayer.h"
#include "sound/PressPlay.h"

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

struct Round {
  double first = -1;
  std::vector<double> later;
  std::string soundFont;
};

// One round in this process: the first press of a fresh player, then
// stop and play again a few times. Prints "first MS", "later MS" lines and
// "soundfont PATH".
int runRound(const std::string& song, const std::string& out) {
  std::filesystem::remove(out);
  AudioOutput output;
  output.drivers = {"file"};
  output.settings = fileOutput(out);
  TMediaPlayer player(output);
  std::string caption = kPlayCaption;
  const auto setCaption = [&](const char* c) { caption = c; };

  // The window reads the file when it opens it, not on "Play".
  const melody::OpenSong open(song);
  auto start = Clock::now();
  pressPlay(player, open, setCaption);
  std::printf("first %.3f\n", untilSound(out, 0, start));
  for (int k = 0; k < 5; ++k) {
    pressPlay(player, open, setCaption);  // stop
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    // Every start opens the output anew, and the file driver rewrites it.
    const long offset = 0;
    start = Clock::now();
    pressPlay(player, open, setCaption);  // and play again
    std::printf("later %.3f\n", untilSound(out, offset, start));
  }
  std::printf("soundfont %s\n", player.soundFont().c_str());
  return 0;
}

// Runs one round in a fresh process of this program.
bool freshRound(const std::string& song, const std::string& out, Round& round) {
  int fds[2];
  if (::pipe(fds) != 0) return false;
  const pid_t pid = ::fork();
  if (pid < 0) return false;
  if (pid == 0) {
    ::dup2(fds[1], 1);
    ::close(fds[0]);
    ::close(fds[1]);
    ::execl("/proc/self/exe", "notenlotse-bench-playback", "--round", song.c_str(), out.c_str(),
            static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ::close(fds[1]);
  std::string text;
  char buf[256];
  ssize_t got;
  while ((got = ::read(fds[0], buf, sizeof buf)) > 0) text.append(buf, static_cast<std::size_t>(got));
  ::close(fds[0]);
  int status = 0;
  if (::waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return false;
  std::istringstream lines(text);
  std::string key;
  while (lines >> key) {
    if (key == "first") {
      lines >> round.first;
    } else if (key == "later") {
      double t = -1;
      lines >> t;
      round.later.push_back(t);
    } else if (key == "soundfont") {
      std::getline(lines >> std::ws, round.soundFont);
    }
  }
  return !round.soundFont.empty();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && std::string(argv[1]) == "--round") return runRound(argv[2], argv[3]);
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
    Round round;
    if (!freshRound(song, ours, round)) {
      std::fprintf(stderr, "round %d failed\n", r + 1);
      std::filesystem::remove_all(dir);
      return 1;
    }
    first.push_back(round.first);
    later.insert(later.end(), round.later.begin(), round.later.end());
    soundFont = round.soundFont;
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
  std::printf("first press to sound:        %7.1f ms (fresh process: library loaded at the press)\n", f);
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
