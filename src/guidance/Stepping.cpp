/*
 * Moves the guidance by one entry: NextNote and PrevNote pick the target index, and showStep
 * stores it and refreshes the view from it.
 */
#include "guidance/Stepping.h"

namespace notenlotse {

namespace {

// Shows entry `to` in the order the window sets it: display, keys, bar.
void showStep(const NoteList& list, std::int32_t to, std::int32_t& NoteIndex,
              GuidanceView& view) {
  NoteIndex = to;
  view.display = entryDisplayText(list, NoteIndex);
  ShowKeys(list, NoteIndex, view.keys);
  view.barMax = entryCount(list);
  view.barPosition = NoteIndex;
}

}  // namespace

bool NextNote(const NoteList& list, std::int32_t& NoteIndex, GuidanceView& view) {
  const int n = entryCount(list);
  if (n == 0) return false;
  // Widened so that adding 1 to the largest index can't overflow. An index outside the list ends
  // up at entry 0.
  const long long next = static_cast<long long>(NoteIndex) + 1;
  showStep(list, next < 0 || next >= n ? 0 : static_cast<std::int32_t>(next), NoteIndex, view);
  return true;
}

bool PrevNote(const NoteList& list, std::int32_t& NoteIndex, GuidanceView& view) {
  const int n = entryCount(list);
  if (n == 0) return false;
  // With 5 entries, index 0 stays at 0, and a leftover index 9 gives 8, which is cut to 4.
  const long long prev = static_cast<long long>(NoteIndex) - 1;
  showStep(list, prev < 0 ? 0 : prev >= n ? n - 1 : static_cast<std::int32_t>(prev), NoteIndex,
           view);
  return true;
}

}  // namespace notenlotse
