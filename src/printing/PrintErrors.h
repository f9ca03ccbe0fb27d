#pragma once
// The failures of printing and of saving the printout as PDF. Their what()
// is the text of the error box.
#include <stdexcept>

namespace notenlotse {

// "There is no default printer currently selected" or "Printer selected is
// not valid".
class EPrinter : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A failed save of the printout as PDF, in German.
class EPdfSave : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace notenlotse
