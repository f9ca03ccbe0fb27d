#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "midi/NoteList.h"

namespace notenlotse {

// The ten keys the guidance marks, in the order of their labels.
enum class Key : int { C, D, E, F, G, A, H, Pause, Semitone, Octave };
inline constexpr int kKeyCount = 10;
inline constexpr std::array<Key, kKeyCount> kAllKeys = {
    Key::C, Key::D, Key::E, Key::F, Key::G, Key::A, Key::H, Key::Pause, Key::Semitone, Key::Octave};

// Font colours of the keys; each value is the colour as 0xRRGGBB.
enum class KeyColour : std::uint32_t {
  clWhite = 0xFFFFFF,  // nothing to press
  clRed = 0xFF0000,    // the note or pause key of the entry
  clLime = 0x00FF00,   // the semitone or octave key must be pressed
};
constexpr std::uint32_t rgb(KeyColour colour) { return static_cast<std::uint32_t>(colour); }

struct KeyFace {
  std::string caption;
  KeyColour colour = KeyColour::clWhite;
  bool operator==(const KeyFace&) const = default;
};

// What the ten key labels show. A default Keypad is the window's look before
// any guidance: "C1" ... "H1", "p", "*", "#", all white.
struct Keypad {
  std::array<KeyFace, kKeyCount> faces = {{{"C1"}, {"D1"}, {"E1"}, {"F1"}, {"G1"}, {"A1"},
                                           {"H1"}, {"p"}, {"*"}, {"#"}}};

  KeyFace& operator[](Key key) { return faces[static_cast<std::size_t>(key)]; }
  const KeyFace& operator[](Key key) const { return faces[static_cast<std::size_t>(key)]; }
  bool operator==(const Keypad&) const = default;
};

// Marks the keys to press for entry `NoteIndex` of `list` by replaying the
// entries from 0 up to it (the semitone and octave keys are modes carried from
// entry to entry). `keys` holds what the keys show and is updated in place.
//
// Throws ConvertError when an entry's fourth character is not a decimal digit;
// `keys` then holds what the entries before that one set (unchanged when it is
// entry 0), which is what the window must show.
// NoteIndex must name an entry the list holds (std::out_of_range otherwise).
void ShowKeys(const NoteList& list, std::int32_t NoteIndex, Keypad& keys);

// The phone's keys as keyPresses() names them, and the key sheet's legend
// with them: "1".."7" for C..H (kNoteLetters in key order).
inline constexpr std::string_view kNoteLetters = "CDEFGAH";
inline constexpr std::string_view kSemitonePress = "*";
inline constexpr std::string_view kOctavePress = "#";
inline constexpr std::string_view kPausePress = "9";
std::string notePress(Key note);  // "1" for Key::C … "7" for Key::H

// The keypad keys to press for `keys`, in order, separated by single blanks:
// "*" for a lime semitone key, "#" once per count of a lime octave key, then
// "1".."7" for a red C..H or "9" for a red pause key. "* # 2" for a sharp
// that switches to D one octave up.
std::string keyPresses(const Keypad& keys);

}  // namespace notenlotse
