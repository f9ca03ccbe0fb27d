#pragma once
// Whether a file the window has just opened should be prepared first: the
// byte scan reads it, but not as it sounds. The window asks the question
// once, after its own open has run, and offers the preparation on "yes".
//
//   if (auto advice = adviseOnOpen(song, "lied.mid", list, scanFailed))
//     ask(advice->question) ... prepare(song, {suggestVoice(song)})
#include <cstdint>
#include <optional>
#include <string>

#include "melody/Melody.h"
#include "midi/NoteList.h"

namespace notenlotse::melody {

struct OpenAdvice {
  // One German line: the file's name, the reason, the offer.
  std::string question;
};

// `song` is the file as the melody reader read it (a file it can't read, no
// MIDI file or a broken one, gets no question: preparing would fail as well),
// `scanned` the note list the scan made of it (its header and entries),
// `scanFailed` whether the scan ended on an error, `fileName` how the
// question names it. Nothing when the scan reads the file as it sounds or
// when it holds nothing but drums. OpenSong asks it once per open.
std::optional<OpenAdvice> adviseOnOpen(const Song& song, const std::string& fileName, const NoteList& scanned,
                                       bool scanFailed);

// The entries a one-line voice gives when every note and rest has its true
// length: what a clean scan of it makes. Only the first `kept` are kept;
// `count`, when given, gets how many there are in all.
std::vector<std::string> trueEntries(const Voice& voice, int division, std::size_t kept = SIZE_MAX,
                                     std::size_t* count = nullptr);

}  // namespace notenlotse::melody
