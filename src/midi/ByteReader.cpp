#include "midi/ByteReader.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>

#include "midi/InOutError.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace notenlotse {

void ByteReader::throwReadBeyondEnd() { throw InOutError(kReadBeyondEnd); }

bool ByteReader::refill() {
  pos_ = len_ = kSpare;
  return topUp();
}

bool ByteReader::topUp() {
  if (sourceDone_) return false;
  // Unread bytes go just before the fill area, so that fills start on an
  // aligned address and take a whole buffer.
  const std::size_t keep = len_ - pos_;
  const std::size_t to = keep <= kSpare ? kSpare - keep : 0;
  if (to != pos_) std::memmove(buf_.data() + to, buf_.data() + pos_, keep);
  pos_ = to;
  len_ = to + keep;
  if (len_ == buf_.size()) return false;  // full: nothing to add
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

void ByteReader::skipPast(std::uint8_t b) {
  for (;;) {
    if (pos_ == len_ && !refill()) throwReadBeyondEnd();
    const void* hit = std::memchr(buf_.data() + pos_, b, len_ - pos_);
    if (hit) {
      pos_ = static_cast<std::size_t>(static_cast<const std::uint8_t*>(hit) - buf_.data()) + 1;
      return;
    }
    pos_ = len_;
  }
}

std::span<const std::uint8_t> ByteReader::buffered(std::size_t want) {
  if (len_ - pos_ < want) topUp();
  return {buf_.data() + pos_, len_ - pos_};
}

namespace {

// Takes 64 bytes a step while no note event is among them and leaves the
// rest to the byte loop: a file of a few long tick sums is then read about
// as fast as the system hands out its bytes, ten times faster than byte by
// byte. A byte b adds (b & 0x7F) + 127 * h, where h = b - 128 for b >= 128
// and 0 below: that is b or (b - 128) * 128. Both parts of two vectors fit
// in a byte before summing. 0x80 and 0x90 differ only in bit 4, so one
// compare after masking it finds both.
#if defined(__SSE2__)
std::size_t sumWideSse2(const std::uint8_t* p, std::size_t n, std::int64_t& sum) {
  const __m128i noBit4 = _mm_set1_epi8(static_cast<char>(0xEF));
  const __m128i e80 = _mm_set1_epi8(static_cast<char>(0x80));
  const __m128i low7 = _mm_set1_epi8(0x7F);
  const __m128i zero = _mm_setzero_si128();
  __m128i accLow = zero;
  __m128i accHigh = zero;
  const auto load = [p](std::size_t at) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + at)); };
  const auto events = [&](__m128i v) { return _mm_cmpeq_epi8(_mm_and_si128(v, noBit4), e80); };
  std::size_t i = 0;
  for (; n - i >= 64; i += 64) {
    const __m128i a = load(i), b = load(i + 16), c = load(i + 32), d = load(i + 48);
    const __m128i ev = _mm_or_si128(_mm_or_si128(events(a), events(b)), _mm_or_si128(events(c), events(d)));
    if (_mm_movemask_epi8(ev) != 0) break;
    const __m128i lowAB = _mm_add_epi8(_mm_and_si128(a, low7), _mm_and_si128(b, low7));
    const __m128i lowCD = _mm_add_epi8(_mm_and_si128(c, low7), _mm_and_si128(d, low7));
    const __m128i highAB = _mm_add_epi8(_mm_subs_epu8(a, e80), _mm_subs_epu8(b, e80));
    const __m128i highCD = _mm_add_epi8(_mm_subs_epu8(c, e80), _mm_subs_epu8(d, e80));
    accLow = _mm_add_epi64(accLow, _mm_add_epi64(_mm_sad_epu8(lowAB, zero), _mm_sad_epu8(lowCD, zero)));
    accHigh = _mm_add_epi64(accHigh, _mm_add_epi64(_mm_sad_epu8(highAB, zero), _mm_sad_epu8(highCD, zero)));
  }
  alignas(16) std::uint64_t l[2];
  alignas(16) std::uint64_t h[2];
  _mm_store_si128(reinterpret_cast<__m128i*>(l), accLow);
  _mm_store_si128(reinterpret_cast<__m128i*>(h), accHigh);
  sum += static_cast<std::int64_t>(l[0] + l[1] + 127 * (h[0] + h[1]));
  return i;
}
#endif

}  // namespace

std::size_t sumLongTickRun(const std::uint8_t* p, std::size_t n, std::int64_t& sum) {
  std::size_t i = 0;
#if defined(__SSE2__)
  i = sumWideSse2(p, n, sum);
#endif
  for (; i < n; ++i) {
    if (isNoteEvent(p[i])) return i;
    sum += tickWeight(p[i]);
  }
  return n;
}

std::int64_t ByteReader::sumOnward(std::int64_t sum, std::uint8_t& current) {
  for (;;) {
    // Need two bytes: the one to look at and proof that it is not the last.
    if (len_ - pos_ < 2) topUp();
    const std::size_t avail = len_ - pos_;
    if (avail == 0) return sum;  // the source ended right after the last byte added
    if (avail == 1) {
      ++pos_;  // the last byte: read, not added
      return sum;
    }
    // Every byte but the buffer's last has a successor, so it is no file end.
    const std::size_t n = avail - 1;
    const std::size_t k = sumTickRun(buf_.data() + pos_, n, sum);
    if (k < n) {
      current = buf_[pos_ + k];
      pos_ += k + 1;
      return sum;
    }
    pos_ += n;
  }
}

FileByteReader::FileByteReader(const std::string& path) : path_(path), file_(path.c_str()) {
  // Only regular files are read: a folder, a device or a pipe is refused.
  if (file_.fd() < 0) throw InOutError(ioCodeFromErrno(file_.error(), path));
  if (!file_.regular()) throw InOutError(kAccessDenied);
}

std::size_t FileByteReader::fill(std::uint8_t* dest, std::size_t capacity) {
  for (;;) {
    const ssize_t got = ::read(file_.fd(), dest, capacity);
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
