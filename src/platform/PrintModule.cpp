/*
 * Loads the print module on demand and passes print and PDF jobs to it. Both public calls fetch
 * the function pointers through calls(), which on first use tries the candidate files in order and
 * keeps the result in one shared variable. The module answers with an outcome number and a text,
 * and rethrow turns anything but Done into an exception on this side.
 */
#include "platform/PrintModule.h"

#include <dlfcn.h>
#include <unistd.h>

#include <climits>
#include <mutex>

#include "Version.h"
#include "platform/PrintErrors.h"

namespace notenlotse::printing {

namespace {

struct Calls {
  PrintCall print = nullptr;
  SaveCall save = nullptr;
};

// Both pointers are set together and only after all checks, so a non-null print means that the
// module is ready.
Calls loaded;

std::string executableFolder() {
  char path[PATH_MAX];
  // readlink adds no terminating zero, so the string is built from the returned length.
  const ssize_t n = ::readlink("/proc/self/exe", path, sizeof path - 1);
  if (n <= 0) return {};
  const std::string exe(path, static_cast<std::size_t>(n));
  const std::size_t slash = exe.rfind('/');
  return slash == std::string::npos ? std::string() : exe.substr(0, slash);
}

// The reason a module was not taken, for the message when none is.
std::string tryLoad(const std::string& file, Calls& calls) {
  if (::access(file.c_str(), F_OK) != 0) return "„" + file + "“ fehlt";
  // RTLD_NOW makes unresolved symbols fail here rather than in the middle of a print; RTLD_LOCAL
  // keeps the module's symbols out of later lookups.
  void* handle = ::dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle) return "„" + file + "“ lässt sich nicht laden";
  const auto version = reinterpret_cast<VersionCall>(::dlsym(handle, kVersionSymbol));
  Calls found{reinterpret_cast<PrintCall>(::dlsym(handle, kPrintSymbol)),
              reinterpret_cast<SaveCall>(::dlsym(handle, kSaveSymbol))};
  if (!version || !found.print || !found.save) {
    ::dlclose(handle);
    return "„" + file + "“ ist kein Druckmodul von Notenlotse";
  }
  // The calls pass C++ objects by reference, so both sides must agree on their layout; hence the
  // exact match.
  if (std::string(version()) != NOTENLOTSE_VERSION) {
    // Copied before dlclose, since the text lies in the module's own memory.
    const std::string other = version();
    ::dlclose(handle);
    return "„" + file + "“ gehört zu Version " + other + ", nicht zu " NOTENLOTSE_VERSION;
  }
  calls = found;  // stays loaded: Qt keeps state of its own in there
  return {};
}

std::mutex loading;

// The calls, loaded on first use; throws `Failure` with the German reason.
template <class Failure>
const Calls& calls(const std::string& prefix) {
  std::string reason;
  {
    const std::lock_guard lock(loading);
    if (loaded.print) return loaded;
    // A failure stores nothing, so the next call tries the files again.
    reason = loadFrom(moduleCandidates());
    if (reason.empty()) return loaded;
  }
  throw Failure(prefix + reason);
}

[[noreturn]] void rethrow(int outcome, const std::string& message) {
  switch (static_cast<Outcome>(outcome)) {
    case Outcome::Printer:
      throw EPrinter(message);
    case Outcome::PdfSave:
      throw EPdfSave(message);
    // Also takes numbers that Outcome does not name.
    default:
      throw std::runtime_error(message);
  }
}

}  // namespace

std::vector<std::string> moduleCandidates() {
  const std::string folder = executableFolder();
  if (folder.empty()) return {};
  return {folder + "/" NOTENLOTSE_PRINT_MODULE_FOLDER "/" + kModuleName, folder + "/" + kModuleName};
}

std::string loadFrom(const std::vector<std::string>& candidates) {
  if (candidates.empty()) return "Das Druckmodul „" + std::string(kModuleName) + "“ ist nicht zu finden";
  std::string reasons;
  for (const std::string& file : candidates) {
    const std::string reason = tryLoad(file, loaded);
    if (reason.empty()) return {};
    reasons += (reasons.empty() ? "" : ", ") + reason;
  }
  return "Das Druckmodul ist nicht nutzbar: " + reasons;
}

void print(const NoteList& list, const std::string& title) {
  const Calls& c = calls<EPrinter>("");
  std::string message;
  if (const int outcome = c.print(list, title, message); outcome != static_cast<int>(Outcome::Done))
    rethrow(outcome, message);
}

void saveAsPdf(const NoteList& list, const std::string& title, const std::string& path) {
  // The prefix serves only a failed load; a text from the module is passed on unchanged.
  const Calls& c = calls<EPdfSave>("Die PDF-Datei „" + path + "“ kann nicht gespeichert werden: ");
  std::string message;
  if (const int outcome = c.save(list, title, path, message); outcome != static_cast<int>(Outcome::Done))
    rethrow(outcome, message);
}

}  // namespace notenlotse::printing
