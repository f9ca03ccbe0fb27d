#include "midi/Conversion.h"

#include "midi/Phone.h"

namespace notenlotse {

namespace {

constexpr std::uint8_t kNoteOn = 0x90;
constexpr std::uint8_t kNoteOff = 0x80;
// Bytes dropped after a note-on whose delta time starts with 0, the zero included.
constexpr std::size_t kDroppedAfterZeroDelta = 27;
constexpr int kMaxTrialDivisor = 254;

std::string tag(long long n) { return "(1/" + std::to_string(n) + ")"; }

}  // namespace

std::optional<std::string> durationTag(std::int64_t s, std::int32_t d) {
  if (s < 1 || d <= 0) return std::nullopt;
  if (s > d) {
    // s / d to the nearest integer, halves to even, in exact integer arithmetic.
    std::int64_t r = s / d;
    const std::int64_t twiceRest = 2 * (s % d);
    if (twiceRest > d || (twiceRest == d && r % 2 == 1)) ++r;
    switch (r) {
      case 1: return tag(4);
      case 2:
      case 3: return tag(2);
      case 4: return tag(1);
      default: return std::nullopt;
    }
  }
  if (s == d) return tag(4);
  // The smallest even w from 2 up with d div w <= s: d div w <= s holds
  // exactly when w > d div (s + 1).
  const std::int64_t w = (d / (s + 1) + 2) & ~std::int64_t{1};
  if (w > kMaxTrialDivisor) return std::nullopt;
  // As d < (s + 1) * w, s hits d div w exactly when s * w <= d.
  const std::int64_t b = s * w <= d ? w : w - 1;
  return tag(4 * b);
}

std::string Converter::NoteName(std::uint8_t code) {
  if (code == 0) return "p  " + LastOctave_;
  std::string name;
  // The octave above the phone's is named as its top octave.
  if (code >= kLowestPhoneKey && code <= kHighestPhoneKey + 12) {
    const int k = code > kHighestPhoneKey ? code - 12 : code;
    name = std::string(kPitchNames[(k - kLowestPhoneKey) % 12]) + static_cast<char>('1' + (k - kLowestPhoneKey) / 12);
  } else {
    name = "? " + std::to_string(code);
  }
  // A one-digit raw key name has no fourth character: no octave to carry.
  LastOctave_ = name.size() >= 4 ? name.substr(3, 1) : std::string();
  return name;
}

namespace {

// No pass of the scan reads more bytes than this before its tick sum: key
// and velocity of a note-on and of a note-off, the byte after them and the
// dropped bytes behind a zero.
constexpr std::size_t kLongestStepPrefix = 2 + 2 + 1 + kDroppedAfterZeroDelta;

// Reads straight from the reader's buffer, without a test per byte, while a
// whole pass up to its tick sum fits in the buffer with a byte to spare: no
// read can then fail or take the file's last byte.
class BufferCursor {
 public:
  BufferCursor(ByteReader& in, std::span<const std::uint8_t> bytes)
      : in_(in), begin_(bytes.data()), p_(begin_), end_(begin_ + bytes.size()) {}
  BufferCursor(const BufferCursor&) = delete;
  BufferCursor& operator=(const BufferCursor&) = delete;
  // Gives the reader back the bytes taken.
  ~BufferCursor() {
    if (p_) in_.consume(static_cast<std::size_t>(p_ - begin_));
  }

  bool roomForPass() const { return p_ && static_cast<std::size_t>(end_ - p_) > kLongestStepPrefix; }

  std::uint8_t read() { return *p_++; }
  void skip(std::size_t n) { p_ += n; }
  bool atEnd() const { return false; }  // roomForPass() leaves a byte behind

  std::int64_t sumUntilNoteEvent(std::uint8_t& current) {
    if (isNoteEvent(current)) return 0;
    std::int64_t sum = tickWeight(current);
    // Every buffered byte but the last has a successor: none is the file's end.
    const auto n = static_cast<std::size_t>(end_ - 1 - p_);
    const std::size_t k = sumTickRun(p_, n, sum);
    if (k < n) {
      current = p_[k];
      p_ += k + 1;
      return sum;
    }
    // The sum runs on past the buffer: the reader takes over.
    in_.consume(static_cast<std::size_t>(p_ + n - begin_));
    p_ = nullptr;
    return in_.sumOnward(sum, current);
  }

 private:
  ByteReader& in_;
  const std::uint8_t* const begin_;
  const std::uint8_t* p_;
  const std::uint8_t* const end_;
};

// One run of the scan loop over a file whose division has been read.
class Scan {
 public:
  Scan(Converter& converter, NoteList& list, std::int32_t division, std::uint8_t current)
      : converter_(converter), list_(list), division_(division), current_(current) {}

  bool full() const { return list_.count() > kEntryLimitLines; }

  // One pass of the loop after its two tests; false when the file ended
  // before the tick sum.
  template <class In>
  bool pass(In& in) {
    if (current_ == kNoteOn) {
      name(in.read());
      current_ = in.read();  // velocity
    }
    if (current_ == kNoteOff) {
      in.read();  // key
      name(0);
      current_ = in.read();  // velocity
    }
    current_ = in.read();
    if (current_ == 0 && nameCode_ != 0) {
      in.skip(kDroppedAfterZeroDelta - 1);
      current_ = in.read();
    }
    if (in.atEnd()) return false;
    const std::int64_t ticks = in.sumUntilNoteEvent(current_);
    if (ticks >= 1)
      if (auto t = durationTag(ticks, division_)) list_.append(name_ + *t);
    return true;
  }

 private:
  // The same code gives the same name as long as no other name came between
  // (only they move the octave a pause name carries), so it is made only
  // when the code changes.
  void name(std::uint8_t code) {
    if (code == nameCode_) return;
    name_ = converter_.NoteName(code);
    nameCode_ = code;
  }

  Converter& converter_;
  NoteList& list_;
  const std::int32_t division_;
  std::uint8_t current_;
  std::string name_;
  // The key the current name was made from; 0 for a pause name, which alone
  // holds a "p". None at the start, when the name is empty.
  int nameCode_ = -1;
};

}  // namespace

void Converter::scan(ByteReader& in, NoteList& list, std::int32_t& noteIndex) {
  in.skip(12);
  const std::int32_t hi = in.read();
  const std::int32_t lo = in.read();
  const std::int32_t division = hi * 256 + lo;
  noteIndex = 0;

  in.skipPast(kNoteOn);

  Scan scan(*this, list, division, kNoteOn);
  while (!in.atEnd() && !scan.full()) {
    const auto bytes = in.buffered(kLongestStepPrefix + 1);
    if (bytes.size() > kLongestStepPrefix) {
      BufferCursor cursor(in, bytes);
      while (cursor.roomForPass() && !scan.full()) scan.pass(cursor);
    } else if (!scan.pass(in)) {
      break;
    }
  }
}

namespace {

// `makeReader` opens the source once the header stands, so that an open
// error leaves the header and what headerWritten did.
template <class MakeReader>
void convert(Converter& converter, const std::string& path, NoteList& list, std::int32_t& noteIndex,
             const OpenHooks& hooks, MakeReader makeReader) {
  writeHeader(list, path);
  if (hooks.headerWritten) hooks.headerWritten();
  {
    auto in = makeReader();
    converter.scan(in, list, noteIndex);
  }
  if (list.count() > kHeaderLines) {
    noteIndex = 0;
    if (hooks.firstEntry) hooks.firstEntry();
  }
}

}  // namespace

void convertFile(Converter& converter, const std::string& path, NoteList& list, std::int32_t& noteIndex,
                 const OpenHooks& hooks) {
  convert(converter, path, list, noteIndex, hooks, [&] { return FileByteReader(path); });
}

void convertBytes(Converter& converter, const std::string& path, std::span<const std::uint8_t> bytes, NoteList& list,
                  std::int32_t& noteIndex, const OpenHooks& hooks) {
  convert(converter, path, list, noteIndex, hooks, [&] { return MemoryByteReader(bytes); });
}

}  // namespace notenlotse
