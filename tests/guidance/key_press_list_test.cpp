/*
 * Checks the printed key press list against hand-worked lines, one per note entry: number, entry
 * and presses, parted by tabs. The lists come from lists::of and lists::worked, and the structured
 * rows are compared as well as the lines, since both leave keyPressList together.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "guidance/KeyPressList.h"
#include "guidance/Keypad.h"
#include "lists.h"

using namespace notenlotse;

TEST(KeyPressList, WorkedExample) {
  const auto got = keyPressList(lists::worked());
  const std::vector<std::string> want = {
      "1\tC  1(1/4)\t1",     "2\tCis1(1/4)\t* 1", "3\tD  2(1/8)\t* # 2",       "4\tp  2(1/4)\t9",
      "5\tFis2(1/2)\t* 4",   "6\tGis2(1/4)\t5",   "7\tA  1(1/4)\t* # # # 6", "8\tE  3(1/1)\t# # 3",
  };
  EXPECT_EQ(got.lines, want);
  EXPECT_FALSE(got.failed);
  ASSERT_EQ(got.rows.size(), want.size());
  // A after Gis2: "*" as the sharp goes off, 1 - 2 + 4 = 3 times "#", then note key 6.
  EXPECT_EQ(got.rows[6], (KeyPressRow{7, "A  1(1/4)", "* # # # 6"}));
}

TEST(KeyPressList, NamelessNotesPressNoNoteKey) {
  // "? 19" then "? 10": octave 9 down to 0 counts 0 - 9 + 4 = -5, which no
  // one can press; nothing is listed for it.
  const auto got = keyPressList(lists::of({"? 12(1/4)", "? 19(1/4)", "? 10(1/4)", "Gis3(1/8)"}));
  const std::vector<std::string> want = {
      "1\t? 12(1/4)\t# #",
      "2\t? 19(1/4)\t# # # # # # #",
      "3\t? 10(1/4)\t",
      "4\tGis3(1/8)\t* # # # 5",
  };
  EXPECT_EQ(got.lines, want);
  // The keypad still shows the negative count that the list leaves out.
  EXPECT_EQ(lists::keysAfter(lists::of({"? 19(1/4)", "? 10(1/4)"}), 1)[Key::Octave].caption, "-5x");
}

TEST(KeyPressList, ErrorFromTheFailingEntryOn) {
  // The fourth character is read as the octave, and in "? 5(1/4)" that is "(". The good entry
  // after it fails too, because its keys build on the ones before.
  const auto got = keyPressList(lists::of({"C  2(1/4)", "? 5(1/4)", "D  2(1/4)"}));
  const std::vector<std::string> want = {
      "1\tC  2(1/4)\t# # 1",
      "2\t? 5(1/4)\t'(' is not a valid integer value.",
      "3\tD  2(1/4)\t'(' is not a valid integer value.",
  };
  EXPECT_EQ(got.lines, want);
  EXPECT_TRUE(got.failed);
  // The same rows for the key sheet, field by field.
  const std::vector<KeyPressRow> rows = {
      {1, "C  2(1/4)", "# # 1"},
      {2, "? 5(1/4)", "'(' is not a valid integer value."},
      {3, "D  2(1/4)", "'(' is not a valid integer value."},
  };
  EXPECT_EQ(got.rows, rows);
}

TEST(KeyPressList, EmptyListHasNoLines) {
  // A list with only its header and one without even that both give nothing.
  EXPECT_TRUE(keyPressList(lists::of({})).lines.empty());
  EXPECT_TRUE(keyPressList(NoteList{}).lines.empty());
  EXPECT_TRUE(keyPressList(NoteList{}).rows.empty());
}
