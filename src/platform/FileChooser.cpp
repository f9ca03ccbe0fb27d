/*
 * Asks the user for one file name and stores it in the dialog object's FileName. Execute goes to
 * the chooser installed with setChooser or, when there is none, to a Qt file dialog with German
 * labels that is built anew for each call. Both give an optional path; an empty optional means
 * cancelled and leaves FileName as it was.
 */
#include "platform/FileChooser.h"

#include <QFileDialog>
#include <QFileSystemModel>
#include <QIdentityProxyModel>
#include <QLocale>
#include <QStringList>

namespace notenlotse {

namespace {

// One chooser shared by every TOpenDialog. As a function-local static it is built on first use, so
// start-up order between source files does not matter.
TOpenDialog::Chooser& chooser() {
  static TOpenDialog::Chooser current;
  return current;
}

// Qt's file list writes sizes and dates in the system's locale, English
// under C or en_*; the program speaks German whatever that is.
class GermanFileList : public QIdentityProxyModel {
 public:
  using QIdentityProxyModel::QIdentityProxyModel;

  QVariant data(const QModelIndex& index, int role) const override {
    const auto* files = qobject_cast<const QFileSystemModel*>(sourceModel());
    if (files && role == Qt::DisplayRole && index.isValid()) {
      const QLocale german(QLocale::German, QLocale::Germany);
      // The view's index belongs to this proxy; the file model accepts only its own, so it is
      // mapped first.
      const QModelIndex source = mapToSource(index);
      // Column 1 is the size and column 3 the date. A folder's size falls through to the base
      // class.
      if (index.column() == 1 && !files->isDir(source)) return german.formattedDataSize(files->size(source));
      if (index.column() == 3) return german.toString(files->lastModified(source), QLocale::ShortFormat);
    }
    return QIdentityProxyModel::data(index, role);
  }
};

std::optional<QString> runDialog(const TOpenDialog& d) {
  const QString action = d.Saving() ? QStringLiteral("Speichern") : QStringLiteral("Öffnen");
  QFileDialog dialog(nullptr, d.Saving() ? QStringLiteral("Speichern unter") : action);
  // Qt's own dialog in every environment: it takes a typed name of a file
  // that does not exist, and its labels can be had in German.
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  // Set after DontUseNativeDialog, because the proxy works on Qt's own widgets. The dialog is its
  // parent and deletes it.
  dialog.setProxyModel(new GermanFileList(&dialog));
  dialog.setFileMode(QFileDialog::AnyFile);
  dialog.setAcceptMode(d.Saving() ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
  dialog.setNameFilter(TOpenDialog::nameFilter(d.Filter));
  dialog.setDefaultSuffix(d.DefaultExt);
  dialog.setLabelText(QFileDialog::LookIn, QStringLiteral("Suchen in:"));
  dialog.setLabelText(QFileDialog::FileName, QStringLiteral("Dateiname:"));
  dialog.setLabelText(QFileDialog::FileType, QStringLiteral("Dateityp:"));
  dialog.setLabelText(QFileDialog::Accept, action);
  dialog.setLabelText(QFileDialog::Reject, QStringLiteral("Abbrechen"));
  if (!d.FileName.isEmpty()) dialog.selectFile(d.FileName);
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  const QStringList files = dialog.selectedFiles();
  if (files.isEmpty()) return std::nullopt;
  return files.first();
}

}  // namespace

TOpenDialog::TOpenDialog(QObject* owner) : QObject(owner) {}

bool TOpenDialog::Execute() {
  const std::optional<QString> chosen = chooser() ? chooser()(*this) : runDialog(*this);
  if (!chosen) return false;
  FileName = *chosen;
  return true;
}

// Returns the former chooser so that a caller can put it back later. Passing an empty one brings
// back the Qt dialog.
TOpenDialog::Chooser TOpenDialog::setChooser(Chooser next) {
  Chooser before = std::move(chooser());
  chooser() = std::move(next);
  return before;
}

// Turns pairs of name and patterns into Qt's form: "Noten|*.mid;*.midi|Alle|*.*" becomes "Noten
// (*.mid *.midi);;Alle (*.*)". A last part without a partner is dropped, so an empty filter gives
// an empty text.
QString TOpenDialog::nameFilter(const QString& filter) {
  QStringList parts = filter.split(QLatin1Char('|'));
  QStringList filters;
  for (int i = 0; i + 1 < parts.size(); i += 2) {
    filters << QStringLiteral("%1 (%2)").arg(parts[i], QString(parts[i + 1]).replace(QLatin1Char(';'), QLatin1Char(' ')));
  }
  return filters.join(QStringLiteral(";;"));
}

}  // namespace notenlotse
