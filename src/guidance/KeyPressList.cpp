/*
 * Builds the rows of a key sheet, one per entry: ShowKeys marks the keys on a shared Keypad and
 * keyPresses turns the marks into text.
 */
#include "guidance/KeyPressList.h"

#include <utility>

#include "guidance/ConvertError.h"
#include "guidance/Keypad.h"
#include "files/FileTexts.h"

namespace notenlotse {

KeyPressList keyPressList(const NoteList& list) {
  KeyPressList out;
  Keypad keys;
  for (int k = 0; k < entryCount(list); ++k) {
    std::string field;
    try {
      ShowKeys(list, k, keys);
      field = keyPresses(keys);
    } catch (const ConvertError& e) {
      // Each call replays from entry 0, so a bad entry fails the later ones too.
      field = boxText(e.what());
      out.failed = true;
    }
    KeyPressRow row{k + 1, list.line(k + kHeaderLines), std::move(field)};
    out.lines.push_back(std::to_string(row.number) + '\t' + row.entry + '\t' + row.keys);
    out.rows.push_back(std::move(row));
  }
  return out;
}

}  // namespace notenlotse
