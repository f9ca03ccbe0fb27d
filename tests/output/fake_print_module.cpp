// Stand-ins for the print module: built once with the entry points of
// another version (FAKE_VERSION) and once without any.
#include <string>

#include "midi/NoteList.h"

#ifdef FAKE_VERSION
extern "C" {
__attribute__((visibility("default"))) const char* notenlotse_print_module_version() { return FAKE_VERSION; }
__attribute__((visibility("default"))) int notenlotse_print_note_list(const notenlotse::NoteList&, const std::string&,
                                                                      std::string&) {
  return 0;
}
__attribute__((visibility("default"))) int notenlotse_save_note_list_as_pdf(const notenlotse::NoteList&,
                                                                            const std::string&, const std::string&,
                                                                            std::string&) {
  return 0;
}
}
#else
extern "C" __attribute__((visibility("default"))) int something_else() { return 0; }
#endif
