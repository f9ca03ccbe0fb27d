// The window tests' program: `window_tests NAME [QtTest's options]` runs the
// test class of the file NAME.cpp.
#include <cstdio>
#include <cstring>

// Runs one test class per process: the first argument is looked up in a table of names and entry
// functions, and the match's result becomes the exit status. A new test class needs both a
// declaration here and a row in the table.
int tst_fonts(int argc, char* argv[]);
int tst_german(int argc, char* argv[]);
int tst_help(int argc, char* argv[]);
int tst_mainwindow(int argc, char* argv[]);
int tst_menu(int argc, char* argv[]);
int tst_offer(int argc, char* argv[]);
int tst_open(int argc, char* argv[]);
int tst_pixmaps(int argc, char* argv[]);
int tst_prepare(int argc, char* argv[]);
int tst_settings(int argc, char* argv[]);
int tst_skins(int argc, char* argv[]);
int tst_stepping(int argc, char* argv[]);
int tst_window_output(int argc, char* argv[]);

namespace {

struct Entry {
  const char* name;
  int (*run)(int argc, char* argv[]);
};

// The names are matched whole and with case, and the usage text lists them in this order.
constexpr Entry kTests[] = {
    {"tst_fonts", tst_fonts},       {"tst_german", tst_german},     {"tst_help", tst_help},
    {"tst_mainwindow", tst_mainwindow}, {"tst_menu", tst_menu},     {"tst_offer", tst_offer},
    {"tst_open", tst_open},         {"tst_pixmaps", tst_pixmaps},   {"tst_prepare", tst_prepare},
    {"tst_settings", tst_settings}, {"tst_skins", tst_skins},       {"tst_stepping", tst_stepping},
    {"tst_window_output", tst_window_output},
};

}  // namespace

int main(int argc, char* argv[]) {
  if (argc >= 2)
    for (const Entry& test : kTests)
      if (std::strcmp(argv[1], test.name) == 0) {
        // The test sees its own name as the program's, then QtTest's options.
        argv[1] = argv[0];
        // `window_tests tst_menu -v2` arrives with argc 3; the test gets argc 2 and
        // {"window_tests", "-v2"}, still ending at the same null pointer.
        return test.run(argc - 1, argv + 1);
      }
  // Reached without a name or with an unknown one; argc may be 0, and then argv[0] is null.
  std::fprintf(stderr, "Aufruf: %s TEST [QtTest-Optionen]; TEST ist einer von:\n", argc > 0 ? argv[0] : "window_tests");
  for (const Entry& test : kTests) std::fprintf(stderr, "  %s\n", test.name);
  return 2;
}
