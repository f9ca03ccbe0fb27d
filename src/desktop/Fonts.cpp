#include "desktop/Fonts.h"

namespace notenlotse {

QFont pixelFont(const QString& family, int pixelHeight, bool bold) {
  QFont font(family);
  font.setPixelSize(pixelHeight);
  font.setBold(bold);
  return font;
}

QFont terminalFont(int pixelHeight) {
  QFont font = pixelFont(QStringLiteral("Terminal"), pixelHeight);
  font.setStyleHint(QFont::TypeWriter);
  font.setFixedPitch(true);
  return font;
}

void installFontSubstitutes() {
  // fontconfig maps "Times New Roman" onto Liberation Serif by metrics but
  // knows no such match for the old dialog face; Liberation Sans is the
  // nearest in width.
  QFont::insertSubstitution(QStringLiteral("MS Sans Serif"), QStringLiteral("Liberation Sans"));
  // The same face fontconfig would give, named here so that Qt need not ask
  // fontconfig for a sorted list of fallbacks at start-up. A real Times New
  // Roman still comes first; without Liberation Serif the list is asked for.
  QFont::insertSubstitution(QStringLiteral("Times New Roman"), QStringLiteral("Liberation Serif"));
  QFont::insertSubstitution(QStringLiteral("Terminal"), QStringLiteral("Liberation Mono"));
}

}  // namespace notenlotse
