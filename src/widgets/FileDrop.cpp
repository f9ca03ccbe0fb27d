#include "widgets/FileDrop.h"

#include <sys/stat.h>

#include <QByteArray>
#include <QMimeData>
#include <QUrl>

namespace notenlotse {

std::optional<std::string> droppedFile(const QMimeData* data) {
  if (!data || !data->hasUrls()) return std::nullopt;
  const QList<QUrl> urls = data->urls();
  if (urls.size() != 1 || !urls.first().isLocalFile()) return std::nullopt;
  // From the address's own bytes: a name that isn't UTF-8 would not survive
  // the way through a QString.
  const std::string path =
      QByteArray::fromPercentEncoding(urls.first().path(QUrl::FullyEncoded).toLatin1()).toStdString();
  // Regular files only: a folder, a pipe or a device is nothing to open.
  struct stat st {};
  if (path.empty() || ::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
  return path;
}

}  // namespace notenlotse
