// Printing the note list into PDF files through the printer seam, read back
// with poppler's pdftotext and pdfinfo.
#include <gtest/gtest.h>

#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPageSize>
#include <QPrinter>
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "midi/NoteList.h"
#include "printing/NotePrinter.h"
#include "pdftext.h"
#include "tempdir.h"

using namespace notenlotse;

namespace {

using pdftext::info;
using pdftext::pages;
using pdftext::run;
using pdftext::squeezed;

// The non-empty text lines of page `page` (0: all pages).
std::vector<std::string> textLines(const std::string& pdf, int page = 0) {
  return pdftext::textLines(pdf, "-nopgbrk" + (page ? " -f " + std::to_string(page) + " -l " + std::to_string(page) : ""));
}

std::vector<std::string> expectedLines(const NoteList& list) {
  std::vector<std::string> lines;
  for (const auto& l : list.lines())
    if (!squeezed(l).empty()) lines.push_back(squeezed(l));
  return lines;
}

// A PDF printer of the given page size in points; its printable area is the
// whole page.
PrinterSource pdfPrinter(const std::string& path, QSizeF pagePoints = {595, 842}) {
  return [=] {
    auto p = std::make_unique<QPrinter>(QPrinter::HighResolution);
    p->setOutputFormat(QPrinter::PdfFormat);
    p->setOutputFileName(QString::fromStdString(path));
    p->setPageSize(QPageSize(pagePoints, QPageSize::Point));
    return p;
  };
}

NoteList noteList(const std::string& path, int entries) {
  NoteList list;
  writeHeader(list, path);
  const char* samples[] = {"C  2(1/4)", "Cis1(1/8)", "p  2(1/8)", "H  3(1/16)", "? 100(1/12)", "p  (1/4)"};
  for (int k = 0; k < entries; ++k) list.append(samples[k % 6]);
  return list;
}

// Line height of the printout in points.
double linePoints() {
  QPrinter p(QPrinter::HighResolution);
  p.setOutputFormat(QPrinter::PdfFormat);
  return QFontMetricsF(fixedPitchFont(), &p).lineSpacing() * 72.0 / p.resolution();
}

TEST(NotePrinter, PrintsEveryLineInOrderInASmallFixedPitchFaceFromTheTopLeft) {
  TempDir dir;
  const std::string pdf = dir.file("list.pdf");
  const NoteList list = noteList("/home/anna/Lieder/Für Elise.mid", 12);
  const NoteList before = list;
  printNoteList(list, "/home/anna/Lieder/Für Elise.mid", pdfPrinter(pdf));

  EXPECT_EQ(pages(pdf), 1);
  EXPECT_EQ(textLines(pdf), expectedLines(list));
  EXPECT_EQ(list.lines(), before.lines());

  const std::string fonts = run("pdffonts '" + pdf + "'");
  EXPECT_NE(fonts.find("Mono"), std::string::npos) << fonts;

  // First word at the page's corner, and about 6 points high.
  const std::vector<pdftext::Word> words = pdftext::words(pdf);
  ASSERT_FALSE(words.empty());
  EXPECT_NEAR(words.front().xMin, 0.0, 0.5);
  EXPECT_NEAR(words.front().yMin, 0.0, 0.5);
  EXPECT_NEAR(words.front().yMax - words.front().yMin, 6.0, 1.5);
}

TEST(NotePrinter, BreaksPagesOnlyBetweenLinesAndAddsNoEmptyPage) {
  TempDir dir;
  const double line = linePoints();
  const std::string longPath = "/home/anna/" + std::string(150, 'x') + "/Lied.mid";
  const struct {
    int linesPerPage, entries, pages;
  } cases[] = {
      {40, 49, 2},  // the full list of 55 lines
      {10, 4, 1},   // exactly one page full
      {10, 14, 2},  // exactly two pages full
      {10, 5, 2},   // one line on the second page
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.linesPerPage << " lines a page, " << c.entries << " entries");
    const std::string pdf = dir.file("list.pdf");
    const NoteList list = noteList(longPath, c.entries);
    // Room for the lines and half a line more.
    printNoteList(list, longPath, pdfPrinter(pdf, {200, (c.linesPerPage + 0.5) * line}));
    ASSERT_EQ(pages(pdf), c.pages);

    std::vector<std::string> printed;
    for (int page = 1; page <= c.pages; ++page) {
      const auto lines = textLines(pdf, page);
      ASSERT_FALSE(lines.empty()) << "page " << page;
      printed.insert(printed.end(), lines.begin(), lines.end());
    }
    auto expected = expectedLines(list);
    // The path runs past the right edge of this narrow page and is cut there.
    ASSERT_EQ(printed.size(), expected.size());
    const auto at = std::find_if(expected.begin(), expected.end(),
                                 [](const std::string& l) { return l.rfind("Datei:", 0) == 0; }) -
                    expected.begin();
    EXPECT_EQ(printed[at].substr(0, 20), expected[at].substr(0, 20));
    printed.erase(printed.begin() + at);
    expected.erase(expected.begin() + at);
    EXPECT_EQ(printed, expected);
  }
}

TEST(NotePrinter, NamesTheJobAfterTheFirst31CharactersOfThePath) {
  const struct {
    std::string title, name;
  } cases[] = {
      {"/tmp/a.mid", "/tmp/a.mid"},
      {"/home/anna/Lieder/Alle meine.mid", "/home/anna/Lieder/Alle meine.mi"},  // 32
      {"/home/anna/Lieder/Alle meine.mi", "/home/anna/Lieder/Alle meine.mi"},   // 31 already
      {"/home/jörg/Lieder/Hänschen klein.mid", "/home/jörg/Lieder/Hänschen klei"},
      {"", ""},
  };
  TempDir dir;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.title);
    EXPECT_EQ(docName(c.title), c.name);
    const std::string pdf = dir.file("list.pdf");
    printNoteList(noteList(c.title, 1), c.title, pdfPrinter(pdf));
    if (!c.name.empty()) {
      EXPECT_EQ(info(pdf, "Title"), c.name);
    }
  }
}

TEST(NotePrinter, FailuresCarryTheMessagesOfTheErrorBox) {
  TempDir dir;
  const NoteList list = noteList("/tmp/a.mid", 3);
  const struct {
    const char* name;
    PrinterSource source;
    std::string message;
  } cases[] = {
      // No CUPS server answers in this test (see CMakeLists.txt).
      {"no default printer", defaultPrinter, "There is no default printer currently selected"},
      {"printer can't start", pdfPrinter(dir.file("no/such/folder/list.pdf")), "Printer selected is not valid"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    try {
      printNoteList(list, "/tmp/a.mid", c.source);
      ADD_FAILURE() << "no error";
    } catch (const EPrinter& e) {
      EXPECT_EQ(e.what(), c.message);
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  if (::testing::GTEST_FLAG(list_tests)) return RUN_ALL_TESTS();  // no display while building
  QGuiApplication app(argc, argv);
  return RUN_ALL_TESTS();
}
