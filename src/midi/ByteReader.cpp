#include "midi/ByteReader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "midi/InOutError.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace notenlotse {

void ByteReader::throwReadBeyondEnd() { throw InOutError(kReadBeyondEnd); }

bool ByteReader::refill() {
  pos_ = len_ = 0;
  return topUp();
}

bool ByteReader::topUp() {
  if (sourceDone_) return false;
  if (pos_ > 0) {
    std::memmove(buf_.data(), buf_.data() + pos_, len_ - pos_);
    len_ -= pos_;
    pos_ = 0;
  }
  const std::size_t got = fill(buf_.data() + len_, buf_.size() - len_);
  if (got == 0) sourceDone_ = true;
  len_ += got;
  return got > 0;
}

void ByteReader::skip(std::size_t n) {
  while (n > 0) {
    if (pos_ == len_ && !refill()) throwReadBeyondEnd();
    const std::size_t step = std::min(n, len_ - pos_);
    pos_ += step;
    n -= step;
  }
}

namespace {

inline std::uint32_t weight(std::uint8_t b) {
  return b < 0x80 ? b : static_cast<std::uint32_t>(b - 0x80) << 7;
}

inline bool isNoteEvent(std::uint8_t b) { return b == 0x80 || b == 0x90; }

// Adds the weights of p[0..n) up to the first note event; returns its index,
// or n when there is none.
std::size_t sumRun(const std::uint8_t* p, std::size_t n, std::int64_t& sum) {
  std::size_t i = 0;
#if defined(__SSE2__)
  // 16 bytes at a time while no note event is among them.
  const __m128i e80 = _mm_set1_epi8(static_cast<char>(0x80));
  const __m128i e90 = _mm_set1_epi8(static_cast<char>(0x90));
  const __m128i low7 = _mm_set1_epi8(0x7f);
  const __m128i zero = _mm_setzero_si128();
  {
    __m128i acc = zero;
    while (n - i >= 16) {
      const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
      const __m128i ev = _mm_or_si128(_mm_cmpeq_epi8(v, e80), _mm_cmpeq_epi8(v, e90));
      if (_mm_movemask_epi8(ev) != 0) break;
      // Low bytes: values below 128 as they are; high bytes: (b - 128) for bytes
      // of 128 or more, later scaled by 128.
      const __m128i high = _mm_cmplt_epi8(v, zero);  // sign bit set
      const __m128i low = _mm_andnot_si128(high, v);
      const __m128i hi7 = _mm_and_si128(high, _mm_and_si128(v, low7));
      // Horizontal byte sums into two 64-bit halves, then combine.
      const __m128i sl = _mm_sad_epu8(low, zero);
      const __m128i sh = _mm_slli_epi64(_mm_sad_epu8(hi7, zero), 7);
      acc = _mm_add_epi64(acc, _mm_add_epi64(sl, sh));
      i += 16;
    }
    alignas(16) std::uint64_t parts[2];
    _mm_store_si128(reinterpret_cast<__m128i*>(parts), acc);
    sum += static_cast<std::int64_t>(parts[0] + parts[1]);
  }
#endif
  for (; i < n; ++i) {
    if (isNoteEvent(p[i])) return i;
    sum += weight(p[i]);
  }
  return n;
}

}  // namespace

std::int64_t ByteReader::sumUntilNoteEvent(std::uint8_t& current) {
  if (isNoteEvent(current)) return 0;
  std::int64_t sum = weight(current);
  for (;;) {
    // Need two bytes: the one to look at and proof that it is not the last.
    if (len_ - pos_ < 2) topUp();
    const std::size_t avail = len_ - pos_;
    if (avail == 0) return sum;  // the source ended right after `current`
    if (avail == 1) {
      ++pos_;  // the last byte: read, not added
      return sum;
    }
    // Every byte but the buffer's last has a successor, so it is no file end.
    const std::size_t n = avail - 1;
    const std::size_t k = sumRun(buf_.data() + pos_, n, sum);
    if (k < n) {
      current = buf_[pos_ + k];
      pos_ += k + 1;
      return sum;
    }
    pos_ += n;
  }
}

FileByteReader::FileByteReader(const std::string& path) : path_(path) {
  // Non-blocking open so that a FIFO without a writer cannot hang us; only
  // regular files are read (a folder, a device or a pipe is refused).
  fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd_ < 0) throw InOutError(ioCodeFromErrno(errno, path));
  struct stat st {};
  if (::fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd_);
    fd_ = -1;
    throw InOutError(kAccessDenied);
  }
}

FileByteReader::~FileByteReader() {
  if (fd_ >= 0) ::close(fd_);
}

std::size_t FileByteReader::fill(std::uint8_t* dest, std::size_t capacity) {
  for (;;) {
    const ssize_t got = ::read(fd_, dest, capacity);
    if (got >= 0) return static_cast<std::size_t>(got);
    if (errno == EINTR) continue;
    throw InOutError(ioCodeFromErrno(errno, path_));
  }
}

std::size_t MemoryByteReader::fill(std::uint8_t* dest, std::size_t capacity) {
  const std::size_t n = std::min(capacity, rest_.size());
  if (n > 0) std::memcpy(dest, rest_.data(), n);
  rest_ = rest_.subspan(n);
  return n;
}

}  // namespace notenlotse
