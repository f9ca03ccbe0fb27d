#pragma once
// The file-open dialog: a filter in the form "Description|*.ext", a default
// extension added to a name typed without one, and no insisting that the
// chosen file exist (opening it is what tells). TSaveDialog is the same for
// a file to write, asking before it replaces one.
#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

namespace notenlotse {

class TOpenDialog : public QObject {
  Q_OBJECT
 public:
  explicit TOpenDialog(QObject* owner);
  ~TOpenDialog() override;

  QString Filter;
  QString DefaultExt;
  // The full path of the file chosen last; empty before the first choice.
  QString FileName;

  // Runs the dialog; true when a file was chosen (FileName then holds it),
  // false when it was cancelled (FileName unchanged).
  bool Execute();

  // What a run of the dialog gives: a path, or nothing for cancel.
  using Chooser = std::function<std::optional<QString>(const TOpenDialog&)>;
  // Replaces the dialog (tests); an empty chooser restores it. Returns the
  // one before.
  static Chooser setChooser(Chooser chooser);

  // "Midi-Dateien|*.mid" as the dialog's name filter "Midi-Dateien (*.mid)".
  static QString nameFilter(const QString& filter);

  // True for a TSaveDialog.
  bool Saving() const { return saving_; }

 protected:
  bool saving_ = false;

 private:
  std::optional<QString> run();
};

class TSaveDialog : public TOpenDialog {
  Q_OBJECT
 public:
  explicit TSaveDialog(QObject* owner) : TOpenDialog(owner) { saving_ = true; }
};

}  // namespace notenlotse
