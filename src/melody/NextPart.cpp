// The next part of a song from the part the phone has just taken: the song
// is found beside the part by its name, cut into the same sections again,
// and the part after this one prepared with the same voice.
#include <cctype>
#include <filesystem>
#include <system_error>

#include "files/FileTexts.h"
#include "melody/Detail.h"
#include "melody/Melody.h"

namespace notenlotse::melody {
namespace {

// Turns the mark's one-based voice numbers into zero-based indices. "3" sets options.voice to 2,
// while "1+4" sets options.together to {0, 3}. std::stoi throws on a piece without digits, so the
// text must have the form PartMark::parse accepts.
PrepareOptions optionsFor(const std::string& voice) {
  PrepareOptions options;
  std::vector<int> voices;
  for (std::size_t from = 0; from <= voice.size();) {
    const auto plus = std::min(voice.find('+', from), voice.size());
    voices.push_back(std::stoi(voice.substr(from, plus - from)) - 1);
    // After the last number this is one past the size, which ends the loop.
    from = plus + 1;
  }
  if (voices.size() == 1) options.voice = voices[0];
  else options.together = voices;
  return options;
}

}  // namespace

// Only a known song ending is cut, in either case, and a leading dot is never taken for one.
// "Lied-handy-2.mid" gives "Lied" and sets prepared; "Lied-handyman.mid" gives "Lied-handyman" and
// leaves it false.
std::string songName(const std::string& path, bool* prepared) {
  std::string stem = std::filesystem::path(path).filename().string();
  if (const auto dot = stem.rfind('.'); dot != std::string::npos && dot > 0) {
    std::string ext = stem.substr(dot + 1);
    for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (ext == "mid" || ext == "midi" || ext == "kar") stem.erase(dot);
  }
  if (prepared) *prepared = false;
  // The last "-handy" counts, so a song that has the word in its own name keeps the earlier one.
  const auto at = stem.rfind("-handy");
  if (at == std::string::npos || at == 0) return stem;
  const std::string rest = stem.substr(at + 6);
  // A bare "-" is no number, hence the size check.
  const bool numbered = rest.size() > 1 && rest[0] == '-' && rest.find_first_not_of("0123456789", 1) == std::string::npos;
  if (!rest.empty() && !numbered && rest != "-refrain") return stem;
  if (prepared) *prepared = true;
  return stem.substr(0, at);
}

// Empty means the name isn't one of a prepared part. A prepared name can't come out empty, because
// songName refuses "-handy" at the very start.
std::string songStem(const std::string& path) {
  bool prepared = false;
  std::string name = songName(path, &prepared);
  return prepared ? name : std::string();
}

NextPart prepareNextPart(const std::string& partPath, const PartMark& mark) {
  // A refrain's mark, with part 0 of 1, stops here too, as does the last part.
  if (mark.part < 1 || mark.part >= mark.parts)
    throw MelodyError("Nach diesem Abschnitt gibt es keinen weiteren Teil des Liedes.");
  const std::filesystem::path part(partPath);
  const std::string stem = songStem(partPath);
  if (stem.empty())
    throw MelodyError(fileMessage(partPath, "Der Name sagt nicht, aus welchem Lied dieser Teil stammt "
                                            "(vorbereitete Teile heißen LIED-handy.mid, LIED-handy-2.mid …)."));
  NextPart next;
  for (const char* ext : {".mid", ".midi", ".MID", ".MIDI", ".kar", ".KAR"}) {
    const std::filesystem::path candidate = part.parent_path() / (stem + ext);
    std::error_code ec;
    // With the error code a failed lookup doesn't throw; the candidate counts as absent and the
    // next ending is tried.
    if (std::filesystem::is_regular_file(candidate, ec)) {
      next.source = candidate.string();
      break;
    }
  }
  if (next.source.empty())
    throw MelodyError("Das Lied „" + (part.parent_path() / (stem + ".mid")).string() +
                      "“, aus dem dieser Teil stammt, liegt nicht neben ihm.");
  const Song song = readSongFile(next.source);
  PrepareOptions options = optionsFor(mark.voice);
  const Sections all = sections(song, options);
  // With another count the part number could point to different music.
  if (all.parts != mark.parts)
    throw MelodyError(fileMessage(next.source, "Das Lied hat sich geändert: es hat jetzt " +
                                                   std::to_string(all.parts) + (all.parts == 1 ? " Teil" : " Teile") +
                                                   " statt " + std::to_string(mark.parts) + "."));
  // options.section is a one-based place in the whole list, refrains included. With a refrain
  // listed before parts 1 and 2, part 2 is section 3.
  for (std::size_t k = 0; k < all.list.size(); ++k)
    if (all.list[k].kind != Section::Kind::Refrain && all.list[k].part == mark.part + 1)
      options.section = static_cast<int>(k) + 1;
  next.prepared = prepare(song, options);
  next.target = (part.parent_path() / (stem + "-handy-" + std::to_string(mark.part + 1) + ".mid")).string();
  return next;
}

std::string partLine(const std::string& partPath, const PartMark& mark) {
  if (mark.empty()) return {};
  const std::string stem = songStem(partPath);
  // A renamed part loses only the song's name; the section is still shown.
  return (stem.empty() ? std::string() : "„" + stem + "“ – ") + mark.section;
}

}  // namespace notenlotse::melody
