// Which voice is the tune a listener would hum: each voice's evidence
// (VoiceFeatures) weighed by fitted weights, then the structure around the
// best voice: equals above it, voices taking turns with it, its tune line.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <iterator>
#include <map>

#include "melody/Detail.h"
#include "melody/Melody.h"
#include "melody/Reasons.h"
#include "melody/VoiceFeatures.h"

namespace notenlotse::melody {
namespace {

constexpr double kChordy = 0.15;  // share of chords from which a voice offers its tune line
// Rivals of the best voice compared pairwise (equals, turns), starting keys
// of a middle line and words tracks looked at: enough for any song, and a
// file of thousands of one-note tracks can't make the choice quadratic.
constexpr std::size_t kRivals = 16, kStarts = 12;

struct Features {
  double chordShare = 0;  // onset groups of two notes or more
  double stepShare = 0;   // intervals of the top line that are steps (repeats count half)
  double rhythm = 0;      // entropy in bits of the onsets' distances
  double meanKey = 0;
  int lineNotes = 0;
  double melodic() const { return 3 * stepShare + std::min(rhythm, 2.5); }
};

Features features(const std::vector<Note>& notes, int division) {
  Features f;
  int groups = 0, chords = 0, counted = 0, prevKey = 0;
  std::int64_t prevStart = 0;
  double steps = 0, sum = 0;
  std::map<std::int64_t, int> gaps;
  const std::int64_t grid = std::max(1, division / 12);
  forEachGroup(notes, division, [&](const OnsetGroup& g) {
    const Note* t = &notes[g.first];
    bool chord = false;
    for (std::size_t k = g.first + 1; k < g.last; ++k) {
      chord = chord || notes[k].key != t->key;
      if (notes[k].key > t->key) t = &notes[k];
    }
    chords += chord;
    sum += t->key;
    if (groups > 0) {
      const int d = std::abs(t->key - prevKey);
      steps += d == 0 ? 0.5 : d <= 2 ? 1 : 0;
      const std::int64_t gap = g.start - prevStart;
      if (gap <= 4 * static_cast<std::int64_t>(division)) {
        ++gaps[(gap + grid / 2) / grid];
        ++counted;
      }
    }
    prevKey = t->key;
    prevStart = g.start;
    ++groups;
  });
  if (groups == 0) return f;
  f.chordShare = static_cast<double>(chords) / groups;
  f.lineNotes = groups;
  f.meanKey = sum / groups;
  if (groups > 1) f.stepShare = steps / (groups - 1);
  for (const auto& [gap, n] : gaps) {
    const double p = static_cast<double>(n) / counted;
    f.rhythm -= p * std::log2(p);
  }
  return f;
}

// The line that starts at `startKey` and keeps to the nearest note.
std::vector<Note> trackedLine(const std::vector<Note>& notes, int division, int startKey) {
  const std::int64_t tol = std::max(1, division / 8);
  std::vector<Note> out;
  out.reserve(notes.size());
  int ref = startKey;
  forEachGroup(notes, division, [&](const OnsetGroup& g) {
    const Note* pick = nullptr;
    for (std::size_t k = g.first; k < g.last; ++k) {
      const int d = std::abs(notes[k].key - ref), best = pick ? std::abs(pick->key - ref) : 999;
      if (d < best || (d == best && notes[k].key > pick->key)) pick = &notes[k];
    }
    const bool held = !out.empty() && out.back().end > g.start + tol;
    if (held && (g.last - g.first > 1 || std::abs(pick->key - ref) > 4)) return;
    if (std::abs(pick->key - ref) > 12) return;  // another register: a bass or a chord in a rest
    Note n = *pick;
    n.start = g.start;
    out.push_back(n);
    ref = n.key;
  });
  return out;
}

// The notes of every voice but those in `skip` and the drums, sorted by start.
std::vector<Note> othersOf(const Song& song, const std::vector<int>& skip) {
  std::vector<Note> out;
  for (std::size_t v = 0; v < song.voices.size(); ++v)
    if (!song.voices[v].drums() && std::find(skip.begin(), skip.end(), static_cast<int>(v)) == skip.end())
      for (const auto& n : song.voices[v].notes)
        if (n.end > n.start) out.push_back(n);
  std::sort(out.begin(), out.end(), [](const Note& a, const Note& b) { return a.start < b.start; });
  return out;
}

// Share of the line's onsets whose pitch class sounds in `others` (the other
// voices, sorted by start) at that moment: a tune fits the chords written for
// it, a harmony a third above it lands on their sevenths.
double fitsChords(const std::vector<Note>& line, const std::vector<Note>& others, int division) {
  if (line.empty() || others.empty()) return 0;
  const std::int64_t tol = std::max(1, division / 8);
  std::vector<Note> active;
  std::size_t next = 0, fits = 0;
  std::size_t asked = 0;
  for (const auto& n : line) {
    while (next < others.size() && others[next].start <= n.start + tol) active.push_back(others[next++]);
    std::erase_if(active, [&](const Note& o) { return o.end <= n.start; });
    // Passing notes fall between the beats; on the beat a tune meets its chord.
    if ((n.start + tol) % division > 2 * tol) continue;
    ++asked;
    fits += std::any_of(active.begin(), active.end(), [&](const Note& o) { return o.key % 12 == n.key % 12; });
  }
  return asked ? static_cast<double>(fits) / static_cast<double>(asked) : 0;
}

std::vector<Note> middleLine(const std::vector<Note>& notes, int division, const std::vector<Note>& others) {
  // From each key of the first few onsets, and keep the most tune-like.
  std::vector<int> starts;
  int groups = 0;
  forEachGroup(notes, division, [&](const OnsetGroup& g) {
    if (++groups > 8) return;
    for (std::size_t k = g.first; k < g.last; ++k)
      if (starts.size() < kStarts && std::find(starts.begin(), starts.end(), notes[k].key) == starts.end())
        starts.push_back(notes[k].key);
  });
  // Two lines in the same rhythm (thirds on one staff): the lower of them,
  // which tracking from a key can't hold, as it crosses to the nearer note.
  std::vector<Note> second;
  forEachGroup(notes, division, [&](const OnsetGroup& g) {
    std::vector<const Note*> keys;
    for (std::size_t k = g.first; k < g.last; ++k) keys.push_back(&notes[k]);
    std::sort(keys.begin(), keys.end(), [](const Note* a, const Note* b) { return a->key > b->key; });
    Note n = *keys[keys.size() > 1 ? 1 : 0];
    n.start = g.start;
    second.push_back(n);
  });
  std::vector<Note> best;
  double bestScore = -1;
  for (std::size_t c = 0; c <= starts.size(); ++c) {
    if (c == starts.size() && others.empty()) break;
    auto line = c < starts.size() ? trackedLine(notes, division, starts[c]) : std::move(second);
    const auto f = features(line, division);
    // A line that leaves out most of the voice's onsets is a fragment.
    const double score = f.melodic() + 2.0 * static_cast<double>(line.size()) / groups +
                         3.0 * fitsChords(line, others, division);
    if (score > bestScore) bestScore = score, best = std::move(line);
  }
  return best;
}

// Whether a voice with chords offers a tune line of its own, and which:
// only when the line differs from the top notes that the whole voice gives.
Line tuneLine(const std::vector<Note>& notes, int division, const Features& f, const std::vector<Note>& others) {
  const auto groups = static_cast<std::size_t>(f.lineNotes);
  if (f.chordShare < kChordy || groups < 8) return Line::Whole;
  const auto upper = upperLine(notes, division), middle = middleLine(notes, division, others);
  const auto fu = features(upper, division), fm = features(middle, division);
  if (fm.melodic() > fu.melodic() + 0.3 && fm.meanKey + 2 < fu.meanKey) return Line::Middle;
  // Two lines alike in motion: the one that fits the other voices' chords.
  if (fm.meanKey + 2 < fu.meanKey && fm.melodic() > fu.melodic() - 0.5 && middle.size() * 5 >= groups * 4 &&
      fitsChords(middle, others, division) > fitsChords(upper, others, division) + 0.1)
    return Line::Middle;
  return upper.size() < groups ? Line::Upper : Line::Whole;
}

// Share of the onsets of `a` that `b` strikes too.
double sameRhythm(const std::vector<Note>& a, const std::vector<Note>& b, int division) {
  std::vector<std::int64_t> onsets;
  onsets.reserve(b.size());
  forEachGroup(b, division, [&](const OnsetGroup& g) { onsets.push_back(g.start); });
  const std::int64_t tol = std::max(1, division / 8);
  int groups = 0, shared = 0;
  forEachGroup(a, division, [&](const OnsetGroup& g) {
    ++groups;
    const auto it = std::lower_bound(onsets.begin(), onsets.end(), g.start - tol);
    shared += it != onsets.end() && *it <= g.start + tol;
  });
  return groups ? static_cast<double>(shared) / groups : 0;
}

std::vector<Note> soundingNotes(const std::vector<Note>& notes) {
  std::vector<Note> out;
  out.reserve(notes.size());
  for (const auto& n : notes)
    if (n.end > n.start) out.push_back(n);
  return out;
}

// Ticks in which the notes sound, as merged intervals.
std::vector<std::pair<std::int64_t, std::int64_t>> soundingTime(const std::vector<Note>& notes) {
  std::vector<std::pair<std::int64_t, std::int64_t>> iv;
  for (const auto& n : notes) iv.emplace_back(n.start, n.end);
  std::sort(iv.begin(), iv.end());
  std::vector<std::pair<std::int64_t, std::int64_t>> out;
  for (const auto& i : iv) {
    if (!out.empty() && i.first <= out.back().second) out.back().second = std::max(out.back().second, i.second);
    else out.push_back(i);
  }
  return out;
}

std::int64_t total(const std::vector<std::pair<std::int64_t, std::int64_t>>& iv) {
  std::int64_t t = 0;
  for (const auto& i : iv) t += i.second - i.first;
  return t;
}

std::int64_t overlap(const std::vector<std::pair<std::int64_t, std::int64_t>>& a,
                     const std::vector<std::pair<std::int64_t, std::int64_t>>& b) {
  std::int64_t t = 0;
  for (std::size_t i = 0, k = 0; i < a.size() && k < b.size();) {
    const std::int64_t lo = std::max(a[i].first, b[k].first), hi = std::min(a[i].second, b[k].second);
    if (hi > lo) t += hi - lo;
    if (a[i].second < b[k].second) ++i;
    else ++k;
  }
  return t;
}

// 5-fold cross-validation by tune: 1230 of 1236 right, real files 44 of 46
// Fitted by `bench/melody/train --seeds 0,1,2,3 --l2 0.3 --real-weight 2 --cv 5` on 1236 files of the development half (1235 right there).
constexpr double kBias = -13.0148;
constexpr std::array<double, VoiceFeatures::Count> kWeights = {
    1.92476,  // name
    0,  // lyrics
    -4.25947,  // chords
    3.47719,  // steps
    3.10962,  // leaps
    -3.58239,  // repeats
    3.97553,  // rhythm
    0.91481,  // register
    -0.985641,  // lowest
    2.2799,  // highest
    3.24853,  // density
    2.27927,  // presence
    -0.418024,  // range
    0.779629,  // figure
    -3.60552,  // pitch_figure
    -10.7908,  // offbeat
    4.60596,  // legato
    -0.245727,  // long_notes
    7.03998,  // phrases
    1.62256,  // pitch_classes
    2.30654,  // even_rhythm
    -0.405888,  // speed
    1.07528,  // motifs
    -3.0829,  // chord_tones
    1.4639,  // top_share
    -0.205824,  // height
    2.91817,  // late_start
    -3.06811,  // bass_program
};

// How far below the best a voice may score and still be its equal, in the
// score's units.
constexpr double kEqualsMargin = 8.0;

// Phrases passed back and forth: hardly ever sounding together, one voice
// goes on where the other stops, more than once.
bool takesTurns(const std::vector<Note>& tune, const std::vector<Note>& other, int /*division*/) {
  const auto time = soundingTime(tune), more = soundingTime(other);
  const std::int64_t both = overlap(time, more), t = total(time), o = total(more);
  if (o == 0 || both * 10 > std::min(t, o)) return false;
  std::vector<std::pair<std::int64_t, int>> onsets;
  for (const auto& n : tune) onsets.emplace_back(n.start, 0);
  for (const auto& n : other) onsets.emplace_back(n.start, 1);
  std::sort(onsets.begin(), onsets.end());
  int handovers = 0;
  for (std::size_t i = 1; i < onsets.size(); ++i) handovers += onsets[i].second != onsets[i - 1].second;
  return handovers >= 2;
}

// What the tests of turns below ask of a voice, taken once: the bars in
// which it moves (two onsets or more) and its notes a bar in them.
struct Moving {
  std::vector<std::int64_t> bars;
  double rate = 0;
  Moving(const std::vector<Note>& notes, int division) {
    const std::int64_t bar = 4 * static_cast<std::int64_t>(division);
    std::map<std::int64_t, int> onsets;
    for (const auto& n : notes) ++onsets[n.start / bar];
    std::size_t in = 0;
    for (const auto& [b, count] : onsets)
      if (count >= 2) bars.push_back(b), in += static_cast<std::size_t>(count);
    if (!bars.empty()) rate = static_cast<double>(in) / static_cast<double>(bars.size());
  }
};

// A phrase handed on goes on at about the tune's pace: a note or two now and
// then in its rests (an echo) answers it, and a riff that runs at thrice its
// notes between its phrases backs it; neither takes a turn.
bool keepsPace(const Moving& tune, const Moving& other) {
  constexpr double kPace = 0.6;
  if (tune.bars.empty()) return true;
  const double ratio = other.rate / tune.rate;
  return ratio >= kPace && ratio <= 1 / kPace;
}

// Verse on one instrument, chorus on another: in long blocks, each moving
// where the other holds still or is silent (a held chord tone while the
// other plays is no tune), and together they cover far more than one. An
// answer in the tune's own bars (call and response) is not a turn.
bool takesBlocks(const Moving& tune, const Moving& other) {
  const auto& a = tune.bars;
  const auto& b = other.bars;
  if (a.size() < 2 || b.size() < 2) return false;
  std::vector<std::int64_t> both;
  std::set_intersection(a.begin(), a.end(), b.begin(), b.end(), std::back_inserter(both));
  // Fills in the tune's long notes come a bar at a time; a block runs on.
  const auto runs = [](const std::vector<std::int64_t>& bars) {
    std::size_t n = 0;
    for (std::size_t i = 0; i < bars.size(); ++i) n += i == 0 || bars[i] != bars[i - 1] + 1;
    return n;
  };
  // A solo break between the verses plays far more notes a bar than the tune.
  return both.size() * 7 <= std::min(a.size(), b.size()) && (b.size() - both.size()) * 4 >= a.size() &&
         b.size() >= 2 * runs(b) && a.size() >= 2 * runs(a) && other.rate <= 1.5 * tune.rate;
}

// A solo between the verses: the other voice moves in one stretch of the
// song only, and the tune moves for bars before it and after it. Turns come
// back; a break comes once, framed by the tune, and its notes are not the
// tune's.
bool breakBetween(const Moving& tune, const Moving& other) {
  constexpr std::int64_t kGap = 2, kLong = 8, kFrame = 4;  // bars
  const auto& a = tune.bars;
  const auto& b = other.bars;
  if (b.empty()) return false;
  for (std::size_t i = 1; i < b.size(); ++i)
    if (b[i] - b[i - 1] > kGap + 1) return false;
  if (b.back() - b.front() + 1 < kLong) return false;
  const auto before = std::lower_bound(a.begin(), a.end(), b.front()) - a.begin();
  const auto after = a.end() - std::upper_bound(a.begin(), a.end(), b.back());
  return before >= kFrame && after >= kFrame;
}

double modelScore(const VoiceFeatures& f) {
  double s = kBias;
  for (std::size_t i = 0; i < VoiceFeatures::Count; ++i) s += kWeights[i] * f.x[i];
  return s;
}

// Sorted and moved about while the list it points into stays: a file may
// hold a million voices, and each measure a quarter of a kilobyte.
struct Evidence {
  const VoiceFeatures* v = nullptr;
  Features f;  // of the voice's top onsets, for its tune line
  double score = 0;
  int voice() const { return v->voice; }
  int name() const { return static_cast<int>(v->x[VoiceFeatures::Name]); }
};

// The likeliest voices, with what makes each sound like accompaniment.
std::vector<std::pair<int, AccompanimentSign>> accompanimentOf(const std::vector<Evidence>& ev) {
  std::vector<std::pair<int, AccompanimentSign>> out;
  AccompanimentSign sign{};
  for (std::size_t k = 0; k < ev.size() && out.size() < 3; ++k)
    if (accompanimentSign(*ev[k].v, sign)) out.emplace_back(ev[k].voice(), sign);
  return out;
}

// Whether a voice strikes once a bar or less: the half of a pad that needs
// no measures.
bool strikesSeldom(const std::vector<Note>& notes, int division) {
  std::vector<std::int64_t> gaps;
  std::int64_t last = -1;
  forEachGroup(notes, division, [&](const OnsetGroup& g) {
    if (last >= 0) gaps.push_back(g.start - last);
    last = g.start;
  });
  if (gaps.empty()) return false;
  std::nth_element(gaps.begin(), gaps.begin() + static_cast<std::ptrdiff_t>(gaps.size() / 2), gaps.end());
  return gaps[gaps.size() / 2] >= 4 * static_cast<std::int64_t>(division);
}

// The voices weighed and ranked, and whether even the likeliest of them
// sounds like accompaniment: all that the question after opening needs of
// the choice, which is why the rest of it is left to analyse().
struct Ranking {
  std::vector<std::vector<Note>> owned;
  std::vector<const std::vector<Note>*> sounding;  // by voice
  std::vector<VoiceFeatures> measured;
  std::vector<Evidence> ev;  // likeliest first; their Features not yet taken
  bool noTune = false;
};

Ranking rank(const Song& song, const VoiceMeasures& measures) {
  Ranking r;
  r.sounding = soundingVoices(song, r.owned);
  r.measured = measures.all();
  r.ev.reserve(r.measured.size());
  for (const VoiceFeatures& vf : r.measured) {
    Evidence e;
    e.score = modelScore(vf);
    e.v = &vf;
    r.ev.push_back(e);
  }
  if (r.ev.empty()) return r;
  std::sort(r.ev.begin(), r.ev.end(), [](const Evidence& x, const Evidence& y) {
    return x.score != y.score ? x.score > y.score : x.voice() < y.voice();
  });
  // A voice that strikes once a bar or less, holding what it strikes, is a
  // pad, however the weights see it: no tune moves so little.
  const auto pad = [&](const Evidence& e) {
    return strikesSeldom(*r.sounding[static_cast<std::size_t>(e.voice())], song.division) &&
           e.v->x[VoiceFeatures::LongNotes] >= ReasonThresholds::kHeld;
  };
  r.noTune = r.ev.size() > 1 && (r.ev.front().score < 0 || pad(r.ev.front()));
  return r;
}

Suggestion analyse(const Song& song) {
  Suggestion a;
  const int count = static_cast<int>(song.voices.size());
  a.list.reserve(static_cast<std::size_t>(count) + 1);
  for (int i = 0; i < count; ++i) a.list.push_back({{i}, Line::Whole});
  // The measures' lines go as soon as the voices are ranked: a long voice's
  // take as much as its notes, and the choice makes more of those below.
  Ranking ranked = rank(song, VoiceMeasures(song));
  const auto sounding = [&](int i) -> const std::vector<Note>& { return *ranked.sounding[static_cast<std::size_t>(i)]; };
  std::vector<Evidence>& ev = ranked.ev;
  if (ev.empty()) return a;
  if (ranked.noTune) {
    a.likeliest = ev.front().voice();
    Verdict none;
    none.kind = Verdict::Kind::NoTune;
    none.accompaniment = accompanimentOf(ev);
    a.why = whyText(none);
    return a;
  }
  for (Evidence& e : ev) e.f = features(sounding(e.voice()), song.division);
  // Equals: voices that move in the same rhythm (a duet, a harmony section,
  // backing vocals a third away). Of them, the one whose name says tune
  // carries it, else the top one, unless its name says accompaniment.
  bool equals = false;
  {
    const auto sameAs = [&](const Evidence& x, const Evidence& y) {
      return sameRhythm(sounding(x.voice()), sounding(y.voice()), song.division) >= 0.7 &&
             sameRhythm(sounding(y.voice()), sounding(x.voice()), song.division) >= 0.7;
    };
    std::vector<std::size_t> set = {0};
    for (std::size_t k = 1; k < ev.size() && k < kRivals; ++k)
      if (ev[k].f.chordShare < kChordy && ev[0].f.chordShare < kChordy && ev[k].score >= ev[0].score - kEqualsMargin &&
          std::abs(ev[k].f.meanKey - ev[0].f.meanKey) >= 1 && sameAs(ev[k], ev[0]))
        set.push_back(k);
    std::size_t named = 0, pick = 0;
    for (const std::size_t k : set) named += ev[k].name() > 0;
    const auto better = [&](std::size_t x, std::size_t y) {
      if (named == 1 && (ev[x].name() > 0) != (ev[y].name() > 0)) return ev[x].name() > 0;
      if ((ev[x].name() < 0) != (ev[y].name() < 0)) return ev[x].name() >= 0;
      return ev[x].f.meanKey > ev[y].f.meanKey;
    };
    for (const std::size_t k : set)
      if (better(k, pick)) pick = k;
    // Only the top of them is called so.
    for (const std::size_t k : set) equals = equals || (k != pick && ev[k].f.meanKey < ev[pick].f.meanKey);
    equals = equals && std::all_of(set.begin(), set.end(), [&](std::size_t k) { return ev[k].f.meanKey <= ev[pick].f.meanKey; });
    std::rotate(ev.begin(), ev.begin() + static_cast<std::ptrdiff_t>(pick), ev.begin() + static_cast<std::ptrdiff_t>(pick) + 1);
  }
  const Evidence& best = ev.front();
  const Voice& bv = song.voices[static_cast<std::size_t>(best.voice())];

  // Voices that take turns: each fills the other's silence and goes on at
  // about the same pitch, while hardly ever sounding together.
  std::vector<int> turns = {best.voice()};
  std::vector<Note> merged = sounding(best.voice());
  double mergedMean = best.f.meanKey;
  for (bool grown = true; grown && turns.size() < 4;) {
    grown = false;
    const Evidence* add = nullptr;
    const Moving tuneMoves(merged, song.division);
    for (std::size_t k = 0; k < ev.size() && k < kRivals; ++k) {
      const Evidence& e = ev[k];
      if (std::find(turns.begin(), turns.end(), e.voice()) != turns.end()) continue;
      if (e.f.chordShare >= kChordy || e.score < 0 || e.name() < 0) continue;
      // About the same pitch, or handed on an octave away.
      const double apart = std::abs(e.f.meanKey - mergedMean);
      if (apart > 10 && std::abs(apart - 12) > 4) continue;
      const Moving moves(sounding(e.voice()), song.division);
      if (breakBetween(tuneMoves, moves) || !keepsPace(tuneMoves, moves)) continue;
      if (!takesTurns(merged, sounding(e.voice()), song.division) && !takesBlocks(tuneMoves, moves)) continue;
      if (!add || e.score > add->score) add = &e;
    }
    if (add) {
      const auto& more = sounding(add->voice());
      mergedMean = (mergedMean * static_cast<double>(merged.size()) + add->f.meanKey * static_cast<double>(more.size())) /
                   static_cast<double>(merged.size() + more.size());
      merged.insert(merged.end(), more.begin(), more.end());
      std::sort(merged.begin(), merged.end(), [](const Note& x, const Note& y) {
        return x.start != y.start ? x.start < y.start : x.key < y.key;
      });
      turns.push_back(add->voice());
      grown = true;
    }
  }

  Verdict verdict;
  if (turns.size() > 1) {
    std::sort(turns.begin(), turns.end());
    a.list.push_back({turns, Line::Whole});
    a.entry = static_cast<int>(a.list.size()) - 1;
    verdict.kind = Verdict::Kind::Turns;
  } else if (const auto line = tuneLine(sounding(best.voice()), song.division, best.f,
                                        best.f.chordShare >= kChordy ? othersOf(song, {best.voice()}) : std::vector<Note>());
             line != Line::Whole) {
    const auto& notes = sounding(best.voice());
    const bool mid = line == Line::Middle;
    const auto f = features(mid ? middleLine(notes, song.division, othersOf(song, {best.voice()}))
                                : upperLine(notes, song.division),
                            song.division);
    a.list.push_back({{best.voice()}, line});
    a.entry = static_cast<int>(a.list.size()) - 1;
    verdict.kind = Verdict::Kind::Line;
    verdict.line = line;
    verdict.lineMovesByStep = f.stepShare >= 0.5;
  } else {
    a.entry = best.voice();
  }
  if (turns.size() == 1) {
    verdict.signs = tuneSigns(*best.v);
    // The voice's measures need not hold of a line within it; its name and
    // its words do.
    if (verdict.kind == Verdict::Kind::Line)
      std::erase_if(verdict.signs, [](TuneSign s) { return s != TuneSign::Name && s != TuneSign::Lyrics; });
    verdict.trackName = bv.trackName;
    verdict.highestOfEquals = equals;
    verdict.onlyVoice = ev.size() == 1 && verdict.kind == Verdict::Kind::Voice;
  }
  a.likeliest = a.entry;
  a.why = whyText(verdict);
  return a;
}

}  // namespace

std::vector<Note> upperLine(const std::vector<Note>& notes, int division) {
  // The top note of each onset, but what starts under a line note that
  // still sounds is accompaniment, and so is a chord struck during it.
  const std::int64_t tol = std::max(1, division / 8);
  std::vector<Note> out;
  out.reserve(notes.size());  // made once: growing by doubling touches twice the memory
  forEachGroup(notes, division, [&](const OnsetGroup& g) {
    const Note* top = &notes[g.first];
    for (std::size_t k = g.first + 1; k < g.last; ++k)
      if (notes[k].key > top->key || (notes[k].key == top->key && notes[k].end > top->end)) top = &notes[k];
    if (!out.empty() && out.back().end > g.start + tol && (g.last - g.first > 1 || top->key <= out.back().key))
      return;
    Note n = *top;
    n.start = g.start;
    out.push_back(n);
  });
  return out;
}

std::vector<const std::vector<Note>*> soundingVoices(const Song& song, std::vector<std::vector<Note>>& owned) {
  owned.assign(song.voices.size(), {});
  std::vector<const std::vector<Note>*> out(song.voices.size());
  for (std::size_t i = 0; i < song.voices.size(); ++i) {
    const auto& notes = song.voices[i].notes;
    out[i] = &notes;
    if (std::any_of(notes.begin(), notes.end(), [](const Note& n) { return n.end <= n.start; })) {
      owned[i] = soundingNotes(notes);
      out[i] = &owned[i];
    }
  }
  return out;
}

std::vector<Note> choiceNotes(const Song& song, const Choice& choice) {
  std::vector<Note> notes;
  for (const int v : choice.voices) {
    const auto s = soundingNotes(song.voices[static_cast<std::size_t>(v)].notes);
    notes.insert(notes.end(), s.begin(), s.end());
  }
  if (choice.voices.size() > 1)
    std::sort(notes.begin(), notes.end(), [](const Note& x, const Note& y) {
      return x.start != y.start ? x.start < y.start : x.key < y.key;
    });
  if (choice.line == Line::Upper) return upperLine(notes, song.division);
  if (choice.line == Line::Middle) return middleLine(notes, song.division, othersOf(song, choice.voices));
  return notes;
}

std::vector<Choice> choices(const Song& song) { return analyse(song).list; }

Suggestion suggest(const Song& song) { return analyse(song); }

bool suggestsNoTune(const Song& song) {
  const VoiceMeasures measures(song);
  if (measures.size() < 2) return false;
  // When no voice strikes as seldom as a pad, any voice that scores 0 or
  // more shows that the likeliest does too: the tune is there, and the
  // other voices need not be weighed. The highest line is the likeliest to
  // show it.
  bool seldom = false;
  for (std::size_t k = 0; k < measures.size() && !seldom; ++k) seldom = strikesSeldom(measures.notes(k), song.division);
  if (!seldom) {
    std::size_t top = 0;
    for (std::size_t k = 1; k < measures.size(); ++k)
      if (measures.meanKey(k) > measures.meanKey(top)) top = k;
    if (modelScore(measures.measure(top)) >= 0) return false;
  }
  return rank(song, measures).noTune;
}

int suggestVoice(const Song& song) { return analyse(song).entry; }

}  // namespace notenlotse::melody
