#include "guidance/KeyLegend.h"

#include "guidance/Keypad.h"

namespace notenlotse {

std::vector<KeyMeaning> keyLegend() {
  // "1 C · 2 D · …": the digits keyPresses() gives each letter.
  std::string notes;
  for (std::size_t i = 0; i < kNoteLetters.size(); ++i) {
    if (!notes.empty()) notes += " · ";
    notes += notePress(static_cast<Key>(i)) + ' ' + kNoteLetters[i];
  }
  const Key first = Key::C;
  const Key last = static_cast<Key>(kNoteLetters.size() - 1);
  // ShowKeys marks the semitone key only where sharpness changes, and counts
  // the octave key up from the octave before, round from the highest to the
  // lowest: the words say the same.
  return {
      {std::string(kSemitonePress),
       "Halbton (Cis, Dis, Fis, Gis, Ais) ein- oder ausschalten. Das Telefon behält die Einstellung; "
       "darum steht * nur dort, wo sie wechselt."},
      {std::string(kOctavePress),
       "Oktave: jedes Drücken schaltet eine Oktave höher, nach der höchsten wieder auf die tiefste. "
       "So oft drücken, wie # in der Zeile steht."},
      {notePress(first) + " … " + notePress(last), "Note: " + notes + " (in der eingestellten Oktave)."},
      {std::string(kPausePress), "Pause (im Fenster die Taste p)."},
      {"(1/4)",
       "Länge, in Klammern am Eintrag: (1/1) ganze, (1/2) halbe, (1/4) Viertel, (1/8) Achtel, (1/16) "
       "Sechzehntel. Erst * und # drücken, dann die Noten- oder Pausentaste so lange gedrückt halten, "
       "bis das Handy diese Länge zeigt."},
  };
}

}  // namespace notenlotse
