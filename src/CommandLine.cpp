#include "CommandLine.h"

#include <filesystem>
#include <string_view>

namespace notenlotse {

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
    if (options && arg.size() > 1 && arg.front() == '-') return failed("Unbekannte Option „" + std::string(arg) + "“");
    if (out.path) return failed("Es kann nur eine Datei auf einmal geöffnet werden");
    if (arg.empty()) return failed("Der Dateiname ist leer");
    // The chooser gives full paths; the list's header shows them. Not
    // normalised: ".." after a symbolic link means what the system says.
    std::error_code ec;
    const std::filesystem::path full = std::filesystem::absolute(std::filesystem::path(arg), ec);
    out.path = ec ? std::string(arg) : full.string();
  }
  return out;
}

}  // namespace notenlotse
