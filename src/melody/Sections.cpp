// The parts of a long tune and the passage people know.
//
// Parts follow one another: each starts where the one before ended, takes as
// much as the phone holds and ends where a phrase does (cutSection).
//
// The refrain is the longest passage that comes back three times or more
// (twice, when none does), found on the line as the phone plays it: the same
// keys, the same time from note to note, the same places in the bar (the
// song's last note may end sooner than its match). It
// starts where a phrase can: with the melody, after a rest of an eighth or a
// held note, or on a bar's first beat; and it spans four bars and eight notes
// at least, so that a figure repeated within a phrase is no refrain; where
// the passage found starts on a bar line just before a rest or a held note,
// the refrain starts after that instead. Of
// passages that come back equally often the longer wins, so a chorus wins
// over its own first line; a passage that comes back three times wins over a
// longer one heard twice, so a chorus wins over verse and chorus together.
// A refrain heard first at the melody's start is its beginning.
#include <algorithm>
#include <unordered_map>

#include "melody/BarGrid.h"
#include "melody/Detail.h"
#include "melody/Melody.h"

namespace notenlotse::melody {
namespace {

constexpr std::size_t kMinNotes = 8;
constexpr int kMinBars = 4;
// A figure that starts more often than this is a riff, not a refrain; and
// lines longer than this are searched only so far, so that a file of
// endless repetitions cannot keep the user waiting.
constexpr std::size_t kMaxStarts = 24;
constexpr std::size_t kMaxLine = 6000;

struct Token {
  int key;
  std::int64_t toNext;  // ticks to the next note's start, or the last note's length
  std::int64_t inBar;   // the song's ticks from the bar's start
  bool operator==(const Token&) const = default;
};

struct Passage {
  std::size_t start = 0, length = 0;
  int times = 0;
};

Passage findRefrain(const Song& song, const std::vector<LineNote>& line) {
  const std::size_t n = std::min(line.size(), kMaxLine);
  if (n < 2 * kMinNotes) return {};
  const BarGrid bars(song);
  std::vector<Token> tokens(n);
  // The bar each note starts in, and the bar it sounds until.
  std::vector<int> bar(n), untilBar(n);
  for (std::size_t i = 0; i < n; ++i) {
    const std::int64_t at = line[i].start * song.division / kOutDivision;
    const std::int64_t next = i + 1 < line.size() ? line[i + 1].start : line[i].end;
    tokens[i] = {line[i].key, next - line[i].start, bars.intoBar(at)};
    bar[i] = bars.bar(at);
    untilBar[i] = bars.bar(std::max(at, line[i].end * song.division / kOutDivision - 1));
  }
  const auto hashOf = [&](std::size_t i) {
    std::uint64_t h = 1469598103934665603ull;
    for (std::size_t k = i; k < i + kMinNotes; ++k)
      for (const std::int64_t v : {std::int64_t{tokens[k].key}, tokens[k].toNext, tokens[k].inBar})
        h = (h ^ static_cast<std::uint64_t>(v)) * 1099511628211ull;
    return h;
  };
  // The song's last note is held for as long as it likes: it matches a
  // note of the passage that lasts as long or longer, so the last refrain
  // counts.
  const std::size_t last = line.size() == n ? n - 1 : n;
  const auto alike = [&](std::size_t a, std::size_t b) {
    if (tokens[a] == tokens[b]) return true;
    if (a != last && b != last) return false;
    const Token& end = tokens[a == last ? a : b];
    const Token& other = tokens[a == last ? b : a];
    return end.key == other.key && end.inBar == other.inBar && end.toNext <= other.toNext;
  };
  std::vector<std::uint64_t> hashes(n - kMinNotes + 1);
  std::unordered_map<std::uint64_t, std::vector<std::size_t>> starts;
  for (std::size_t i = 0; i < hashes.size(); ++i) starts[hashes[i] = hashOf(i)].push_back(i);

  Passage best;
  bool bestOften = false;
  std::vector<std::size_t> runs;
  for (std::size_t i = 0; i < hashes.size(); ++i) {
    if (i > 0 && !endsPhrase(line, i - 1) && tokens[i].inBar != 0) continue;
    const auto& group = starts[hashes[i]];
    if (group.size() < 2 || group.size() > kMaxStarts) continue;
    runs.clear();
    for (const std::size_t j : group) {
      if (j == i) continue;
      // Occurrences don't overlap: a passage can't run into its own repeat.
      const std::size_t limit = std::min(j > i ? j - i : i - j, n - std::max(i, j));
      std::size_t m = 0;
      while (m < limit && alike(i + m, j + m)) ++m;
      if (m >= kMinNotes) runs.push_back(m);
    }
    std::sort(runs.rbegin(), runs.rend());
    // Heard c times (here and c-1 times elsewhere): the longest such passage.
    for (std::size_t c = 2; c <= runs.size() + 1 && c <= 3; ++c) {
      const std::size_t length = runs[c - 2];
      if (untilBar[i + length - 1] - bar[i] + 1 < kMinBars) continue;
      const bool often = c >= 3;
      if (often < bestOften || (often == bestOften && length <= best.length)) continue;
      const auto times = 1 + std::count_if(runs.begin(), runs.end(), [&](std::size_t m) { return m >= length; });
      best = {i, length, static_cast<int>(times)};
      bestOften = often;
    }
  }
  // Choruses that end like the verses before them match a note or a bar
  // too early; the refrain starts where its phrase does, after the rest or
  // held note that ends the verse, when there is one in its first two bars.
  const bool weak = best.times > 0 && best.start > 0 && !endsPhrase(line, best.start - 1);
  for (std::size_t k = best.start + 1; weak && k < best.start + best.length - kMinNotes; ++k) {
    if (bar[k] > bar[best.start] + 1) break;
    if (endsPhrase(line, k - 1)) {
      best.length -= k - best.start;
      best.start = k;
      break;
    }
  }
  return best;
}

Section sectionOf(const Prepared& p, Section::Kind kind, int part, int times) {
  const Report& r = p.report;
  return {kind, part, times, r.firstNote, r.lastNote, r.firstBar, r.lastBar};
}

}  // namespace

Sections sectionsOf(const Song& song, const TuneLine& tune) {
  Sections out;
  for (int first = 1, part = 1; first > 0; ++part) {
    const Prepared p = cutSection(song, tune, first, 0);
    out.list.push_back(sectionOf(p, part == 1 ? Section::Kind::Beginning : Section::Kind::Part, part, 0));
    first = p.report.nextNote;
  }
  out.parts = static_cast<int>(out.list.size());
  const Passage refrain = findRefrain(song, tune.notes);
  if (refrain.times >= 2 && refrain.start > 0) {
    const int first = static_cast<int>(refrain.start) + 1;
    const Prepared p = cutSection(song, tune, first, first + static_cast<int>(refrain.length) - 1);
    out.list.insert(out.list.begin() + 1, sectionOf(p, Section::Kind::Refrain, 0, refrain.times));
    out.suggested = 1;
  }
  return out;
}

Sections sections(const Song& song, const PrepareOptions& options) { return sectionsOf(song, tuneLine(song, options)); }

std::string sectionTitle(const Section& s) {
  std::string name = s.kind == Section::Kind::Beginning ? std::string("Anfang")
                     : s.kind == Section::Kind::Refrain ? "Refrain, " + std::to_string(s.times) + "× im Lied"
                                                        : "Teil " + std::to_string(s.part);
  return name + " (" + barRange(s.firstBar, s.lastBar) + ")";
}

std::string barRange(int firstBar, int lastBar) {
  return "Takt " + std::to_string(firstBar) + (lastBar > firstBar ? "–" + std::to_string(lastBar) : std::string());
}

}  // namespace notenlotse::melody
