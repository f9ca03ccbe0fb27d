#pragma once
// Whether a file the window has just opened should be prepared first: the
// byte scan reads it, but not as it sounds. The window asks the question
// once, after its own open has run, and offers the preparation on "yes".
//
//   if (auto advice = adviseOnOpen(path, list, scanFailed))
//     ask(advice->question) ... prepare(song, {suggestVoice(song)})
#include <optional>
#include <string>

#include "melody/Melody.h"
#include "midi/NoteList.h"

namespace notenlotse::melody {

struct OpenAdvice {
  // One German line: the file's name, the reason, the offer.
  std::string question;
};

// `scanned` is the note list the scan made of the file at `path` (its header
// and entries), `scanFailed` whether the scan ended on an error. Nothing when
// the scan reads the file as it sounds, when the melody reader can't read it
// (no MIDI file, or a broken one: preparing would fail as well) or when it
// holds nothing but drums.
std::optional<OpenAdvice> adviseOnOpen(const std::string& path, const NoteList& scanned, bool scanFailed);
// The same for a song already read; `fileName` is how the question names it.
std::optional<OpenAdvice> adviseOnOpen(const Song& song, const std::string& fileName, const NoteList& scanned,
                                       bool scanFailed);

// The entries a one-line voice gives when every note and rest has its true
// length: what a clean scan of it makes.
std::vector<std::string> trueEntries(const Voice& voice, int division);

}  // namespace notenlotse::melody
