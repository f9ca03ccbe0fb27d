#include "melody/VoiceFeatures.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <bit>
#include <climits>
#include <cstdint>
#include <iterator>
#include <queue>
#include <tuple>
#include <utility>

#include "melody/Detail.h"

namespace notenlotse::melody {
namespace {

constexpr std::size_t kWordTracks = 4;
constexpr std::size_t kSample = 2048;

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
  // A track's onsets come in order; only others are copied to be sorted.
  std::vector<std::int64_t> copy;
  if (!std::is_sorted(lyrics.begin(), lyrics.end())) {
    copy = lyrics;
    std::sort(copy.begin(), copy.end());
  }
  const std::vector<std::int64_t>& sorted = copy.empty() ? lyrics : copy;
  int a = 0, b = 0;
  for (const auto t : sorted) a += near(onsets, t);
  for (const auto t : onsets) b += near(sorted, t);
  return std::min(static_cast<double>(a) / static_cast<double>(sorted.size()),
                  static_cast<double>(b) / static_cast<double>(onsets.size()));
}

double share(std::size_t part, std::size_t whole) {
  return whole ? static_cast<double>(part) / static_cast<double>(whole) : 0;
}

// `v` is reordered: the percentiles of one list can be taken one after another.
double percentile(std::vector<int>& v, double p) {
  if (v.empty()) return 0;
  const auto k = v.begin() + static_cast<std::ptrdiff_t>(p * static_cast<double>(v.size() - 1));
  std::nth_element(v.begin(), k, v.end());
  return *k;
}

// The measures of one voice that need no other voice.
// What a voice does shows in its first few thousand notes; a long file's
// voices are judged on those, so that a big file is read as fast as a tool
// that only lists its events. The mean key of a line's sample: one sum,
// so that a voice's mean and the lowest and highest of all compare equal.
double sampleMean(const std::vector<Note>& line) {
  const std::size_t n = std::min(line.size(), kSample);
  double sum = 0;
  for (std::size_t i = 0; i < n; ++i) sum += line[i].key;
  return n ? sum / static_cast<double>(n) : 0;
}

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

  f.lineNotes = static_cast<int>(line.size());
  x[I::TopShare] = share(line.size(), notes.size());
  const std::size_t n = std::min(line.size(), kSample);
  std::vector<int> keys;
  keys.reserve(n);
  for (std::size_t i = 0; i < n; ++i) keys.push_back(line[i].key);
  f.meanKey = sampleMean(line);
  unsigned classes = 0;
  for (const int k : keys) classes |= 1u << (k % 12);
  const double high = percentile(keys, 0.9);
  x[I::Range] = (high - percentile(keys, 0.1)) / 12.0;
  x[I::PitchClasses] = std::popcount(classes) / 12.0;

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
    std::sort(iois.begin(), iois.end());
    std::size_t commonest = 0;
    for (std::size_t i = 0; i < iois.size();) {
      std::size_t k = i + 1;
      while (k < iois.size() && iois[k] == iois[i]) ++k;
      const double p = static_cast<double>(k - i) / static_cast<double>(iois.size());
      x[I::Rhythm] -= p * std::log2(p);
      commonest = std::max(commonest, k - i);
      i = k;
    }
    x[I::Rhythm] = std::min(3.0, x[I::Rhythm]);
    x[I::EvenRhythm] = share(commonest, iois.size());
    const double median = static_cast<double>(std::max<std::int64_t>(1, iois[iois.size() / 2])) / 12.0;
    x[I::Speed] = std::clamp(std::log2(median), -3.0, 3.0);
  }

  // Onsets on a sixteenth grid from the song's start: the same figure a
  // beat-multiple later, on the beat or off it.
  const std::int64_t sixteenth = std::max(1, division / 4);
  // (sixteenth, key), one per sixteenth, the first onset there kept.
  std::vector<std::pair<std::int64_t, int>> at;
  at.reserve(n);
  for (std::size_t i = 0; i < n; ++i) {
    const std::int64_t q = (line[i].start - songStart + sixteenth / 2) / sixteenth;
    if (at.empty() || at.back().first != q) at.emplace_back(q, line[i].key);
  }
  std::size_t offbeat = 0;
  for (const auto& [q, key] : at) offbeat += q % 4 != 0;
  x[I::Offbeat] = share(offbeat, at.size());
  if (!at.empty()) {
    const std::int64_t last = at.back().first;
    for (const int beats : {2, 3, 4}) {
      const std::int64_t lag = 4 * beats;
      std::size_t asked = 0, rhythm = 0, pitch = 0, later = 0;
      for (const auto& [q, key] : at) {
        if (q + lag > last) break;
        ++asked;
        while (at[later].first < q + lag) ++later;
        const bool again = at[later].first == q + lag;
        rhythm += again;
        pitch += again && at[later].second == key;
      }
      x[I::Figure] = std::max(x[I::Figure], share(rhythm, asked));
      x[I::PitchFigure] = std::max(x[I::PitchFigure], share(pitch, asked));
    }
  }

  // Four-note shapes, in intervals and distances: motifs that come back.
  if (n >= 8) {
    // A shape packed into one number: intervals within two octaves and
    // distances within four beats tell every motif worth telling apart.
    const auto interval = [&](std::size_t k) {
      return static_cast<std::uint64_t>(std::clamp(line[k + 1].key - line[k].key, -31, 31) + 31);
    };
    const auto distance = [&](std::size_t k) {
      return static_cast<std::uint64_t>(std::clamp<std::int64_t>((line[k + 1].start - line[k].start + grid / 2) / grid, 0, 255));
    };
    std::vector<std::uint64_t> seq;
    seq.reserve(n - 3);
    for (std::size_t i = 0; i + 3 < n; ++i)
      seq.push_back(interval(i) | interval(i + 1) << 6 | interval(i + 2) << 12 | distance(i) << 18 |
                    distance(i + 1) << 26 | distance(i + 2) << 34);
    std::sort(seq.begin(), seq.end());
    std::size_t again = 0;
    for (std::size_t i = 0; i < seq.size();) {
      std::size_t k = i + 1;
      while (k < seq.size() && seq[k] == seq[i]) ++k;
      if (k - i > 1) again += k - i;
      i = k;
    }
    x[I::Motifs] = share(again, seq.size());
  }

  // Breaths: a four-bar span of the voice with a rest of an eighth or more,
  // or a note of two beats or more.
  const std::int64_t bar = 4 * static_cast<std::int64_t>(division);
  if (n > 0) {
    // Four-bar spans in which the voice plays, in order: one with a breath
    // counts once.
    std::size_t spans = 0, breaths = 0;
    std::int64_t span = -1;
    bool breath = false;
    for (std::size_t i = 0; i < n; ++i) {
      const std::int64_t here = (line[i].start - songStart) / (4 * bar);
      if (here != span) breaths += breath, ++spans, span = here, breath = false;
      const std::int64_t length = line[i].end - line[i].start;
      const std::int64_t gap = i + 1 < n ? line[i + 1].start - line[i].end : 0;
      breath = breath || length >= 2 * static_cast<std::int64_t>(division) || gap >= division / 2;
    }
    breaths += breath;
    x[I::Phrases] = share(breaths, spans);
  }

  // Bars in which the voice sounds, and where it enters.
  // Counted from the notes' spans of bars, never bar by bar: one delta time
  // can put millions of bars into a song.
  const std::int64_t bars = std::max<std::int64_t>(1, (songEnd - songStart + bar - 1) / bar);
  std::int64_t heard = 0, upTo = -1;  // bars counted, and the last of them
  for (const auto& note : notes) {
    const std::int64_t from = std::max(upTo + 1, (note.start - songStart) / bar), to = (note.end - 1 - songStart) / bar;
    if (to >= from) heard += to - from + 1, upTo = to;
  }
  x[I::Presence] = static_cast<double>(heard) / static_cast<double>(bars);
  x[I::LateStart] = songEnd > songStart && !notes.empty()
                        ? static_cast<double>(notes.front().start - songStart) / static_cast<double>(songEnd - songStart)
                        : 0;
}

// For every voice, the share of its line's onsets whose pitch class sounds
// in another voice at that moment: one sweep over all notes of all voices.
void chordTones(std::vector<VoiceFeatures>& out, const std::vector<const std::vector<Note>*>& notes,
                const std::vector<std::vector<Note>>& lines, int division) {
  // Each voice's notes and line are sorted already: the events come in time
  // order from a merge of their heads, notes before the questions of a tick.
  struct Event {
    std::int64_t time;
    int kind;  // 0 a note starts sounding, 1 a line onset asks
    std::size_t who, index;
    bool operator>(const Event& o) const { return std::tie(time, kind, who) > std::tie(o.time, o.kind, o.who); }
  };
  const std::int64_t tol = std::max(1, division / 8);
  const auto at = [&](int kind, std::size_t v, std::size_t i) {
    return Event{kind == 0 ? (*notes[v])[i].start - tol : lines[v][i].start, kind, v, i};
  };
  std::priority_queue<Event, std::vector<Event>, std::greater<>> heads;
  for (std::size_t v = 0; v < notes.size(); ++v) {
    if (!notes[v]->empty()) heads.push(at(0, v, 0));
    if (!lines[v].empty()) heads.push(at(1, v, 0));
  }
  // A pitch class sounds in another voice at t when a note of it that has
  // started ends after t: per class, the latest end of the two voices that
  // hold the latest ends (ends only grow as notes start).
  struct Latest {
    std::int64_t end = INT64_MIN, second = INT64_MIN;
    std::size_t voice = SIZE_MAX, secondVoice = SIZE_MAX;
    void add(std::size_t v, std::int64_t e) {
      if (v == voice) {
        end = std::max(end, e);
      } else if (e > end) {
        second = end, secondVoice = voice;
        end = e, voice = v;
      } else if (v == secondVoice || e > second) {
        second = std::max(v == secondVoice ? second : INT64_MIN, e), secondVoice = v;
      }
    }
    bool otherThan(std::size_t v, std::int64_t t) const { return (voice != v ? end : second) > t; }
  };
  std::array<Latest, 12> latest{};
  std::vector<std::size_t> hits(notes.size(), 0);
  // The same sample of each line as the voice's own measures; the sweep ends
  // with the last question.
  const auto asked = [&](std::size_t v) { return std::min(lines[v].size(), kSample); };
  std::size_t questions = 0;
  for (std::size_t v = 0; v < lines.size(); ++v) questions += asked(v);
  while (questions > 0 && !heads.empty()) {
    const Event e = heads.top();
    heads.pop();
    if (e.index + 1 < (e.kind == 0 ? notes[e.who]->size() : asked(e.who))) heads.push(at(e.kind, e.who, e.index + 1));
    if (e.kind == 0) {
      const Note& n = (*notes[e.who])[e.index];
      latest[static_cast<std::size_t>(n.key % 12)].add(e.who, n.end);
    } else {
      const auto pc = static_cast<std::size_t>(lines[e.who][e.index].key % 12);
      hits[e.who] += latest[pc].otherThan(e.who, e.time);
      --questions;
    }
  }
  for (std::size_t v = 0; v < out.size(); ++v)
    out[v].x[VoiceFeatures::ChordTones] = share(hits[v], asked(v));
}

// Up to this many voices each asks the others' notes straight: the sweep's
// queue costs more than it saves when there are few of them.
constexpr std::size_t kFewVoices = 8;

// What chordTones() gives voice `v`, asked of the others alone: its
// questions in order against each other voice's notes in order, a note
// counting once it starts by the onset and the tolerance, as in the sweep.
double chordTonesOf(std::size_t v, const std::vector<const std::vector<Note>*>& notes,
                    const std::vector<std::vector<Note>>& lines, int division) {
  const std::int64_t tol = std::max(1, division / 8);
  std::array<std::int64_t, 12> latest;  // per pitch class, the latest end among the others' notes
  latest.fill(INT64_MIN);
  std::vector<std::size_t> next(notes.size(), 0);
  const std::size_t asked = std::min(lines[v].size(), kSample);
  std::size_t hits = 0;
  for (std::size_t i = 0; i < asked; ++i) {
    const std::int64_t t = lines[v][i].start;
    for (std::size_t u = 0; u < notes.size(); ++u) {
      if (u == v) continue;
      const std::vector<Note>& other = *notes[u];
      for (std::size_t& k = next[u]; k < other.size() && other[k].start - tol <= t; ++k) {
        std::int64_t& end = latest[static_cast<std::size_t>(other[k].key % 12)];
        end = std::max(end, other[k].end);
      }
    }
    hits += latest[static_cast<std::size_t>(lines[v][i].key % 12)] > t;
  }
  return share(hits, asked);
}

// Whether a General MIDI program is a bass (32–39): what the arranger set
// the voice up to do, a fact that outlives a deleted track name. Only the
// basses: in the files looked at, pads and string ensembles carry tunes too,
// and flutes, reeds and lead synths play descants and fills as often.
bool bassProgram(int program) { return program >= 32 && program <= 39; }

}  // namespace

std::string nameWordsText() {
  std::string out = "für die Melodie: ";
  for (const auto& w : kTuneNameWords) out += std::string(w) + ", ";
  out += "right hand; für Begleitung: ";
  for (const auto& w : kAccompanimentNameWords) out += std::string(w) + (&w == std::end(kAccompanimentNameWords) - 1 ? "" : ", ");
  return out;
}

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
  int evidence = 0;
  // "Voice 2", "Vocal 3": one of several parts, not the one that leads.
  for (const auto& word : words)
    if (word.size() == 1 && word[0] >= '2' && word[0] <= '9') return 0;
  for (const auto& word : words) {
    for (const auto& a : kAccompanimentNameWords) {
      const bool stem = a.ends_with(kWordStem);
      const auto root = stem ? a.substr(0, a.size() - kWordStem.size()) : a;
      if (stem ? word.starts_with(root) : word == root || word == std::string(root) + "s") return -1;
    }
    for (const auto& f : kTuneNameWords)
      if (word == f) evidence = 1;
  }
  if (name.find("ight hand") != std::string::npos || name.find("ight Hand") != std::string::npos) evidence = 1;
  return evidence;
}

VoiceMeasures::VoiceMeasures(const Song& song) : song_(song) {
  const auto soundingOf = soundingVoices(song, owned_);
  std::int64_t start = INT64_MAX, end = INT64_MIN;
  for (std::size_t i = 0; i < song.voices.size(); ++i) {
    if (song.voices[i].drums()) continue;
    const std::vector<Note>* sounding = soundingOf[i];
    if (sounding->empty()) continue;
    for (const auto& n : *sounding) start = std::min(start, n.start), end = std::max(end, n.end);
    voices_.push_back(static_cast<int>(i));
    lines_.push_back(upperLine(*sounding, song.division));
    notes_.push_back(sounding);
  }
  start_ = start, end_ = end;
  if (voices_.empty()) return;
  for (const auto& line : lines_) {
    const double mean = sampleMean(line);
    means_.push_back(mean);
    low_ = std::min(low_, mean), high_ = std::max(high_, mean);
    most_ = std::max(most_, static_cast<int>(line.size()));
    meanOfMeans_ += mean;
  }
  meanOfMeans_ /= static_cast<double>(voices_.size());
}

VoiceFeatures VoiceMeasures::measure(std::size_t k, bool tones) const {
  VoiceFeatures f;
  f.voice = voices_[k];
  const Voice& v = song_.voices[static_cast<std::size_t>(f.voice)];
  const std::vector<Note>& notes = *notes_[k];
  ownFeatures(f, notes, lines_[k], song_.division, start_, end_);
  f.x[VoiceFeatures::Name] = nameEvidence(v.trackName);
  f.x[VoiceFeatures::BassProgram] = bassProgram(v.program);
  double lyrics = lyricsMatch(notes, v.lyricOnsets(), song_.division);
  for (std::size_t w = 0; w < song_.words.size() && w < kWordTracks; ++w)
    lyrics = std::max(lyrics, lyricsMatch(notes, song_.words[w].onsets, song_.division));
  // A busy accompaniment meets half the syllables by chance; a sung line meets them all.
  f.x[VoiceFeatures::Lyrics] = lyrics >= ReasonThresholds::kLyrics ? lyrics : 0;
  f.x[VoiceFeatures::Register] = high_ > low_ ? (f.meanKey - low_) / (high_ - low_) : 1;
  f.x[VoiceFeatures::Lowest] = voices_.size() > 1 && f.meanKey == low_;
  f.x[VoiceFeatures::Highest] = voices_.size() > 1 && f.meanKey == high_;
  f.x[VoiceFeatures::Density] = static_cast<double>(f.lineNotes) / most_;
  f.x[VoiceFeatures::Height] = (f.meanKey - meanOfMeans_) / 12.0;
  if (tones) f.x[VoiceFeatures::ChordTones] = chordTonesOf(k, notes_, lines_, song_.division);
  return f;
}

std::vector<VoiceFeatures> VoiceMeasures::all() const {
  std::vector<VoiceFeatures> out;
  out.reserve(voices_.size());
  const bool few = voices_.size() <= kFewVoices;
  for (std::size_t k = 0; k < voices_.size(); ++k) out.push_back(measure(k, few));
  if (!few) chordTones(out, notes_, lines_, song_.division);
  return out;
}

std::vector<VoiceFeatures> voiceFeatures(const Song& song) { return VoiceMeasures(song).all(); }

}  // namespace notenlotse::melody
