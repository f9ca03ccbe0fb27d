/*
 * Takes an entry line apart at its last '(' and turns the name back into a key by undoing the
 * layout NoteName writes: three characters of pitch name, then an octave digit.
 */
#include "midi/PhoneEntry.h"

#include <charconv>
#include <cstddef>

#include "midi/NoteList.h"
#include "midi/Phone.h"

namespace notenlotse {

namespace {

// The whole text as a decimal number.
std::optional<int> number(std::string_view digits) {
  int v = 0;
  const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), v);
  // from_chars stops at the first non-digit, so without the end test "12x" would pass as 12.
  if (ec != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
  return v;
}

}  // namespace

std::optional<int> tagDivisor(std::string_view tag) {
  if (!tag.starts_with("(1/") || !tag.ends_with(")")) return std::nullopt;
  // "(1/12)" has 6 characters, leaving 2 digits from index 3. "(1/)" leaves none, which number()
  // refuses.
  const auto n = number(tag.substr(3, tag.size() - 4));
  if (!n || *n <= 0) return std::nullopt;
  return n;
}

PhoneEntry::PhoneEntry(std::string_view line) : line_(line) {
  const auto open = line.rfind('(');
  name_ = line.substr(0, open);
  if (open != std::string_view::npos) tag_ = line.substr(open);
}

std::optional<char> PhoneEntry::octave() const {
  if (line_.size() < 4) return std::nullopt;
  return line_[3];
}

std::optional<int> PhoneEntry::key() const {
  if (name_.starts_with("p")) return 0;
  if (name_.starts_with("? ")) {
    const auto key = number(name_.substr(2));
    if (!key || *key < 0) return std::nullopt;
    return *key > 127 ? 0 : *key;
  }
  if (name_.size() != 4) return std::nullopt;
  const char octave = name_[3];
  if (octave < '1' || octave > '3') return std::nullopt;
  // "Cis2" is pitch 1 in octave 2: 48 + 12 + 1 = 61.
  for (std::size_t pc = 0; pc < kPitchNames.size(); ++pc)
    if (name_.substr(0, 3) == kPitchNames[pc]) return kLowestPhoneKey + (octave - '1') * 12 + static_cast<int>(pc);
  return std::nullopt;
}

}  // namespace notenlotse
