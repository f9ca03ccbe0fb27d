#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "files/InputFile.h"

namespace notenlotse {

// 0x80 and 0x90 differ only in bit 4.
inline bool isNoteEvent(std::uint8_t b) { return (b & 0xEF) == 0x80; }

// What a byte adds to a tick sum: b below 128, else (b - 128) * 128.
// Written for a conditional move: on mixed bytes a branch would be
// mispredicted half the time.
inline std::uint32_t tickWeight(std::uint8_t b) {
  const std::uint32_t low = b & 0x7F;
  return (b & 0x80) != 0 ? low << 7 : low;
}

// Both add the weights of p[0..n) up to the first note event to `sum` and
// return that event's index, or n when there is none; the long one is for
// runs that are likely long.
std::size_t sumLongTickRun(const std::uint8_t* p, std::size_t n, std::int64_t& sum);

inline std::size_t sumTickRun(const std::uint8_t* p, std::size_t n, std::int64_t& sum) {
  // Most runs are a delta time of a byte or two: the wide loop would not pay.
  constexpr std::size_t kShortRun = 8;
  const std::size_t head = n < kShortRun ? n : kShortRun;
  for (std::size_t i = 0; i < head; ++i) {
    if (isNoteEvent(p[i])) return i;
    sum += tickWeight(p[i]);
  }
  return head == n ? n : head + sumLongTickRun(p + head, n - head, sum);
}

// Reads a byte stream front to back through a fixed buffer, so that a file of
// any size costs the same memory and one system call per buffer, not per byte.
// Reading where no byte is left raises InOutError(kReadBeyondEnd).
class ByteReader {
 public:
  ByteReader() = default;
  ByteReader(const ByteReader&) = delete;
  ByteReader& operator=(const ByteReader&) = delete;
  virtual ~ByteReader() = default;

  std::uint8_t read() {
    if (pos_ == len_ && !refill()) throwReadBeyondEnd();
    return buf_[pos_++];
  }

  // True when every byte has been read.
  bool atEnd() { return pos_ == len_ && !refill(); }

  // Reads and drops n bytes.
  void skip(std::size_t n);

  // Reads up to and including the next byte equal to `b`; raises
  // InOutError(kReadBeyondEnd) as read() does when there is none. A buffer
  // at a time through memchr: a file without that byte is read at the speed
  // the system hands it out, not a byte per step.
  void skipPast(std::uint8_t b);

  // The tick sum, starting at `current`, a byte just read that is not the last.
  // Adds its weight and that of every following byte up to the next 0x80 or
  // 0x90, which becomes `current`. When a read leaves no byte behind, that last
  // byte is not added and the sum ends there (atEnd() is then true).
  std::int64_t sumUntilNoteEvent(std::uint8_t& current) {
    return isNoteEvent(current) ? 0 : sumOnward(tickWeight(current), current);
  }

  // Goes on with a tick sum whose bytes read so far add up to `sum`, the last
  // of them known not to be the file's last byte; as sumUntilNoteEvent.
  std::int64_t sumOnward(std::int64_t sum, std::uint8_t& current);

  // The unread bytes in the buffer, topped up first to at least `want` of
  // them if the source has that many (fewer only near its end). Valid until
  // the next read, skip, sum or call of buffered().
  std::span<const std::uint8_t> buffered(std::size_t want);
  // Marks the first n bytes of buffered() as read.
  void consume(std::size_t n) { pos_ += n; }

 protected:
  // Fills up to `capacity` bytes at `dest`; returns 0 at the end of the source.
  virtual std::size_t fill(std::uint8_t* dest, std::size_t capacity) = 0;

 private:
  static constexpr std::size_t kBufferSize = 128 * 1024;
  // Room before the fill area for the unread bytes kept from the last fill.
  static constexpr std::size_t kSpare = 64;
  bool refill();
  // Keeps unread bytes and reads more behind them; false when none came.
  bool topUp();
  [[noreturn]] static void throwReadBeyondEnd();

  // Left uninitialised: only bytes filled in are ever read.
  alignas(64) std::array<std::uint8_t, kSpare + kBufferSize> buf_;
  std::size_t pos_ = kSpare;
  std::size_t len_ = kSpare;
  bool sourceDone_ = false;
};

// A regular file opened read-only; open errors raise InOutError with the code
// the error box shows.
class FileByteReader final : public ByteReader {
 public:
  explicit FileByteReader(const std::string& path);

 protected:
  std::size_t fill(std::uint8_t* dest, std::size_t capacity) override;

 private:
  std::string path_;
  InputFile file_;
};

// Bytes held in memory (tests, fuzzing); the span must outlive the reader.
class MemoryByteReader final : public ByteReader {
 public:
  explicit MemoryByteReader(std::span<const std::uint8_t> bytes) : rest_(bytes) {}

 protected:
  std::size_t fill(std::uint8_t* dest, std::size_t capacity) override;

 private:
  std::span<const std::uint8_t> rest_;
};

}  // namespace notenlotse
