/*
 * Tries the candidates in turn and returns the first that names an existing folder by an absolute
 * path; the home folder at the end is returned unchecked. The environment's value and the file's
 * entry pass through the same unquoting and $HOME replacement before they are judged.
 */
#include "desktop/MusicFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTextStream>

namespace notenlotse {

namespace {

// A value as user-dirs.dirs writes it: "$HOME/Musik" or an absolute path.
QString expanded(QString value) {
  if (value.size() >= 2 && value.startsWith(QLatin1Char('"')) && value.endsWith(QLatin1Char('"')))
    value = value.mid(1, value.size() - 2);
  // Drops the five characters of "$HOME": with the home folder /home/a, "$HOME/Musik" becomes
  // /home/a/Musik.
  if (value.startsWith(QStringLiteral("$HOME"))) value = QDir::homePath() + value.mid(5);
  return value;
}

bool usable(const QString& folder) {
  const QFileInfo info(folder);
  return !folder.isEmpty() && info.isAbsolute() && info.isDir();
}

QString fromUserDirs() {
  QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
  // A relative path counts as unset, so the working folder has no say.
  if (config.isEmpty() || !QFileInfo(config).isAbsolute()) config = QDir::homePath() + QStringLiteral("/.config");
  QFile file(config + QStringLiteral("/user-dirs.dirs"));
  if (!file.open(QIODevice::ReadOnly)) return QString();
  QTextStream in(&file);
  QString line;
  while (in.readLineInto(&line)) {
    line = line.trimmed();
    // The first matching line decides, even if its folder turns out unusable.
    if (line.startsWith(QStringLiteral("XDG_MUSIC_DIR=")))
      return expanded(line.mid(static_cast<int>(qstrlen("XDG_MUSIC_DIR="))));
  }
  return QString();
}

}  // namespace

QString musicFolder() {
  const QString env = expanded(qEnvironmentVariable("XDG_MUSIC_DIR"));
  if (usable(env)) return env;
  const QString listed = fromUserDirs();
  if (usable(listed)) return listed;
  return QDir::homePath();
}

}  // namespace notenlotse
