/*
 * Sits between Qt's file system model and the view that lists it, replaces the text of two columns
 * and keeps one header picture. Other requests pass through to the base class.
 */
#include "widgets/GermanFileList.h"

#include <QFileSystemModel>
#include <QLocale>
#include <QPixmap>

namespace notenlotse {

QVariant GermanFileList::data(const QModelIndex& index, int role) const {
  const auto* files = qobject_cast<const QFileSystemModel*>(sourceModel());
  if (files && role == Qt::DisplayRole && index.isValid()) {
    const QLocale german(QLocale::German, QLocale::Germany);
    // The file model understands only its own indexes, so the proxy's must be mapped before asking
    // for size or date.
    const QModelIndex source = mapToSource(index);
    if (index.column() == 1 && !files->isDir(source)) return german.formattedDataSize(files->size(source));
    if (index.column() == 3) return german.toString(files->lastModified(source), QLocale::ShortFormat);
  }
  return QIdentityProxyModel::data(index, role);
}

QVariant GermanFileList::headerData(int section, Qt::Orientation orientation, int role) const {
  if (role == Qt::DecorationRole && section == 0 && orientation == Qt::Horizontal) {
    if (headerIndent_.isNull()) {
      const QVariant fresh = QIdentityProxyModel::headerData(section, orientation, role);
      // An answer that can't become a pixmap is passed on and not kept, so the next call asks
      // again.
      if (!fresh.canConvert<QPixmap>()) return fresh;
      headerIndent_ = QIcon(fresh.value<QPixmap>());
    }
    return headerIndent_;
  }
  return QIdentityProxyModel::headerData(section, orientation, role);
}

}  // namespace notenlotse
