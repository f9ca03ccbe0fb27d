#pragma once
// Printing the note list, for the window's Label9MouseDown:
//
//   listbox1->Print(song->path());   // TRichEdit::Print calls
//   notenlotse::printNoteList(Lines, title);   // on the default printer
//
// One job per call on the system's default printer, named after the first 31
// characters of `title`: every line of the list in order, one list line per
// printed line (no wrapping; what runs past the right edge is cut), in a 6 pt
// fixed-pitch face from the top-left of the printable area, new pages only
// between lines. Failures throw EPrinter whose what() is the box text:
// "There is no default printer currently selected" or "Printer selected is
// not valid". Tests hand in a PrinterSource that gives a PDF printer.
#include <QFont>
#include <QPrinter>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>

#include "midi/NoteList.h"

namespace notenlotse {

// The failures of printing and of saving the printout as PDF. Their what()
// is the text of the error box.
//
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

inline constexpr int kDocNameLength = 31;
inline constexpr double kPrintPointSize = 6.0;

using PrinterSource = std::function<std::unique_ptr<QPrinter>()>;

// The fixed-pitch face of the printout (6 pt) and of the key sheet's
// entries, so that "C  2" lines up under "Cis2".
QFont fixedPitchFont(double points = kPrintPointSize);

// A printer on the system's default queue; throws EPrinter when there is none
// or it cannot be used.
std::unique_ptr<QPrinter> defaultPrinter();

// The first 31 characters (not bytes) of a UTF-8 path.
std::string docName(const std::string& title);

// Prints the whole list as one job on the printer `source` gives.
void printNoteList(const NoteList& list, const std::string& title,
                   const PrinterSource& source = defaultPrinter);

}  // namespace notenlotse
