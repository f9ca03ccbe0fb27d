#pragma once
// The windows ask for their fonts by the names they were designed with
// ("Times New Roman", "MS Sans Serif", "Terminal"); the font configuration
// picks the metric-compatible faces installed in their place.
#include <QFont>
#include <QString>

namespace notenlotse {

// A font by family and character height in pixels (internal leading
// excluded).
QFont pixelFont(const QString& family, int pixelHeight, bool bold = false);

// "Terminal": any fixed-pitch face will do where it is missing.
QFont terminalFont(int pixelHeight);

// Substitutes for the names the font configuration has no close match for.
void installFontSubstitutes();

}  // namespace notenlotse
