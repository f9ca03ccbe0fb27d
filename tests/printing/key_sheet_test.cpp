// The key sheet in a PDF, read back with poppler's pdftotext, pdfinfo and
// pdftoppm: its title, the legend, the two columns of rows with a box to
// tick, and the pages a long list takes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "guidance/KeyLegend.h"
#include "guidance/KeyPressList.h"
#include "midi/NoteList.h"
#include "printing/KeySheet.h"
#include "pdftext.h"
#include "tempdir.h"

using namespace notenlotse;

namespace {

using pdftext::pages;
using pdftext::run;
using pdftext::squeezed;

// A4 in points, and where its columns part: the middle of the gutter.
constexpr int kPageWidth = 595, kPageHeight = 842, kMiddle = 297;

// The non-empty lines of `page` within x from `x` to `x + width` points.
std::vector<std::string> textLines(const std::string& pdf, int page, int x = 0, int width = kPageWidth) {
  const std::string n = std::to_string(page);
  return pdftext::textLines(pdf, "-f " + n + " -l " + n + " -x " + std::to_string(x) + " -y 0 -W " +
                                     std::to_string(width) + " -H " + std::to_string(kPageHeight));
}

NoteList noteList(int entries) {
  NoteList list;
  writeHeader(list, "/home/anna/Lieder/lied.mid");
  const char* samples[] = {"C  2(1/4)", "Cis1(1/8)", "p  1(1/8)", "H  3(1/16)", "Dis2(1/4)", "A  1(1/2)", "G  3(1/1)"};
  for (int k = 0; k < entries; ++k) list.append(samples[k % 7]);
  return list;
}

std::string rowText(const KeyPressRow& r) { return squeezed(std::to_string(r.number) + ' ' + r.entry + ' ' + r.keys); }

// A column's table: what follows its header, up to the page's foot.
std::vector<std::string> tableOf(const std::vector<std::string>& column) {
  const auto header = std::find(column.begin(), column.end(), "Nr. Eintrag Tasten");
  if (header == column.end()) return {};
  std::vector<std::string> rows(header + 1, column.end());
  if (!rows.empty() && rows.back().rfind("Seite ", 0) == 0) rows.pop_back();
  return rows;
}

// All rows of the sheet as the columns give them, page by page, left column first.
std::vector<std::string> tabled(const std::string& pdf) {
  std::vector<std::string> out;
  for (int page = 1; page <= pages(pdf); ++page)
    for (const int x : {0, kMiddle}) {
      const auto rows = tableOf(textLines(pdf, page, x, kPageWidth / 2));
      out.insert(out.end(), rows.begin(), rows.end());
    }
  return out;
}

std::vector<std::string> listed(const NoteList& list) {
  std::vector<std::string> out;
  for (const KeyPressRow& r : keyPressList(list).rows) out.push_back(rowText(r));
  return out;
}

}  // namespace

TEST(KeySheet, TitleIsTheSongsOwnNameElseTheFileNameWithoutOurSuffix) {
  const auto song = [](std::vector<std::pair<int, std::string>> tracks) {
    melody::Song s;
    for (const auto& [track, name] : tracks) {
      melody::Voice v;
      v.track = track;
      v.channel = 1;
      v.trackName = name;
      s.voices.push_back(v);
    }
    return s;
  };
  const struct {
    const char* path;
    std::vector<std::pair<int, std::string>> tracks;
    const char* title;
  } cases[] = {
      {"/home/anna/Für Elise.mid", {}, "Für Elise"},
      {"/home/anna/Für Elise-handy.mid", {}, "Für Elise"},
      {"/home/anna/Für Elise-handy-3.mid", {}, "Für Elise"},
      {"/home/anna/Für Elise-handy-refrain.mid", {}, "Für Elise"},
      {"/home/anna/lied.KAR", {}, "lied"},
      {"/home/anna/lied.midi", {}, "lied"},
      // Not one of our suffixes, not one of our extensions: the name as it is.
      {"/home/anna/Hand-handy-x.mid", {}, "Hand-handy-x"},
      {"/home/anna/-handy.mid", {}, "-handy"},
      {"/home/anna/lied.txt", {}, "lied.txt"},
      // The song's own name, from its first track.
      {"/home/anna/lied-handy.mid", {{1, "  Yesterday "}}, "Yesterday"},
      {"/home/anna/lied-handy.mid", {{1, "Für Elise"}, {2, "Bass"}}, "Für Elise"},
      // Names of a track, an instrument or a role are no song's name.
      {"/home/anna/lied-handy.mid", {{1, "Track 1"}}, "lied"},
      {"/home/anna/lied-handy.mid", {{1, "Piano"}}, "lied"},
      {"/home/anna/lied-handy.mid", {{1, "Melody"}}, "lied"},
      {"/home/anna/lied-handy.mid", {{1, "Untitled"}}, "lied"},
      {"/home/anna/lied-handy.mid", {{1, " "}}, "lied"},
      // Only the first track names the song.
      {"/home/anna/lied.mid", {{2, "Yesterday"}}, "lied"},
  };
  for (const auto& c : cases) {
    const melody::Song s = song(c.tracks);
    EXPECT_EQ(keySheetTitle(c.path, &s), c.title) << c.path;
  }
  EXPECT_EQ(keySheetTitle("/home/anna/Für Elise-handy-2.mid", nullptr), "Für Elise");
}

TEST(KeySheet, TheLongestScanFitsOneA4PageInTwoColumns) {
  TempDir dir;
  const std::string pdf = dir.file("lied.pdf");
  // 49 entries: the most the scan makes; with a part line, the fullest head.
  const NoteList list = noteList(49);
  saveKeySheetAsPdf(list, "Für Elise", 500000, pdf, "„Für Elise“ – Teil 2 von 3, Takt 13–24");
  ASSERT_EQ(pages(pdf), 1);
  EXPECT_EQ(tabled(pdf), listed(list));
  // The left column takes the odd one.
  const auto left = tableOf(textLines(pdf, 1, 0, kPageWidth / 2));
  EXPECT_EQ(left.size(), 25u);
  EXPECT_EQ(left.back(), rowText(keyPressList(list).rows[24]));

  const auto lines = textLines(pdf, 1);
  ASSERT_GE(lines.size(), 3u);
  EXPECT_EQ(lines[0], "Für Elise");
  EXPECT_EQ(lines[1], "„Für Elise“ – Teil 2 von 3, Takt 13–24");
  EXPECT_EQ(lines[2], "Tempo: 120 Viertel pro Minute · 49 Einträge");
  EXPECT_EQ(lines.back(), "Seite 1 von 1");
  EXPECT_EQ(run("pdfinfo '" + pdf + "' | sed -n 's/^Title: *//p'"), "Für Elise\n");
}

TEST(KeySheet, LegendSaysWhatTheGuidanceMeansByEachKeyBeforeTheTable) {
  TempDir dir;
  const std::string pdf = dir.file("lied.pdf");
  saveKeySheetAsPdf(noteList(3), "lied", 500000, pdf);
  const auto lines = textLines(pdf, 1);
  const auto table =
      std::find_if(lines.begin(), lines.end(), [](const std::string& l) { return l.rfind("Nr. ", 0) == 0; });
  ASSERT_NE(table, lines.end());
  // Wrapped lines joined again: each key, then its meaning word for word.
  std::string head;
  for (auto l = lines.begin(); l != table; ++l) head += *l + ' ';
  for (const KeyMeaning& m : keyLegend())
    EXPECT_NE(head.find(squeezed(m.keys + ' ' + m.meaning)), std::string::npos) << m.keys << "\n" << head;
}

TEST(KeySheet, LongerListsGoOnToFurtherPagesEachColumnWithItsHeader) {
  TempDir dir;
  const std::string pdf = dir.file("lied.pdf");
  const NoteList list = noteList(230);
  saveKeySheetAsPdf(list, "lied", 500000, pdf);
  const int n = pages(pdf);
  ASSERT_GE(n, 3);
  EXPECT_EQ(tabled(pdf), listed(list));
  for (int page = 1; page <= n; ++page) {
    const auto lines = textLines(pdf, page);
    EXPECT_EQ(lines.back(), "Seite " + std::to_string(page) + " von " + std::to_string(n));
    // A full page's columns both start with the header; the title only on the first.
    if (page < n) {
      EXPECT_EQ(std::count(lines.begin(), lines.end(), "Nr. Eintrag Tasten Nr. Eintrag Tasten"), 1) << page;
    }
    EXPECT_EQ(lines.front() == "lied", page == 1) << page;
  }
}

TEST(KeySheet, EveryRowHasAnEmptyBoxToTickBeforeItsNumber) {
  TempDir dir;
  const std::string pdf = dir.file("lied.pdf");
  saveKeySheetAsPdf(noteList(49), "lied", 500000, pdf);
  // Rendered at 2 pixels a point, in grey.
  constexpr int kScale = 2;
  run("pdftoppm -gray -r " + std::to_string(72 * kScale) + " -singlefile '" + pdf + "' '" + dir.file("page") + "'");
  std::ifstream in(dir.file("page.pgm"), std::ios::binary);
  std::string magic;
  int width = 0, height = 0, maxval = 0;
  in >> magic >> width >> height >> maxval;
  in.get();
  ASSERT_EQ(magic, "P5");
  std::vector<unsigned char> px(static_cast<std::size_t>(width * height));
  in.read(reinterpret_cast<char*>(px.data()), static_cast<std::streamsize>(px.size()));
  const auto dark = [&](int x, int y) { return px[static_cast<std::size_t>(y * width + x)] < 128; };

  // The words of the page in points: each row's number, with what stands left of it.
  const std::vector<pdftext::Word> words = pdftext::words(pdf);
  const auto header = std::find_if(words.begin(), words.end(), [](const pdftext::Word& w) { return w.text == "Nr."; });
  ASSERT_NE(header, words.end());
  const double tableTop = header->yMax;
  int boxes = 0;
  for (const pdftext::Word& w : words) {
    if (w.text.empty() || w.text.find_first_not_of("0123456789") != std::string::npos) continue;
    const double xMin = w.xMin, yMin = w.yMin, yMax = w.yMax;
    // Of a row's words, its number is the first in its column (the right
    // one starts where the left one would if the page were turned).
    const double columnStart = xMin < kMiddle ? 56.7 : kPageWidth - 56.7 - (kMiddle - 56.7 - 11);
    if (yMin < tableTop || xMin - columnStart > 30) continue;
    // Dark pixels between the column's edge and the number, on the row's line.
    int left = width, right = -1, top = height, bottom = -1;
    for (int y = static_cast<int>(yMin * kScale); y <= static_cast<int>(yMax * kScale); ++y)
      for (int x = static_cast<int>((columnStart - 2) * kScale); x < static_cast<int>(xMin * kScale) - 1; ++x)
        if (dark(x, y)) {
          left = std::min(left, x), right = std::max(right, x);
          top = std::min(top, y), bottom = std::max(bottom, y);
        }
    SCOPED_TRACE("number " + w.text);
    ASSERT_GE(right, 0);
    // A square of about the type's height, empty inside.
    const int side = right - left + 1;
    EXPECT_NEAR(side, bottom - top + 1, 2);
    EXPECT_GE(side, 6 * kScale);
    EXPECT_LE(side, 11 * kScale);
    EXPECT_FALSE(dark((left + right) / 2, (top + bottom) / 2));
    ++boxes;
  }
  EXPECT_EQ(boxes, 49);
}
