#include "CommandLine.h"

#include <string_view>

#include "Version.h"

namespace notenlotse {

const char* const kProgramUsage =
    "Aufruf: notenlotse [DATEI]\n"
    "        notenlotse --help\n"
    "        notenlotse --version\n"
    "\n"
    "Notenlotse führt Taste für Taste durch das Eintippen einer Melodie aus\n"
    "einer MIDI-Datei in den Melodie-Editor eines Handys: Es zeigt Note für\n"
    "Note auf einem gezeichneten Handy, welche Tasten zu drücken sind.\n"
    "\n"
    "  DATEI        öffnet die MIDI-Datei beim Start\n"
    "  -h, --help   zeigt diese Hilfe und endet\n"
    "  --version    zeigt die Versionsnummer und endet\n"
    "\n"
    "Skins: Liegt eine Datei skin.bmp im Ordner des Programms, gelten\n"
    "skin.bmp und skin.msk von dort. Sonst werden sie im Datenordner des\n"
    "Benutzers gesucht: $XDG_DATA_HOME/notenlotse/, ohne XDG_DATA_HOME\n"
    "~/.local/share/notenlotse/. skin.bmp ersetzt das Bild des Handys,\n"
    "skin.msk (von notenlotse-mask) gibt dem Fenster seinen Umriss. Ein\n"
    "Beispiel-Skin bringt das Paket mit: /usr/share/notenlotse/bsp.bmp.\n";

std::optional<int> answerCommandLine(int argc, const char* const* argv, std::FILE* out) {
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--") break;
    if (arg == "--help" || arg == "-h") {
      std::fputs(kProgramUsage, out);
      return 0;
    }
    if (arg == "--version") {
      std::fputs(versionLine("notenlotse").c_str(), out);
      return 0;
    }
  }
  return std::nullopt;
}

}  // namespace notenlotse
