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
#include "smf.h"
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

// Through the file, as the window calls it.
TEST(AdviceOnFile, NoMidiFileAndUnreadableFileGiveNoQuestion) {
  const auto dir = std::filesystem::temp_directory_path() / ("open-advice-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const auto write = [&](const char* name, const Bytes& bytes) {
    std::ofstream(dir / name, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                      static_cast<std::streamsize>(bytes.size()));
    return (dir / name).string();
  };
  NoteList header;
  writeHeader(header, "x");
  EXPECT_FALSE(mel::adviseOnOpen(write("text.mid", {'h', 'a', 'l', 'l', 'o', '\n'}), header, true));
  EXPECT_FALSE(mel::adviseOnOpen((dir / "missing.mid").string(), header, true));
  // The name in the question is the file's, not its folder's.
  const auto advice = mel::adviseOnOpen(write("Zwei Stimmen.mid", smf::file(1, 96, {scale(4), scale(4, 48, 1)})),
                                        header, false);
  ASSERT_TRUE(advice);
  EXPECT_EQ(advice->question.rfind("„Zwei Stimmen.mid“ hat 2 Stimmen", 0), 0u) << advice->question;
  std::filesystem::remove_all(dir);
}

}  // namespace
