#include "widgets/FileChooser.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QFileDialog>
#include <QCoreApplication>
#include <QFileSystemModel>
#include <QIdentityProxyModel>
#include <QLocale>
#include <QStringList>

namespace notenlotse {

namespace {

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
      const QModelIndex source = mapToSource(index);
      if (index.column() == 1 && !files->isDir(source)) return german.formattedDataSize(files->size(source));
      if (index.column() == 3) return german.toString(files->lastModified(source), QLocale::ShortFormat);
    }
    return QIdentityProxyModel::data(index, role);
  }
};

std::unique_ptr<QFileDialog> sharedDialogs[2];

// Gone with the application, while widgets can still be deleted.
void releaseSharedDialogs() {
  for (auto& d : sharedDialogs) d.reset();
}

}  // namespace

TOpenDialog::TOpenDialog(QObject* owner) : QObject(owner) {}

TOpenDialog::~TOpenDialog() = default;

std::optional<QString> TOpenDialog::run() {
  const QString action = saving_ ? QStringLiteral("Speichern") : QStringLiteral("Öffnen");
  // One dialog for opening and one for saving, for every chooser of the
  // program: each new QFileDialog leaves some 20 KB in Qt's caches for good,
  // and the preparation dialog makes its choosers anew each time.
  std::unique_ptr<QFileDialog>& kept = sharedDialogs[saving_ ? 1 : 0];
  if (!kept) {
    kept = std::make_unique<QFileDialog>(nullptr, saving_ ? QStringLiteral("Speichern unter") : action);
    qAddPostRoutine(releaseSharedDialogs);
    QFileDialog& dialog = *kept;
    // Qt's own dialog in every environment: it takes a typed name of a file
    // that does not exist, and its labels can be had in German.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setProxyModel(new GermanFileList(&dialog));
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setAcceptMode(saving_ ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setLabelText(QFileDialog::LookIn, QStringLiteral("Suchen in:"));
    dialog.setLabelText(QFileDialog::FileName, QStringLiteral("Dateiname:"));
    dialog.setLabelText(QFileDialog::FileType, QStringLiteral("Dateityp:"));
    dialog.setLabelText(QFileDialog::Accept, action);
    dialog.setLabelText(QFileDialog::Reject, QStringLiteral("Abbrechen"));
  }
  QFileDialog& dialog = *kept;
  // Filter and extension are fields the owner may change between runs.
  dialog.setNameFilter(nameFilter(Filter));
  dialog.setDefaultSuffix(DefaultExt);
  if (!FileName.isEmpty()) dialog.selectFile(FileName);
  const int result = dialog.exec();
  // The name field's list of completions is a window of its own and would
  // stay on screen when the dialog closes with it open.
  for (QCompleter* completer : dialog.findChildren<QCompleter*>())
    if (completer->popup()) completer->popup()->hide();
  if (result != QDialog::Accepted) return std::nullopt;
  const QStringList files = dialog.selectedFiles();
  if (files.isEmpty()) return std::nullopt;
  return files.first();
}

bool TOpenDialog::Execute() {
  const std::optional<QString> chosen = chooser() ? chooser()(*this) : run();
  if (!chosen) return false;
  FileName = *chosen;
  return true;
}

TOpenDialog::Chooser TOpenDialog::setChooser(Chooser next) {
  Chooser before = std::move(chooser());
  chooser() = std::move(next);
  return before;
}

QString TOpenDialog::nameFilter(const QString& filter) {
  QStringList parts = filter.split(QLatin1Char('|'));
  QStringList filters;
  for (int i = 0; i + 1 < parts.size(); i += 2) {
    filters << QStringLiteral("%1 (%2)").arg(parts[i], QString(parts[i + 1]).replace(QLatin1Char(';'), QLatin1Char(' ')));
  }
  return filters.join(QStringLiteral(";;"));
}

}  // namespace notenlotse
