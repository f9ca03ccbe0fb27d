#pragma once
// What the window's scan makes of MIDI bytes, for the tests that check it
// or compare against it.
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "melody/Melody.h"
#include "midi/ByteReader.h"
#include "midi/Conversion.h"
#include "midi/InOutError.h"
#include "midi/NoteList.h"
#include "smf.h"

namespace smf {

struct Scan {
  std::vector<std::string> entries;
  std::int32_t noteIndex = -1;
  int errorCode = 0;  // of an InOutError; 0: none
  std::string error;  // the message of whatever stopped the scan
};

// The entries `conv` makes of what `in` holds, and where it stopped.
inline Scan scanWith(notenlotse::Converter& conv, notenlotse::ByteReader& in) {
  notenlotse::NoteList list;
  notenlotse::writeHeader(list, "x.mid");
  Scan s;
  try {
    conv.scan(in, list, s.noteIndex);
  } catch (const notenlotse::InOutError& e) {
    s.errorCode = e.code();
    s.error = e.what();
  } catch (const std::exception& e) {
    s.error = e.what();
  }
  for (int k = notenlotse::kHeaderLines; k < list.count(); ++k) s.entries.push_back(list.line(k));
  return s;
}

// The same of `bytes`, by a fresh converter or by `conv`.
inline Scan scan(const Bytes& bytes, notenlotse::Converter* conv = nullptr) {
  notenlotse::Converter fresh;
  notenlotse::MemoryByteReader in(bytes);
  return scanWith(conv ? *conv : fresh, in);
}

// The entries the steps must give: each note's name and tag by the scan's
// own rules, at the written division.
inline std::vector<std::string> expectedEntries(const std::vector<notenlotse::melody::Step>& steps) {
  notenlotse::Converter names;
  std::vector<std::string> out;
  for (const auto& s : steps) {
    const auto tag = notenlotse::durationTag(s.ticks, notenlotse::melody::kOutDivision);
    out.push_back(names.NoteName(static_cast<std::uint8_t>(s.key)) + tag.value_or("<kein Eintrag>"));
  }
  return out;
}

}  // namespace smf
