#pragma once
#include <string_view>

namespace notenlotse {

// Our addresses; the example domains stand until real ones exist.
inline constexpr std::string_view kHomePageUrl = "http://www.notenlotse.example/";
// The home page as printed in the note list's header and in the help text.
inline constexpr std::string_view kHomePage = kHomePageUrl.substr(7);
inline constexpr std::string_view kMailAddress = "kontakt@notenlotse.example";
inline constexpr std::string_view kMailSubject = "Fragen, Lob Kritik zu NOTENLOTSE";
inline constexpr std::string_view kMidiSite = "www.midi.example";

}  // namespace notenlotse
