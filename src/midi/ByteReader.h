#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace notenlotse {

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

  // The tick sum, starting at `current`, a byte just read that is not the last.
  // Adds its weight and that of every following byte up to the next 0x80 or
  // 0x90, which becomes `current`. When a read leaves no byte behind, that last
  // byte is not added and the sum ends there (atEnd() is then true).
  std::int64_t sumUntilNoteEvent(std::uint8_t& current);

 protected:
  // Fills up to `capacity` bytes at `dest`; returns 0 at the end of the source.
  virtual std::size_t fill(std::uint8_t* dest, std::size_t capacity) = 0;

 private:
  static constexpr std::size_t kBufferSize = 64 * 1024;
  bool refill();
  // Keeps unread bytes and reads more behind them; false when none came.
  bool topUp();
  [[noreturn]] static void throwReadBeyondEnd();

  std::array<std::uint8_t, kBufferSize> buf_{};
  std::size_t pos_ = 0;
  std::size_t len_ = 0;
  bool sourceDone_ = false;
};

// A regular file opened read-only; open errors raise InOutError with the code
// the error box shows.
class FileByteReader final : public ByteReader {
 public:
  explicit FileByteReader(const std::string& path);
  ~FileByteReader() override;

 protected:
  std::size_t fill(std::uint8_t* dest, std::size_t capacity) override;

 private:
  std::string path_;
  int fd_ = -1;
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
