#pragma once
// Reading the PDFs the output tests make back through poppler's tools.
#include <cstdio>
#include <regex>
#include <string>

namespace pdftext {

// What `command` writes to its standard output.
inline std::string run(const std::string& command) {
  std::string out;
  if (FILE* p = ::popen(command.c_str(), "r")) {
    char buf[4096];
    while (std::size_t n = std::fread(buf, 1, sizeof buf, p)) out.append(buf, n);
    ::pclose(p);
  }
  return out;
}

// pdftotext may widen runs of blanks: compare with each run cut to one and
// none at the line's ends.
inline std::string squeezed(const std::string& s) {
  std::string out = std::regex_replace(s, std::regex(" +"), " ");
  while (!out.empty() && out.back() == ' ') out.pop_back();
  while (!out.empty() && out.front() == ' ') out.erase(0, 1);
  return out;
}

}  // namespace pdftext
