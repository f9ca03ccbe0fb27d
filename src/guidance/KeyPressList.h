#pragma once
#include <string>
#include <vector>

#include "midi/NoteList.h"

namespace notenlotse {

struct KeyPressList {
  // One line per entry: "<number>\t<entry line>\t<keyPresses>", numbered from 1.
  // From the first entry the guidance cannot show on, the keys field is the
  // error's box text ("'(' is not a valid integer value.").
  std::vector<std::string> lines;
  bool failed = false;  // some entry has the error text
};

KeyPressList keyPressList(const NoteList& list);

}  // namespace notenlotse
