#pragma once
#include <cstdint>
#include <string>

#include "guidance/Keypad.h"
#include "midi/NoteList.h"

namespace notenlotse {

// What the guidance shows on the window: the display line, the ten keys and
// the progress bar. A default view is the window's look at start.
struct GuidanceView {
  std::string display = "0";  // the display line
  Keypad keys;                // the ten keys
  int barMax = 100;           // bar's Max (its Min is 0)
  int barPosition = 0;        // bar's Position
  bool operator==(const GuidanceView&) const = default;
};

// One step forward: NoteIndex moves on, from the last entry to entry 0; the
// display shows the entry display text, the keys get ShowKeys, the bar gets
// the number of entries as Max and NoteIndex as Position, in that order.
// Returns false, changing nothing and reading no line, when the list has no
// entry.
//
// On ConvertError from ShowKeys, NoteIndex and the display are already moved
// and the keys are as ShowKeys left them; the bar is untouched. The window
// shows `view` in either case.
bool NextNote(const NoteList& list, std::int32_t& NoteIndex, GuidanceView& view);

// One step back, not below entry 0 (entry 0 shows itself again); otherwise as
// NextNote.
bool PrevNote(const NoteList& list, std::int32_t& NoteIndex, GuidanceView& view);

}  // namespace notenlotse
