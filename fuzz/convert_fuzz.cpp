// Any byte string must convert without a crash, a hang or an overlong list,
// to the same entries, error and octave as the byte-by-byte model, whether
// the bytes come in one piece or in small ones.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "midi/Conversion.h"
#include "midi/InOutError.h"
#include "reference_scan.h"

namespace {

// Hands out the bytes in pieces of a fixed size.
class PieceReader final : public notenlotse::ByteReader {
 public:
  PieceReader(std::span<const std::uint8_t> bytes, std::size_t piece) : rest_(bytes), piece_(piece) {}

 protected:
  std::size_t fill(std::uint8_t* dest, std::size_t capacity) override {
    // Fewer bytes than asked for do not mean the end: zero comes only once rest_ is used up, as
    // long as capacity and piece_ are above zero.
    const std::size_t n = std::min({capacity, rest_.size(), piece_});
    std::copy_n(rest_.begin(), n, dest);
    rest_ = rest_.subspan(n);
    return n;
  }

 private:
  std::span<const std::uint8_t> rest_;
  std::size_t piece_;
};

// What two scans of the same bytes must agree on, a failed scan included.
struct Outcome {
  notenlotse::NoteList list;
  std::int32_t noteIndex = -1;
  int errorCode = 0;
  std::string lastOctave;
};

// Each call has a converter and a list of its own, so no scan sees what another left behind. An
// InOutError counts as a result; anything else thrown passes through and ends the run.
template <class Scan>
Outcome convert(Scan scan) {
  Outcome out;
  notenlotse::Converter conv;
  notenlotse::writeHeader(out.list, "fuzz.mid");
  try {
    scan(conv, out.list, out.noteIndex);
  } catch (const notenlotse::InOutError& e) {
    out.errorCode = e.code();
  }
  // Read after the catch, so that the octave is compared after a failed scan too.
  out.lastOctave = conv.LastOctave();
  return out;
}

bool same(const Outcome& a, const Outcome& b) {
  return a.list.lines() == b.list.lines() && a.noteIndex == b.noteIndex && a.errorCode == b.errorCode &&
         a.lastOctave == b.lastOctave;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> bytes(data, size);
  const auto model = convert([&](auto& conv, auto& list, auto& noteIndex) {
    reference::scan(conv, bytes, list, noteIndex);
  });
  const auto whole = convert([&](auto& conv, auto& list, auto& noteIndex) {
    notenlotse::MemoryByteReader in(bytes);
    conv.scan(in, list, noteIndex);
  });
  const auto pieces = convert([&](auto& conv, auto& list, auto& noteIndex) {
    // The last byte sets the piece size, 1 to 48: a last byte of 100 gives 1 + 100 % 48 = 5. An
    // empty input has no last byte and takes 1.
    PieceReader in(bytes, size > 0 ? 1 + data[size - 1] % 48 : 1);
    conv.scan(in, list, noteIndex);
  });
  if (!same(model, whole) || !same(model, pieces)) std::abort();
  // From here on whole speaks for all three outcomes, which are known to be equal.
  if (whole.errorCode != 0 && whole.errorCode != notenlotse::kReadBeyondEnd) std::abort();
  const auto& list = whole.list;
  if (list.count() > notenlotse::kHeaderLines + notenlotse::kMaxEntries) std::abort();
  for (int k = notenlotse::kHeaderLines; k < list.count(); ++k) {
    // An empty line has to be ruled out first, since back() needs a character.
    const auto& line = list.line(k);
    if (line.empty() || line.find('\0') != std::string::npos || line.back() != ')') std::abort();
  }
  return 0;
}
