#include "skin/SkinFolder.h"

#include <QDir>
#include <QFileInfo>

namespace notenlotse {

namespace {

bool absolute(const QString& path) { return !path.isEmpty() && QDir::isAbsolutePath(path); }

}  // namespace

QString userSkinFolder() {
  QString data = qEnvironmentVariable("XDG_DATA_HOME");
  if (!absolute(data)) {
    const QString home = qEnvironmentVariable("HOME");
    if (!absolute(home)) return QString();
    data = home + QStringLiteral("/.local/share");
  }
  return QDir::cleanPath(data + QStringLiteral("/notenlotse")) + QLatin1Char('/');
}

QString skinFolder(const QString& exeFolder) {
  if (QFileInfo(exeFolder + QStringLiteral("skin.bmp")).isFile()) return exeFolder;
  const QString user = userSkinFolder();
  if (!user.isEmpty() && (QFileInfo(user + QStringLiteral("skin.bmp")).isFile() ||
                          QFileInfo::exists(user + QStringLiteral("skin.msk"))))
    return user;
  return exeFolder;
}

}  // namespace notenlotse
