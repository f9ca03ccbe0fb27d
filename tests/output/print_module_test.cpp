// The print module as the window loads it: found, refused with a reason,
// and the printout and its errors coming through it unchanged.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <filesystem>
#include <fstream>
#include <vector>

#include "midi/NoteList.h"
#include "platform/PrintErrors.h"
#include "platform/PrintModule.h"
#include "tempdir.h"

using namespace notenlotse;

namespace {

NoteList someLines() {
  NoteList list;
  writeHeader(list, "/tmp/a.mid");
  list.append("C  2(1/4)");
  list.append("Cis1(1/8)");
  return list;
}

std::string quoted(const std::string& path) { return "„" + path + "“"; }

// In this test program's folder there is no module, so the calls look in
// vain, naming every place they tried.
TEST(PrintModule, WithoutTheModuleBothCallsSayWhy) {
  const std::vector<std::string> tried = printing::moduleCandidates();
  ASSERT_EQ(tried.size(), 2u);
  const std::string reason =
      "Das Druckmodul ist nicht nutzbar: " + quoted(tried[0]) + " fehlt, " + quoted(tried[1]) + " fehlt";
  try {
    printing::print(someLines(), "/tmp/a.mid");
    ADD_FAILURE() << "printed without the module";
  } catch (const EPrinter& e) {
    EXPECT_EQ(e.what(), reason);
  }
  TempDir dir;
  const std::string pdf = dir.file("a.pdf");
  try {
    printing::saveAsPdf(someLines(), "/tmp/a.mid", pdf);
    ADD_FAILURE() << "saved without the module";
  } catch (const EPdfSave& e) {
    EXPECT_EQ(e.what(), "Die PDF-Datei " + quoted(pdf) + " kann nicht gespeichert werden: " + reason);
  }
  EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
}

TEST(PrintModule, RefusesWhatIsNotThisProgramsModule) {
  TempDir dir;
  const std::string text = dir.file("text.so");
  std::ofstream(text) << "not a library";
  const struct {
    const char* name;
    std::string file;
    std::string reason;
  } cases[] = {
      {"missing", dir.file("none.so"), " fehlt"},
      {"no library", text, " lässt sich nicht laden"},
      {"other library", FAKE_NO_ENTRIES, " ist kein Druckmodul von Notenlotse"},
      {"other version", FAKE_OTHER_VERSION, " gehört zu Version 0.0.0-alt, nicht zu " NOTENLOTSE_TEST_VERSION},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(printing::loadFrom({c.file}), "Das Druckmodul ist nicht nutzbar: " + quoted(c.file) + c.reason);
  }
}

// The first usable candidate is taken; what the printing code throws
// arrives as the same exception with the same text.
TEST(PrintModule, PrintsThroughTheFirstUsableCandidate) {
  TempDir dir;
  ASSERT_EQ(printing::loadFrom({dir.file("none.so"), FAKE_OTHER_VERSION, PRINT_MODULE}), "");

  const std::string pdf = dir.file("a.pdf");
  printing::saveAsPdf(someLines(), "/tmp/a.mid", pdf);
  std::ifstream in(pdf, std::ios::binary);
  std::string head(5, '\0');
  in.read(head.data(), 5);
  EXPECT_EQ(head, "%PDF-");

  // No CUPS server answers in this test (see CMakeLists.txt).
  try {
    printing::print(someLines(), "/tmp/a.mid");
    ADD_FAILURE() << "printed without a printer";
  } catch (const EPrinter& e) {
    EXPECT_STREQ(e.what(), "There is no default printer currently selected");
  }
  const std::string unwritable = dir.file("no/such/folder/a.pdf");
  try {
    printing::saveAsPdf(someLines(), "/tmp/a.mid", unwritable);
    ADD_FAILURE() << "saved into a missing folder";
  } catch (const EPdfSave& e) {
    EXPECT_EQ(e.what(), "Die PDF-Datei " + quoted(unwritable) +
                            " kann nicht gespeichert werden: im Ordner kann keine Datei angelegt werden");
  }
}

}  // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  if (::testing::GTEST_FLAG(list_tests)) return RUN_ALL_TESTS();  // no display while building
  QGuiApplication app(argc, argv);  // the printout needs fonts
  return RUN_ALL_TESTS();
}
