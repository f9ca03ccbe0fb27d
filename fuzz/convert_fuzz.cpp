// Any byte string must convert without a crash, a hang or an overlong list.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "midi/Conversion.h"
#include "midi/InOutError.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  notenlotse::Converter conv;
  notenlotse::NoteList list;
  notenlotse::writeHeader(list, "fuzz.mid");
  std::int32_t noteIndex = -1;
  notenlotse::MemoryByteReader in(std::span<const std::uint8_t>(data, size));
  try {
    conv.scan(in, list, noteIndex);
  } catch (const notenlotse::InOutError& e) {
    if (e.code() != notenlotse::kReadBeyondEnd) std::abort();
  }
  if (list.count() > notenlotse::kHeaderLines + notenlotse::kMaxEntries) std::abort();
  for (int k = notenlotse::kHeaderLines; k < list.count(); ++k) {
    const auto& line = list.line(k);
    if (line.empty() || line.find('\0') != std::string::npos || line.back() != ')') std::abort();
  }
  return 0;
}
