/*
 * Steps a NoteList forward and back with NextNote and PrevNote and checks the index, the display
 * text, the lit keys and the progress bar after each move. Every test goes through Stepper, whose
 * index and view carry over from one step to the next, so the order of calls matters. Going
 * forward wraps from the last entry to entry 0, while going back stops there. An empty list makes
 * both calls return false, and an entry that can't be converted throws midway.
 */
#include <gtest/gtest.h>

#include <string>

#include "guidance/ConvertError.h"
#include "guidance/Stepping.h"
#include "lists.h"

using namespace notenlotse;

namespace {

struct Stepper {
  explicit Stepper(NoteList l, std::int32_t index = 0) : list(std::move(l)), NoteIndex(index) {}

  NoteList list;
  std::int32_t NoteIndex = 0;
  GuidanceView view;

  bool next() { return NextNote(list, NoteIndex, view); }
  bool prev() { return PrevNote(list, NoteIndex, view); }
};

}  // namespace

TEST(Stepping, ForwardThroughTheWorkedExampleAndRoundAgain) {
  Stepper s(lists::worked());
  // Eight steps lead from entry 0 back to it; the ninth shows entry 1 again, numbered 2 because
  // the display counts from one.
  for (int step = 1; step <= 9; ++step) {
    ASSERT_TRUE(s.next());
    const int k = step % 8;  // past the last entry comes entry 0
    EXPECT_EQ(s.NoteIndex, k);
    EXPECT_EQ(s.view.display, entryDisplayText(s.list, k));
    EXPECT_EQ(s.view.keys, lists::keysAfter(s.list, k));
    EXPECT_EQ(s.view.barMax, 8);
    EXPECT_EQ(s.view.barPosition, k);
  }
  EXPECT_EQ(s.view.display, "Cis1(1/4)2");
}

TEST(Stepping, BackStopsAtEntryZeroAndShowsItAgain) {
  Stepper s(lists::worked(), 2);
  // From index 2 the steps reach 1, 0 and 0: the third has nowhere to go, yet still succeeds.
  const char* shown[] = {"Cis1(1/4)2", "C  1(1/4)1", "C  1(1/4)1"};
  for (const char* text : shown) {
    ASSERT_TRUE(s.prev());
    EXPECT_EQ(s.view.display, text);
    EXPECT_EQ(s.view.barPosition, s.NoteIndex);
  }
  EXPECT_EQ(s.NoteIndex, 0);
  EXPECT_EQ(s.view.keys, lists::keysAfter(s.list, 0));
}

TEST(Stepping, SingleEntryStaysAtEntryZero) {
  Stepper s(lists::of({"G  2(1/2)"}));
  for (bool forward : {true, false, true}) {
    ASSERT_TRUE(forward ? s.next() : s.prev());
    EXPECT_EQ(s.NoteIndex, 0);
    EXPECT_EQ(s.view.display, "G  2(1/2)1");
    EXPECT_EQ(s.view.barMax, 1);
    EXPECT_EQ(s.view.barPosition, 0);
  }
}

TEST(Stepping, EleventhEntryShowsNumberEleven) {
  Stepper s(lists::of({"C  2(1/4)", "D  2(1/4)", "E  2(1/4)", "F  2(1/4)", "G  2(1/4)", "A  2(1/4)",
                       "H  2(1/4)", "C  3(1/4)", "D  3(1/4)", "E  3(1/8)", "F  3(1/4)"}),
            9);
  ASSERT_TRUE(s.next());
  EXPECT_EQ(s.view.display, "F  3(1/4)11");
  ASSERT_TRUE(s.next());
  EXPECT_EQ(s.view.display, "C  2(1/4)1");
}

TEST(Stepping, ListWithoutEntriesChangesNothing) {
  for (const NoteList& list : {lists::of({}), NoteList{}}) {
    Stepper s(list, 30);  // an open that failed before the division keeps the old index
    // Filled beforehand so that a call which cleared the view would be noticed.
    s.view.display = "D  2(1/8)3";
    const GuidanceView before = s.view;
    EXPECT_FALSE(s.next());
    EXPECT_FALSE(s.prev());
    EXPECT_EQ(s.NoteIndex, 30);
    EXPECT_EQ(s.view, before);
  }
}

TEST(Stepping, IndexBeyondTheListLandsOnAnEntry) {
  Stepper s(lists::of({"C  2(1/4)", "D  2(1/4)", "E  2(1/4)"}), 30);
  ASSERT_TRUE(s.next());
  // No remainder is taken: 31 % 3 would give 1, but any index past the end wraps to 0.
  EXPECT_EQ(s.NoteIndex, 0);
  s.NoteIndex = 30;
  ASSERT_TRUE(s.prev());
  EXPECT_EQ(s.NoteIndex, 2);
  EXPECT_EQ(s.view.display, "E  2(1/4)3");
}

TEST(Stepping, FailingGuidanceLeavesIndexAndDisplayMovedAndTheBarAlone) {
  // Starting at 2 makes the first step wrap to entry 0, giving the bar known values before the
  // failure.
  Stepper s(lists::of({"C  2(1/4)", "? 5(1/4)", "D  2(1/4)"}), 2);
  ASSERT_TRUE(s.next());  // round to entry 0, which shows fine
  ASSERT_EQ(s.view.barMax, 3);
  EXPECT_THROW(s.next(), ConvertError);
  EXPECT_EQ(s.NoteIndex, 1);
  EXPECT_EQ(s.view.display, "? 5(1/4)2");
  EXPECT_EQ(s.view.keys, lists::keypad(2, Key::C, false, "1x"));
  EXPECT_EQ(s.view.barMax, 3);
  // Still entry 0's position although NoteIndex is 1, since the throw comes before the bar is
  // updated.
  EXPECT_EQ(s.view.barPosition, 0);
  // The step back shows entry 0 in full again.
  ASSERT_TRUE(s.prev());
  EXPECT_EQ(s.view.keys, lists::keysAfter(s.list, 0));
}
