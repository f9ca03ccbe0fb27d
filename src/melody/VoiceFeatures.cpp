#include "melody/VoiceFeatures.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <queue>
#include <tuple>

#include "melody/Detail.h"

namespace notenlotse::melody {
namespace {

constexpr std::size_t kWordTracks = 4;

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

double share(std::size_t part, std::size_t whole) {
  return whole ? static_cast<double>(part) / static_cast<double>(whole) : 0;
}

double percentile(std::vector<int> v, double p) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[static_cast<std::size_t>(p * static_cast<double>(v.size() - 1))];
}

// The measures of one voice that need no other voice.
void ownFeatures(VoiceFeatures& f, const std::vector<Note>& notes, const std::vector<Note>& line, int division,
                 std::int64_t songStart, std::int64_t songEnd) {
  auto& x = f.x;
  using I = VoiceFeatures;
  // Onsets struck together and the intervals of their top notes.
  int groups = 0, chords = 0, steps = 0, leaps = 0, repeats = 0, prevKey = 0;
  forEachGroup(notes, division, [&](const OnsetGroup& g) {
    int top = notes[g.first].key;
    bool chord = false;
    for (std::size_t k = g.first + 1; k < g.last; ++k) {
      chord = chord || notes[k].key != notes[g.first].key;
      top = std::max(top, notes[k].key);
    }
    chords += chord;
    if (groups > 0) {
      const int d = std::abs(top - prevKey);
      repeats += d == 0;
      steps += d > 0 && d <= 2;
      leaps += d > 7;
    }
    prevKey = top;
    ++groups;
  });
  x[I::Chords] = share(static_cast<std::size_t>(chords), static_cast<std::size_t>(groups));
  const auto intervals = static_cast<std::size_t>(std::max(0, groups - 1));
  x[I::Steps] = share(static_cast<std::size_t>(steps), intervals) + 0.5 * share(static_cast<std::size_t>(repeats), intervals);
  x[I::Leaps] = share(static_cast<std::size_t>(leaps), intervals);
  x[I::Repeats] = share(static_cast<std::size_t>(repeats), intervals);

  const std::size_t n = line.size();
  f.lineNotes = static_cast<int>(n);
  x[I::TopShare] = share(n, notes.size());
  double sum = 0;
  std::vector<int> keys;
  keys.reserve(n);
  for (const auto& note : line) sum += note.key, keys.push_back(note.key);
  f.meanKey = n ? sum / static_cast<double>(n) : 0;
  x[I::Range] = (percentile(keys, 0.9) - percentile(keys, 0.1)) / 12.0;
  int classes = 0;
  for (int pc = 0; pc < 12; ++pc)
    classes += std::any_of(keys.begin(), keys.end(), [pc](int k) { return k % 12 == pc; });
  x[I::PitchClasses] = classes / 12.0;

  // Distances between onsets, on a grid of a twelfth of a beat.
  const std::int64_t grid = std::max(1, division / 12);
  std::vector<std::int64_t> iois;
  double lengths = 0, distances = 0;
  std::size_t longNotes = 0;
  for (std::size_t i = 0; i < n; ++i) {
    longNotes += line[i].end - line[i].start >= 2 * static_cast<std::int64_t>(division);
    if (i + 1 == n) continue;
    const std::int64_t d = line[i + 1].start - line[i].start;
    if (d <= 4 * static_cast<std::int64_t>(division)) {
      iois.push_back((d + grid / 2) / grid);
      lengths += static_cast<double>(line[i].end - line[i].start);
      distances += static_cast<double>(d);
    }
  }
  x[I::LongNotes] = share(longNotes, n);
  x[I::Legato] = distances > 0 ? std::min(2.0, lengths / distances) : 1;
  if (!iois.empty()) {
    std::map<std::int64_t, int> counts;
    for (const auto d : iois) ++counts[d];
    int commonest = 0;
    for (const auto& [d, c] : counts) {
      const double p = static_cast<double>(c) / static_cast<double>(iois.size());
      x[I::Rhythm] -= p * std::log2(p);
      commonest = std::max(commonest, c);
    }
    x[I::Rhythm] = std::min(3.0, x[I::Rhythm]);
    x[I::EvenRhythm] = share(static_cast<std::size_t>(commonest), iois.size());
    std::vector<std::int64_t> sorted = iois;
    std::nth_element(sorted.begin(), sorted.begin() + static_cast<std::ptrdiff_t>(sorted.size() / 2), sorted.end());
    const double median = static_cast<double>(std::max<std::int64_t>(1, sorted[sorted.size() / 2])) / 12.0;
    x[I::Speed] = std::clamp(std::log2(median), -3.0, 3.0);
  }

  // Onsets on a sixteenth grid from the song's start: the same figure a
  // beat-multiple later, on the beat or off it.
  const std::int64_t sixteenth = std::max(1, division / 4);
  std::map<std::int64_t, int> at;
  for (const auto& note : line) at.emplace((note.start - songStart + sixteenth / 2) / sixteenth, note.key);
  std::size_t offbeat = 0;
  for (const auto& [q, key] : at) offbeat += q % 4 != 0;
  x[I::Offbeat] = share(offbeat, at.size());
  if (!at.empty()) {
    const std::int64_t last = at.rbegin()->first;
    for (const int beats : {2, 3, 4}) {
      const std::int64_t lag = 4 * beats;
      std::size_t asked = 0, rhythm = 0, pitch = 0;
      for (const auto& [q, key] : at) {
        if (q + lag > last) break;
        ++asked;
        const auto it = at.find(q + lag);
        rhythm += it != at.end();
        pitch += it != at.end() && it->second == key;
      }
      x[I::Figure] = std::max(x[I::Figure], share(rhythm, asked));
      x[I::PitchFigure] = std::max(x[I::PitchFigure], share(pitch, asked));
    }
  }

  // Four-note shapes, in intervals and distances: motifs that come back.
  if (n >= 8) {
    using Shape = std::tuple<int, int, int, std::int64_t, std::int64_t, std::int64_t>;
    std::map<Shape, int> shapes;
    std::vector<Shape> seq;
    for (std::size_t i = 0; i + 3 < n; ++i) {
      const auto q = [&](std::size_t k) { return (line[k + 1].start - line[k].start + grid / 2) / grid; };
      seq.emplace_back(line[i + 1].key - line[i].key, line[i + 2].key - line[i + 1].key, line[i + 3].key - line[i + 2].key,
                       q(i), q(i + 1), q(i + 2));
      ++shapes[seq.back()];
    }
    std::size_t again = 0;
    for (const auto& s : seq) again += shapes[s] > 1;
    x[I::Motifs] = share(again, seq.size());
  }

  // Breaths: a four-bar span of the voice with a rest of an eighth or more,
  // or a note of two beats or more.
  const std::int64_t bar = 4 * static_cast<std::int64_t>(division);
  if (n > 0) {
    std::map<std::int64_t, bool> spans;
    for (std::size_t i = 0; i < n; ++i) {
      const std::int64_t span = (line[i].start - songStart) / (4 * bar);
      bool& breath = spans[span];
      const std::int64_t length = line[i].end - line[i].start;
      const std::int64_t gap = i + 1 < n ? line[i + 1].start - line[i].end : 0;
      breath = breath || length >= 2 * static_cast<std::int64_t>(division) || gap >= division / 2;
    }
    std::size_t breaths = 0;
    for (const auto& [span, breath] : spans) breaths += breath;
    x[I::Phrases] = share(breaths, spans.size());
  }

  // Bars in which the voice sounds, and where it enters.
  const std::int64_t bars = std::max<std::int64_t>(1, (songEnd - songStart + bar - 1) / bar);
  std::vector<bool> sounds(static_cast<std::size_t>(bars), false);
  for (const auto& note : notes)
    for (std::int64_t b = (note.start - songStart) / bar; b < bars && b * bar + songStart < note.end; ++b)
      sounds[static_cast<std::size_t>(b)] = true;
  x[I::Presence] = share(static_cast<std::size_t>(std::count(sounds.begin(), sounds.end(), true)), sounds.size());
  x[I::LateStart] = songEnd > songStart && !notes.empty()
                        ? static_cast<double>(notes.front().start - songStart) / static_cast<double>(songEnd - songStart)
                        : 0;
}

// For every voice, the share of its line's onsets whose pitch class sounds
// in another voice at that moment: one sweep over all notes of all voices.
void chordTones(std::vector<VoiceFeatures>& out, const std::vector<std::vector<Note>>& notes,
                const std::vector<std::vector<Note>>& lines, int division) {
  struct Event {
    std::int64_t time;
    int kind;  // 0 a note starts sounding, 1 a line onset asks
    std::size_t who, index;
  };
  const std::int64_t tol = std::max(1, division / 8);
  std::vector<Event> events;
  for (std::size_t v = 0; v < notes.size(); ++v) {
    for (std::size_t i = 0; i < notes[v].size(); ++i) events.push_back({notes[v][i].start - tol, 0, v, i});
    for (std::size_t i = 0; i < lines[v].size(); ++i) events.push_back({lines[v][i].start, 1, v, i});
  }
  std::sort(events.begin(), events.end(), [](const Event& a, const Event& b) {
    return std::tie(a.time, a.kind) < std::tie(b.time, b.kind);
  });
  std::array<int, 12> total{};
  std::vector<std::array<int, 12>> own(notes.size(), std::array<int, 12>{});
  using Ending = std::tuple<std::int64_t, std::size_t, int>;  // end, voice, pitch class
  std::priority_queue<Ending, std::vector<Ending>, std::greater<>> sounding;
  std::vector<std::size_t> hits(notes.size(), 0);
  for (const auto& e : events) {
    while (!sounding.empty() && std::get<0>(sounding.top()) <= e.time) {
      const auto [end, v, pc] = sounding.top();
      sounding.pop();
      --total[static_cast<std::size_t>(pc)], --own[v][static_cast<std::size_t>(pc)];
    }
    if (e.kind == 0) {
      const Note& n = notes[e.who][e.index];
      const int pc = n.key % 12;
      ++total[static_cast<std::size_t>(pc)], ++own[e.who][static_cast<std::size_t>(pc)];
      sounding.emplace(n.end, e.who, pc);
    } else {
      const auto pc = static_cast<std::size_t>(lines[e.who][e.index].key % 12);
      hits[e.who] += total[pc] - own[e.who][pc] > 0;
    }
  }
  for (std::size_t v = 0; v < out.size(); ++v)
    out[v].x[VoiceFeatures::ChordTones] = share(hits[v], lines[v].size());
}

}  // namespace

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

std::vector<VoiceFeatures> voiceFeatures(const Song& song) {
  std::vector<VoiceFeatures> out;
  std::vector<std::vector<Note>> notes, lines;
  std::int64_t start = INT64_MAX, end = INT64_MIN;
  for (std::size_t i = 0; i < song.voices.size(); ++i) {
    const Voice& v = song.voices[i];
    if (v.drums()) continue;
    std::vector<Note> sounding;
    sounding.reserve(v.notes.size());
    for (const auto& n : v.notes)
      if (n.end > n.start) sounding.push_back(n);
    if (sounding.empty()) continue;
    for (const auto& n : sounding) start = std::min(start, n.start), end = std::max(end, n.end);
    VoiceFeatures f;
    f.voice = static_cast<int>(i);
    lines.push_back(upperLine(sounding, song.division));
    notes.push_back(std::move(sounding));
    out.push_back(f);
  }
  if (out.empty()) return out;
  double low = 1e9, high = -1e9, meanOfMeans = 0;
  int most = 1;
  for (std::size_t k = 0; k < out.size(); ++k) {
    VoiceFeatures& f = out[k];
    const Voice& v = song.voices[static_cast<std::size_t>(f.voice)];
    ownFeatures(f, notes[k], lines[k], song.division, start, end);
    f.x[VoiceFeatures::Name] = nameEvidence(v.trackName);
    double lyrics = lyricsMatch(notes[k], v.lyrics, song.division);
    for (std::size_t w = 0; w < song.words.size() && w < kWordTracks; ++w)
      lyrics = std::max(lyrics, lyricsMatch(notes[k], song.words[w].onsets, song.division));
    f.x[VoiceFeatures::Lyrics] = lyrics >= 0.5 ? lyrics : 0;
    low = std::min(low, f.meanKey), high = std::max(high, f.meanKey);
    most = std::max(most, f.lineNotes);
    meanOfMeans += f.meanKey;
  }
  meanOfMeans /= static_cast<double>(out.size());
  for (auto& f : out) {
    f.x[VoiceFeatures::Register] = high > low ? (f.meanKey - low) / (high - low) : 1;
    f.x[VoiceFeatures::Lowest] = out.size() > 1 && f.meanKey == low;
    f.x[VoiceFeatures::Highest] = out.size() > 1 && f.meanKey == high;
    f.x[VoiceFeatures::Density] = static_cast<double>(f.lineNotes) / most;
    f.x[VoiceFeatures::Height] = (f.meanKey - meanOfMeans) / 12.0;
  }
  chordTones(out, notes, lines, song.division);
  return out;
}

}  // namespace notenlotse::melody
