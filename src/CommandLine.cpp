/*
 * Reads the command line in three passes that share one rule: "--" ends the options.
 * answerCommandLine() deals with the calls that only print something; QtArguments then cuts the
 * line at "--" so that Qt sees just the front part; fileArgument() judges what Qt left and finds
 * the file. Unknown options are refused only in that last pass, because before it they could still
 * be Qt's.
 */
#include "CommandLine.h"

#include <filesystem>
#include <string_view>

#include "Version.h"

namespace notenlotse {

namespace {

constexpr const char* kProgramUsage =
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
    "  --version    zeigt Versionsnummer und Lizenz und endet\n"
    "\n"
    "Das Menü am Gehäuse: Ein Rechtsklick auf das Gehäuse, die Menütaste oder\n"
    "Umschalt+F10 öffnet es. Dort gibt es „MIDI-Datei öffnen…“, „Melodie\n"
    "vorbereiten…“ (aus einer MIDI-Datei mit mehreren Stimmen eine Melodie\n"
    "fürs Handy machen: Stimme wählen, anhören, speichern), „Notenliste\n"
    "anhören“, „Tastenfolge kopieren“ und „Notenliste als PDF speichern…“.\n"
    "\n"
    "Skins: skin.bmp ersetzt das Bild des Handys, skin.msk (von\n"
    "notenlotse-mask) gibt dem Fenster seinen Umriss. Liegt eine skin.bmp im\n"
    "Ordner des Programms, gelten beide Dateien von dort. Sonst gelten die\n"
    "des Datenordners des Benutzers, wenn dort eine der beiden liegt, und\n"
    "sonst wieder die des Programmordners. Der Datenordner ist\n"
    "$XDG_DATA_HOME/notenlotse/, ohne XDG_DATA_HOME ~/.local/share/notenlotse/;\n"
    "der Arbeitsordner zählt nie. Gibt keiner der Ordner eine der Dateien,\n"
    "bekommt das eingebaute Handybild seinen Umriss aus der mitgelieferten\n"
    "/usr/share/notenlotse/face.msk (zum Programm in BIN/ gehört\n"
    "BIN/../share/notenlotse/face.msk). Ein Beispiel-Skin bringt das Paket\n"
    "mit: /usr/share/notenlotse/bsp.bmp.\n";

}  // namespace

// The first match from the left wins, so "--help --version" prints the help alone. Anything else,
// even a wrong option, is passed over here.
std::optional<int> answerCommandLine(int argc, const char* const* argv, std::FILE* out) {
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--") break;
    if (arg == "--help" || arg == "-h") {
      std::fputs(kProgramUsage, out);
      return 0;
    }
    if (arg == "--version") {
      std::fputs(versionText("notenlotse").c_str(), out);
      return 0;
    }
  }
  return std::nullopt;
}

// An error gives up a path already found: the result holds a path, an error, or neither when no
// file was named.
FileArgument fileArgument(int argc, const char* const* argv) {
  FileArgument out;
  const auto failed = [](std::string error) { return FileArgument{std::nullopt, std::move(error)}; };
  bool options = true;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (options && arg == "--") {
      options = false;
      continue;
    }
    // A lone "-" is too short for an option and counts as a file name, as does a second "--" after
    // the first.
    if (options && arg.size() > 1 && arg.front() == '-') return failed("Unbekannte Option „" + std::string(arg) + "“");
    if (out.path) return failed("Es kann nur eine Datei auf einmal geöffnet werden");
    if (arg.empty()) return failed("Der Dateiname ist leer");
    // The chooser gives full paths; the list's header shows them. Not
    // normalised: ".." after a symbolic link means what the system says.
    std::error_code ec;
    const std::filesystem::path full = std::filesystem::absolute(std::filesystem::path(arg), ec);
    // Where no absolute form can be made, the name stays as typed.
    out.path = ec ? std::string(arg) : full.string();
  }
  return out;
}

// For "notenlotse -style x -- -a.mid" end is 3: head_ takes the first three and a null, tail_
// takes "--" and "-a.mid". Only pointers are copied, so main's strings must outlive this object.
QtArguments::QtArguments(int argc, char** argv) {
  int end = argc > 0 ? 1 : 0;  // the program's name is never "--"
  while (end < argc && std::string_view(argv[end]) != "--") ++end;
  head_.assign(argv, argv + end);
  head_.push_back(nullptr);
  tail_.assign(argv + end, argv + argc);
  argc_ = end;
}

// Counts by argc_, which Qt lowers as it takes options out, not by the size of head_, which keeps
// its old length and the closing null. In the example above that leaves "notenlotse -- -a.mid".
std::vector<const char*> QtArguments::all() const {
  std::vector<const char*> out(head_.begin(), head_.begin() + argc_);
  out.insert(out.end(), tail_.begin(), tail_.end());
  return out;
}

}  // namespace notenlotse
