#pragma once
// Keypad guidance and note stepping on plain data, for the window to mirror.
//
//   Keypad            the ten key labels as captions and colours (KeyColour:
//                     clWhite / clRed / clLime, values 0xRRGGBB); Keypad{} is
//                     the design-time look. keys[Key::Octave], labelNumber(Key).
//   ShowKeys(list, NoteIndex, keys)
//                     marks the keys for entry NoteIndex, in place. Throws
//                     ConvertError ("'(' is not a valid integer value"); keys
//                     then hold what the window must show all the same.
//   GuidanceView      display line, keys and progress bar; GuidanceView{} is
//                     the window's look at start.
//   NextNote / PrevNote(list, NoteIndex, view)
//                     one step; false when the list has no entry. On
//                     ConvertError the view holds what the step set so far.
//   StepPacer         decides when a step runs: arrow keys, held step
//                     buttons, the pause of kPause between steps, quitting;
//                     driven by one single-shot timer (see StepPacer.h).
//   keyPresses(keys), keyPressList(list)
//                     the keys to press as text ("* # 2"), per entry.
//
// Errors go to the window's exception box as boxText(e.what()).
#include "guidance/ConvertError.h"
#include "guidance/KeyPressList.h"
#include "guidance/Keypad.h"
#include "guidance/StepPacer.h"
#include "guidance/Stepping.h"
