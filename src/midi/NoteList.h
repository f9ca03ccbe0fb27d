#pragma once
#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace notenlotse {

inline constexpr int kHeaderLines = 6;
// The phone's composer takes no more.
inline constexpr int kMaxEntries = 49;
// The scan stops adding entries once the list holds more lines than this.
inline constexpr int kEntryLimitLines = kHeaderLines + kMaxEntries - 1;

// The composer's names of the twelve pitch classes from C, each three
// characters wide as the note list writes them.
inline constexpr std::array<std::string_view, 12> kPitchNames = {"C  ", "Cis", "D  ", "Dis", "E  ", "F  ",
                                                                "Fis", "G  ", "Gis", "A  ", "Ais", "H  "};

// The ordered text lines that every reader of a conversion takes its text from.
// Lines are 8-bit strings; only the path in the header may be non-ASCII.
class NoteList {
 public:
  void clear() { lines_.clear(); }
  void append(std::string text) { lines_.push_back(std::move(text)); }
  int count() const { return static_cast<int>(lines_.size()); }
  // Empty text for any k outside the list.
  const std::string& line(int k) const;
  const std::vector<std::string>& lines() const { return lines_; }

 private:
  std::vector<std::string> lines_;
};

// Clears the list and writes the six header lines for the file at `path`.
void writeHeader(NoteList& list, std::string_view path);

int entryCount(const NoteList& list);

// Entry k's line followed directly by its 1-based number: "C  2(1/4)1".
std::string entryDisplayText(const NoteList& list, int k);

}  // namespace notenlotse
