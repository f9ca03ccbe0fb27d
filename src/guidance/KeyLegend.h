#pragma once
// What the keys of a key sheet's rows mean, in German, for someone typing
// the melody into the phone from paper. Made of the same key names
// keyPresses() writes, so that the legend explains exactly what the rows say.
#include <string>
#include <vector>

namespace notenlotse {

struct KeyMeaning {
  std::string keys;     // as a row shows them: "#", "*", "9", "1 … 7", "(1/4)"
  std::string meaning;  // one sentence or two
};

// In the order a row's presses come: semitone, octave, note, pause; then
// the length, which the note or pause key sets while it is held.
std::vector<KeyMeaning> keyLegend();

}  // namespace notenlotse
