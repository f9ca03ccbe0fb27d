#pragma once
// Everyday MIDI files into one-line melodies the phone can take.
//
//   Song song = readSongFile(path);            // MelodyError on bad input
//   PrepareOptions opt;                        // suggested voice, first note
//   Prepared p = prepare(song, opt);           // one line, fitted, a section
//   writeFileAtomically(out, writeMidi(p));    // all or nothing at `out`
//   for (auto& line : reportLines(p.report)) ...
//
// The written file is what the window's byte scan reads cleanly: one track,
// every note event with its own status byte on channel 1, nothing but delta
// times between note events, so that its note list holds exactly the notes
// and rests of the prepared melody.
//
// Every message is German and meant for the user as it stands.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "midi/NoteList.h"
#include "midi/Phone.h"

namespace notenlotse::melody {

class MelodyError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Larger than any song; files beyond it are turned down unread, so that a
// mistaken choice of file can neither fill memory nor stall the window.
inline constexpr std::size_t kMaxSongFileSize = std::size_t{16} << 20;
// More voices (track and channel pairs with notes) than any song has, even
// one of many tracks; past it a file is turned down as it is read: each
// voice costs the choice of the tune its weighing, which for a million of
// them in a few megabytes would take a gigabyte and seconds.
inline constexpr std::size_t kMaxVoices = 4096;
// A size in whole megabytes as the messages give it, rounded up: a file just
// past the limit is never said to be as large as the limit.
inline constexpr std::uint64_t megabytes(std::uint64_t bytes) { return (bytes + (std::uint64_t{1} << 20) - 1) >> 20; }

// One note of a voice, in the source's ticks.
struct Note {
  std::int64_t start = 0;
  std::int64_t end = 0;  // > start, or == start for a note of no length
  int key = 0;           // 0..127
};

// Every track x channel pair that has notes.
struct Voice {
  int track = 0;    // 1-based, in file order
  int channel = 0;  // 1..16; 10 is drums
  std::string trackName;
  int program = -1;        // first program change, -1: none
  std::string instrument;  // German GM name of `program`, else the track name, else ""
  std::vector<Note> notes;  // sorted by start, then key
  int lowest = 0, highest = 0;
  bool chords = false;  // some notes start together or overlap
  // Onsets of the track's lyric events, in tick order; shared by the
  // track's voices, as a karaoke track may hold millions. Null: none.
  std::shared_ptr<const std::vector<std::int64_t>> lyrics;
  const std::vector<std::int64_t>& lyricOnsets() const {
    static const std::vector<std::int64_t> none;
    return lyrics ? *lyrics : none;
  }
  bool drums() const { return channel == 10; }
};

// A track without notes that carries lyrics ("Words"): they may belong to
// a voice of another track whose onsets they match.
struct LyricTrack {
  int track = 0;
  std::vector<std::int64_t> onsets;
};

// A tempo set at a tick of the song.
struct TempoChange {
  std::int64_t tick = 0;
  std::int64_t value = kDefaultTempo;  // microseconds per quarter
};

// A time signature set at a tick of the song: `beats` of 1/`beatValue`.
struct Meter {
  std::int64_t tick = 0;
  int beats = 4;
  int beatValue = 4;
};

// What a prepared part of a longer song says of itself, written into it
// as a text event before its first note ("Notenlotse: Teil 2 von 3, Takt
// 13–24; Stimme 2"): which section it holds and with which voice, so that
// the window can offer the next part and the key sheet can name it.
struct PartMark {
  std::string section;  // "Teil 2 von 3, Takt 13–24", "Refrain, 3× im Lied, Takt 5–8"
  int part = 0;         // 1-based among `parts`; 0: the refrain
  int parts = 0;        // 0: no mark
  std::string voice;    // the voice as --stimme takes it: "2", "2+5"
  bool empty() const { return parts == 0; }
  std::string text() const;
  // The mark in a text event's bytes; empty when they are none.
  static PartMark parse(std::string_view text);
};

struct Song {
  int format = 0;
  int division = 0;                     // ticks per quarter, 1..32767
  std::int64_t firstTempo = kDefaultTempo;  // microseconds per quarter
  bool hasTempo = false;
  std::vector<TempoChange> tempos;      // by tick; of changes at one tick the last holds
  std::vector<Meter> meters;            // by tick; none: 4/4 throughout
  std::vector<Voice> voices;  // by track, then channel
  std::vector<LyricTrack> words;
  PartMark mark;  // of a prepared part; empty for any other file
};

// Reads a Standard MIDI File (formats 0, 1 and 2). Throws MelodyError whose
// message names what is wrong ("Die Spur 2 endet vor ihrem Ende-Ereignis", …).
Song readSong(std::span<const std::uint8_t> bytes);
// Same for a file; messages name the file.
Song readSongFile(const std::string& path);

// An entry of the voice list: a whole voice, the tune line within a voice
// that plays it together with its accompaniment, or voices that take turns
// with the tune.
enum class Line { Whole, Upper, Middle };
struct Choice {
  std::vector<int> voices;  // indices into song.voices, ascending
  Line line = Line::Whole;  // Upper, Middle: a line within voices[0]
};

// Entry i < song.voices.size() is voice i; lines and turns worth offering
// follow.
std::vector<Choice> choices(const Song& song);
// Number "2+5" or "3" of an entry as the user gives it.
std::string choiceNumber(const Choice& choice);
// One line of the voice list for entry `index` (0-based) of `list`.
std::string choiceLine(const Song& song, const std::vector<Choice>& list, int index);

struct Suggestion {
  std::vector<Choice> list;  // choices(song)
  int entry = -1;      // index into list; -1: none (every voice is drums, or none carries a tune)
  int likeliest = -1;  // the entry most like a tune, also when none is suggested
  // With an entry: the evidence that decided, German, after "weil sie ".
  // Without one, but voices: why none is the tune ("alle Stimmen klingen
  // nach Begleitung: Stimme 1 spielt Akkorde …").
  std::string why;
  bool noTune() const { return entry < 0 && likeliest >= 0; }
};
Suggestion suggest(const Song& song);
// suggest(song).noTune(), without the work that only the suggested entry needs.
bool suggestsNoTune(const Song& song);
// Index into choices(song) of the suggested tune, -1 when there is none.
int suggestVoice(const Song& song);

struct PrepareOptions {
  int voice = -1;             // entry of choices(song); -1: the suggested one
  int startNote = 1;          // 1-based note of the one-line melody
  std::vector<int> together;  // not empty: these voices (indices) as one melody, instead of `voice`
  int lastNote = 0;           // 1-based last note to take; 0: as many as fit
  int section = 0;            // 1-based entry of sections(); -1: the suggested one; 0: startNote and lastNote
};

// One entry of the prepared melody: a note (key 48..83) or a rest (key 0),
// with its length in ticks of kOutDivision.
struct Step {
  int key = 0;
  int ticks = 0;
};

inline constexpr int kOutDivision = 96;
using notenlotse::kMaxEntries;  // entries of one section

struct Report {
  int voicesFound = 0;
  int voice = -1;            // entry of choices(song); -1 for voices chosen together
  Choice chosen;             // what `voice` stands for
  bool voiceSuggested = false;
  std::string why;           // why this voice (German), when suggested
  int transpose = 0;         // semitones, a multiple of 12
  int chordsReduced = 0;     // notes dropped because a higher one started with them
  int notesCut = 0;          // notes cut where the next one starts
  int tooShort = 0;          // notes dropped as too short to hear
  int gapsClosed = 0;        // short gaps given to the note before
  int movedIntoRange = 0;    // notes moved by octaves after transposing
  int notesSplit = 0;        // notes the phone has no value for: the longest value that fits, then rest
  int restsSplit = 0;        // rests written as several values
  int accompaniment = 0;     // notes of the chosen voice left out as accompaniment of its tune line
  int graceNotes = 0;        // ornaments left out, their time given to the note they lead into
  int swingStraightened = 0;  // notes of a voice swung throughout moved to the half beat
  int lineNotes = 0;         // notes of the one-line melody
  int firstNote = 0;         // 1-based, first note of the section
  int lastNote = 0;          // 1-based, last note of the section
  int nextNote = 0;          // 1-based start of the next section, 0: none
  bool endsAtPhrase = false;  // a section before the melody's end stops after a rest or a long note
  int firstBar = 0, lastBar = 0;  // 1-based bars of the song where the section's first and last notes start
  std::string section;       // the section taken by its name ("Refrain, 3× im Lied (Takt 17–28)"), if so
  int entries = 0;           // notes and rests in the section
  std::int64_t tempo = kDefaultTempo;  // of the section, microseconds per quarter
  bool tempoFromFile = false;   // the file sets it; else MIDI's default
};

struct Prepared {
  std::vector<Step> steps;
  std::int64_t tempo = kDefaultTempo;  // microseconds per quarter, as written
  Report report;
  PartMark mark;  // a section of a song of several parts; a prepared part's own again
};

// The tempo of the song's ticks [from, to): the one that holds longest in
// them, or the one in force at `from` when the span is empty; kDefaultTempo, MIDI's
// own, where the song sets none before.
std::int64_t tempoOf(const Song& song, std::int64_t from, std::int64_t to);

// Throws MelodyError when there is no voice outside channel 10, no voice was
// given and none carries a tune, the voice is out of range, the start note
// is past the melody's end, or there is no such section.
Prepared prepare(const Song& song, const PrepareOptions& options);

// A passage of the melody worth a ringtone: its beginning, the passage that
// comes back most (the refrain), or the parts that follow one another, each
// as much as the phone takes, ending where a phrase does.
struct Section {
  enum class Kind { Beginning, Refrain, Part };
  Kind kind = Kind::Beginning;
  int part = 1;        // number among the parts (the beginning is part 1); 0 for the refrain
  int times = 0;       // the refrain: how often it comes in the song
  int firstNote = 1;   // 1-based notes of the one-line melody
  int lastNote = 1;
  int firstBar = 1;    // 1-based bars of the song
  int lastBar = 1;
};
struct Sections {
  std::vector<Section> list;  // the beginning, the refrain if there is one, then parts 2, 3, …
  int suggested = 0;          // index into list: the refrain, else the beginning
  int parts = 1;              // parts one after another, the beginning included
};
// The sections of the melody that `options` choose (their voice; the first
// and last note aside). Throws as prepare() does.
Sections sections(const Song& song, const PrepareOptions& options);
// "Anfang (Takt 1–12)", "Refrain, 3× im Lied (Takt 17–28)", "Teil 2 (Takt 13–24)".
std::string sectionTitle(const Section& section);

// The part after the prepared part at `partPath`, prepared from the song it
// was cut from: that song lies beside the part, named as the part without
// "-handy" or "-handy-N" ("lied.mid" for "lied-handy-2.mid"); the next part
// goes beside it as "lied-handy-3.mid". Throws MelodyError when the part
// has no next one or the song is gone, unreadable or changed.
struct NextPart {
  std::string source;  // the song's path
  std::string target;  // where the next part belongs
  Prepared prepared;
};
NextPart prepareNextPart(const std::string& partPath, const PartMark& mark);
// The song's name in a file's name: without folder and extension (.mid,
// .midi, .kar in any case) and, where the file was prepared from a song,
// without "-handy", "-handy-N" or "-handy-refrain": "lied" for
// ".../lied-handy-2.mid" and for ".../lied.mid". `prepared` (when given)
// tells whether such an ending was there.
std::string songName(const std::string& path, bool* prepared = nullptr);
// songName of a prepared file; empty for any other.
std::string songStem(const std::string& path);
// The key sheet's line for a prepared part: the song and the part
// ("„lied“ – Teil 2 von 3, Takt 13–24"); empty for any other file.
std::string partLine(const std::string& partPath, const PartMark& mark);

// The file bytes for `prepared`.
std::vector<std::uint8_t> writeMidi(const Prepared& prepared);
// Whether the file at `path` holds exactly `bytes`: preparing a prepared
// file again gives its own bytes back, and then nothing needs writing.
bool fileHolds(const std::string& path, std::span<const std::uint8_t> bytes);

// A Standard MIDI File of format 0: `division` ticks a quarter and one
// track of `events` (delta times and events, its end event included).
std::vector<std::uint8_t> singleTrackSong(int division, std::span<const std::uint8_t> events);
// `value` as a variable-length quantity, most significant group first.
void putVarLength(std::vector<std::uint8_t>& out, std::uint32_t value);

// Replaces `path` through AtomicFile: all or nothing, a replaced file keeps
// its mode, only a regular file is replaced. MelodyError names the file.
void writeFileAtomically(const std::string& path, std::span<const std::uint8_t> bytes);

// The report as German lines for the tool and the window.
std::vector<std::string> reportLines(const Song& song, const Report& report);
// One line per voice: "1  Spur 1, Kanal 1, Klavier: 40 Noten, C 3–A 4".
std::string voiceLine(const Voice& voice, int number);

}  // namespace notenlotse::melody
