/*
 * Walks the chunks of a MIDI file and the events of each track until that track's first usable
 * tempo, then keeps the one with the lowest tick. Events are stepped over by their length, since
 * one misjudged length would shift all that follows. A track that breaks off or can't be parsed
 * yields no tempo, but the other tracks still count.
 */
#include "midi/Tempo.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <optional>
#include <vector>

namespace notenlotse {
namespace {

// A bounded reader over one track chunk; every read past its end fails.
struct Cursor {
  std::span<const std::uint8_t> data;
  std::size_t at = 0;

  bool more() const { return at < data.size(); }
  std::optional<std::uint8_t> byte() {
    if (!more()) return std::nullopt;
    return data[at++];
  }
  // Seven bits a byte, high bit set on all but the last: 0x81 0x48 gives 1 * 128 + 72 = 200. Four
  // bytes make at most 28 bits, so v can't overflow; a fourth byte that still has its high bit set
  // fails.
  std::optional<std::uint32_t> varLength() {
    std::uint32_t v = 0;
    for (int i = 0; i < 4; ++i) {
      const auto b = byte();
      if (!b) return std::nullopt;
      v = v << 7 | (*b & 0x7Fu);
      if (!(*b & 0x80)) return v;
    }
    return std::nullopt;
  }
  bool skip(std::size_t n) {
    // `at` never passes the size, so this subtraction can't wrap.
    if (data.size() - at < n) return false;
    at += n;
    return true;
  }
};

struct TimedTempo {
  std::uint64_t tick;
  std::int64_t tempo;
};

// The first tempo event of one track, with the tick it comes at.
std::optional<TimedTempo> trackTempo(std::span<const std::uint8_t> track) {
  Cursor c{track};
  std::uint64_t tick = 0;
  std::uint8_t running = 0;
  while (c.more()) {
    const auto delta = c.varLength();
    const auto first = c.byte();
    if (!delta || !first) return std::nullopt;
    tick += *delta;
    std::uint8_t status = *first;
    if (status < 0x80) {
      // 0 means no channel event has come yet, as a real status is at least 0x80.
      if (!running) return std::nullopt;
      status = running;
      --c.at;  // the byte read is the first data byte
    }
    if (status == 0xFF) {
      const auto type = c.byte();
      const auto length = c.varLength();
      if (!type || !length) return std::nullopt;
      // The bytes left are tested before the direct indexing below. 0x07 0xA1 0x20 gives 500000; a
      // tempo of 0 is passed over and the search goes on.
      if (*type == 0x51 && *length == 3 && c.data.size() - c.at >= 3) {
        const std::int64_t t = c.data[c.at] << 16 | c.data[c.at + 1] << 8 | c.data[c.at + 2];
        if (t > 0) return TimedTempo{tick, t};
      }
      if (*type == 0x2F || !c.skip(*length)) return std::nullopt;
    } else if (status == 0xF0 || status == 0xF7) {
      const auto length = c.varLength();
      if (!length || !c.skip(*length)) return std::nullopt;
    } else if (status >= 0xF0) {
      return std::nullopt;
    } else {
      running = status;
      const std::uint8_t kind = status & 0xF0;
      // Program change and channel pressure carry one data byte, the other channel events two.
      if (!c.skip(kind == 0xC0 || kind == 0xD0 ? 1 : 2)) return std::nullopt;
    }
  }
  return std::nullopt;
}

std::uint32_t u32(std::span<const std::uint8_t> b, std::size_t at) {
  return std::uint32_t{b[at]} << 24 | std::uint32_t{b[at + 1]} << 16 | std::uint32_t{b[at + 2]} << 8 | b[at + 3];
}

}  // namespace

std::int64_t firstTempo(std::span<const std::uint8_t> bytes) {
  std::optional<TimedTempo> best;
  std::size_t at = 0;
  // `at` stays within the size because `end` is capped, so the subtraction can't wrap. Each turn
  // moves on by at least the 8 header bytes, even for a chunk of length 0.
  while (bytes.size() - at >= 8) {
    const std::size_t length = u32(bytes, at + 4);
    const std::size_t begin = at + 8;
    // A chunk that claims more than the file holds is cut at the file's end, so a truncated last
    // track is still searched.
    const std::size_t end = length > bytes.size() - begin ? bytes.size() : begin + length;
    if (bytes[at] == 'M' && bytes[at + 1] == 'T' && bytes[at + 2] == 'r' && bytes[at + 3] == 'k') {
      const auto found = trackTempo(bytes.subspan(begin, end - begin));
      if (found && (!best || found->tick < best->tick)) best = found;
    }
    at = end;
  }
  return best ? best->tempo : kDefaultTempo;
}

std::int64_t firstTempoOfFile(const std::string& path) {
  // Non-blocking and regular files only, so that a named pipe can't stall us.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return kDefaultTempo;
  std::vector<std::uint8_t> bytes;
  struct stat st {};
  // Anything but a regular file leaves `bytes` empty, which makes firstTempo return the default.
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
    std::uint8_t buf[65536];
    for (ssize_t n; (n = ::read(fd, buf, sizeof buf)) != 0;) {
      if (n < 0) {
        // An interrupted read is tried again; any other error ends the loop, and the bytes read so
        // far are still searched.
        if (errno == EINTR) continue;
        break;
      }
      bytes.insert(bytes.end(), buf, buf + n);
    }
  }
  ::close(fd);
  return firstTempo(bytes);
}

}  // namespace notenlotse
