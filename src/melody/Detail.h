#pragma once
// Helpers shared by the melody library's files; not part of its contract.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "melody/Melody.h"
#include "melody/SongBytes.h"

namespace notenlotse::melody {

// Notes struck together, [first, last) of a list sorted by start.
struct OnsetGroup {
  std::size_t first, last;
  std::int64_t start;
};
// Calls fn(group) for each group of notes struck together, in order: notes
// a 32nd or less after the one before, within a 16th in all, are one
// (sequencers, strummers and rolled chords spread them); a note that ends
// before the next starts (a grace note) is no chord.
template <class Fn>
void forEachGroup(const std::vector<Note>& notes, int division, Fn fn) {
  const std::int64_t tol = division / 8 > 1 ? division / 8 : 1;
  for (std::size_t i = 0; i < notes.size();) {
    std::size_t k = i + 1;
    while (k < notes.size() && notes[k].start - notes[k - 1].start <= tol && notes[k].start - notes[i].start < 2 * tol &&
           (notes[k].start == notes[k - 1].start || notes[k - 1].end > notes[k].start))
      ++k;
    fn(OnsetGroup{i, k, notes[i].start});
    i = k;
  }
}
// The tune line on top of a voice that also plays its accompaniment.
std::vector<Note> upperLine(const std::vector<Note>& notes, int division);
// The notes of each voice that have some length: the voice's own list, or a
// copy in `owned` only for a voice that has notes of none (a long song's
// notes are many).
std::vector<const std::vector<Note>*> soundingVoices(const Song& song, std::vector<std::vector<Note>>& owned);
// The notes an entry of the voice list stands for, without notes of no length.
std::vector<Note> choiceNotes(const Song& song, const Choice& choice);

// A note of the one-line melody: ticks of kOutDivision on the grid, a key
// in the phone's range.
struct LineNote {
  std::int64_t start, end;
  int key;
};
// The chosen voice's melody as one line in the phone's range, before it is
// cut into sections; the report says what was done to it so far.
struct TuneLine {
  Report report;
  std::vector<LineNote> notes;
};
TuneLine tuneLine(const Song& song, const PrepareOptions& options);
// The section of `tune` from note `firstNote` (1-based) up to note
// `lastNote`, or as far as fits into the phone's entries when `lastNote` is
// 0 or lies beyond them.
Prepared cutSection(const Song& song, const TuneLine& tune, int firstNote, int lastNote);
// Whether note k of `line` ends a phrase: a rest of an eighth or more
// follows it, it is held two beats or more, it is a cadence in running
// notes (a beat or more, twice the note before it, shorter notes after it),
// or the melody ends with it.
bool endsPhrase(const std::vector<LineNote>& line, std::size_t k);
// "Takt 5" or "Takt 5–8".
std::string barRange(int firstBar, int lastBar);
// The parts of `tune` one after another, and its refrain.
Sections sectionsOf(const Song& song, const TuneLine& tune);

// German name of a General MIDI program 0..127.
std::string gmProgramName(int program);
// The whole regular file at `path`; MelodyError with the cause alone.
std::vector<std::uint8_t> readFileBytes(const std::string& path);
// The bytes of a reading that went well, else MelodyError with the cause alone.
std::vector<std::uint8_t> bytesOrError(SongBytes read);
// MelodyError with the cause alone unless the reading went well.
void throwUnlessRead(const SongBytes& read);

}  // namespace notenlotse::melody
