// When the window offers preparation after opening a file: every way the
// scan misreads a file gives its reason, a clean file and a file that is no
// MIDI at all give no question.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <unistd.h>

#include "melody/OpenAdvice.h"
#include "melody/OpenSong.h"
#include "midi/Conversion.h"
#include "scan.h"
#include "tunes.h"

using namespace notenlotse;
namespace mel = notenlotse::melody;
using smf::Bytes;
using smf::ev;
using tunes::runningStatus;
using tunes::scale;
using smf::N;

namespace {

// The window's open of `bytes`: what the scan made of it, then the advice.
std::optional<mel::OpenAdvice> adviceFor(const Bytes& bytes) {
  const smf::Scan s = smf::scan(bytes);
  NoteList list;
  writeHeader(list, "lied.mid");
  for (const auto& e : s.entries) list.append(e);
  return mel::adviseOnOpen(mel::readSong(bytes), "lied.mid", list, !s.error.empty());
}

struct Case {
  const char* name;
  Bytes file;
  const char* question;  // nullptr: no question
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class Advice : public testing::TestWithParam<Case> {};

TEST_P(Advice, AsksWithTheReasonOrNotAtAll) {
  const Case& c = GetParam();
  const auto advice = adviceFor(c.file);
  if (!c.question) {
    EXPECT_FALSE(advice) << advice->question;
    return;
  }
  ASSERT_TRUE(advice);
  EXPECT_EQ(advice->question, c.question);
}

const Bytes kDrums = smf::line({{36, 48, 0}, {38, 48, 48}, {36, 48, 48}}, 9);

INSTANTIATE_TEST_SUITE_P(
    Files, Advice,
    testing::Values(
        Case{"clean", smf::file(0, 96, {scale(8)}), nullptr},
        Case{"clean_after_a_tempo_track", smf::file(1, 96, {smf::tempo(0, 600000), scale(8)}), nullptr},
        Case{"drum_channel_the_only_extra", smf::file(1, 96, {scale(8), kDrums}), nullptr},
        Case{"multi_track",
             smf::file(1, 96, {scale(8), scale(4, 48, 1), smf::line({{67, 96}, {65, 96}}, 2), kDrums}),
             "„lied.mid“ hat 3 Stimmen; das Handy braucht eine. Melodie daraus vorbereiten?"},
        Case{"accompaniment_alone", tunes::accompaniment(),
             "„lied.mid“ hat 3 Stimmen, aber keine klingt nach einer Melodie, nur nach Begleitung. Trotzdem eine "
             "Stimme vorbereiten?"},
        Case{"chords",
             smf::file(0, 96, {smf::cat({ev(0, {0x90, 60, 90}), ev(0, {0x90, 64, 90}), ev(96, {0x80, 60, 0}),
                                         ev(0, {0x80, 64, 0}), ev(0, {0x90, 62, 90}), ev(96, {0x80, 62, 0})})}),
             "„lied.mid“ hat Akkorde; das Handy spielt nur eine Note zugleich. Melodie daraus vorbereiten?"},
        Case{"running_status", smf::file(0, 96, {runningStatus({60, 62, 64, 65})}),
             "„lied.mid“ wird so mit falschen Längen gelesen. Melodie daraus vorbereiten?"},
        Case{"high_melody", smf::file(0, 96, {scale(8, 84)}),
             "„lied.mid“ hat Noten außerhalb der drei Oktaven des Handys. Melodie daraus vorbereiten?"},
        Case{"low_melody", smf::file(0, 96, {scale(8, 40)}),
             "„lied.mid“ hat Noten außerhalb der drei Oktaven des Handys. Melodie daraus vorbereiten?"},
        Case{"more_than_49_entries", smf::file(0, 96, {scale(30)}),
             "„lied.mid“ hat 59 Noten und Pausen; das Handy nimmt 49. Melodie daraus vorbereiten?"},
        Case{"exactly_49_entries", smf::file(0, 96, {scale(25)}), nullptr},
        Case{"only_on_channel_2", smf::file(0, 96, {scale(8, 60, 1)}),
             "„lied.mid“ lässt sich so nicht bis zum Ende lesen. Melodie daraus vorbereiten?"},
        Case{"drums_alone", smf::file(0, 96, {kDrums}), nullptr},
        // What preparation wrote from dotted notes, triplets and chords over
        // two tracks: every length its tag's, no question.
        Case{"prepared_file", mel::writeMidi(mel::prepare(
                                  mel::readSong(smf::file(1, 96, {smf::line({{60, 144}, {62, 48}, {64, 64}, {65, 64},
                                                                             {67, 64}, {69, 40, 8}, {71, 432}}),
                                                                  smf::line({{48, 384}, {43, 384}}, 1)})),
                                  {0, 1, {}})),
             nullptr},
        // Its first part of a longer song, which says which part it is.
        Case{"prepared_part", mel::writeMidi(mel::prepare(mel::readSong(smf::file(0, 96, {scale(60)})), {0, 1, {}, 0, 1})),
             nullptr}),
    [](const testing::TestParamInfo<Case>& p) { return std::string(p.param.name); });

// The program's own example is what the scan reads cleanly.
TEST(AdviceOnFile, ExampleSongGivesNoQuestion) {
  std::ifstream in(NOTENLOTSE_EXAMPLE_SONG, std::ios::binary);
  const Bytes bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_FALSE(bytes.empty());
  const auto advice = adviceFor(bytes);
  EXPECT_FALSE(advice) << advice->question;
}

// The open song: one read of the file makes the scan's list, the strict read
// and the question, each as reading the file itself would have made it.
class OpenSongTest : public ::testing::Test {
 protected:
  void SetUp() override { std::filesystem::create_directories(dir); }
  void TearDown() override { std::filesystem::remove_all(dir); }
  std::string write(const char* name, const Bytes& bytes) {
    std::ofstream(dir / name, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                      static_cast<std::streamsize>(bytes.size()));
    return (dir / name).string();
  }
  // What the scan gave when it read the file itself: the list and the error text.
  static std::pair<NoteList, std::string> scanOfFile(const std::string& path) {
    Converter converter;
    NoteList list;
    std::int32_t index = -1;
    std::string error;
    try {
      convertFile(converter, path, list, index);
    } catch (const std::exception& e) {
      error = e.what();
    }
    return {list, error};
  }
  static std::string errorText(std::exception_ptr error) {
    if (!error) return {};
    try {
      std::rethrow_exception(error);
    } catch (const std::exception& e) {
      return e.what();
    }
  }
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("open-song-" + std::to_string(::getpid()));
};

TEST_F(OpenSongTest, NoMidiFileAndUnreadableFileGiveNoQuestion) {
  const mel::OpenSong text(write("text.mid", {'h', 'a', 'l', 'l', 'o', '\n'}));
  EXPECT_FALSE(text.song());
  EXPECT_FALSE(text.advice());
  const mel::OpenSong missing((dir / "missing.mid").string());
  EXPECT_FALSE(missing.song());
  EXPECT_FALSE(missing.advice());
  // The strict read names the file as readSongFile does.
  EXPECT_EQ(missing.songError(), "„" + (dir / "missing.mid").string() + "“: Die Datei wurde nicht gefunden.");
  EXPECT_EQ(mel::OpenSong(dir.string()).songError(), "„" + dir.string() + "“: Das ist ein Ordner, keine Datei.");
  // The name in the question is the file's, not its folder's.
  const mel::OpenSong two(write("Zwei Stimmen.mid", smf::file(1, 96, {scale(4), scale(4, 48, 1)})));
  ASSERT_TRUE(two.advice());
  EXPECT_EQ(two.advice()->question.rfind("„Zwei Stimmen.mid“ hat 2 Stimmen", 0), 0u) << two.advice()->question;
}

TEST_F(OpenSongTest, ScansAsTheScanOfTheFileDoes) {
  const Bytes clean = smf::file(0, 96, {scale(4)});
  Bytes cut = clean;
  cut.resize(cut.size() - 9);
  const std::string cases[] = {write("sauber.mid", clean), write("abgebrochen.mid", cut),
                               write("kurz.mid", {'M', 'T', 'h', 'd'}), write("leer.mid", {}),
                               (dir / "fehlt.mid").string(), dir.string()};
  for (const std::string& path : cases) {
    SCOPED_TRACE(path);
    const auto [list, error] = scanOfFile(path);
    const mel::OpenSong song(path);
    EXPECT_EQ(song.notes().lines(), list.lines());
    EXPECT_EQ(errorText(song.scanError()), error);
  }
  // The division read starts the entries, whatever follows.
  EXPECT_TRUE(mel::OpenSong(cases[1]).divisionRead());
  EXPECT_FALSE(mel::OpenSong(cases[2]).divisionRead());
}

TEST_F(OpenSongTest, KeepsThePauseOctaveOfTheOpenBefore) {
  // A song that starts with a rest names it after the last note of the one before.
  const Bytes high = smf::file(0, 96, {smf::cat({ev(0, {0x90, 80, 100}), ev(96, {0x80, 80, 64})})});
  Converter shared, fresh;
  const std::string path = write("hoch.mid", high);
  const mel::OpenSong first(path, shared);
  EXPECT_EQ(shared.LastOctave(), fresh.NoteName(80).substr(3, 1));
}

TEST_F(OpenSongTest, HoldsWhatItReadWhenTheFileChangesAfterwards) {
  const Bytes bytes = smf::file(0, 96, {smf::cat({smf::tempo(0, 600000), runningStatus({60, 62, 64})})});
  const std::string path = write("tempo.mid", bytes);
  const mel::OpenSong song(path);
  ASSERT_TRUE(song.song());
  const NoteList notes = song.notes();
  std::filesystem::remove(path);
  EXPECT_EQ(song.notes().lines(), notes.lines());
  EXPECT_EQ(Bytes(song.bytes().begin(), song.bytes().end()), bytes);
  EXPECT_EQ(song.tempo(), 600000);
  EXPECT_EQ(mel::OpenSong(path).tempo(), kDefaultTempo);
}

}  // namespace
