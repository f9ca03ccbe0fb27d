// The German names of the General MIDI programs, as the voice list and the
// report call a voice's instrument.
#include "melody/Detail.h"

namespace notenlotse::melody {

// Looks the name up by position, with the number as a MIDI program change carries it, counted from
// 0, not the 1 to 128 of many printed lists: 0 gives "Flügel", 40 "Violine", 127 "Schuss".
std::string gmProgramName(int program) {
  // The order is the data: an entry added, dropped or swapped renames the programs after it. More
  // than 128 entries would not compile, but fewer would, leaving null pointers at the end from
  // which no std::string may be built. The table is static, so calls share one copy.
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
  // The range is tested before the index is used, so a voice without a program change, whose
  // program is -1, gets an empty string instead of a read before the table. 128 and above end the
  // same way.
  return program >= 0 && program < 128 ? kNames[program] : std::string();
}

}  // namespace notenlotse::melody
