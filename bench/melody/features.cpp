// Prints what each voice of the given MIDI files does, one CSV row a voice:
// the evidence the choice of the tune weighs, for training its weights
// (bench/melody/train) and for looking at why a file goes wrong.
#include <cstdio>
#include <exception>

#include "melody/Melody.h"
#include "melody/VoiceFeatures.h"

int main(int argc, char** argv) {
  namespace melody = notenlotse::melody;
  std::printf("file,voice,track,channel");
  for (const auto name : melody::kFeatureNames) std::printf(",%.*s", static_cast<int>(name.size()), name.data());
  std::printf("\n");
  int status = 0;
  for (int i = 1; i < argc; ++i) {
    try {
      const auto song = melody::readSongFile(argv[i]);
      for (const auto& f : melody::voiceFeatures(song)) {
        const auto& v = song.voices[static_cast<std::size_t>(f.voice)];
        std::printf("%s,%d,%d,%d", argv[i], f.voice + 1, v.track, v.channel);
        for (const double x : f.x) std::printf(",%.6g", x);
        std::printf("\n");
      }
    } catch (const std::exception& e) {
      std::fprintf(stderr, "%s: %s\n", argv[i], e.what());
      status = 1;
    }
  }
  return status;
}
