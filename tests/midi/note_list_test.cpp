/*
 * Pins down how a note list is laid out, with six header lines first and the entries after them,
 * so that counting and numbering entries leaves the header out. Also checks the text for each I/O
 * error code.
 */
#include <gtest/gtest.h>

#include "midi/InOutError.h"
#include "midi/NoteList.h"

using namespace notenlotse;

TEST(NoteList, EmptyAtStartAndLinesPastTheEndAreEmpty) {
  NoteList list;
  EXPECT_EQ(list.count(), 0);
  EXPECT_EQ(list.line(0), "");
  EXPECT_EQ(list.line(-1), "");
  // With fewer lines than a header has, the entry count stays at 0 instead of going negative.
  EXPECT_EQ(entryCount(list), 0);
}

TEST(NoteList, HeaderLinesReplaceWhatWasThere) {
  NoteList list;
  list.append("alt");
  writeHeader(list, "/home/anna/Meine Lieder/Bär \xe4.mid");
  ASSERT_EQ(list.count(), 6);
  EXPECT_EQ(list.line(0), "------NOTENLOTSE------");
  EXPECT_EQ(list.line(1), std::string(22, '-'));
  EXPECT_EQ(list.line(2), "www.notenlotse.example/");
  EXPECT_EQ(list.line(3), "");
  // The lone byte \xe4 is not valid UTF-8, so this holds only if the path is carried over byte for
  // byte.
  EXPECT_EQ(list.line(4), "Datei:/home/anna/Meine Lieder/Bär \xe4.mid");
  EXPECT_EQ(list.line(5), "");
  EXPECT_EQ(list.line(6), "");
  EXPECT_EQ(entryCount(list), 0);
}

TEST(NoteList, EntryDisplayTextAppendsTheOneBasedNumber) {
  NoteList list;
  writeHeader(list, "a.mid");
  list.append("C  2(1/4)");
  for (int i = 0; i < 10; ++i) list.append("D  2(1/8)");
  list.append("p  2(1/8)");
  EXPECT_EQ(entryDisplayText(list, 0), "C  2(1/4)1");
  // Index 11 is the twelfth entry, after one C and ten D entries.
  EXPECT_EQ(entryDisplayText(list, 11), "p  2(1/8)12");
  EXPECT_EQ(entryCount(list), 12);
}

TEST(ErrorText, MessagesByCode) {
  const std::pair<int, const char*> cases[] = {
      {2, "File not found"},         {3, "Invalid filename"},  {4, "Too many open files"},
      {5, "File access denied"},     {100, "Read beyond end of file"},
      {101, "Disk full"},            {106, "Invalid numeric input"},
      {32, "I/O error 32"},          {0, "I/O error 0"},
  };
  for (const auto& [code, text] : cases) {
    EXPECT_EQ(ioMessage(code), text) << code;
    EXPECT_EQ(InOutError(code).code(), code);
    EXPECT_STREQ(InOutError(code).what(), text);
  }
}

