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

QString faceOutlineFile(const QString& exeFolder) {
  return QDir::cleanPath(exeFolder + QStringLiteral("../share/notenlotse/face.msk"));
}

QString outlineFile(const QString& exeFolder) {
  const QString folder = skinFolder(exeFolder);
  const QString outline = folder + QStringLiteral("skin.msk");
  // Any skin file of the user's, even one that fails to load, is theirs to
  // answer for: the face's outline would not fit their picture.
  if (QFileInfo::exists(outline) || QFileInfo::exists(folder + QStringLiteral("skin.bmp"))) return outline;
  return faceOutlineFile(exeFolder);
}

}  // namespace notenlotse
