#include "desktop/NoSettings.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>

namespace notenlotse {
namespace {

QString privateFolderTemplate() {
  // The runtime folder is the user's own and emptied at logout, should the
  // program not get to remove its folder.
  const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
  const QFileInfo info(runtime);
  const QString base = !runtime.isEmpty() && info.isAbsolute() && info.isDir() && info.isWritable()
                           ? runtime
                           : QDir::tempPath();
  return base + QStringLiteral("/notenlotse-XXXXXX");
}

// A path below a device file, where no folder can ever be made: Qt reads
// nothing there and gives up writing.
const QString kNowhere = QStringLiteral("/dev/null/notenlotse");

void keepSettingsIn(const QString& folder) {
  for (const auto format : {QSettings::NativeFormat, QSettings::IniFormat})
    for (const auto scope : {QSettings::UserScope, QSettings::SystemScope}) QSettings::setPath(format, scope, folder);
}

}  // namespace

NoSettings::NoSettings() : dir_(privateFolderTemplate()), folder_(dir_.isValid() ? dir_.path() : kNowhere) {
  keepSettingsIn(folder_);
}

NoSettings::~NoSettings() {
  // A dialog that outlives this would otherwise make the folder anew.
  keepSettingsIn(kNowhere);
}

}  // namespace notenlotse
