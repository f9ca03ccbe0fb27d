// Any byte string must read without a crash or a hang; whatever reads and
// prepares must scan back as exactly the prepared notes and rests.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "melody/Melody.h"
#include "midi/Conversion.h"
#include "midi/InOutError.h"

namespace melody = notenlotse::melody;

namespace {

void checkScan(const melody::Prepared& prepared) {
  if (prepared.steps.empty() || prepared.steps.size() > static_cast<std::size_t>(melody::kMaxEntries)) std::abort();
  const auto file = melody::writeMidi(prepared);
  notenlotse::Converter scan, names;
  notenlotse::NoteList list;
  notenlotse::writeHeader(list, "fuzz.mid");
  std::int32_t noteIndex = 0;
  notenlotse::MemoryByteReader in(file);
  try {
    scan.scan(in, list, noteIndex);
  } catch (const notenlotse::InOutError&) {
    std::abort();
  }
  if (notenlotse::entryCount(list) != static_cast<int>(prepared.steps.size())) std::abort();
  for (std::size_t i = 0; i < prepared.steps.size(); ++i) {
    const auto& s = prepared.steps[i];
    const auto tag = notenlotse::durationTag(s.ticks, melody::kOutDivision);
    if (!tag || list.line(notenlotse::kHeaderLines + static_cast<int>(i)) !=
                    names.NoteName(static_cast<std::uint8_t>(s.key)) + *tag)
      std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  melody::Song song;
  try {
    song = melody::readSong(std::span<const std::uint8_t>(data, size));
  } catch (const melody::MelodyError&) {
    return 0;
  }
  // The suggestion, and the tune lines and turns the list offers beyond the voices.
  const auto list = melody::choices(song);
  for (std::size_t entry = song.voices.size(); entry <= list.size(); ++entry) {
    melody::PrepareOptions options;
    options.voice = entry < list.size() ? static_cast<int>(entry) : -1;
    melody::Prepared prepared;
    try {
      prepared = melody::prepare(song, options);
    } catch (const melody::MelodyError&) {
      continue;
    }
    checkScan(prepared);
  }
  return 0;
}

