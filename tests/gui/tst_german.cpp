// Qt's own texts in the windows: German from Qt's catalogue, whatever the
// locale the test runs in.
#include <QAbstractItemModel>
#include <QAction>
#include <QFileDialog>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QTreeView>
#include <QtTest>
#include <memory>

#include "helpers.h"
#include "platform/QtGerman.h"

class GermanTest : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase();
  void standardButtons_data();
  void standardButtons();
  void fileChooser();
  void contextMenu();
};

void GermanTest::initTestCase() {
  // Qt Test runs this slot before the others, and a failure here skips them all. English is set as
  // the default first, so a German text found later can only come from the catalogue that
  // loadQtGerman() loads.
  QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
  QVERIFY(notenlotse::loadQtGerman());
}

void GermanTest::standardButtons_data() {
  QTest::addColumn<int>("button");
  QTest::addColumn<QString>("text");
  // Each button travels as an int and is cast back in the test. The texts are compared raw, so the
  // mnemonic counts: "&Ja", not "Ja".
  QTest::newRow("OK") << int(QMessageBox::Ok) << "OK";
  QTest::newRow("Cancel") << int(QMessageBox::Cancel) << "Abbrechen";
  QTest::newRow("Close") << int(QMessageBox::Close) << "Schließen";
  QTest::newRow("Save") << int(QMessageBox::Save) << "Speichern";
  QTest::newRow("Yes") << int(QMessageBox::Yes) << "&Ja";
  QTest::newRow("No") << int(QMessageBox::No) << "&Nein";
}

void GermanTest::standardButtons() {
  QFETCH(int, button);
  QFETCH(QString, text);
  QMessageBox box(QMessageBox::Critical, QStringLiteral("Notenlotse"), QStringLiteral("x"),
                  QMessageBox::StandardButton(button));
  QCOMPARE(box.button(QMessageBox::StandardButton(button))->text(), text);
}

void GermanTest::fileChooser() {
  // The program's own "Öffne..." dialog, as the user sees it.
  QTemporaryDir folder;
  gui::writeFile(folder.filePath(QStringLiteral("lied.mid")), gui::melody({60}));
  notenlotse::TOpenDialog open(nullptr);
  open.Filter = QStringLiteral("Midi-Dateien|*.mid");
  open.FileName = folder.filePath(QStringLiteral("lied.mid"));
  QStringList columns;
  QString tip;
  // Execute() blocks until the dialog closes, so the look inside is queued beforehand and runs
  // from the dialog's own event loop.
  QTimer::singleShot(0, [&] {
    auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    QVERIFY(dialog);
    auto* view = dialog->findChild<QTreeView*>();
    QVERIFY(view);
    for (int c = 0; c < view->model()->columnCount(); ++c)
      columns << view->model()->headerData(c, Qt::Horizontal).toString();
    // Without such a button the tip stays empty and the comparison after Execute() fails.
    if (auto* back = dialog->findChild<QWidget*>(QStringLiteral("backButton"))) tip = back->toolTip();
    dialog->reject();
  });
  // The reject() in the timer's lambda is what ends this call, and it makes the result false.
  QVERIFY(!open.Execute());
  QCOMPARE(columns, (QStringList{QStringLiteral("Name"), QStringLiteral("Größe"), QStringLiteral("Typ"),
                                 QStringLiteral("Änderungsdatum")}));
  QCOMPARE(tip, QStringLiteral("Zurück"));
}

void GermanTest::contextMenu() {
  QLineEdit edit(QStringLiteral("Cis1(1/4)"));
  // The caller owns the menu. Declared after the edit, it is destroyed before it.
  std::unique_ptr<QMenu> menu(edit.createStandardContextMenu());
  QStringList texts;
  // An action's text may carry its shortcut after a tab, so "&Kopieren\tCtrl+C" is cut to
  // "&Kopieren".
  for (QAction* a : menu->actions())
    if (!a->isSeparator()) texts << a->text().section(QLatin1Char('\t'), 0, 0);
  QVERIFY2(texts.contains(QStringLiteral("&Kopieren")), qPrintable(texts.join(QLatin1Char('|'))));
  QVERIFY2(texts.contains(QStringLiteral("Alles auswählen")), qPrintable(texts.join(QLatin1Char('|'))));
}

QTEST_MAIN(GermanTest)
#include "tst_german.moc"
