#pragma once
// Note lists and expected keypads built in the guidance tests.
#include <initializer_list>
#include <optional>
#include <string>

#include "guidance/Keypad.h"
#include "midi/NoteList.h"

namespace lists {

// A note list as a conversion leaves it: the header, then these entries.
inline notenlotse::NoteList of(std::initializer_list<std::string> entries) {
  notenlotse::NoteList list;
  notenlotse::writeHeader(list, "/tmp/lied.mid");
  for (const auto& e : entries) list.append(e);
  return list;
}

// The keypad for note key captions in `octave`, `red` (if any) red, and the
// semitone and octave keys as given.
inline notenlotse::Keypad keypad(int octave, std::optional<notenlotse::Key> red, bool semitoneLime,
                                 const std::string& octaveCaption) {
  using notenlotse::Key;
  using notenlotse::KeyColour;
  notenlotse::Keypad k;
  const std::string letters = "CDEFGAH";
  for (std::size_t i = 0; i < letters.size(); ++i)
    k[static_cast<Key>(i)].caption = letters[i] + std::to_string(octave);
  if (red) k[*red].colour = KeyColour::clRed;
  k[Key::Semitone].colour = semitoneLime ? KeyColour::clLime : KeyColour::clWhite;
  k[Key::Octave] = {octaveCaption, octaveCaption == "#" ? KeyColour::clWhite : KeyColour::clLime};
  return k;
}

inline notenlotse::Keypad keysAfter(const notenlotse::NoteList& list, int noteIndex) {
  notenlotse::Keypad keys;
  notenlotse::ShowKeys(list, noteIndex, keys);
  return keys;
}

// The entries of the worked example, in order.
inline notenlotse::NoteList worked() {
  return of({"C  1(1/4)", "Cis1(1/4)", "D  2(1/8)", "p  2(1/4)", "Fis2(1/2)", "Gis2(1/4)",
             "A  1(1/4)", "E  3(1/1)"});
}

}  // namespace lists
