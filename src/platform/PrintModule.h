#pragma once
// Printing for the window, from a module of its own: Qt Print Support (and
// with it every printing library) is loaded on the first print or PDF save,
// not at start-up. The module is looked for in the program's library folder
// and then beside the executable; it is loaded once and stays loaded.
//
// Both calls behave as printNoteList and saveNoteListAsPdf in NotePrinter.h:
// the same printout, the same EPrinter and EPdfSave texts. When the module
// can't be loaded, print() throws EPrinter and saveAsPdf() EPdfSave, each
// with a German text that names the module's file.
#include <string>
#include <vector>

#include "midi/NoteList.h"

namespace notenlotse::printing {

// On the system's default printer, one job named after `title`.
void print(const NoteList& list, const std::string& title);

// Into the PDF file `path` (UTF-8), replaced whole or left as it was.
void saveAsPdf(const NoteList& list, const std::string& title, const std::string& path);

// The module's file name.
inline constexpr const char* kModuleName = "notenlotse-print.so";

// The files tried, in order: the program's library folder (relative to the
// executable, as installed), then beside the executable.
std::vector<std::string> moduleCandidates();

// Loads the first candidate that exists and is a print module of this
// version, for the calls above. Returns an empty text when one is loaded,
// or else the German reason; a failure leaves a module loaded before in
// place. For tests: the calls load from moduleCandidates() on first use.
std::string loadFrom(const std::vector<std::string>& candidates);

// What the module exports, under C names. No exception leaves a call: it
// returns an Outcome and, unless Done, the text in `message`.
enum class Outcome : int { Done = 0, Printer = 1, PdfSave = 2, Other = 3 };
using VersionCall = const char* (*)();
using PrintCall = int (*)(const NoteList& list, const std::string& title, std::string& message);
using SaveCall = int (*)(const NoteList& list, const std::string& title, const std::string& path,
                         std::string& message);
inline constexpr const char* kVersionSymbol = "notenlotse_print_module_version";
inline constexpr const char* kPrintSymbol = "notenlotse_print_note_list";
inline constexpr const char* kSaveSymbol = "notenlotse_save_note_list_as_pdf";

}  // namespace notenlotse::printing
