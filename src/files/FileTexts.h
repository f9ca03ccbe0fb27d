#pragma once
// What the program tells the user about a file the system would not open,
// read or write: in German, the same words wherever it is said. Plain C++:
// no Qt.
#include <string>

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

}  // namespace notenlotse
