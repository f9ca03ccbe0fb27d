#include "melody/OpenAdvice.h"

#include <algorithm>
#include <utility>

#include "midi/Conversion.h"
#include "midi/Phone.h"

namespace notenlotse::melody {

namespace {

std::string quoted(const std::string& fileName) { return "„" + fileName + "“"; }

// Why the scan doesn't read the file as it sounds ("" when it does), and
// whether no voice of it sounds like a tune: then the offer is a voice at all.
struct Reason {
  Reason(std::string why = {}, bool none = false) : text(std::move(why)), noTune(none) {}
  std::string text;
  bool noTune;
};

Reason reason(const Song& song, const NoteList& scanned, bool scanFailed) {
  std::vector<const Voice*> tunes;
  for (const Voice& v : song.voices)
    if (!v.drums()) tunes.push_back(&v);
  // Nothing but drums: nothing to prepare either.
  if (tunes.empty()) return {};
  if (tunes.size() > 1) {
    const std::string voices = " hat " + std::to_string(tunes.size()) + " Stimmen";
    // Said before the offer, so that nobody expects a tune from the preparation.
    if (suggestsNoTune(song)) return {voices + ", aber keine klingt nach einer Melodie, nur nach Begleitung.", true};
    return {voices + "; das Handy braucht eine."};
  }
  const Voice& voice = *tunes.front();
  if (voice.chords) return {" hat Akkorde; das Handy spielt nur eine Note zugleich."};
  if (voice.lowest < kLowestPhoneKey || voice.highest > kHighestPhoneKey)
    return {" hat Noten außerhalb der drei Oktaven des Handys."};
  if (scanFailed) return {" lässt sich so nicht bis zum Ende lesen."};
  // A long voice's entries are counted, not kept: they may be millions.
  std::size_t count = 0;
  const std::vector<std::string> expected =
      trueEntries(voice, song.division, static_cast<std::size_t>(kMaxEntries) + 1, &count);
  if (count > static_cast<std::size_t>(kMaxEntries))
    return {" hat " + std::to_string(count) + " Noten und Pausen; das Handy nimmt " +
            std::to_string(kMaxEntries) + "."};
  const auto& lines = scanned.lines();
  const std::vector<std::string> entries(lines.begin() + std::min<std::ptrdiff_t>(kHeaderLines, std::ssize(lines)),
                                         lines.end());
  if (entries != expected) return {" wird so mit falschen Längen gelesen."};
  return {};
}

}  // namespace

std::vector<std::string> trueEntries(const Voice& voice, int division, std::size_t kept, std::size_t* count) {
  // Pause names carry the octave of the note before, as the scan's do.
  Converter names;
  std::vector<std::string> out;
  std::size_t made = 0;
  const auto add = [&](int key, std::int64_t ticks) {
    const std::string name = names.NoteName(static_cast<std::uint8_t>(key));
    if (ticks < 1) return;
    if (const auto tag = durationTag(ticks, division)) {
      if (out.size() < kept) out.push_back(name + *tag);
      ++made;
    }
  };
  for (std::size_t i = 0; i < voice.notes.size(); ++i) {
    const Note& n = voice.notes[i];
    add(n.key, n.end - n.start);
    if (i + 1 < voice.notes.size()) add(0, voice.notes[i + 1].start - n.end);
  }
  if (count) *count = made;
  return out;
}

std::optional<OpenAdvice> adviseOnOpen(const Song& song, const std::string& fileName, const NoteList& scanned,
                                       bool scanFailed) {
  const Reason why = reason(song, scanned, scanFailed);
  if (why.text.empty()) return std::nullopt;
  return OpenAdvice{quoted(fileName) + why.text +
                    (why.noTune ? " Trotzdem eine Stimme vorbereiten?" : " Melodie daraus vorbereiten?")};
}

}  // namespace notenlotse::melody
