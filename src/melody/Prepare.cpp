// From a voice of the song to a section the phone can take.
//
// Which voice is the tune is Choice.cpp's: each voice's evidence
// (VoiceFeatures.h) weighed by weights fitted on the development half of the
// labelled set, then equals, voices taking turns and a tune line within a
// voice around the best one; drums never are.
//
// The rules of the line, in the order they run:
//  - Grid: onsets and ends snap to the nearest twelfth of a quarter (8 ticks
//    of the written division 96), fine enough for sixteenths (3 steps),
//    eighth triplets (4) and sixteenth triplets (2). A note that snaps to no
//    length (shorter than about a 48th) is too short to hear and goes.
//  - Notes of no length go first, before they can take a chord's place.
//  - One line: of notes struck together (each a 32nd or less after the one
//    before and still sounding, within a 16th in all: a chord, perhaps
//    strummed) the highest stays; a note still sounding when the next
//    starts is cut there.
//  - Swing: a voice whose notes between the beats all fall at two thirds of
//    the beat is played straight. Grace notes (a 32nd leading straight into
//    a note four times as long, a step or two away) go, their time the main
//    note's.
//  - Articulation: a voice played detached throughout (notes of different
//    values, three quarters of them held for the same share of their value,
//    within 0.12) gets its written values back; what lies beyond them is a
//    written rest. Then a gap shorter than a sixteenth, or shorter than a
//    quarter of the note's length, is the player lifting the finger, not a
//    rest: the note keeps sounding until the next one.
//  - Range: whole octaves of transposition that put the most notes into the
//    phone's keys (the fewest octaves on a tie, then the middle of the
//    range); notes still outside move by octaves into it.
//  - Lengths: every note and rest lasts exactly what its tag says. A note the
//    phone has no value for sounds for the longest value within it, and the
//    rest of its time joins the silence after it; silence is whole rests and
//    the phone's values for the remainder.
//  - Section: from the chosen note, notes with the rests before them while
//    the entries fit into 49; a section that stops mid-melody ends at the
//    last phrase end (a rest of an eighth, a note of two beats, a cadence in
//    running notes: a beat or more after a note half as long, shorter notes
//    after it) in the last half of what fits. It carries the tempo that holds longest in it.
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>

#include "melody/BarGrid.h"
#include "melody/Detail.h"
#include "melody/Melody.h"
#include "midi/Phone.h"

namespace notenlotse::melody {
namespace {

constexpr int kGrid = kOutDivision / 12;
constexpr int kWhole = 4 * kOutDivision;
constexpr int kSixteenth = kOutDivision / 4;
constexpr int kLowKey = kLowestPhoneKey, kHighKey = kHighestPhoneKey;

std::int64_t snap(std::int64_t tick, int division) {
  // Nearest grid step, halves up; all in integers.
  const std::int64_t steps = (tick * 24 + division) / (2 * static_cast<std::int64_t>(division));
  return steps * kGrid;
}

bool inRange(int key) { return key >= kLowKey && key <= kHighKey; }

// The share of its value that a voice played detached throughout holds
// each note: most notes sound for a like part of the time to the next one.
// 0 for a voice played legato or in no consistent way.
double detachedShare(const std::vector<LineNote>& line) {
  // Notes of one value with a like rest after each may as well be written
  // so: only notes of different values, held for the same share of each,
  // show the player.
  std::vector<double> ratios;
  std::vector<std::int64_t> iois;
  for (std::size_t i = 0; i + 1 < line.size(); ++i) {
    const std::int64_t ioi = line[i + 1].start - line[i].start;
    if (ioi <= 0 || ioi > 2 * kOutDivision) continue;
    iois.push_back(ioi);
    ratios.push_back(static_cast<double>(line[i].end - line[i].start) / static_cast<double>(ioi));
  }
  if (ratios.size() < 8) return 0;
  std::sort(iois.begin(), iois.end());
  const auto common = std::count(iois.begin(), iois.end(), iois[iois.size() / 2]);
  if (common * 10 > static_cast<std::ptrdiff_t>(iois.size()) * 9) return 0;
  std::vector<double> sorted = ratios;
  std::sort(sorted.begin(), sorted.end());
  const double median = sorted[sorted.size() / 2];
  if (median < 0.35 || median > 0.85) return 0;
  const auto alike = std::count_if(ratios.begin(), ratios.end(), [&](double q) { return std::abs(q - median) <= 0.12; });
  return alike * 4 >= static_cast<std::ptrdiff_t>(ratios.size()) * 3 ? median : 0;
}

// Swung eighths: a voice whose notes between the beats come (nearly) all at
// about two thirds of the beat, never at its half, plays straight eighths
// long-short. Written straight they take one entry each; played as the
// phone would have them (a triplet quarter and eighth) each pair would need
// a rest too.
void straightenSwing(std::vector<LineNote>& line, Report& r) {
  const auto inBeat = [](std::int64_t t) { return t % kOutDivision; };
  // Two thirds of the beat, nearer than the dotted eighth's three quarters.
  const auto swung = [](std::int64_t p) { return p > kOutDivision * 7 / 12 && p < kOutDivision * 3 / 4; };
  std::size_t between = 0, late = 0, half = 0;
  for (const auto& n : line) {
    const std::int64_t p = inBeat(n.start);
    if (p == 0) continue;
    ++between;
    late += swung(p);
    half += p == kOutDivision / 2;
  }
  if (between < 8 || late * 10 < between * 8 || half * 10 > between) return;
  const auto straight = [&](std::int64_t t) { return swung(inBeat(t)) ? t - inBeat(t) + kOutDivision / 2 : t; };
  for (auto& n : line) {
    const std::int64_t s = straight(n.start);
    r.swingStraightened += s != n.start;
    n.start = s;
    n.end = std::max(s + kGrid, straight(n.end));
  }
}

// A grace note: a 32nd or shorter that leads straight into a note at least
// four times as long, a step or two away, in a voice whose notes are
// otherwise far longer (in a run of 32nds every note is that short). It is
// an ornament, not a note of the tune: left out, its time is the main note's.
void dropGraceNotes(std::vector<LineNote>& line, Report& r) {
  // A 32nd, which the grid of twelfths may round up to a sixteenth triplet.
  constexpr std::int64_t kGrace = kOutDivision / 6;
  std::vector<std::int64_t> lengths;
  for (const auto& n : line) lengths.push_back(n.end - n.start);
  if (lengths.size() < 4) return;
  std::nth_element(lengths.begin(), lengths.begin() + static_cast<std::ptrdiff_t>(lengths.size() / 2), lengths.end());
  if (lengths[lengths.size() / 2] < kOutDivision / 2) return;
  std::vector<LineNote> kept;
  kept.reserve(line.size());
  std::int64_t from = -1;  // the start the next note takes over
  for (std::size_t i = 0; i < line.size(); ++i) {
    LineNote n = line[i];
    if (from >= 0) n.start = from, from = -1;
    const std::int64_t length = n.end - n.start;
    if (i + 1 < line.size() && length <= kGrace && line[i + 1].start == n.end &&
        line[i + 1].end - line[i + 1].start >= 4 * length && std::abs(line[i + 1].key - n.key) <= 4) {
      from = n.start;
      ++r.graceNotes;
      continue;
    }
    kept.push_back(n);
  }
  line = std::move(kept);
}

std::vector<LineNote> oneLine(const std::vector<Note>& notes, int division, Report& r) {
  // Chords first, on the source's own ticks: notes struck together, perhaps
  // spread by a sequencer or a strumming hand, keep their top note.
  std::vector<LineNote> line;
  line.reserve(notes.size());
  forEachGroup(notes, division, [&](const OnsetGroup& g) {
    Note n = notes[g.first];
    for (std::size_t k = g.first + 1; k < g.last; ++k) {
      if (notes[k].key > n.key) n = notes[k];
      ++r.chordsReduced;
    }
    const std::int64_t s = snap(g.start, division), e = snap(n.end, division);
    if (e <= s) {
      ++r.tooShort;
      return;
    }
    // Two notes a 32nd or more apart may still meet on one grid step.
    if (!line.empty() && line.back().start == s) {
      ++r.chordsReduced;
      if (n.key < line.back().key) return;
      line.pop_back();
    }
    line.push_back({s, e, n.key});
  });
  straightenSwing(line, r);
  dropGraceNotes(line, r);
  const double share = detachedShare(line);
  for (std::size_t i = 0; i + 1 < line.size(); ++i) {
    LineNote& n = line[i];
    const std::int64_t next = line[i + 1].start;
    if (n.end > next) {
      n.end = next;
      ++r.notesCut;
      continue;
    }
    std::int64_t end = n.end;
    if (share > 0) {
      // Back to the written value; what lies beyond it is a written rest.
      const auto written = static_cast<std::int64_t>(std::llround(static_cast<double>(n.end - n.start) / share / kGrid)) * kGrid;
      end = std::min(next, std::max(end, n.start + written));
    }
    if (const std::int64_t gap = next - end; gap > 0 && (gap < kSixteenth || gap * 4 < end - n.start)) end = next;
    if (end > n.end) {
      n.end = end;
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

// The lengths whose tag says exactly how long they last, at 96 ticks a
// quarter on the grid of 8: the plain values whole to sixteenth, and the
// triplet values eighth, sixteenth and 32nd triplet.
constexpr int kPlain[] = {kWhole, kWhole / 2, kOutDivision, kOutDivision / 2, kOutDivision / 4};
constexpr int kTriplet[] = {kOutDivision / 3, kOutDivision / 6, kOutDivision / 12};

bool exact(std::int64_t ticks) {
  return std::find(std::begin(kPlain), std::end(kPlain), ticks) != std::end(kPlain) ||
         std::find(std::begin(kTriplet), std::end(kTriplet), ticks) != std::end(kTriplet);
}

// The longest value a note of `ticks` can sound for: its own length where
// the phone has it, else the longest plain value within it; the rest of its
// time is silence before the next note, so every note starts where the song
// has it and none is struck that the song doesn't play.
std::int64_t noteValue(std::int64_t ticks) {
  if (exact(ticks)) return ticks;
  for (const int v : kPlain)
    if (v <= ticks) return v;
  return ticks;  // shorter than a sixteenth and off the triplets: no grid length is
}

// Silence of `ticks` as rests the phone plays exactly: whole rests, then the
// remainder as itself where the phone has it, else plain values and a
// triplet value for what is left (which only triplets in the song leave).
// Counted before any is made: a gap of any length costs nothing beyond the
// steps that fit into the section.
std::int64_t restCount(std::int64_t ticks) {
  if (ticks <= 0) return 0;
  std::int64_t count = ticks / kWhole, rem = ticks % kWhole;
  if (rem == 0 || exact(rem)) return count + (rem > 0);
  for (const int v : kPlain)
    if (v < kWhole) count += rem / v, rem %= v;
  for (const int v : kTriplet) count += rem / v, rem %= v;
  return count + (rem > 0);
}

void addRests(std::vector<Step>& out, std::int64_t ticks) {
  if (ticks <= 0) return;
  out.insert(out.end(), static_cast<std::size_t>(ticks / kWhole), Step{0, kWhole});
  std::int64_t rem = ticks % kWhole;
  if (rem == 0) return;
  if (exact(rem)) {
    out.push_back({0, static_cast<int>(rem)});
    return;
  }
  for (const int v : kPlain)
    for (; v < kWhole && rem >= v; rem -= v) out.push_back({0, v});
  for (const int v : kTriplet)
    for (; rem >= v; rem -= v) out.push_back({0, v});
  if (rem > 0) out.push_back({0, static_cast<int>(rem)});
}

}  // namespace

TuneLine tuneLine(const Song& song, const PrepareOptions& options) {
  TuneLine tune;
  Report& r = tune.report;
  r.voicesFound = static_cast<int>(song.voices.size());
  const Suggestion suggested = suggest(song);
  if (suggested.entry < 0 && !suggested.noTune())
    throw MelodyError("Die Datei enthält keine Noten außerhalb des Schlagzeugkanals 10.");
  if (suggested.entry < 0 && options.voice < 0 && options.together.empty())
    throw MelodyError("Keine Stimme klingt nach einer Melodie (" + suggested.why +
                      "). Eine Stimme lässt sich trotzdem von Hand wählen.");
  const auto& list = suggested.list;
  const auto none = [&](int entry, bool entries) {
    const std::string n = std::to_string(entries ? list.size() : song.voices.size());
    return MelodyError("Es gibt keine Stimme " + std::to_string(entry + 1) + "; die " +
                       (entries ? "Liste hat " + n + " Einträge." : "Datei hat " + n + "."));
  };
  if (!options.together.empty()) {
    std::vector<int> voices = options.together;
    std::sort(voices.begin(), voices.end());
    voices.erase(std::unique(voices.begin(), voices.end()), voices.end());
    for (const int v : voices)
      if (v < 0 || v >= r.voicesFound) throw none(v, false);
    r.chosen = {voices, Line::Whole};
    r.voice = -1;
    for (std::size_t i = 0; i < list.size(); ++i)
      if (list[i].voices == voices && list[i].line == Line::Whole) r.voice = static_cast<int>(i);
  } else {
    r.voice = options.voice < 0 ? suggested.entry : options.voice;
    if (r.voice >= static_cast<int>(list.size()))
      throw none(r.voice, list.size() > song.voices.size());
    r.chosen = list[static_cast<std::size_t>(r.voice)];
  }
  r.voiceSuggested = r.voice >= 0 && r.voice == suggested.entry;
  if (r.voiceSuggested) r.why = suggested.why;
  for (const int v : r.chosen.voices) {
    const Voice& voice = song.voices[static_cast<std::size_t>(v)];
    if (voice.drums()) throw MelodyError("Stimme " + std::to_string(v + 1) + " ist Schlagzeug (Kanal 10), keine Melodie.");
    // Notes of no length go before chords are formed: a touched key must
    // not take the place of the note it starts with.
    int voiceNotes = 0;
    for (const auto& n : voice.notes) (n.end > n.start ? voiceNotes : r.tooShort) += 1;
    r.accompaniment += voiceNotes;
  }
  // A whole voice with no note of no length is taken as it is, uncopied.
  const Voice& only = song.voices[static_cast<std::size_t>(r.chosen.voices[0])];
  const bool asIs = r.chosen.voices.size() == 1 && r.chosen.line == Line::Whole &&
                    r.accompaniment == static_cast<int>(only.notes.size());
  const std::vector<Note> picked = asIs ? std::vector<Note>() : choiceNotes(song, r.chosen);
  const std::vector<Note>& notes = asIs ? only.notes : picked;
  r.accompaniment = r.chosen.line == Line::Whole ? 0 : r.accompaniment - static_cast<int>(notes.size());

  tune.notes = oneLine(notes, song.division, r);
  if (tune.notes.empty()) throw MelodyError("Die Stimme hat keine Note, die lang genug ist, um sie zu hören.");
  fitRange(tune.notes, r);
  r.lineNotes = static_cast<int>(tune.notes.size());
  return tune;
}

Prepared cutSection(const Song& song, const TuneLine& tune, int firstNote, int lastNote) {
  Prepared p;
  p.report = tune.report;
  Report& r = p.report;
  const std::vector<LineNote>& line = tune.notes;
  if (firstNote < 1 || firstNote > r.lineNotes)
    throw MelodyError("Die Melodie hat " + std::to_string(r.lineNotes) + " Noten; sie kann nicht bei Note " +
                      std::to_string(firstNote) + " beginnen.");
  const std::size_t stop = lastNote >= firstNote && lastNote < r.lineNotes ? static_cast<std::size_t>(lastNote) : line.size();

  // A note's time beyond the value it sounds for joins the rest after it.
  std::int64_t pendingRest = 0;
  const auto first = static_cast<std::size_t>(firstNote - 1);
  std::size_t i = first;
  r.firstNote = firstNote;
  // Per note of the section: the entries up to it and the counts it added.
  struct Taken {
    std::size_t steps;
    int restsSplit, notesSplit;
  };
  std::vector<Taken> taken;
  bool full = false;
  for (; i < stop; ++i) {
    // The rest before the note and the note itself, taken together or not at all.
    const std::int64_t rest = i > first ? pendingRest + (line[i].start - line[i - 1].end) : 0;
    const std::int64_t rests = restCount(rest);
    if (static_cast<std::int64_t>(p.steps.size()) + rests + 1 > kMaxEntries) {
      full = true;
      break;
    }
    addRests(p.steps, rest);
    const std::int64_t length = line[i].end - line[i].start;
    const std::int64_t value = noteValue(length);
    p.steps.push_back({line[i].key, static_cast<int>(value)});
    pendingRest = length - value;
    r.restsSplit += rests > 1;
    r.notesSplit += value != length;
    r.lastNote = static_cast<int>(i) + 1;
    taken.push_back({p.steps.size(), rests > 1, value != length});
  }
  // A section that stops mid-song ends where a phrase does (endsPhrase), in
  // the last half of what fits: a phrase ended costs fewer entries than a
  // ringtone that breaks off mid-phrase is worth.
  const auto phraseEnd = [&](std::size_t k) { return endsPhrase(line, k); };
  if (full && taken.size() >= 3) {
    std::size_t end = i - 1;
    while (end > first + taken.size() / 2 && !phraseEnd(end)) --end;
    if (phraseEnd(end) && end < i - 1) {
      for (std::size_t k = end + 1 - first; k < taken.size(); ++k)
        r.restsSplit -= taken[k].restsSplit, r.notesSplit -= taken[k].notesSplit;
      p.steps.resize(taken[end - first].steps);
      i = end + 1;
      r.lastNote = static_cast<int>(end) + 1;
    }
  }
  if (i < line.size()) r.endsAtPhrase = phraseEnd(static_cast<std::size_t>(r.lastNote) - 1);
  // The section ends on a note; what is left of a split last note is silence
  // after the melody, not an entry.
  r.nextNote = i < line.size() ? static_cast<int>(i) + 1 : 0;
  r.entries = static_cast<int>(p.steps.size());
  // The section's tempo: band files often set 120 at the start and the
  // song's own just before its first note.
  const auto source = [&](std::int64_t out) { return out * song.division / kOutDivision; };
  const std::int64_t from = source(line[first].start), to = source(line[static_cast<std::size_t>(r.lastNote) - 1].end);
  r.tempo = p.tempo = tempoOf(song, from, to);
  r.tempoFromFile = !song.tempos.empty() && song.tempos.front().tick <= std::max(from, to - 1);
  const BarGrid bars(song);
  r.firstBar = bars.bar(from);
  r.lastBar = bars.bar(source(line[static_cast<std::size_t>(r.lastNote) - 1].start));
  return p;
}

bool endsPhrase(const std::vector<LineNote>& line, std::size_t k) {
  if (k + 1 >= line.size() || line[k + 1].start - line[k].end >= kOutDivision / 2 ||
      line[k].end - line[k].start >= 2 * kOutDivision)
    return true;
  // A cadence in running notes: a beat or more, twice as long as the note
  // before it, and then shorter notes again (the tune moves on).
  const auto span = [&](std::size_t i) { return line[i + 1].start - line[i].start; };
  return k > 0 && k + 2 < line.size() && span(k) >= kOutDivision && span(k) >= 2 * span(k - 1) &&
         span(k + 1) < span(k);
}

Prepared prepare(const Song& song, const PrepareOptions& options) {
  const TuneLine tune = tuneLine(song, options);
  Prepared p;
  if (options.section == 0) {
    p = cutSection(song, tune, options.startNote, options.lastNote);
  } else {
    const Sections all = sectionsOf(song, tune);
    const int index = options.section < 0 ? all.suggested : options.section - 1;
    if (index >= static_cast<int>(all.list.size()))
      throw MelodyError("Es gibt keinen Abschnitt " + std::to_string(options.section) + "; die Melodie hat " +
                        std::to_string(all.list.size()) + ".");
    const Section& s = all.list[static_cast<std::size_t>(index)];
    p = cutSection(song, tune, s.firstNote, s.lastNote);
    p.report.section = sectionTitle(s);
    // A section of a song of several parts says which it is.
    if (all.list.size() > 1) {
      const Choice& c = p.report.chosen;
      const std::string bars = barRange(s.firstBar, s.lastBar);
      p.mark.section = s.kind == Section::Kind::Refrain
                           ? "Refrain, " + std::to_string(s.times) + "× im Lied, " + bars
                           : "Teil " + std::to_string(s.part) + " von " + std::to_string(all.parts) + ", " + bars;
      p.mark.part = s.kind == Section::Kind::Refrain ? 0 : s.part;
      p.mark.parts = s.kind == Section::Kind::Refrain ? 1 : all.parts;
      p.mark.voice = c.voices.size() > 1 || p.report.voice < 0 ? choiceNumber(c) : std::to_string(p.report.voice + 1);
    }
  }
  // A prepared part prepared again: the same part, the same file.
  if (p.mark.empty() && !song.mark.empty() && p.report.firstNote == 1 && p.report.nextNote == 0) p.mark = song.mark;
  return p;
}

std::int64_t tempoOf(const Song& song, std::int64_t from, std::int64_t to) {
  std::int64_t best = kDefaultTempo, longest = INT64_MIN;
  // Each tempo holds from its tick to the next change.
  std::int64_t value = kDefaultTempo, since = INT64_MIN;
  const auto hold = [&](std::int64_t until) {
    const std::int64_t held = std::min(until, to) - std::max(since, from);
    if (held > longest) longest = held, best = value;
  };
  for (const auto& t : song.tempos) {
    if (t.tick > from && t.tick >= to) break;
    if (t.tick > from) hold(t.tick);
    value = t.value, since = t.tick;
  }
  hold(INT64_MAX);
  return best;
}

}  // namespace notenlotse::melody
