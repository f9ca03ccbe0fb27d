// The key sheet's legend against what the guidance marks: every press a row
// can show is explained, and what the legend says of each key is what the
// rows do.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "guidance/KeyLegend.h"
#include "guidance/KeyPressList.h"
#include "guidance/Keypad.h"
#include "lists.h"
#include "midi/PhoneEntry.h"

using namespace notenlotse;

namespace {

std::vector<std::string> presses(const std::string& keys) {
  std::istringstream in(keys);
  std::vector<std::string> out;
  for (std::string p; in >> p;) out.push_back(p);
  return out;
}

std::map<std::string, std::string> legendByKey() {
  std::map<std::string, std::string> out;
  for (const KeyMeaning& m : keyLegend()) out[m.keys] = m.meaning;
  return out;
}

std::string meaningOfNoteKeys() {
  for (const KeyMeaning& m : keyLegend())
    if (m.keys.find("…") != std::string::npos) return m.meaning;
  return {};
}

int count(const std::vector<std::string>& v, const std::string& what) {
  return static_cast<int>(std::count(v.begin(), v.end(), what));
}

}  // namespace

TEST(KeyLegend, ExplainsEveryPressOfEveryRow) {
  const auto legend = legendByKey();
  const std::string notes = meaningOfNoteKeys();
  ASSERT_FALSE(notes.empty());
  // Every letter, sharps on and off, pauses, octaves up and round.
  const NoteList list = lists::of({"C  1(1/4)", "Cis1(1/4)", "D  2(1/8)", "p  2(1/4)", "Dis3(1/2)", "E  1(1/4)",
                                   "F  2(1/16)", "Fis2(1/4)", "G  3(1/4)", "Gis1(1/8)", "A  1(1/4)", "Ais2(1/4)",
                                   "H  3(1/1)", "p  3(1/4)"});
  std::map<std::string, int> seen;
  for (const KeyPressRow& row : keyPressList(list).rows) {
    const PhoneEntry entry(row.entry);
    for (const std::string& p : presses(row.keys)) {
      ++seen[p];
      if (legend.count(p)) continue;
      // A note key: the legend pairs its digit with this entry's letter.
      EXPECT_NE(notes.find(p + ' ' + entry.letter()), std::string::npos) << row.entry << ": " << p << " in " << notes;
    }
  }
  // Each key the legend names shows up in some row: none of it is idle.
  for (const std::string& key : {std::string(kSemitonePress), std::string(kOctavePress), std::string(kPausePress)})
    EXPECT_GT(seen[key], 0) << key;
  for (int digit = 1; digit <= 7; ++digit) EXPECT_GT(seen[std::to_string(digit)], 0) << digit;
}

TEST(KeyLegend, SemitoneStandsOnlyWhereSharpnessChanges) {
  ASSERT_TRUE(legendByKey().count(std::string(kSemitonePress)));
  const NoteList list = lists::of({"Cis2(1/4)", "Dis2(1/4)", "E  2(1/4)", "F  2(1/4)", "Ais2(1/4)", "p  2(1/4)"});
  bool sharp = false;
  for (const KeyPressRow& row : keyPressList(list).rows) {
    const bool now = PhoneEntry(row.entry).sharp();
    EXPECT_EQ(count(presses(row.keys), std::string(kSemitonePress)), now != sharp ? 1 : 0) << row.entry;
    sharp = now;
  }
}

TEST(KeyLegend, OctaveKeyGoesUpAndRoundFromTheHighest) {
  ASSERT_TRUE(legendByKey().count(std::string(kOctavePress)));
  const auto octavePresses = [](const char* from, const char* to) {
    return count(presses(keyPressList(lists::of({from, to})).rows[1].keys), std::string(kOctavePress));
  };
  // One press a step up.
  EXPECT_EQ(octavePresses("C  1(1/4)", "C  2(1/4)"), 1);
  EXPECT_EQ(octavePresses("C  1(1/4)", "C  3(1/4)"), 2);
  EXPECT_EQ(octavePresses("C  2(1/4)", "C  2(1/4)"), 0);
  // Down is up and round: there and back is one whole round, whichever octaves.
  const int round = octavePresses("C  1(1/4)", "C  2(1/4)") + octavePresses("C  2(1/4)", "C  1(1/4)");
  EXPECT_GT(round, 2);
  EXPECT_EQ(octavePresses("C  1(1/4)", "C  3(1/4)") + octavePresses("C  3(1/4)", "C  1(1/4)"), round);
  EXPECT_EQ(octavePresses("C  2(1/4)", "C  3(1/4)") + octavePresses("C  3(1/4)", "C  2(1/4)"), round);
}

TEST(KeyLegend, LengthIsReadFromTheEntryNotPressed) {
  // The legend's example is a length tag the entries carry.
  std::string length;
  for (const KeyMeaning& m : keyLegend())
    if (tagDivisor(m.keys)) length = m.keys;
  ASSERT_EQ(tagDivisor(length), 4);
  // Entries that differ only in length press the same keys.
  const auto rows = keyPressList(lists::of({"C  2(1/4)", "D  2(1/1)", "D  2(1/16)", "D  2(1/4)"})).rows;
  EXPECT_EQ(rows[1].keys, rows[2].keys);
  EXPECT_EQ(rows[2].keys, rows[3].keys);
}
