#pragma once
// Qt's file list writes sizes and dates in the system's locale, English
// under C or en_*; the program speaks German whatever that is.
#include <QIcon>
#include <QIdentityProxyModel>

namespace notenlotse {

class GermanFileList : public QIdentityProxyModel {
 public:
  using QIdentityProxyModel::QIdentityProxyModel;

  QVariant data(const QModelIndex& index, int role) const override;

  // The list's model gives its name column's header a new blank picture
  // (an indent matching the file icons) each time it is asked; drawn, each
  // would stay in Qt's pixmap cache under a key of its own, every repaint.
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

 private:
  mutable QIcon headerIndent_;
};

}  // namespace notenlotse
