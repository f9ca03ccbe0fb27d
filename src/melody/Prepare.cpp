// From a voice of the song to a section the phone can take.
//
// The rules, in the order they run:
//  - Grid: onsets and ends snap to the nearest twelfth of a quarter (8 ticks
//    of the written division 96), fine enough for sixteenths (3 steps),
//    eighth triplets (4) and sixteenth triplets (2). A note that snaps to no
//    length (shorter than about a 48th) is too short to hear and goes.
//  - One line: of notes starting within a 32nd of each other (a chord,
//    perhaps spread) the highest stays; a note still sounding when the next
//    starts is cut there.
//  - Articulation: a gap after a note shorter than a sixteenth, or shorter
//    than a quarter of that note's length, is the player lifting the finger,
//    not a rest: the note keeps sounding until the next one.
//  - Range: whole octaves of transposition that put the most notes into keys
//    48..83 (the fewest octaves on a tie, then the middle of the range);
//    notes still outside move by octaves into it.
//  - Lengths: a note longer than 4.5 quarters (beyond the whole note) becomes
//    a whole note and a rest for its remaining time; rests longer than
//    4.5 quarters are split into whole rests and a remainder.
//  - Section: from the chosen note, whole notes with the rests before them
//    while the entries fit into 49.
#include <algorithm>
#include <cstdlib>

#include "melody/Melody.h"

namespace notenlotse::melody {
namespace {

constexpr int kGrid = kOutDivision / 12;
constexpr int kWhole = 4 * kOutDivision;
// The longest length the whole-note tag still takes.
constexpr int kLongestTagged = kWhole + kOutDivision / 2;
constexpr int kSixteenth = kOutDivision / 4;
constexpr int kLowKey = 48, kHighKey = 83;

struct LineNote {
  std::int64_t start, end;  // output ticks, on the grid
  int key;
};

std::int64_t snap(std::int64_t tick, int division) {
  // Nearest grid step, halves up; all in integers.
  const std::int64_t steps = (tick * 24 + division) / (2 * static_cast<std::int64_t>(division));
  return steps * kGrid;
}

bool inRange(int key) { return key >= kLowKey && key <= kHighKey; }

std::vector<LineNote> oneLine(const Voice& voice, int division, Report& r) {
  // Chords first, on the source's own ticks: notes starting within a 32nd
  // of each other are one chord (sequencers and players often spread them).
  const std::int64_t together = std::max(1, division / 8);
  std::vector<Note> tops;
  for (std::size_t i = 0; i < voice.notes.size();) {
    const std::int64_t groupStart = voice.notes[i].start;
    Note top = voice.notes[i];
    std::size_t k = i + 1;
    for (; k < voice.notes.size() && voice.notes[k].start - groupStart < together; ++k) {
      if (voice.notes[k].key > top.key) top = voice.notes[k];
      ++r.chordsReduced;
    }
    top.start = groupStart;
    tops.push_back(top);
    i = k;
  }
  std::vector<LineNote> line;
  for (const Note& n : tops) {
    const std::int64_t s = snap(n.start, division), e = snap(n.end, division);
    if (e <= s) {
      ++r.tooShort;
      continue;
    }
    // Two notes a 32nd or more apart may still meet on one grid step.
    if (!line.empty() && line.back().start == s) {
      ++r.chordsReduced;
      if (n.key < line.back().key) continue;
      line.pop_back();
    }
    line.push_back({s, e, n.key});
  }
  for (std::size_t i = 0; i + 1 < line.size(); ++i) {
    LineNote& n = line[i];
    const std::int64_t next = line[i + 1].start;
    if (n.end > next) {
      n.end = next;
      ++r.notesCut;
    } else if (const std::int64_t gap = next - n.end; gap > 0 && (gap < kSixteenth || gap * 4 < n.end - n.start)) {
      n.end = next;
      ++r.gapsClosed;
    }
  }
  return line;
}

void fitRange(std::vector<LineNote>& line, Report& r) {
  int best = 0, bestCount = -1;
  long bestDistance = 0;
  for (int octaves = -10; octaves <= 10; ++octaves) {
    int count = 0;
    long sum = 0;
    for (const auto& n : line) {
      count += inRange(n.key + 12 * octaves);
      sum += n.key + 12 * octaves;
    }
    // Twice the distance of the mean from the middle of the range, in keys.
    const long distance = std::labs(2 * sum - static_cast<long>(line.size()) * (kLowKey + kHighKey));
    const bool better = count > bestCount ||
                        (count == bestCount && (std::abs(octaves) < std::abs(best) ||
                                                (std::abs(octaves) == std::abs(best) && distance < bestDistance)));
    if (better) best = octaves, bestCount = count, bestDistance = distance;
  }
  r.transpose = 12 * best;
  for (auto& n : line) {
    n.key += r.transpose;
    if (inRange(n.key)) continue;
    while (n.key < kLowKey) n.key += 12;
    while (n.key > kHighKey) n.key -= 12;
    ++r.movedIntoRange;
  }
}

// Whole rests in front of the remainder for `ticks` of silence. Counted
// before any is made: a gap of any length costs nothing beyond the steps
// that fit into the section.
std::int64_t wholeRests(std::int64_t ticks) {
  return ticks > kLongestTagged ? (ticks - kLongestTagged + kWhole - 1) / kWhole : 0;
}

void addRests(std::vector<Step>& out, std::int64_t ticks, std::int64_t wholes) {
  if (ticks <= 0) return;
  out.insert(out.end(), static_cast<std::size_t>(wholes), Step{0, kWhole});
  out.push_back({0, static_cast<int>(ticks - wholes * kWhole)});
}

}  // namespace

int suggestVoice(const Song& song) {
  // The tune is the voice that mostly plays one note at a time and has the
  // most notes from middle C up; a busy accompaniment or a bass loses.
  int best = -1;
  bool bestSingle = false;
  int bestHigh = -1;
  for (std::size_t i = 0; i < song.voices.size(); ++i) {
    const Voice& v = song.voices[i];
    if (v.drums()) continue;
    int together = 0, high = 0;
    for (std::size_t k = 0; k < v.notes.size(); ++k) {
      if (k > 0 && v.notes[k - 1].start == v.notes[k].start) ++together;
      if (v.notes[k].key >= 60) ++high;
    }
    const bool single = together * 10 <= static_cast<int>(v.notes.size());
    if (best < 0 || (single && !bestSingle) || (single == bestSingle && high > bestHigh)) {
      best = static_cast<int>(i);
      bestSingle = single;
      bestHigh = high;
    }
  }
  return best;
}

Prepared prepare(const Song& song, const PrepareOptions& options) {
  Prepared p;
  Report& r = p.report;
  r.voicesFound = static_cast<int>(song.voices.size());
  const int suggested = suggestVoice(song);
  if (suggested < 0) throw MelodyError("Die Datei enthält keine Noten außerhalb des Schlagzeugkanals 10.");
  r.voice = options.voice < 0 ? suggested : options.voice;
  if (r.voice >= static_cast<int>(song.voices.size()))
    throw MelodyError("Es gibt keine Stimme " + std::to_string(r.voice + 1) + "; die Datei hat " +
                      std::to_string(song.voices.size()) + ".");
  r.voiceSuggested = r.voice == suggested;
  const Voice& voice = song.voices[static_cast<std::size_t>(r.voice)];
  if (voice.drums()) throw MelodyError("Stimme " + std::to_string(r.voice + 1) + " ist Schlagzeug (Kanal 10), keine Melodie.");

  std::vector<LineNote> line = oneLine(voice, song.division, r);
  if (line.empty()) throw MelodyError("Die Stimme hat keine Note, die lang genug ist, um sie zu hören.");
  fitRange(line, r);
  r.lineNotes = static_cast<int>(line.size());
  if (options.startNote < 1 || options.startNote > r.lineNotes)
    throw MelodyError("Die Melodie hat " + std::to_string(r.lineNotes) + " Noten; sie kann nicht bei Note " +
                      std::to_string(options.startNote) + " beginnen.");

  // A note's time beyond the whole note joins the rest after it.
  std::int64_t pendingRest = 0;
  const auto first = static_cast<std::size_t>(options.startNote - 1);
  std::size_t i = first;
  r.firstNote = options.startNote;
  for (; i < line.size(); ++i) {
    // The rest before the note and the note itself, taken together or not at all.
    const std::int64_t rest = i > first ? pendingRest + (line[i].start - line[i - 1].end) : 0;
    const std::int64_t wholes = wholeRests(rest);
    const std::int64_t needed = (rest > 0 ? wholes + 1 : 0) + 1;
    if (static_cast<std::int64_t>(p.steps.size()) + needed > kMaxEntries) break;
    addRests(p.steps, rest, wholes);
    const std::int64_t length = line[i].end - line[i].start;
    const bool noteSplit = length > kLongestTagged;
    p.steps.push_back({line[i].key, static_cast<int>(noteSplit ? kWhole : length)});
    pendingRest = noteSplit ? length - kWhole : 0;
    r.restsSplit += wholes > 0;
    r.notesSplit += noteSplit;
    r.lastNote = static_cast<int>(i) + 1;
  }
  // The section ends on a note; what is left of a split last note is silence
  // after the melody, not an entry.
  r.nextNote = i < line.size() ? static_cast<int>(i) + 1 : 0;
  r.entries = static_cast<int>(p.steps.size());
  p.tempo = song.firstTempo > 0 ? song.firstTempo : 500000;
  return p;
}

}  // namespace notenlotse::melody
