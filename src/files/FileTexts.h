#pragma once
// What the program tells the user about a file the system would not open,
// read or write, and what stands at a path instead of a regular file: in
// German, the same words wherever it is said. Plain POSIX: no Qt.
#include <sys/types.h>

#include <string>
#include <string_view>

namespace notenlotse {

// How a caller puts the cause into its own sentence.
enum class ErrnoWording {
  // A sentence of its own about writing: "Dort darf nicht geschrieben werden."
  writing,
  // A sentence of its own about reading: "Die Datei darf nicht gelesen werden."
  reading,
  // What follows "Die Datei „NAME“ ": "darf nicht gelesen werden".
  readingPredicate,
  // A short cause in brackets after the name: "keine Leseberechtigung".
  readingCause,
};

// The German cause of `err`, an errno of opening, reading or writing a file;
// the system's own text for a cause without German words.
std::string errnoText(int err, ErrnoWording wording);

// What stands at a path whose st_mode (as lstat gives it) is `mode`:
// "ein symbolischer Verweis", "ein Ordner", "eine benannte Pipe (FIFO)",
// "eine Gerätedatei", "ein Socket", else "keine gewöhnliche Datei".
std::string kindOf(mode_t mode);

// A cause said of the file at `path`: "„path“: cause".
std::string fileMessage(const std::string& path, const std::string& cause);

// Any failure's text as the error box shows it: a full stop is added when
// the last character has a code above that of the full stop.
std::string boxText(std::string_view message);

}  // namespace notenlotse
