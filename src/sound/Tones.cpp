/*
 * Times the note list's entries and writes them as a MIDI song. entryTones gives each tone its
 * length in microseconds; toneStartTicks lays the lengths end to end on a grid of kToneTickMicros,
 * and toneSong takes its event times from those same ticks, so the two agree on where a tone
 * begins.
 */
#include "sound/Tones.h"

#include "melody/Melody.h"
#include "midi/PhoneEntry.h"

namespace notenlotse {

std::vector<Tone> entryTones(const NoteList& list, std::int64_t tempo, std::vector<int>* entries) {
  std::vector<Tone> tones;
  if (entries) entries->clear();
  for (int k = kHeaderLines; k < list.count(); ++k) {
    const PhoneEntry entry(list.line(k));
    const auto key = entry.key();
    const auto divisor = entry.divisor();
    if (!key || !divisor) continue;
    // Adding half the divisor first rounds to the nearest microsecond: tempo 500002 with divisor
    // 16 gives (2000008 + 8) / 16 = 125001.
    tones.push_back({*key, (4 * tempo + *divisor / 2) / *divisor});
    // Skipped entries count too: if entry 1 can't be read, tones 0 and 1 belong to entries 0 and
    // 2.
    if (entries) entries->push_back(k - kHeaderLines);
  }
  return tones;
}

std::vector<std::int64_t> toneStartTicks(const std::vector<Tone>& tones) {
  // Boundaries are rounded from the exact running time, so no error adds up.
  std::vector<std::int64_t> starts;
  std::int64_t micros = 0;
  for (const Tone& t : tones) {
    starts.push_back((micros + kToneTickMicros / 2) / kToneTickMicros);
    micros += t.micros;
  }
  // This extra element lets toneSong read starts[i + 1] even for the last tone.
  starts.push_back((micros + kToneTickMicros / 2) / kToneTickMicros);
  return starts;
}

std::vector<std::uint8_t> toneSong(const std::vector<Tone>& tones, int program) {
  // 500000 microseconds a quarter over 5000 ticks: a tick is kToneTickMicros.
  std::vector<std::uint8_t> track = {0x00, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20,
                                     0x00, 0xC0, static_cast<std::uint8_t>(program & 0x7F)};
  const std::vector<std::int64_t> starts = toneStartTicks(tones);
  std::int64_t tick = 0, pending = 0;
  for (std::size_t i = 0; i < tones.size(); ++i) {
    const Tone& t = tones[i];
    const std::int64_t end = starts[i + 1];
    if (t.key > 0) {
      melody::putVarLength(track, static_cast<std::uint32_t>(pending));
      track.insert(track.end(), {0x90, static_cast<std::uint8_t>(t.key), kToneVelocity});
      melody::putVarLength(track, static_cast<std::uint32_t>(end - tick));
      track.insert(track.end(), {0x80, static_cast<std::uint8_t>(t.key), 64});
      pending = 0;
    } else {
      // A silence has no event; its ticks become the delta time of the next note, or of the
      // track's end.
      pending += end - tick;
    }
    tick = end;
  }
  melody::putVarLength(track, static_cast<std::uint32_t>(pending));
  track.insert(track.end(), {0xFF, 0x2F, 0x00});

  return melody::singleTrackSong(5000, track);
}

}  // namespace notenlotse
