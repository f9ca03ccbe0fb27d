#pragma once
// Reading the PDFs the output tests make back through poppler's tools.
// Plain string handling rather than <regex>: these are small, fixed
// formats, and std::regex made these tests the slowest files of the build.
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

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
  std::string out;
  for (char c : s)
    if (c != ' ' || (!out.empty() && out.back() != ' ')) out += c;
  while (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

// The non-empty lines, squeezed, that `pdftotext -layout OPTIONS` finds.
inline std::vector<std::string> textLines(const std::string& pdf, const std::string& options) {
  std::istringstream in(run("pdftotext -layout " + options + " '" + pdf + "' -"));
  std::vector<std::string> lines;
  for (std::string l; std::getline(in, l);)
    if (!squeezed(l).empty() && l != "\f") lines.push_back(squeezed(l));
  return lines;
}

// A field of `pdfinfo`, without the blanks before it.
inline std::string info(const std::string& pdf, const std::string& field) {
  std::istringstream in(run("pdfinfo '" + pdf + "'"));
  for (std::string l; std::getline(in, l);)
    if (l.rfind(field + ":", 0) == 0) return l.substr(l.find_first_not_of(' ', field.size() + 1));
  return "(no " + field + ")";
}

inline int pages(const std::string& pdf) { return std::stoi("0" + info(pdf, "Pages")); }

// A word of `pdftotext -bbox`, in points from the page's top left corner.
struct Word {
  double xMin = 0, yMin = 0, xMax = 0, yMax = 0;
  std::string text;
};

// The words on the pages, in the order pdftotext gives them.
inline std::vector<Word> words(const std::string& pdf) {
  const std::string bbox = run("pdftotext -bbox '" + pdf + "' -");
  const auto number = [&](std::size_t line, const std::string& name) {
    const std::size_t at = bbox.find(name + "=\"", line);
    return std::stod(bbox.substr(at + name.size() + 2));
  };
  std::vector<Word> out;
  for (std::size_t at = bbox.find("<word "); at != std::string::npos; at = bbox.find("<word ", at + 1)) {
    const std::size_t text = bbox.find('>', at) + 1, end = bbox.find("</word>", text);
    out.push_back({number(at, "xMin"), number(at, "yMin"), number(at, "xMax"), number(at, "yMax"),
                   bbox.substr(text, end - text)});
  }
  return out;
}

}  // namespace pdftext
