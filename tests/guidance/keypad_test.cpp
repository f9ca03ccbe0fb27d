/*
 * Checks which keys ShowKeys marks for an entry of a note list, and what it leaves behind when it
 * fails. Most tests build a list with lists::of, run ShowKeys on a fresh keypad through keysAfter,
 * and compare the result with a keypad put together by lists::keypad. Comparing through describe()
 * turns both into text, so a failure shows every key's caption and colour. The later tests call
 * ShowKeys directly on a keypad already in use, to see that old contents neither leak into a
 * result nor get lost on an error.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "guidance/ConvertError.h"
#include "guidance/Keypad.h"
#include "lists.h"
#include "files/FileTexts.h"

using namespace notenlotse;
using lists::keysAfter;

namespace {

// The number of the window's label for a key: 2..8 for C..H, 10 pause, 11 "*", 12 "#".
constexpr int labelNumber(Key key) {
  // The seven note keys have the values 0 to 6 and become 2 to 8. The rest start at 7 and become
  // 10 to 12, so 9 is skipped.
  const int i = static_cast<int>(key);
  return i < 7 ? i + 2 : i + 3;
}

std::string describe(const Keypad& k) {
  std::string s;
  for (Key key : kAllKeys) {
    const auto& f = k[key];
    // Any colour other than red and lime is written as white.
    s += "Label" + std::to_string(labelNumber(key)) + "=" + f.caption + "/" +
         (f.colour == KeyColour::clRed ? "red" : f.colour == KeyColour::clLime ? "lime" : "white") +
         " ";
  }
  return s;
}

}  // namespace

TEST(Keypad, DesignTimeLookAndLabelNumbers) {
  const Keypad k;
  EXPECT_EQ(describe(k),
            "Label2=C1/white Label3=D1/white Label4=E1/white Label5=F1/white Label6=G1/white "
            "Label7=A1/white Label8=H1/white Label10=p/white Label11=*/white Label12=#/white ");
  EXPECT_EQ(rgb(KeyColour::clWhite), 0xFFFFFFu);
  EXPECT_EQ(rgb(KeyColour::clRed), 0xFF0000u);
  EXPECT_EQ(rgb(KeyColour::clLime), 0x00FF00u);
}

// What is expected at one index: the octave in the note captions, the red key, and the two
// switching keys. The octave key's colour is not listed, as lists::keypad derives it from the
// caption.
struct WorkedRow {
  int octave;
  std::optional<Key> red;
  bool semitoneLime;
  const char* octaveKey;
};

TEST(ShowKeys, WorkedExampleAtEveryIndex) {
  const NoteList list = lists::worked();
  // Row 6 is A1 after Gis2: the sharp goes off, so the semitone key is lime, and the octave goes
  // from 2 to 1, 1 - 2 + 4 = 3, so the octave key reads "3x".
  const WorkedRow rows[] = {
      {1, Key::C, false, "#"},     {1, Key::C, true, "#"},  {2, Key::D, true, "1x"},
      {2, Key::Pause, false, "#"}, {2, Key::F, true, "#"},  {2, Key::G, false, "#"},
      {1, Key::A, true, "3x"},     {3, Key::E, false, "2x"},
  };
  for (int k = 0; k < 8; ++k) {
    const auto& r = rows[k];
    EXPECT_EQ(describe(keysAfter(list, k)),
              describe(lists::keypad(r.octave, r.red, r.semitoneLime, r.octaveKey)))
        << "NoteIndex " << k;
  }
}

// Octave key for the entry after `before`, or for a first entry when `before` is empty.
TEST(ShowKeys, OctaveKeyCounts) {
  struct Case {
    const char* before;
    const char* entry;
    const char* octaveKey;
  } cases[] = {
      {"", "Gis2(1/8)", "2x"},           // first entry: 2 - 1 + 1
      {"", "C  3(1/4)", "3x"},           // first entry: 3 - 1 + 1
      {"", "H  1(1/4)", "#"},            // first entry in octave 1
      {"C  1(1/4)", "D  2(1/4)", "1x"},  // one up
      {"C  1(1/4)", "D  3(1/4)", "2x"},  // two up
      {"C  2(1/4)", "D  1(1/4)", "3x"},  // one down: 1 - 2 + 4
      {"C  3(1/4)", "D  1(1/4)", "2x"},  // two down: 1 - 3 + 4
      {"C  3(1/4)", "H  3(1/4)", "#"},   // same octave
  };
  for (const auto& c : cases) {
    // An empty `before` gives a list of one, so that the entry is a first entry and its count gets
    // the extra one.
    const NoteList list = *c.before ? lists::of({c.before, c.entry}) : lists::of({c.entry});
    // The last index is 0 or 1 here. The face is copied because the keypad it comes from is a
    // temporary.
    const KeyFace octave = keysAfter(list, entryCount(list) - 1)[Key::Octave];
    EXPECT_EQ(octave.caption, c.octaveKey) << c.before << " -> " << c.entry;
    EXPECT_EQ(octave.colour, std::string(c.octaveKey) == "#" ? KeyColour::clWhite : KeyColour::clLime)
        << c.before << " -> " << c.entry;
  }
}

TEST(ShowKeys, GisTwoAsFirstEntry) {
  // Sharpness starts off, so a sharp first entry already lights the semitone key.
  EXPECT_EQ(describe(keysAfter(lists::of({"Gis2(1/8)"}), 0)),
            describe(lists::keypad(2, Key::G, true, "2x")));
}

TEST(ShowKeys, PauseAfterNoteCarriesTheOctave) {
  const NoteList list = lists::of({"A  3(1/4)", "p  3(1/8)"});
  // The pause has the same octave as the note before it, so the octave key stays "#" while the
  // captions still read 3.
  EXPECT_EQ(describe(keysAfter(list, 1)), describe(lists::keypad(3, Key::Pause, false, "#")));
}

TEST(ShowKeys, NamelessNoteMarksNoKeyButSetsTheOctave) {
  // The octave is the fourth character, here the 2 of "12", which as a first entry gives 2 - 1 + 1
  // = 2.
  EXPECT_EQ(describe(keysAfter(lists::of({"? 12(1/4)"}), 0)),
            describe(lists::keypad(2, std::nullopt, false, "2x")));
  // Its octave value carries into the next entry like any other.
  EXPECT_EQ(describe(keysAfter(lists::of({"? 12(1/4)", "C  2(1/4)"}), 1)),
            describe(lists::keypad(2, Key::C, false, "#")));
}

TEST(ShowKeys, SemitoneKeySwitchesOnlyWhenSharpnessChanges) {
  const NoteList list = lists::of({"Cis2(1/4)", "Dis2(1/4)", "E  2(1/4)", "F  2(1/4)", "Ais2(1/4)"});
  // Cis turns the sharp on, Dis keeps it, E turns it off, F keeps that, and Ais turns it on again.
  const bool lime[] = {true, false, true, false, true};
  for (int k = 0; k < 5; ++k)
    EXPECT_EQ(keysAfter(list, k)[Key::Semitone].colour, lime[k] ? KeyColour::clLime : KeyColour::clWhite)
        << "NoteIndex " << k;
}

TEST(ShowKeys, SameIndexTwiceGivesSameKeys) {
  const NoteList list = lists::worked();
  Keypad keys;
  ShowKeys(list, 6, keys);
  // A copy, since the same keypad is written again below.
  const Keypad once = keys;
  ShowKeys(list, 6, keys);
  EXPECT_EQ(keys, once);
  // Whatever the keys showed before does not matter.
  ShowKeys(list, 2, keys);
  ShowKeys(list, 6, keys);
  EXPECT_EQ(keys, once);
}

// The octave and semitone keys of entry k depend on entries k - 1 and k only.
TEST(ShowKeys, OnlyThePreviousEntryMatters) {
  const std::vector<std::string> names = {"C  1(1/4)", "Cis2(1/8)", "p  3(1/4)", "? 12(1/4)",
                                          "H  3(1/2)", "Ais1(1/1)", "? 100(1/4)"};
  for (const auto& filler : names) {
    for (const auto& a : names) {
      for (const auto& b : names) {
        // In both lists the entry looked at is `b`, right after `a`, and `a` is not the first
        // entry. Only what stands before `a` differs, so equal keypads mean that it has no
        // influence.
        const Keypad longer = keysAfter(lists::of({filler, "Gis3(1/4)", filler, a, b}), 4);
        const Keypad pair = keysAfter(lists::of({"C  1(1/4)", a, b}), 2);
        EXPECT_EQ(longer, pair) << filler << " " << a << " " << b;
      }
    }
  }
}

TEST(ShowKeys, BadOctaveCharacterFailsBeforeTheEntrySetsAnything) {
  const NoteList list = lists::of({"C  2(1/4)", "? 1(1/4)", "Dis1(1/4)"});
  // Entry 0 replayed as an earlier entry: "1x" without the first-entry term.
  const Keypad afterEntry0 = lists::keypad(2, Key::C, false, "1x");
  // Index 1 is the bad entry itself. Index 2 is a good one that cannot be reached without
  // replaying the bad one, so both stop with the keys of entry 0.
  for (int k : {1, 2}) {
    Keypad keys;
    try {
      ShowKeys(list, k, keys);
      ADD_FAILURE() << "no error at NoteIndex " << k;
    } catch (const ConvertError& e) {
      EXPECT_STREQ(e.what(), "'(' is not a valid integer value");
      // The exception's text has no full stop; boxText adds it for display.
      EXPECT_EQ(boxText(e.what()), "'(' is not a valid integer value.");
    }
    EXPECT_EQ(describe(keys), describe(afterEntry0)) << "NoteIndex " << k;
  }
}

TEST(ShowKeys, FailingFirstEntryLeavesTheKeysAsTheyWere) {
  struct Case {
    const char* entry;
    const char* message;
  } cases[] = {
      {"p  (1/4)", "'(' is not a valid integer value"},   // pause before any note
      {"? 7(1/2)", "'(' is not a valid integer value"},   // one-digit raw key
      {"C  x(1/4)", "'x' is not a valid integer value"},
      {"C  ", "'' is not a valid integer value"},          // no fourth character at all
  };
  for (const auto& c : cases) {
    const NoteList list = lists::of({c.entry});
    // The keypad starts out with marks from another list, so that a reset to the plain look would
    // not pass for "unchanged".
    Keypad keys = keysAfter(lists::worked(), 6);
    const Keypad before = keys;
    try {
      ShowKeys(list, 0, keys);
      ADD_FAILURE() << "no error for " << c.entry;
    } catch (const ConvertError& e) {
      // The message quotes the character that was read, and an entry of only three characters
      // gives an empty quote.
      EXPECT_STREQ(e.what(), c.message);
    }
    EXPECT_EQ(keys, before) << c.entry;
  }
}

TEST(ShowKeys, RefusesAnIndexTheListDoesNotHold) {
  Keypad keys;
  EXPECT_THROW(ShowKeys(lists::of({}), 0, keys), std::out_of_range);
  // The worked list holds eight entries, so 7 is the last index and 8 the first one refused.
  EXPECT_THROW(ShowKeys(lists::worked(), 8, keys), std::out_of_range);
  EXPECT_THROW(ShowKeys(lists::worked(), -1, keys), std::out_of_range);
  // The check comes before any key is written, so the keypad still equals a new one.
  EXPECT_EQ(keys, Keypad{});
}
