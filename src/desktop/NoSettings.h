#pragma once
// The program keeps no settings, but Qt's own file dialog does: each one
// reads and rewrites ~/.config/QtProject.conf with the folders the user
// opened. While a NoSettings lives, every QSettings of the process reads
// and writes in a private, empty folder of its own instead, made in the
// runtime folder (or the temporary one) and removed with everything in it
// when the NoSettings dies; from then on they neither read nor write.
//
//   QApplication app(argc, argv);
//   notenlotse::NoSettings noSettings;   // before the first dialog,
//   auto form1 = std::make_unique<TForm1>();  // and outliving the last
#include <QString>
#include <QTemporaryDir>

namespace notenlotse {

class NoSettings {
 public:
  NoSettings();
  ~NoSettings();
  NoSettings(const NoSettings&) = delete;
  NoSettings& operator=(const NoSettings&) = delete;

  // Where QSettings now keeps what it is given.
  QString folder() const { return folder_; }

 private:
  QTemporaryDir dir_;
  QString folder_;
};

}  // namespace notenlotse
