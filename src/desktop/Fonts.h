#pragma once
// The windows ask for their fonts by the names they were designed with
// ("Times New Roman", "MS Sans Serif", "Terminal"); the font configuration
// picks the metric-compatible faces installed in their place.
#include <QFont>
#include <QString>
#include <thread>

namespace notenlotse {

// A font by family and character height in pixels (internal leading
// excluded), its text set glyph by glyph without kerning or ligatures.
QFont pixelFont(const QString& family, int pixelHeight, bool bold = false);

// "Terminal": any fixed-pitch face will do where it is missing.
QFont terminalFont(int pixelHeight);

// Substitutes for the names the font configuration has no close match for.
void installFontSubstitutes();

// Reads the font configuration (a few dozen files and caches) on a thread
// of its own while the QApplication connects to the window system; the
// phone's first frame has to wait for it otherwise. `wait()` returns once it
// is read, and the destructor waits too. Qt finds the configuration loaded
// and uses it; should anything ask for it earlier, each reads it and one
// copy is kept, as the library arranges.
class FontConfigPreload {
 public:
  FontConfigPreload();
  ~FontConfigPreload() { wait(); }
  FontConfigPreload(const FontConfigPreload&) = delete;
  FontConfigPreload& operator=(const FontConfigPreload&) = delete;

  void wait();

 private:
  std::thread reader_;
};

}  // namespace notenlotse
