/*
 * Works out which phone keys type an entry of a note list. ShowKeys replays the entries and leaves
 * the result as colours and captions in a Keypad, and keyPresses reads only those, so the octave
 * count travels between the two inside a caption. The modes start afresh at octave 1 without
 * semitone on each call.
 */
#include "guidance/Keypad.h"

#include <charconv>
#include <optional>
#include <stdexcept>
#include <string_view>

#include "guidance/ConvertError.h"
#include "midi/PhoneEntry.h"

namespace notenlotse {

namespace {

// Named notes use octaves 1 to 3 only, yet a lower octave is counted with 4.
constexpr int kLowerOctaveAddend = 4;

// The octave character as a decimal number; nothing of the entry is set before.
int octaveValue(const PhoneEntry& entry) {
  const auto c = entry.octave();
  if (!c) throw ConvertError("");
  if (*c < '0' || *c > '9') throw ConvertError(std::string_view(&*c, 1));
  return *c - '0';
}

// The position in kNoteLetters doubles as the Key value, so both must keep the same order. A
// letter outside them gives nothing and turns no key red.
std::optional<Key> keyOfLetter(char letter) {
  if (letter == 'p') return Key::Pause;
  const auto i = kNoteLetters.find(letter);
  if (i == std::string_view::npos) return std::nullopt;
  return static_cast<Key>(i);
}

}  // namespace

std::string notePress(Key note) { return std::to_string(static_cast<int>(note) + 1); }

void ShowKeys(const NoteList& list, std::int32_t NoteIndex, Keypad& keys) {
  if (NoteIndex < 0 || NoteIndex >= entryCount(list))
    throw std::out_of_range("ShowKeys: entry " + std::to_string(NoteIndex) + " does not exist");
  // One extra octave press, added only when entry 0 itself is shown: in octave 2 it gets 2 - 1 + 1
  // = "2x". In a longer replay the next entry overwrites that face.
  const int z = NoteIndex == 0 ? 1 : 0;
  int previousOctave = 1;
  bool semitone = false;
  for (std::int32_t k = 0; k <= NoteIndex; ++k) {
    const PhoneEntry entry(list.line(k + kHeaderLines));
    const int c = octaveValue(entry);
    const char letter = entry.letter();

    // Whitening the notes and the pause first clears the red left by the entry before.
    for (std::size_t i = 0; i < kNoteLetters.size(); ++i) {
      keys[static_cast<Key>(i)] = {kNoteLetters[i] + std::to_string(c), KeyColour::clWhite};
    }
    keys[Key::Pause].colour = KeyColour::clWhite;
    if (const auto key = keyOfLetter(letter)) keys[*key].colour = KeyColour::clRed;

    KeyFace& octave = keys[Key::Octave];
    if (c == previousOctave) {
      octave = {"#", KeyColour::clWhite};
    } else {
      // Octave presses only go up and wrap around: from 3 to 1 takes 1 - 3 + 4 = 2 presses.
      const int count = c > previousOctave ? c - previousOctave + z
                                           : c - previousOctave + kLowerOctaveAddend + z;
      octave = {std::to_string(count) + "x", KeyColour::clLime};
    }
    previousOctave = c;

    // The phone keeps the semitone setting: switch it when sharpness changes.
    const bool sharp = entry.sharp();
    keys[Key::Semitone].colour = sharp != semitone ? KeyColour::clLime : KeyColour::clWhite;
    semitone = sharp;
  }
}

std::string keyPresses(const Keypad& keys) {
  std::string out;
  const auto press = [&out](std::string_view key) {
    if (!out.empty()) out += ' ';
    out += key;
  };
  if (keys[Key::Semitone].colour == KeyColour::clLime) press(kSemitonePress);
  const KeyFace& octave = keys[Key::Octave];
  if (octave.colour == KeyColour::clLime) {
    // from_chars stops at the "x", so "2x" gives two presses.
    int count = 0;
    const char* first = octave.caption.data();
    std::from_chars(first, first + octave.caption.size(), count);
    for (int i = 0; i < count; ++i) press(kOctavePress);
  }
  for (std::size_t i = 0; i < kNoteLetters.size(); ++i) {
    const Key note = static_cast<Key>(i);
    if (keys[note].colour == KeyColour::clRed) press(notePress(note));
  }
  if (keys[Key::Pause].colour == KeyColour::clRed) press(kPausePress);
  return out;
}

}  // namespace notenlotse
