#pragma once
// What each voice does, measured from its notes (and the instrument it is
// set for): the evidence the choice of the tune weighs and the reasons the
// report gives are taken from here, so that every reason can be checked
// against the voice it names.
//
// Tunes and accompaniment differ less in any one number than in how they
// add up: a tune moves mostly by step with a few leaps, breathes in phrases,
// lies in a singable range, is there through the song and varies its
// rhythm; accompaniment repeats one figure bar after bar, follows the
// chord (arpeggios, roots, walking lines), holds pads or stabs off the beat.
// A bass program is one number among these, never the verdict: now and
// then a bass plays the tune.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "melody/Melody.h"

namespace notenlotse::melody {

struct VoiceFeatures {
  int voice = -1;         // index into song.voices
  int lineNotes = 0;      // onsets of its top line
  double meanKey = 0;     // of the top line
  // The values the weights apply to, in the order of kFeatureNames.
  enum Index : std::size_t {
    Name,          // +1 the track's name says tune, -1 accompaniment, 0 neither
    Lyrics,        // share of the lyrics on its onsets (0 below ReasonThresholds::kLyrics)
    Chords,        // share of onsets struck as chords
    Steps,         // share of the top line's intervals that are steps (≤ 2 semitones)
    Leaps,         // share that are leaps beyond a fifth
    Repeats,       // share that repeat the key
    Rhythm,        // entropy of the onsets' distances, bits, at most 3
    Register,      // rank of its mean key among the voices, lowest 0, highest 1
    Lowest,        // 1 for the lowest of two or more voices
    Highest,       // 1 for the highest of two or more voices
    Density,       // onsets relative to the busiest voice
    Presence,      // share of the song's bars in which it sounds
    Range,         // spread of its keys (10th to 90th percentile), octaves
    Figure,        // share of onsets repeated one figure later (best of 2, 3, 4 beats)
    PitchFigure,   // share of onsets whose key comes back one figure later
    Offbeat,       // share of onsets off the beat
    Legato,        // mean length over mean distance to the next onset, at most 2
    LongNotes,     // share of notes of two beats or more
    Phrases,       // share of its four-bar spans with a breath (rest or long note)
    PitchClasses,  // distinct pitch classes over 12
    EvenRhythm,    // share of distances equal to the commonest
    Speed,         // log2 of the median distance in beats
    Motifs,        // share of four-note shapes (intervals and rhythm) heard again
    ChordTones,    // share of onsets whose pitch class sounds in another voice
    TopShare,      // share of its notes on its top line
    Height,        // its mean key above the voices' mean, octaves
    LateStart,     // where its first onset lies in the song, 0 start .. 1 end
    BassProgram,   // 1 for a General MIDI bass program (32–39)
    Count
  };
  std::array<double, Count> x{};
};

inline constexpr std::array<std::string_view, VoiceFeatures::Count> kFeatureNames = {
    "name",  "lyrics",      "chords",  "steps",   "leaps",   "repeats",      "rhythm",     "register", "lowest",
    "highest", "density",   "presence", "range",  "figure",  "pitch_figure", "offbeat",    "legato",   "long_notes",
    "phrases", "pitch_classes", "even_rhythm", "speed", "motifs", "chord_tones", "top_share", "height", "late_start",
    "bass_program"};

// One entry per voice outside channel 10 that has notes of some length, in
// voice order.
std::vector<VoiceFeatures> voiceFeatures(const Song& song);

// The same one voice at a time: what each voice's measures need of the
// others (the song's span, every line's mean key and length) is taken at
// once, the rest only for the voices asked about, so that a question about
// one voice doesn't weigh them all. `song` must outlive it.
class VoiceMeasures {
 public:
  explicit VoiceMeasures(const Song& song);
  VoiceMeasures(const VoiceMeasures&) = delete;
  VoiceMeasures& operator=(const VoiceMeasures&) = delete;
  // Entries as voiceFeatures() has them.
  std::size_t size() const { return voices_.size(); }
  int voice(std::size_t k) const { return voices_[k]; }
  // The entry's notes of some length.
  const std::vector<Note>& notes(std::size_t k) const { return *notes_[k]; }
  // The mean key of its line, as measure(k).meanKey has it.
  double meanKey(std::size_t k) const { return means_[k]; }
  // voiceFeatures(song)[k], ChordTones left 0 unless `tones`.
  VoiceFeatures measure(std::size_t k, bool tones = true) const;
  // voiceFeatures(song).
  std::vector<VoiceFeatures> all() const;

 private:
  const Song& song_;
  std::vector<std::vector<Note>> owned_;
  std::vector<int> voices_;
  std::vector<std::vector<Note>> lines_;
  std::vector<const std::vector<Note>*> notes_;
  std::vector<double> means_;
  std::int64_t start_ = 0, end_ = 0;
  double low_ = 1e9, high_ = -1e9, meanOfMeans_ = 0;
  int most_ = 1;
};

// The words of a track's name (any case) that say tune, and that say
// accompaniment: a word ending in kWordStem also begins a longer one
// ("Strings", "Begleitung"), the rest are whole words, plurals included.
// The README quotes both lists as nameWordsText() gives them.
inline constexpr std::string_view kWordStem = "…";
inline constexpr std::string_view kTuneNameWords[] = {
    "melody", "melodie", "vocal", "vocals", "voice", "gesang", "singer", "solo", "lead", "tune", "soprano", "sopran",
    "rh", "lyric"};
inline constexpr std::string_view kAccompanimentNameWords[] = {
    "chord…", "comp", "bass", "drum…", "pad", "string…", "arp", "accomp…", "rhythm…", "backing…", "begleit…",
    "akkord…", "schlag…", "harmon…"};
std::string nameWordsText();

// +1 for a track name that says tune ("Melody", "Vocal", "RH", "Right
// Hand" …), -1 for one that says accompaniment ("Bass", "Chords", "Pad" …),
// 0 otherwise; "Voice 2" and the like are one of several parts: 0.
int nameEvidence(const std::string& name);

// The thresholds from which the report calls a measure by its name: each
// reason it gives holds of the voice it names, as these say.
struct ReasonThresholds {
  static constexpr double kLyrics = 0.8;       // of syllables on its onsets and of onsets with one
  static constexpr double kSteps = 0.5;        // steps (repeats half) among the intervals
  static constexpr double kRhythm = 1.2;       // bits of entropy of the onsets' distances
  static constexpr double kEven = 0.6;         // …with at most this share of the commonest distance
  static constexpr double kSingle = 0.05;      // at most this share of chords
  static constexpr double kPhrases = 0.6;      // of four-bar spans with a breath
  static constexpr double kPresence = 0.8;     // of the song's bars
  static constexpr double kFigure = 0.8;       // onsets repeated one figure later
  static constexpr double kChordy = 0.5;       // onsets struck as chords
  static constexpr double kHeld = 0.5;         // notes of two beats or more
  static constexpr double kOffbeat = 0.9;      // onsets off the beat
};

}  // namespace notenlotse::melody
