#include "widgets/OpenDialog.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QFile>
#include <QFileDialog>
#include <QCoreApplication>
#include <QStringList>
#include <dirent.h>
#include <sys/stat.h>
#include <memory>

#include "widgets/GermanFileList.h"

namespace notenlotse {

namespace {

std::unique_ptr<QFileDialog> sharedDialogs[2];

// Gone with the application, while widgets can still be deleted.
void releaseSharedDialogs() {
  for (auto& d : sharedDialogs) d.reset();
}

bool exists(const std::string& path) {
  struct stat st;
  return ::lstat(path.c_str(), &st) == 0;
}

// The name of the one entry of `folder` that Qt shows as `shown`.
std::optional<std::string> onlyEntryShownAs(const std::string& folder, const QString& shown) {
  const std::unique_ptr<DIR, int (*)(DIR*)> entries(::opendir(folder.c_str()), ::closedir);
  if (!entries) return std::nullopt;
  std::optional<std::string> found;
  while (const dirent* entry = ::readdir(entries.get())) {
    if (QFile::decodeName(entry->d_name) != shown) continue;
    if (found) return std::nullopt;
    found = entry->d_name;
  }
  return found;
}

}  // namespace

TOpenDialog::TOpenDialog(QObject* owner, Chooser choose) : QObject(owner), choose_(std::move(choose)) {}

TOpenDialog::~TOpenDialog() = default;

std::optional<QString> TOpenDialog::qtDialog(const TOpenDialog& owner) {
  const bool saving = owner.Saving();
  const QString action = saving ? QStringLiteral("Speichern") : QStringLiteral("Öffnen");
  // One dialog for opening and one for saving, for every chooser of the
  // program: each new QFileDialog leaves some 20 KB in Qt's caches for good,
  // and the preparation dialog makes its choosers anew each time.
  std::unique_ptr<QFileDialog>& kept = sharedDialogs[saving ? 1 : 0];
  if (!kept) {
    kept = std::make_unique<QFileDialog>(nullptr, saving ? QStringLiteral("Speichern unter") : action);
    qAddPostRoutine(releaseSharedDialogs);
    QFileDialog& dialog = *kept;
    // Qt's own dialog in every environment: it takes a typed name of a file
    // that does not exist, and its labels can be had in German.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setProxyModel(new GermanFileList(&dialog));
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setAcceptMode(saving ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setLabelText(QFileDialog::LookIn, QStringLiteral("Suchen in:"));
    dialog.setLabelText(QFileDialog::FileName, QStringLiteral("Dateiname:"));
    dialog.setLabelText(QFileDialog::FileType, QStringLiteral("Dateityp:"));
    dialog.setLabelText(QFileDialog::Accept, action);
    dialog.setLabelText(QFileDialog::Reject, QStringLiteral("Abbrechen"));
  }
  QFileDialog& dialog = *kept;
  // Filter and extension are fields the owner may change between runs.
  dialog.setNameFilter(nameFilter(owner.Filter));
  dialog.setDefaultSuffix(owner.DefaultExt);
  if (!owner.FileName.isEmpty()) dialog.selectFile(owner.FileName);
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
  const std::optional<QString> chosen = choose_ ? choose_(*this) : qtDialog(*this);
  if (!chosen) return false;
  FileName = *chosen;
  // A name to save under is new as typed: an old file that only looks like
  // it is never replaced without Qt's question.
  path_ = onDisk(FileName, !saving_);
  pathName_ = FileName;
  return true;
}

std::string TOpenDialog::Path() const {
  if (!path_.empty() && FileName == pathName_) return path_;
  return QFile::encodeName(FileName).toStdString();
}

void TOpenDialog::SetPath(const std::string& path) {
  FileName = QFile::decodeName(path.c_str());
  path_ = path;
  pathName_ = FileName;
}

std::string TOpenDialog::onDisk(const QString& name, bool lastToo) {
  const std::string whole = QFile::encodeName(name).toStdString();
  if (!name.contains(QChar::ReplacementCharacter) || exists(whole)) return whole;
  const QStringList parts = name.split(QLatin1Char('/'));
  std::string path;
  for (qsizetype i = 0; i < parts.size(); ++i) {
    std::string part = QFile::encodeName(parts[i]).toStdString();
    const std::string folder = i == 0 ? "." : path.empty() ? "/" : path;
    const std::string written = i == 0 ? part : path + '/' + part;
    if ((lastToo || i + 1 < parts.size()) && parts[i].contains(QChar::ReplacementCharacter) && !exists(written))
      if (std::optional<std::string> found = onlyEntryShownAs(folder, parts[i])) part = std::move(*found);
    path = i == 0 ? part : path + '/' + part;
  }
  return path;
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
