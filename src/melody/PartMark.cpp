/*
 * Writes a part's section and voice as one line of text and reads it back. Parsing is all or
 * nothing: the prefix, the voice numbers and the part count are checked in turn, and text that
 * breaks the form gives an empty mark.
 */
#include <charconv>

#include "melody/Melody.h"

namespace notenlotse::melody {
namespace {

constexpr std::string_view kPrefix = "Notenlotse: ";
constexpr std::string_view kVoice = "; Stimme ";

// The whole text must be one positive number; empty text, trailing characters and overflow fail.
bool number(std::string_view text, int& out) {
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
  return ec == std::errc() && end == text.data() + text.size() && out > 0;
}

}  // namespace

std::string PartMark::text() const { return std::string(kPrefix) + section + std::string(kVoice) + voice; }

PartMark PartMark::parse(std::string_view text) {
  if (text.substr(0, kPrefix.size()) != kPrefix) return {};
  text.remove_prefix(kPrefix.size());
  const auto at = text.rfind(kVoice);
  if (at == std::string_view::npos) return {};
  PartMark mark;
  mark.section = std::string(text.substr(0, at));
  mark.voice = std::string(text.substr(at + kVoice.size()));
  // Voices as --stimme takes them: numbers joined by "+".
  for (std::string_view rest = mark.voice;;) {
    // Without a "+" the whole rest is taken; "1+" fails on the empty piece after it.
    const auto plus = rest.find('+');
    int voice = 0;
    if (!number(rest.substr(0, plus), voice)) return {};
    if (plus == std::string_view::npos) break;
    rest.remove_prefix(plus + 1);
  }
  // A refrain has no place among the parts, so mark.part isn't set.
  if (mark.section.rfind("Refrain", 0) == 0) {
    mark.parts = 1;
    return mark;
  }
  // "Teil K von N, Takt …"
  constexpr std::string_view kPart = "Teil ", kOf = " von ";
  const std::string_view s = mark.section;
  const auto of = s.find(kOf), comma = s.find(',');
  // "Teil 2 von 5, Takt 9" gives part 2 of 5. The comma must follow " von ", or the length of the
  // second number would wrap around.
  if (s.substr(0, kPart.size()) != kPart || of == std::string_view::npos || comma == std::string_view::npos ||
      comma < of || !number(s.substr(kPart.size(), of - kPart.size()), mark.part) ||
      !number(s.substr(of + kOf.size(), comma - of - kOf.size()), mark.parts) || mark.part > mark.parts)
    return {};
  return mark;
}

}  // namespace notenlotse::melody
