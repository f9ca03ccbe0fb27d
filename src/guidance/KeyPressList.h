#pragma once
#include <string>
#include <vector>

#include "midi/NoteList.h"

namespace notenlotse {

// One entry and the keys that type it.
struct KeyPressRow {
  int number = 0;     // from 1
  std::string entry;  // the entry's line
  // keyPresses() of the entry; from the first entry the guidance cannot show
  // on, the error's box text ("'(' is not a valid integer value.").
  std::string keys;
  bool operator==(const KeyPressRow&) const = default;
};

struct KeyPressList {
  std::vector<KeyPressRow> rows;
  // The rows as text, one line each: "<number>\t<entry line>\t<keys>", for
  // the clipboard and notenlotse-convert --keys.
  std::vector<std::string> lines;
  bool failed = false;  // some entry has the error text
};

KeyPressList keyPressList(const NoteList& list);

}  // namespace notenlotse
