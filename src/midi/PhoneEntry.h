#pragma once
// Reading an entry of the note list back, "Cis1(1/4)": what the tones play
// and what the keypad marks come from the same reading of the text the
// conversion wrote.
#include <optional>
#include <string_view>

namespace notenlotse {

// N of a length tag "(1/N)", N > 0; nothing for any other text.
std::optional<int> tagDivisor(std::string_view tag);

// One entry line: the name before its last '(' and the tag from there on
// (the whole line is the name when it has no '('). Views into `line`, which
// must outlive it.
class PhoneEntry {
 public:
  explicit PhoneEntry(std::string_view line);

  std::string_view name() const { return name_; }
  std::string_view tag() const { return tag_; }

  // The MIDI key of the name as the conversion writes it: 0 for a pause
  // ("p..."), N for "? N" (0 above key 127, which nothing can sound), a note
  // name its key ("C  1" is 48, "H  3" 83). Nothing for a name no conversion
  // writes.
  std::optional<int> key() const;
  // tagDivisor() of the tag.
  std::optional<int> divisor() const { return tagDivisor(tag_); }

  // The line's first character, '\0' for an empty line: the note letter
  // ("CDEFGAH"), 'p' for a pause.
  char letter() const { return line_.empty() ? '\0' : line_[0]; }
  // The line's fourth character, where the octave stands; nothing when the
  // line is shorter.
  std::optional<char> octave() const;
  // A semitone entry: "Cis", "Dis", "Fis", "Gis", "Ais".
  bool sharp() const { return line_.find("is") != std::string_view::npos; }

 private:
  std::string_view line_;
  std::string_view name_;
  std::string_view tag_;
};

}  // namespace notenlotse
