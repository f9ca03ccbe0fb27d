#include "widgets/FileDrop.h"

#include <QFileInfo>
#include <QMimeData>
#include <QUrl>

namespace notenlotse {

std::optional<QString> droppedFile(const QMimeData* data) {
  if (!data || !data->hasUrls()) return std::nullopt;
  const QList<QUrl> urls = data->urls();
  if (urls.size() != 1 || !urls.first().isLocalFile()) return std::nullopt;
  const QString path = urls.first().toLocalFile();
  // Regular files only: a folder, a pipe or a device is nothing to open.
  if (!QFileInfo(path).isFile()) return std::nullopt;
  return path;
}

}  // namespace notenlotse
