#pragma once
// The note list as a key sheet in a PDF, to type the melody into the phone
// from paper: A4, 20 mm margins, 11 pt type; the file's name as title, a
// line with the tempo and the number of entries, then a table of number,
// entry and the keys to press (the same keys as "Tastenfolge kopieren"),
// its header on every page, "Seite N von M" at the foot of each.
//
//   saveKeySheetAsPdf(list, "lied.mid", song.tempo(), "/home/x/lied.pdf");
#include <cstdint>
#include <string>
#include <vector>

#include "midi/NoteList.h"
#include "printing/NotePrinter.h"

namespace notenlotse {

inline constexpr double kKeySheetPointSize = 11.0;
inline constexpr double kKeySheetMarginMm = 20.0;

// "Tempo: 120 Viertel pro Minute · 23 Einträge"; `tempo` in microseconds a quarter.
std::string keySheetInfoLine(std::int64_t tempo, int entries);

// Writes the key sheet to `path` (UTF-8), beside it first and renamed into
// place: `path` is the whole sheet or stays as it was. Throws EPdfSave.
// `part`, when not empty, stands under the title: which part of which song
// a prepared part holds.
void saveKeySheetAsPdf(const NoteList& list, const std::string& title, std::int64_t tempo, const std::string& path,
                       const std::string& part = {});

}  // namespace notenlotse
