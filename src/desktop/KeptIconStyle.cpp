#include "desktop/KeptIconStyle.h"

namespace notenlotse {

KeptIconStyle::KeptIconStyle(const QString& baseStyle) : QProxyStyle(baseStyle) {}

QIcon KeptIconStyle::standardIcon(StandardPixmap icon, const QStyleOption* option, const QWidget* widget) const {
  // An option can ask for another direction or state: such icons are made
  // as asked. The program's texts run left to right.
  if (option) return QProxyStyle::standardIcon(icon, option, widget);
  auto kept = icons_.constFind(icon);
  if (kept == icons_.cend()) kept = icons_.insert(icon, QProxyStyle::standardIcon(icon, nullptr, widget));
  return *kept;
}

}  // namespace notenlotse
