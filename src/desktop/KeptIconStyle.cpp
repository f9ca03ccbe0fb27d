#include "desktop/KeptIconStyle.h"

namespace notenlotse {

KeptIconStyle::KeptIconStyle(const QString& baseStyle) : QProxyStyle(baseStyle) {}

QIcon KeptIconStyle::standardIcon(StandardPixmap icon, const QStyleOption* option, const QWidget* widget) const {
  // An option can ask for another direction or state: such icons are made
  // as asked. The program's texts run left to right.
  if (option) return QProxyStyle::standardIcon(icon, option, widget);
  {
    const QMutexLocker lock(&mutex_);
    if (auto kept = icons_.constFind(icon); kept != icons_.cend()) return *kept;
  }
  // Made outside the lock: the style it wraps may ask its proxy, this one,
  // for another icon. Of two threads making the same icon the first keeps it.
  const QIcon made = QProxyStyle::standardIcon(icon, nullptr, widget);
  const QMutexLocker lock(&mutex_);
  auto kept = icons_.constFind(icon);
  if (kept == icons_.cend()) kept = icons_.insert(icon, made);
  return *kept;
}

}  // namespace notenlotse
