#pragma once
// The note list as a key sheet in a PDF, to type the melody into the phone
// from paper: A4, 20 mm margins, 11 pt type; the song's title, a line with
// the tempo and the number of entries, a legend of the keys (keyLegend(),
// the guidance's own words), then the rows in two columns: a box to tick,
// number, entry and the keys to press (the same keys as "Tastenfolge
// kopieren"), the table's header atop each column. The most entries the scan
// makes fit on the first page; more go on to further pages, "Seite N von M"
// at the foot of each.
//
//   saveKeySheetAsPdf(list, keySheetTitle(path, song), song.tempo(), "/home/x/lied.pdf");
#include <cstdint>
#include <string>
#include <vector>

#include "melody/Melody.h"
#include "midi/NoteList.h"
#include "printing/NotePrinter.h"

namespace notenlotse {

inline constexpr double kKeySheetPointSize = 11.0;
inline constexpr double kKeySheetMarginMm = 20.0;

// The sheet's title for the song at `path`: the name the song gives itself
// (its first track's name, unless that only says "Track 1", "Piano", "Melody"
// or the like), else the file's name without ".mid"/".kar" and without the
// "-handy", "-handy-N" or "-handy-refrain" of a prepared part. `song` may be
// null (a file the strict read turned down).
std::string keySheetTitle(const std::string& path, const melody::Song* song);

// "Tempo: 120 Viertel pro Minute · 23 Einträge"; `tempo` in microseconds a quarter.
std::string keySheetInfoLine(std::int64_t tempo, int entries);

// Writes the key sheet to `path` (UTF-8), beside it first and renamed into
// place: `path` is the whole sheet or stays as it was. Throws EPdfSave.
// `part`, when not empty, stands under the title: which part of which song
// a prepared part holds.
void saveKeySheetAsPdf(const NoteList& list, const std::string& title, std::int64_t tempo, const std::string& path,
                       const std::string& part = {});

}  // namespace notenlotse
