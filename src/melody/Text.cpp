/*
 * Supplies the wording other code puts into messages and reports: instrument names, pitch names,
 * quoted paths and text bytes of uncertain encoding brought to UTF-8. The functions keep no
 * changing state and can be called in any order. For text, validUtf8 judges the bytes as a whole
 * before latin1OrUtf8 converts any of them.
 */
#include <cerrno>
#include <cstring>
#include <string_view>

#include "melody/Detail.h"
#include "midi/NoteList.h"

namespace notenlotse::melody {

// The program number, counted from 0, is the index, so the order of the table matters: 0 is
// "Flügel", 127 "Schuss". A missing entry would shift those after it and leave a null pointer at
// the end. Numbers outside the table give an empty string.
std::string gmProgramName(int program) {
  static const char* const kNames[128] = {
      "Flügel", "Heller Flügel", "Elektrischer Flügel", "Honky-Tonk-Klavier", "E-Piano 1", "E-Piano 2",
      "Cembalo", "Clavinet", "Celesta", "Glockenspiel", "Spieluhr", "Vibraphon", "Marimba", "Xylophon",
      "Röhrenglocken", "Hackbrett", "Hammondorgel", "Perkussive Orgel", "Rockorgel", "Kirchenorgel",
      "Harmonium", "Akkordeon", "Mundharmonika", "Bandoneon", "Konzertgitarre", "Westerngitarre",
      "Jazzgitarre", "E-Gitarre clean", "E-Gitarre gedämpft", "Verzerrte Gitarre", "Gitarre mit Distortion",
      "Gitarren-Obertöne", "Akustischer Bass", "E-Bass gezupft", "E-Bass gepickt", "Bundloser Bass",
      "Slap-Bass 1", "Slap-Bass 2", "Synth-Bass 1", "Synth-Bass 2", "Violine", "Bratsche", "Cello",
      "Kontrabass", "Streicher-Tremolo", "Streicher-Pizzicato", "Harfe", "Pauken", "Streicher 1",
      "Streicher 2", "Synth-Streicher 1", "Synth-Streicher 2", "Chor Aah", "Stimme Ooh", "Synth-Stimme",
      "Orchesterschlag", "Trompete", "Posaune", "Tuba", "Gedämpfte Trompete", "Waldhorn", "Blechbläser",
      "Synth-Blech 1", "Synth-Blech 2", "Sopransaxophon", "Altsaxophon", "Tenorsaxophon",
      "Baritonsaxophon", "Oboe", "Englischhorn", "Fagott", "Klarinette", "Piccoloflöte", "Flöte",
      "Blockflöte", "Panflöte", "Flaschenblasen", "Shakuhachi", "Pfeifen", "Okarina", "Rechteck-Lead",
      "Sägezahn-Lead", "Calliope-Lead", "Chiff-Lead", "Charang-Lead", "Stimmen-Lead", "Quinten-Lead",
      "Bass-und-Lead", "Fantasia-Pad", "Warmes Pad", "Polysynth-Pad", "Chor-Pad", "Bogen-Pad",
      "Metallisches Pad", "Halo-Pad", "Sweep-Pad", "Regen", "Soundtrack", "Kristall", "Atmosphäre",
      "Helligkeit", "Goblins", "Echos", "Science-Fiction", "Sitar", "Banjo", "Shamisen", "Koto",
      "Kalimba", "Dudelsack", "Fiedel", "Shanai", "Glöckchen", "Agogo", "Steel Drums", "Holzblock",
      "Taiko", "Melodische Trommel", "Synth-Trommel", "Rückwärts-Becken", "Gitarrenbundgeräusch",
      "Atemgeräusch", "Meeresrauschen", "Vogelgezwitscher", "Telefonklingeln", "Hubschrauber", "Applaus",
      "Schuss"};
  return program >= 0 && program < 128 ? kNames[program] : std::string();
}

namespace {

bool validUtf8(std::span<const std::uint8_t> bytes) {
  for (std::size_t i = 0; i < bytes.size();) {
    const std::uint8_t b = bytes[i];
    std::size_t more;
    // The lead byte tells how many bytes follow. C0 and C1 could only begin overlong forms, and F5
    // upwards lies beyond Unicode's last code point.
    if (b < 0x80) more = 0;
    else if (b >= 0xC2 && b <= 0xDF) more = 1;
    else if ((b & 0xF0) == 0xE0) more = 2;
    else if (b >= 0xF0 && b <= 0xF4) more = 3;
    else return false;
    // Since i is below the size, the subtraction can't wrap. A text ending in C3 fails here: one
    // byte is due and none is left.
    if (more > bytes.size() - i - 1) return false;
    for (std::size_t k = 1; k <= more; ++k)
      if ((bytes[i + k] & 0xC0) != 0x80) return false;
    i += more + 1;
  }
  return true;
}

}  // namespace

std::string latin1OrUtf8(std::span<const std::uint8_t> bytes) {
  // One verdict holds for the whole text: a single malformed sequence makes every byte from 0x80
  // up count as Latin-1. Pure ASCII comes out the same either way.
  const bool utf8 = validUtf8(bytes);
  std::string out;
  for (const std::uint8_t b : bytes) {
    // Line breaks go too. Bytes of a multi-byte sequence are all 0x80 or above, so none is torn
    // apart here.
    if (b < 0x20 && b != '\t') continue;  // no control characters into reports
    if (utf8 || b < 0x80) {
      out += static_cast<char>(b);
    } else {
      // Latin-1 bytes equal their code points, so two UTF-8 bytes suffice: FC becomes C3 BC, "ü".
      out += static_cast<char>(0xC0 | (b >> 6));
      out += static_cast<char>(0x80 | (b & 0x3F));
    }
  }
  return out;
}

std::string fileMessage(const std::string& path, const std::string& cause) {
  return "„" + path + "“: " + cause;
}

// The key must not be negative. Key 78 takes entry 6 and octave 78 / 12 - 1 = 5.
std::string pitchName(int key) {
  std::string_view name = kPitchNames[key % 12];
  name = name.substr(0, name.find(' '));
  return std::string(name) + std::to_string(key / 12 - 1);
}

}  // namespace notenlotse::melody
