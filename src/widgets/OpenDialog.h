#pragma once
// The file-open dialog: a filter in the form "Description|*.ext", a default
// extension added to a name typed without one, and no insisting that the
// chosen file exist (opening it is what tells).
#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace notenlotse {

class TOpenDialog : public QObject {
  Q_OBJECT
 public:
  // What a run of the dialog gives: a path, or nothing for cancel.
  using Chooser = std::function<std::optional<QString>(const TOpenDialog&)>;

  // `choose` runs in place of Qt's dialog (tests); empty: Qt's dialog.
  explicit TOpenDialog(QObject* owner, Chooser choose = {});
  ~TOpenDialog() override;

  QString Filter;
  QString DefaultExt;
  // The full path of the file chosen last; empty before the first choice.
  QString FileName;

  // Runs the dialog; true when a file was chosen (FileName then holds it),
  // false when it was cancelled (FileName unchanged).
  bool Execute();

  // The chosen file's name as the file system has it. A name that isn't
  // UTF-8 is shown by Qt with U+FFFD in place of its odd bytes and can't be
  // written back from FileName; the bytes are kept while FileName is the
  // one they were chosen as.
  std::string Path() const;
  // Makes `path` (bytes) the choice, FileName showing it.
  void SetPath(const std::string& path);

  // The bytes of `name` as the dialog gives it: where a folder or, with
  // `lastToo`, the file itself doesn't exist as written, the one entry of
  // its folder that Qt shows under that name is taken. Ambiguous or missing
  // parts stay as written.
  static std::string onDisk(const QString& name, bool lastToo);

  // Qt's dialog, run for `dialog`: its filter, extension and last choice.
  static std::optional<QString> qtDialog(const TOpenDialog& dialog);

  // "Midi-Dateien|*.mid" as the dialog's name filter "Midi-Dateien (*.mid)".
  static QString nameFilter(const QString& filter);

  // True for a TSaveDialog.
  bool Saving() const { return saving_; }

 protected:
  bool saving_ = false;

 private:
  Chooser choose_;

  std::string path_;   // the bytes of the choice
  QString pathName_;   // and the FileName they were chosen as
};

}  // namespace notenlotse
