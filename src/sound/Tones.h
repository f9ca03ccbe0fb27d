#pragma once
// The note list as the phone will play it: every entry in order as a tone or
// a silence, and a Standard MIDI File of those tones for a player to take
// from memory.
#include <cstdint>
#include <string>
#include <vector>

#include "midi/NoteList.h"
#include "midi/Phone.h"

namespace notenlotse {

struct Tone {
  int key = 0;                // MIDI key; 0: silence
  std::int64_t micros = 0;    // length
  bool operator==(const Tone&) const = default;
};

// GM program 81, "Lead 1 (square)", counted from 0: the nearest to a
// phone's beeper.
inline constexpr int kPhoneProgram = 80;
// How hard each tone is struck. The player of the tones matches the square
// lead to the piano at kPianoVelocity on the soundfont in use, so that the
// preview sounds as loud as "Play" (a prepared file's notes have velocity
// 100).
inline constexpr std::uint8_t kToneVelocity = 64;
inline constexpr int kPianoVelocity = 100;

// One tone per entry: a tag "(1/N)" lasts 4/N quarters of `tempo`
// microseconds; "p" names are silences, "? N" names key N (silence above
// key 127, which no synthesizer has), note names their key ("C  1" is 48,
// "H  3" 83). An entry that can't be read (no tag, an unknown name) is left
// out.
// `entries`, when given, gets each tone's entry: its 0-based number in the
// note list.
std::vector<Tone> entryTones(const NoteList& list, std::int64_t tempo, std::vector<int>* entries = nullptr);

// The song's ticks: 100 microseconds each.
inline constexpr std::int64_t kToneTickMicros = 100;

// The tick at which each tone of toneSong begins, and last the tick at which
// the last one ends.
std::vector<std::int64_t> toneStartTicks(const std::vector<Tone>& tones);

// Format 0, one track, channel 1 on `program`; the track ends with the last
// tone, so a player's end is the sequence's end.
std::vector<std::uint8_t> toneSong(const std::vector<Tone>& tones, int program = kPhoneProgram);

}  // namespace notenlotse
