/*
 * Builds the fixed header and reads entries behind it, shifting entry numbers by kHeaderLines to
 * get line numbers.
 */
#include "midi/NoteList.h"

#include "midi/Addresses.h"

namespace notenlotse {

const std::string& NoteList::line(int k) const {
  // Static, so that the reference returned for a bad index stays valid.
  static const std::string empty;
  if (k < 0 || k >= count()) return empty;
  return lines_[static_cast<size_t>(k)];
}

void writeHeader(NoteList& list, std::string_view path) {
  list.clear();
  list.append("------NOTENLOTSE------");
  list.append("----------------------");
  list.append(std::string(kHomePage));
  list.append("");
  list.append("Datei:" + std::string(path));
  list.append("");
}

int entryCount(const NoteList& list) {
  return list.count() > kHeaderLines ? list.count() - kHeaderLines : 0;
}

std::string entryDisplayText(const NoteList& list, int k) {
  return list.line(k + kHeaderLines) + std::to_string(static_cast<long long>(k) + 1);
}

}  // namespace notenlotse
