#pragma once
#include <stdexcept>
#include <string>
#include <string_view>

namespace notenlotse {

// An octave digit that is not a number: "'(' is not a valid integer value".
// The error box shows what() through boxText() (files/FileTexts.h).
class ConvertError : public std::runtime_error {
 public:
  explicit ConvertError(std::string_view text)
      : std::runtime_error("'" + std::string(text) + "' is not a valid integer value") {}
};

}  // namespace notenlotse
