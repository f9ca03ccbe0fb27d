#include "guidance/KeyPressList.h"

#include "guidance/ConvertError.h"
#include "guidance/Keypad.h"
#include "midi/InOutError.h"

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
      field = boxText(e.what());
      out.failed = true;
    }
    out.lines.push_back(std::to_string(k + 1) + '\t' + list.line(k + kHeaderLines) + '\t' + field);
  }
  return out;
}

}  // namespace notenlotse
