// The print module's entry points (see PrintModule.h): NotePrinter behind
// C names, every exception turned into an outcome and its text.
#include <exception>
#include <string>

#include "Version.h"
#include "platform/NotePrinter.h"
#include "platform/PrintModule.h"

namespace {

using notenlotse::printing::Outcome;

// Runs the work and turns every way it can end into a number, because no exception may leave the C
// entry points. Handlers are tried from top to bottom, so the two printing errors stand before
// std::exception to keep their own outcomes. On Done the message is left untouched.
template <class Work>
int guarded(std::string& message, Work work) {
  try {
    work();
    return static_cast<int>(Outcome::Done);
  } catch (const notenlotse::EPrinter& e) {
    message = e.what();
    return static_cast<int>(Outcome::Printer);
  } catch (const notenlotse::EPdfSave& e) {
    message = e.what();
    return static_cast<int>(Outcome::PdfSave);
  } catch (const std::exception& e) {
    message = e.what();
  } catch (...) {
    message = "unknown exception";
  }
  // Reached by the last two handlers, which set only the text.
  return static_cast<int>(Outcome::Other);
}

}  // namespace

extern "C" {

// The version compiled into the module, which the loader compares with the program's own. The
// exported names must equal the symbol constants in PrintModule.h, since dlsym finds them by text.
__attribute__((visibility("default"))) const char* notenlotse_print_module_version() { return NOTENLOTSE_VERSION; }

__attribute__((visibility("default"))) int notenlotse_print_note_list(const notenlotse::NoteList& list,
                                                                      const std::string& title, std::string& message) {
  return guarded(message, [&] { notenlotse::printNoteList(list, title); });
}

__attribute__((visibility("default"))) int notenlotse_save_note_list_as_pdf(const notenlotse::NoteList& list,
                                                                            const std::string& title,
                                                                            const std::string& path,
                                                                            std::string& message) {
  return guarded(message, [&] { notenlotse::saveNoteListAsPdf(list, title, path); });
}

}  // extern "C"
