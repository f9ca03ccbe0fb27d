// A strict Standard MIDI File reader. Every length is checked against the
// bytes that are really there before it is used, so a lying header or track
// can neither make it read past the end nor allocate beyond the file's size.
#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <memory>
#include <utility>

#include "files/FileTexts.h"
#include "melody/Detail.h"
#include "melody/Melody.h"
#include "melody/SongBytes.h"

namespace notenlotse::melody {
namespace {

bool validUtf8(std::span<const std::uint8_t> bytes) {
  for (std::size_t i = 0; i < bytes.size();) {
    const std::uint8_t b = bytes[i];
    std::size_t more;
    if (b < 0x80) more = 0;
    else if (b >= 0xC2 && b <= 0xDF) more = 1;
    else if ((b & 0xF0) == 0xE0) more = 2;
    else if (b >= 0xF0 && b <= 0xF4) more = 3;
    else return false;
    if (more > bytes.size() - i - 1) return false;
    for (std::size_t k = 1; k <= more; ++k)
      if ((bytes[i + k] & 0xC0) != 0x80) return false;
    i += more + 1;
  }
  return true;
}

// Text of a meta event: kept when it is UTF-8, read as Latin-1 otherwise.
std::string latin1OrUtf8(std::span<const std::uint8_t> bytes) {
  const bool utf8 = validUtf8(bytes);
  std::string out;
  for (const std::uint8_t b : bytes) {
    if (b < 0x20 && b != '\t') continue;  // no control characters into reports
    if (utf8 || b < 0x80) {
      out += static_cast<char>(b);
    } else {
      out += static_cast<char>(0xC0 | (b >> 6));
      out += static_cast<char>(0x80 | (b & 0x3F));
    }
  }
  return out;
}

std::string num(std::size_t n) { return std::to_string(n); }

class TrackReader {
 public:
  TrackReader(std::span<const std::uint8_t> data, int track) : data_(data), track_(track) {}

  bool done() const { return pos_ >= data_.size(); }

  std::uint8_t byte() {
    if (pos_ >= data_.size()) fail("endet mitten in einem Ereignis");
    return data_[pos_++];
  }
  std::uint8_t peek() const { return data_[pos_]; }

  // A variable-length number of at most four bytes, as the format allows.
  std::uint32_t vlq() {
    std::uint32_t v = 0;
    for (int i = 0; i < 4; ++i) {
      const std::uint8_t b = byte();
      v = (v << 7) | (b & 0x7F);
      if (!(b & 0x80)) return v;
    }
    fail("enthält eine Zahl mit mehr als vier Bytes (eine endlose Längen- oder Zeitangabe)");
  }

  std::uint8_t dataByte() {
    const std::uint8_t b = byte();
    if (b & 0x80) fail("enthält ein Datenbyte über 127 (" + hex(b) + ")");
    return b;
  }

  std::span<const std::uint8_t> take(std::uint32_t n) {
    if (n > data_.size() - pos_)
      fail("enthält ein Ereignis mit " + num(n) + " Bytes, hat aber nur noch " + num(data_.size() - pos_));
    auto out = data_.subspan(pos_, n);
    pos_ += n;
    return out;
  }

  [[noreturn]] void fail(const std::string& what) const {
    throw MelodyError("Spur " + std::to_string(track_) + " " + what + ".");
  }

  static std::string hex(std::uint8_t b) {
    static constexpr char digits[] = "0123456789ABCDEF";
    return std::string("0x") + digits[b >> 4] + digits[b & 15];
  }

 private:
  std::span<const std::uint8_t> data_;
  std::size_t pos_ = 0;
  int track_;
};

struct Tempo {
  std::int64_t tick;
  std::int64_t value;
};

// Voices of one track by channel, with the notes still sounding: per
// channel and key a queue of their start ticks (an off ends the oldest),
// linked through one pool whose ended entries are taken again, so that a
// track costs no more than the notes it holds sounding at once.
struct TrackVoices {
  static constexpr std::uint32_t kNone = UINT32_MAX;
  struct Sounding {
    std::int64_t start;
    std::uint32_t next;
  };
  std::array<Voice, 16> voices;
  std::array<std::uint32_t, 16 * 128> first, last;  // of each key's queue; kNone: empty
  std::vector<Sounding> pool;
  std::uint32_t free = kNone;
  // Notes started and not yet ended: most tracks end with none, and then
  // the end of the track need not look through all 2048 keys.
  std::size_t sounding = 0;

  TrackVoices() {
    first.fill(kNone);
    last.fill(kNone);
  }
  static std::size_t slot(int ch, int key) { return static_cast<std::size_t>(ch) * 128 + static_cast<std::size_t>(key); }

  void noteOn(int ch, int key, std::int64_t tick) {
    std::uint32_t at = free;
    if (at != kNone) {
      free = pool[at].next;
      pool[at] = {tick, kNone};
    } else {
      at = static_cast<std::uint32_t>(pool.size());
      pool.push_back({tick, kNone});
    }
    const std::size_t k = slot(ch, key);
    if (last[k] == kNone) first[k] = at;
    else pool[last[k]].next = at;
    last[k] = at;
    ++sounding;
  }
  void noteOff(int ch, int key, std::int64_t tick) {
    const std::size_t k = slot(ch, key);
    const std::uint32_t at = first[k];
    if (at == kNone) return;  // an off for a note never started
    voices[ch].notes.push_back({pool[at].start, tick, key});
    first[k] = pool[at].next;
    if (first[k] == kNone) last[k] = kNone;
    pool[at].next = free;
    free = at;
    --sounding;
  }
  void closeAll(std::int64_t tick) {
    for (int ch = 0; ch < 16 && sounding > 0; ++ch)
      for (int key = 0; key < 128; ++key)
        while (first[slot(ch, key)] != kNone) noteOff(ch, key, tick);
    pool.clear();
    free = kNone;
  }
};

void finishVoice(Voice& v, int division) {
  const auto before = [](const Note& a, const Note& b) { return a.start != b.start ? a.start < b.start : a.key < b.key; };
  // Notes come in as they end, which for a line is the order of their
  // starts already. Only a list without two notes alike in start and key is
  // left as it came: of such twins the sort alone says which comes first.
  const auto unsorted = [&](const Note& a, const Note& b) { return !before(a, b); };
  if (std::adjacent_find(v.notes.begin(), v.notes.end(), unsorted) != v.notes.end())
    std::sort(v.notes.begin(), v.notes.end(), before);
  v.lowest = 127;
  v.highest = 0;
  std::int64_t soundingUntil = -1;
  const std::int64_t slack = std::max(1, division / 4);  // legato overlaps are no chord
  for (std::size_t i = 0; i < v.notes.size(); ++i) {
    const Note& n = v.notes[i];
    v.lowest = std::min(v.lowest, n.key);
    v.highest = std::max(v.highest, n.key);
    if ((i > 0 && v.notes[i - 1].start == n.start) || n.start + slack < soundingUntil) v.chords = true;
    soundingUntil = std::max(soundingUntil, n.end);
  }
  v.instrument = v.drums() ? "Schlagzeug" : v.program >= 0 ? gmProgramName(v.program) : v.trackName;
}

// Note-ons per channel, for voices that are made at their final size: a
// list that grows by doubling touches twice the memory, page by page. Worth
// a second pass over a long track only: a short one's lists are small.
constexpr std::size_t kCountedTrack = std::size_t{64} << 10;
struct NoteCounter {
  std::array<std::size_t, 16> ons{};
  void noteOn(int ch, int, std::int64_t) { ++ons[static_cast<std::size_t>(ch)]; }
  void noteOff(int, int, std::int64_t) {}
  void program(int, int) {}
  void meta(std::uint8_t, std::span<const std::uint8_t>, std::int64_t) {}
};

// Reads the events of a track into `sink`; returns the tick of its end.
template <class Sink>
std::int64_t parseTrack(TrackReader& in, Sink& sink) {
  std::int64_t tick = 0;
  std::uint8_t status = 0;
  while (!in.done()) {
    tick += in.vlq();
    std::uint8_t b = in.byte();
    if (b == 0xFF) {
      const std::uint8_t type = in.byte();
      const auto payload = in.take(in.vlq());
      if (type == 0x2F) break;  // whatever follows the end is not part of the track
      sink.meta(type, payload, tick);
      continue;
    }
    if (b == 0xF0 || b == 0xF7) {
      in.take(in.vlq());
      status = 0;  // a SysEx ends running status
      continue;
    }
    if (b >= 0xF0) in.fail("enthält ein Ereignis, das in MIDI-Dateien nicht vorkommen darf (" + TrackReader::hex(b) + ")");
    std::uint8_t first;
    if (b & 0x80) {
      status = b;
      first = in.dataByte();
    } else {
      if (!status) in.fail("enthält Daten ohne Statusbyte");
      first = b;
    }
    const int ch = status & 0x0F;
    switch (status & 0xF0) {
      case 0x80: in.dataByte(); sink.noteOff(ch, first, tick); break;
      case 0x90:
        if (in.dataByte() == 0) sink.noteOff(ch, first, tick);
        else sink.noteOn(ch, first, tick);
        break;
      case 0xC0: sink.program(ch, first); break;
      case 0xD0: break;
      default: in.dataByte(); break;  // A0, B0, E0: two data bytes
    }
  }
  return tick;
}

// What a track holds besides its notes.
struct TrackEvents : TrackVoices {
  std::string name;
  // Karaoke files put lyrics in lyric events, or in text events of a track
  // of their own (where "@" starts a header, not a syllable).
  std::vector<std::int64_t> lyrics, texts;
  std::vector<Tempo>* tempos = nullptr;
  std::vector<Meter>* meters = nullptr;
  PartMark* mark = nullptr;
  // A tempo of the wrong length, told once the track is read to its end.
  bool badTempo = false;

  void program(int ch, int p) {
    if (voices[ch].program < 0 && voices[ch].notes.empty()) voices[ch].program = p;
  }
  void meta(std::uint8_t type, std::span<const std::uint8_t> payload, std::int64_t tick) {
    if (type == 0x03 && name.empty()) name = latin1OrUtf8(payload);
    if (type == 0x05 && !payload.empty()) lyrics.push_back(tick);
    if (type == 0x01 && !payload.empty() && payload[0] != '@') texts.push_back(tick);
    if (type == 0x01 && mark->empty())
      *mark = PartMark::parse(std::string_view(reinterpret_cast<const char*>(payload.data()), payload.size()));
    if (type == 0x51) {
      if (payload.size() != 3) {
        badTempo = true;
        return;
      }
      const std::int64_t t = payload[0] << 16 | payload[1] << 8 | payload[2];
      if (t > 0) tempos->push_back({tick, t});
    }
    // A time signature only names the bars; one that makes no sense (a
    // beat of no length) is left out rather than turning the file down.
    if (type == 0x58 && payload.size() >= 2 && payload[0] > 0 && payload[1] <= 6)
      meters->push_back({tick, payload[0], 1 << payload[1]});
  }
};

// `tv` serves every track: its open-note queues are empty after each, and
// 16 KiB of them made anew for each of a file's thousands of tiny tracks
// would take seconds.
void readTrack(std::span<const std::uint8_t> data, int track, int division, Song& song,
               std::vector<Tempo>& tempos, std::vector<Meter>& meters, TrackEvents& tv) {
  NoteCounter counter;
  if (data.size() >= kCountedTrack) {
    TrackReader count(data, track);
    parseTrack(count, counter);
  }
  TrackReader in(data, track);
  tv.voices = {};
  tv.name.clear();
  tv.lyrics.clear();
  tv.texts.clear();
  tv.tempos = &tempos;
  tv.meters = &meters;
  tv.mark = &song.mark;
  tv.badTempo = false;
  for (int ch = 0; ch < 16; ++ch) {
    tv.voices[ch].track = track;
    tv.voices[ch].channel = ch + 1;
    tv.voices[ch].notes.reserve(counter.ons[static_cast<std::size_t>(ch)]);
  }
  const std::int64_t end = parseTrack(in, tv);
  // A broken event anywhere in the track is told before a wrong tempo, as
  // when every track was counted first.
  if (tv.badTempo) in.fail("enthält eine Tempoangabe, die nicht drei Bytes lang ist");
  tv.closeAll(end);
  bool notes = false;
  std::shared_ptr<const std::vector<std::int64_t>> lyrics;
  for (auto& v : tv.voices) {
    if (v.notes.empty()) continue;
    if (song.voices.size() == kMaxVoices)
      throw MelodyError("Die Datei hat mehr als " + num(kMaxVoices) +
                        " Stimmen (Spur und Kanal mit Noten); so viele hat kein Lied.");
    notes = true;
    v.trackName = tv.name;
    if (!tv.lyrics.empty() && !lyrics) lyrics = std::make_shared<const std::vector<std::int64_t>>(std::move(tv.lyrics));
    v.lyrics = lyrics;
    finishVoice(v, division);
    song.voices.push_back(std::move(v));
  }
  if (!notes && (!tv.lyrics.empty() || !tv.texts.empty()))
    song.words.push_back({track, tv.lyrics.empty() ? std::move(tv.texts) : std::move(tv.lyrics)});
}

std::uint32_t u32(std::span<const std::uint8_t> b, std::size_t at) {
  return std::uint32_t{b[at]} << 24 | std::uint32_t{b[at + 1]} << 16 | std::uint32_t{b[at + 2]} << 8 | b[at + 3];
}

}  // namespace

Song readSong(std::span<const std::uint8_t> bytes) {
  if (bytes.size() < 4 || std::memcmp(bytes.data(), "MThd", 4) != 0)
    throw MelodyError("Das ist keine MIDI-Datei: Sie beginnt nicht mit „MThd“.");
  if (bytes.size() < 14) throw MelodyError("Der Kopf der MIDI-Datei ist unvollständig.");
  const std::uint32_t headerLength = u32(bytes, 4);
  if (headerLength < 6 || headerLength > bytes.size() - 8)
    throw MelodyError("Der Kopf der MIDI-Datei hat eine ungültige Länge (" + num(headerLength) + ").");
  Song song;
  song.format = bytes[8] << 8 | bytes[9];
  const int tracks = bytes[10] << 8 | bytes[11];
  const int division = bytes[12] << 8 | bytes[13];
  if (song.format > 2)
    throw MelodyError("Die MIDI-Datei hat das unbekannte Format " + std::to_string(song.format) + ".");
  if (division & 0x8000)
    throw MelodyError("Die MIDI-Datei misst die Zeit in SMPTE-Bildern statt in Schlägen; "
                      "ohne Zeitbasis in Ticks je Viertelnote lassen sich keine Notenlängen bestimmen.");
  if (division == 0)
    throw MelodyError("Die MIDI-Datei hat keine Zeitbasis (0 Ticks je Viertelnote); "
                      "ohne sie lassen sich keine Notenlängen bestimmen.");
  if (tracks == 0) throw MelodyError("Die MIDI-Datei enthält keine Spur.");
  song.division = division;

  std::vector<Tempo> tempos;
  auto events = std::make_unique<TrackEvents>();  // 16 KiB of open-note queues: not on the stack
  std::size_t at = 8 + headerLength;
  int found = 0;
  while (found < tracks) {
    if (bytes.size() - at < 8)
      throw MelodyError("Die MIDI-Datei endet nach " + std::to_string(found) + " von " + std::to_string(tracks) +
                        " angekündigten Spuren.");
    const std::uint32_t length = u32(bytes, at + 4);
    const bool isTrack = std::memcmp(bytes.data() + at, "MTrk", 4) == 0;
    if (length > bytes.size() - at - 8) {
      const std::string what = isTrack ? "Spur " + std::to_string(found + 1) : std::string("Ein Block der Datei");
      throw MelodyError(what + " ist kürzer, als ihre Längenangabe sagt (" + num(length) + " Bytes angegeben, " +
                        num(bytes.size() - at - 8) + " vorhanden).");
    }
    if (isTrack) {
      ++found;
      // Format 2 holds independent songs; each track counts as a voice of
      // its own, timed from its own start.
      std::vector<Tempo> ignored;
      std::vector<Meter> ignoredMeters;
      const bool own = song.format == 2 && found > 1;
      readTrack(bytes.subspan(at + 8, length), found, division, song, own ? ignored : tempos,
                own ? ignoredMeters : song.meters, *events);
    }
    at += 8 + length;
  }
  if (!tempos.empty()) {
    const auto first = std::min_element(tempos.begin(), tempos.end(),
                                        [](const Tempo& a, const Tempo& b) { return a.tick < b.tick; });
    song.firstTempo = first->value;
    song.hasTempo = true;
    std::stable_sort(tempos.begin(), tempos.end(), [](const Tempo& a, const Tempo& b) { return a.tick < b.tick; });
    song.tempos.reserve(tempos.size());
    for (const auto& t : tempos) song.tempos.push_back({t.tick, t.value});
  }
  std::stable_sort(song.meters.begin(), song.meters.end(), [](const Meter& a, const Meter& b) { return a.tick < b.tick; });
  return song;
}

Song readSongFile(const std::string& path) {
  try {
    return readSong(readFileBytes(path));
  } catch (const MelodyError& e) {
    throw MelodyError(fileMessage(path, e.what()));
  }
}

std::vector<std::uint8_t> readFileBytes(const std::string& path) { return bytesOrError(readSongBytes(path)); }

std::vector<std::uint8_t> bytesOrError(SongBytes read) {
  throwUnlessRead(read);
  return std::move(read.bytes);
}

void throwUnlessRead(const SongBytes& read) {
  if (!read.opened()) throw MelodyError(errnoText(read.openError, ErrnoWording::reading));
  if (S_ISDIR(read.mode)) throw MelodyError("Das ist ein Ordner, keine Datei.");
  if (!read.regular()) throw MelodyError("Das ist keine gewöhnliche Datei.");
  if (read.tooLarge()) throw MelodyError("Die Datei " + read.tooLargeWords() + ".");
  if (read.readError != 0) throw MelodyError(errnoText(read.readError, ErrnoWording::reading));
}

}  // namespace notenlotse::melody
