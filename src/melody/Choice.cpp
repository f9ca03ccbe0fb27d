// Which voice is the tune a listener would hum. The weights and reasons are
// tabled at the top of Prepare.cpp; here is how the evidence is gathered.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <map>

#include "melody/Detail.h"
#include "melody/Melody.h"

namespace notenlotse::melody {
namespace {

constexpr double kChordy = 0.15;  // share of chords from which a voice offers its tune line
// Rivals of the best voice compared pairwise (equals, turns), starting keys
// of a middle line and words tracks looked at: enough for any song, and a
// file of thousands of one-note tracks can't make the choice quadratic.
constexpr std::size_t kRivals = 16, kStarts = 12, kWordTracks = 4;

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

// +1 for a name that says tune, -1 for one that says accompaniment.
int nameEvidence(const std::string& name) {
  std::vector<std::string> words;
  std::string w;
  for (const char c : name + " ") {
    if (std::isalnum(static_cast<unsigned char>(c))) {
      w += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    } else if (!w.empty()) {
      words.push_back(w);
      w.clear();
    }
  }
  static const char* const kAgainst[] = {"chord", "comp", "bass", "drum", "pad", "string", "arp", "accomp",
                                         "rhythm", "backing", "begleit", "akkord", "schlag", "harmon"};
  static const char* const kFor[] = {"melody", "melodie", "vocal", "vocals", "voice", "gesang", "singer",
                                     "solo", "lead", "tune", "soprano", "sopran", "rh", "lyric"};
  int evidence = 0;
  // "Voice 2", "Vocal 3": one of several parts, not the one that leads.
  for (const auto& word : words)
    if (word.size() == 1 && word[0] >= '2' && word[0] <= '9') return 0;
  for (const auto& word : words) {
    for (const char* a : kAgainst) {
      const std::string s = a;
      // "comp", "pad", "bass" and "arp" are whole words; the rest also begin one.
      const bool whole = s == "comp" || s == "pad" || s == "bass" || s == "arp";
      if (whole ? word == s || word == s + "s" : word.rfind(s, 0) == 0) return -1;
    }
    for (const char* f : kFor)
      if (word == f) evidence = 1;
  }
  if (name.find("ight hand") != std::string::npos || name.find("ight Hand") != std::string::npos) evidence = 1;
  return evidence;
}

// Share of `lyrics` that fall on an onset of `notes` and of onsets that
// carry a syllable, the smaller of the two: a busy accompaniment meets
// every syllable, but most of its onsets have none.
double lyricsMatch(const std::vector<Note>& notes, const std::vector<std::int64_t>& lyrics, int division) {
  if (lyrics.empty() || notes.empty()) return 0;
  const std::int64_t tol = std::max(1, division / 8);
  std::vector<std::int64_t> onsets;
  for (const auto& n : notes)
    if (onsets.empty() || n.start > onsets.back()) onsets.push_back(n.start);
  const auto near = [tol](const std::vector<std::int64_t>& in, std::int64_t t) {
    const auto it = std::lower_bound(in.begin(), in.end(), t - tol);
    return it != in.end() && *it <= t + tol;
  };
  std::vector<std::int64_t> sorted = lyrics;
  std::sort(sorted.begin(), sorted.end());
  int a = 0, b = 0;
  for (const auto t : sorted) a += near(onsets, t);
  for (const auto t : onsets) b += near(sorted, t);
  return std::min(static_cast<double>(a) / static_cast<double>(sorted.size()),
                  static_cast<double>(b) / static_cast<double>(onsets.size()));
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

std::vector<Note> middleLine(const std::vector<Note>& notes, int division) {
  // From each key of the first few onsets, and keep the most tune-like.
  std::vector<int> starts;
  int groups = 0;
  forEachGroup(notes, division, [&](const OnsetGroup& g) {
    if (++groups > 8) return;
    for (std::size_t k = g.first; k < g.last; ++k)
      if (starts.size() < kStarts && std::find(starts.begin(), starts.end(), notes[k].key) == starts.end())
        starts.push_back(notes[k].key);
  });
  std::vector<Note> best;
  double bestScore = -1;
  for (const int key : starts) {
    auto line = trackedLine(notes, division, key);
    const auto f = features(line, division);
    // A line that leaves out most of the voice's onsets is a fragment.
    const double score = f.melodic() + 2.0 * static_cast<double>(line.size()) / groups;
    if (score > bestScore) bestScore = score, best = std::move(line);
  }
  return best;
}

// Whether a voice with chords offers a tune line of its own, and which:
// only when the line differs from the top notes that the whole voice gives.
Line tuneLine(const std::vector<Note>& notes, int division, const Features& f) {
  const auto groups = static_cast<std::size_t>(f.lineNotes);
  if (f.chordShare < kChordy || groups < 8) return Line::Whole;
  const auto upper = upperLine(notes, division), middle = middleLine(notes, division);
  const auto fu = features(upper, division), fm = features(middle, division);
  if (fm.melodic() > fu.melodic() + 0.3 && fm.meanKey + 2 < fu.meanKey) return Line::Middle;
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

struct Evidence {
  int voice = -1;
  Features f;
  int name = 0;
  double lyrics = 0;
  double registerRank = 0;
  double density = 0;
  double lineBonus = 0;  // a voice with chords scored by its tune line
  double score = 0;
};


std::string joinReasons(const std::vector<std::string>& r) {
  std::string out;
  for (std::size_t i = 0; i < r.size(); ++i) out += (i == 0 ? "" : i + 1 == r.size() ? " und " : ", ") + r[i];
  return out;
}

Suggestion analyse(const Song& song) {
  Suggestion a;
  const int count = static_cast<int>(song.voices.size());
  for (int i = 0; i < count; ++i) a.list.push_back({{i}, Line::Whole});
  std::vector<Evidence> ev;
  // The voices' notes without those of no length; copied only where there are such.
  std::vector<std::vector<Note>> owned(song.voices.size());
  std::vector<const std::vector<Note>*> soundingOf(song.voices.size());
  for (int i = 0; i < count; ++i) {
    const Voice& v = song.voices[static_cast<std::size_t>(i)];
    soundingOf[static_cast<std::size_t>(i)] = &v.notes;
    if (std::any_of(v.notes.begin(), v.notes.end(), [](const Note& n) { return n.end <= n.start; })) {
      owned[static_cast<std::size_t>(i)] = soundingNotes(v.notes);
      soundingOf[static_cast<std::size_t>(i)] = &owned[static_cast<std::size_t>(i)];
    }
  }
  const auto sounding = [&](int i) -> const std::vector<Note>& { return *soundingOf[static_cast<std::size_t>(i)]; };
  for (int i = 0; i < count; ++i) {
    const Voice& v = song.voices[static_cast<std::size_t>(i)];
    if (v.drums()) continue;
    const auto& notes = sounding(i);
    if (notes.empty()) continue;
    Evidence e;
    e.voice = i;
    e.f = features(notes, song.division);
    e.name = nameEvidence(v.trackName);
    e.lyrics = lyricsMatch(notes, v.lyrics, song.division);
    for (std::size_t w = 0; w < song.words.size() && w < kWordTracks; ++w)
      e.lyrics = std::max(e.lyrics, lyricsMatch(notes, song.words[w].onsets, song.division));
    if (e.f.chordShare >= kChordy) {
      const auto line = features(upperLine(notes, song.division), song.division);
      e.lineBonus = std::max(0.0, line.melodic() - 1.5 - (e.f.melodic() - 3 * e.f.chordShare));
    }
    ev.push_back(e);
  }
  if (ev.empty()) return a;
  double low = 1e9, high = -1e9;
  int most = 1;
  for (const auto& e : ev) {
    low = std::min(low, e.f.meanKey), high = std::max(high, e.f.meanKey);
    most = std::max(most, e.f.lineNotes);
  }
  for (auto& e : ev) {
    e.registerRank = high > low ? (e.f.meanKey - low) / (high - low) : 1;
    e.density = static_cast<double>(e.f.lineNotes) / most;
    e.score = 3 * e.name + 3 * (e.lyrics >= 0.5 ? e.lyrics : 0) + e.f.melodic() - 3 * e.f.chordShare + e.lineBonus +
              0.8 * e.registerRank + 0.5 * e.density;
  }
  std::sort(ev.begin(), ev.end(), [](const Evidence& x, const Evidence& y) {
    return x.score != y.score ? x.score > y.score : x.voice < y.voice;
  });
  // Equals: voices that move in the same rhythm (a duet, a harmony section,
  // backing vocals a third away) carry the tune in the top one.
  bool equals = false;
  for (bool moved = true; moved;) {
    moved = false;
    for (std::size_t k = 1; k < ev.size() && k < kRivals; ++k) {
      const Evidence& e = ev[k];
      if (e.f.meanKey < ev[0].f.meanKey + 1 || e.f.chordShare >= kChordy || e.name < 0 ||
          e.score < ev[0].score - 2.0 || sameRhythm(sounding(e.voice), sounding(ev[0].voice), song.division) < 0.7 ||
          sameRhythm(sounding(ev[0].voice), sounding(e.voice), song.division) < 0.7)
        continue;
      std::rotate(ev.begin(), ev.begin() + static_cast<std::ptrdiff_t>(k), ev.begin() + static_cast<std::ptrdiff_t>(k) + 1);
      equals = moved = true;
      break;
    }
  }
  for (std::size_t k = 1; k < ev.size() && k < kRivals && !equals; ++k)
    equals = ev[k].f.meanKey + 1 <= ev[0].f.meanKey && ev[k].f.chordShare < kChordy &&
             sameRhythm(sounding(ev[k].voice), sounding(ev[0].voice), song.division) >= 0.7 &&
             sameRhythm(sounding(ev[0].voice), sounding(ev[k].voice), song.division) >= 0.7;
  const Evidence& best = ev.front();
  const Voice& bv = song.voices[static_cast<std::size_t>(best.voice)];

  // Voices that take turns: each fills the other's silence and goes on at
  // about the same pitch, while hardly ever sounding together.
  std::vector<int> turns = {best.voice};
  std::vector<Note> merged = sounding(best.voice);
  double mergedMean = best.f.meanKey;
  for (bool grown = true; grown && turns.size() < 4;) {
    grown = false;
    std::vector<std::pair<std::int64_t, std::int64_t>> time;
    const Evidence* add = nullptr;
    for (std::size_t k = 0; k < ev.size() && k < kRivals; ++k) {
      const Evidence& e = ev[k];
      if (std::find(turns.begin(), turns.end(), e.voice) != turns.end()) continue;
      if (e.f.chordShare >= kChordy || e.score < best.score - 3.0 || e.name < 0) continue;
      if (std::abs(e.f.meanKey - mergedMean) > 10) continue;
      if (time.empty()) time = soundingTime(merged);
      const auto other = soundingTime(sounding(e.voice));
      const std::int64_t both = overlap(time, other), t = total(time), o = total(other);
      if (o == 0 || both * 10 > std::min(t, o)) continue;
      // One voice goes on where the other stops, more than once.
      std::vector<std::pair<std::int64_t, int>> onsets;
      for (const auto& n : merged) onsets.emplace_back(n.start, 0);
      for (const auto& n : sounding(e.voice)) onsets.emplace_back(n.start, 1);
      std::sort(onsets.begin(), onsets.end());
      int handovers = 0;
      for (std::size_t i = 1; i < onsets.size(); ++i) handovers += onsets[i].second != onsets[i - 1].second;
      if (handovers < 2) continue;
      if (!add || e.score > add->score) add = &e;
    }
    if (add) {
      const auto& more = sounding(add->voice);
      mergedMean = (mergedMean * static_cast<double>(merged.size()) + add->f.meanKey * static_cast<double>(more.size())) /
                   static_cast<double>(merged.size() + more.size());
      merged.insert(merged.end(), more.begin(), more.end());
      std::sort(merged.begin(), merged.end(), [](const Note& x, const Note& y) {
        return x.start != y.start ? x.start < y.start : x.key < y.key;
      });
      turns.push_back(add->voice);
      grown = true;
    }
  }

  std::vector<std::string> why;
  if (turns.size() > 1) {
    std::sort(turns.begin(), turns.end());
    a.list.push_back({turns, Line::Whole});
    a.entry = static_cast<int>(a.list.size()) - 1;
    why.push_back("sich mit der Melodie abwechseln: eine setzt fort, wo die andere aufhört");
  } else if (const auto line = tuneLine(sounding(best.voice), song.division, best.f);
             line != Line::Whole) {
    const auto& notes = sounding(best.voice);
    const bool mid = line == Line::Middle;
    const auto fu = features(upperLine(notes, song.division), song.division);
    const auto fm = mid ? features(middleLine(notes, song.division), song.division) : fu;
    a.list.push_back({{best.voice}, line});
    a.entry = static_cast<int>(a.list.size()) - 1;
    const Features& f = mid ? fm : fu;
    if (f.stepShare >= 0.5) why.push_back(std::string(mid ? "ihre Mittelstimme" : "ihre Oberstimme") +
                                          " sich meist schrittweise bewegt");
    else why.push_back(std::string("ihre ") + (mid ? "Mittelstimme" : "Oberstimme") + " die Melodie trägt");
    why.push_back("die Akkorde " + std::string(mid ? "um sie herum" : "darunter") + " Begleitung sind");
  } else {
    a.entry = best.voice;
  }
  if (turns.size() == 1) {
    if (best.name > 0) why.insert(why.begin(), "„" + bv.trackName + "“ heißt");
    if (best.lyrics >= 0.5) why.push_back("den Liedtext trägt");
    if (equals) why.push_back("die höchste von gleichwertigen Stimmen ist");
    if (best.f.chordShare < kChordy) {
      if (best.f.stepShare >= 0.5) why.push_back("sich meist schrittweise bewegt");
      if (best.f.rhythm >= 1.2) why.push_back("einen abwechslungsreichen Rhythmus hat");
      if (!bv.chords) why.push_back("fast nur einzelne Töne spielt");
    }
    if (ev.size() == 1 && a.entry == best.voice) why.assign(1, "die einzige Stimme außer dem Schlagzeug ist");
    if (why.size() > 3) why.resize(3);
    if (why.empty()) why.push_back("von allen Stimmen am ehesten wie eine Melodie verläuft");
  }
  const bool line = a.list[static_cast<std::size_t>(a.entry)].line != Line::Whole;
  a.why = (line ? "" : "sie ") + joinReasons(why);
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
  if (choice.line == Line::Middle) return middleLine(notes, song.division);
  return notes;
}

std::vector<Choice> choices(const Song& song) { return analyse(song).list; }

Suggestion suggest(const Song& song) { return analyse(song); }

int suggestVoice(const Song& song) { return analyse(song).entry; }

std::string choiceNumber(const Choice& choice) {
  std::string out;
  for (const int v : choice.voices) out += (out.empty() ? "" : "+") + std::to_string(v + 1);
  return out;
}

std::string choiceLine(const Song& song, const std::vector<Choice>& list, int index) {
  const Choice& c = list[static_cast<std::size_t>(index)];
  if (c.line == Line::Whole && c.voices.size() == 1)
    return voiceLine(song.voices[static_cast<std::size_t>(c.voices[0])], index + 1);
  const auto notes = choiceNotes(song, c);
  int low = 127, high = 0;
  for (const auto& n : notes) low = std::min(low, n.key), high = std::max(high, n.key);
  const std::string what = c.voices.size() > 1 ? "Stimmen " + choiceNumber(c) + " im Wechsel"
                           : "Stimme " + choiceNumber(c) + (c.line == Line::Upper ? ", Oberstimme" : ", Mittelstimme");
  return std::to_string(index + 1) + "  " + what + ": " + std::to_string(notes.size()) +
         (notes.size() == 1 ? " Note" : " Noten") + (notes.empty() ? "" : ", " + pitchName(low) + "–" + pitchName(high));
}

}  // namespace notenlotse::melody
