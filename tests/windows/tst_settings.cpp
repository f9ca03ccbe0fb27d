// What Qt's file dialog remembers: with NoSettings alive it leaves the
// user's QtProject.conf alone; what it writes goes to a private folder that
// is gone with the NoSettings, and after that it writes nowhere. (That the
// user's file is not even read is checked on the real program under strace,
// tests/x11/no_files_test.sh.)
#include <QCryptographicHash>
#include <QFileDialog>
#include <QSettings>
#include <QtTest>

#include "desktop/NoSettings.h"
#include "test_table.h"

using namespace notenlotse;

namespace {

QByteArray contents(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A dialog made and destroyed, as the program's are: it reads what Qt kept
// and writes it back with its own state.
void useDialog() {
  QFileDialog dialog(nullptr, QStringLiteral("Öffnen"));
  dialog.setOption(QFileDialog::DontUseNativeDialog);
}

}  // namespace

class SettingsTest : public QObject {
  Q_OBJECT
 private slots:
  void fileDialogKeepsNothingWithTheUser();
};

void SettingsTest::fileDialogKeepsNothingWithTheUser() {
  QTemporaryDir home;
  const QString config = home.filePath(QStringLiteral("config"));
  const QString secret = home.filePath(QStringLiteral("geheim"));
  QVERIFY(QDir().mkpath(config) && QDir().mkpath(secret));
  const QString conf = config + QStringLiteral("/QtProject.conf");
  const QByteArray earlier = "[FileDialog]\nhistory=" + QUrl::fromLocalFile(secret).toEncoded() + "\n";
  const auto writeEarlier = [&] {
    QFile f(conf);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(earlier);
  };

  // Where Qt keeps it for the user: the dialog writes there.
  for (const auto format : {QSettings::NativeFormat, QSettings::IniFormat})
    QSettings::setPath(format, QSettings::UserScope, config);
  writeEarlier();
  useDialog();
  QVERIFY(contents(conf) != earlier);

  writeEarlier();
  QString folder;
  {
    const NoSettings noSettings;
    folder = noSettings.folder();
    QVERIFY(QFileInfo(folder).isDir());
    QVERIFY(!folder.startsWith(config));
    useDialog();
    QCOMPARE(contents(conf), earlier);
    const QByteArray kept = contents(folder + QStringLiteral("/QtProject.conf"));
    QVERIFY(kept.contains("[FileDialog]"));
  }
  QVERIFY(!QFileInfo::exists(folder));
  // Afterwards a dialog writes nowhere at all.
  useDialog();
  QVERIFY(!QFileInfo::exists(folder));
  QCOMPARE(contents(conf), earlier);
}

NOTENLOTSE_TEST_ENTRY(SettingsTest, tst_settings)
#include "tst_settings.moc"
