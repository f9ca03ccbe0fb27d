// Qt's own texts in the windows: German from Qt's catalogue, whatever the
// locale the test runs in.
#include <QAbstractItemModel>
#include <QAction>
#include <QFileInfo>
#include <QFileDialog>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QTreeView>
#include <QtTest>
#include <memory>

#include "desktop/QtGerman.h"
#include "helpers.h"
#include "test_table.h"

// QtTest runs initTestCase() before the other slots, and they rely on the translation and default
// locale it leaves behind. Only fileChooser() opens a dialog; the others read the texts off
// objects that are not shown.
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
  // English is set first so that the German default checked below can only come from
  // loadQtGerman(), even on a German system.
  QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
  QVERIFY(notenlotse::loadQtGerman());
  QCOMPARE(QLocale().language(), QLocale::German);
}

void GermanTest::standardButtons_data() {
  QTest::addColumn<int>("button");
  QTest::addColumn<QString>("text");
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
  // The box is built with the one button of the row, so the lookup by the same value finds it. Its
  // text is Qt's own, ampersand included: "&Ja" for Yes.
  QCOMPARE(box.button(QMessageBox::StandardButton(button))->text(), text);
}

void GermanTest::fileChooser() {
  // The program's own "Öffne..." dialog, as the user sees it.
  QTemporaryDir folder;
  // Large enough for a decimal comma in its size.
  gui::writeFile(folder.filePath(QStringLiteral("lied.mid")), QByteArray(1500, 'x'));
  notenlotse::TOpenDialog open(nullptr);
  open.Filter = QStringLiteral("Midi-Dateien|*.mid");
  open.FileName = folder.filePath(QStringLiteral("lied.mid"));
  QVERIFY(QDir(folder.path()).mkdir(QStringLiteral("lieder")));
  QStringList columns;
  QStringList file;
  QString folderType;
  QString tip;
  // Execute() blocks in the dialog's own event loop, so the timer is set beforehand and fires
  // inside that loop. The lambda only collects texts into the locals above; they are compared once
  // Execute() has returned.
  QTimer::singleShot(0, [&] {
    auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    QVERIFY(dialog);
    auto* view = dialog->findChild<QTreeView*>();
    QVERIFY(view);
    QAbstractItemModel* model = view->model();
    // The headings come from the view's model, so they are the texts the user gets in the detailed
    // list.
    for (int c = 0; c < model->columnCount(); ++c) columns << model->headerData(c, Qt::Horizontal).toString();
    // The folder is read in the background.
    QVERIFY(QTest::qWaitFor([&] { return model->rowCount(view->rootIndex()) == 2; }));
    // The two rows are lied.mid and lieder. They are told apart by name, so the order the model
    // sorts them in does not matter.
    for (int r = 0; r < 2; ++r) {
      const QModelIndex name = model->index(r, 0, view->rootIndex());
      if (name.data().toString() == QLatin1String("lieder")) {
        folderType = name.siblingAtColumn(2).data().toString();
      } else {
        for (int c = 0; c < model->columnCount(); ++c) file << name.siblingAtColumn(c).data().toString();
      }
    }
    if (auto* back = dialog->findChild<QWidget*>(QStringLiteral("backButton"))) tip = back->toolTip();
    // Rejecting ends the modal loop, which is why Execute() is expected to return false below.
    dialog->reject();
  });
  QVERIFY(!open.Execute());
  QCOMPARE(columns, (QStringList{QStringLiteral("Name"), QStringLiteral("Größe"), QStringLiteral("Typ"),
                                 QStringLiteral("Änderungsdatum")}));
  QCOMPARE(folderType, QStringLiteral("Verzeichnis"));
  // Sizes and dates in German even where the system's locale is English.
  const QLocale german(QLocale::German, QLocale::Germany);
  const QFileInfo info(folder.filePath(QStringLiteral("lied.mid")));
  // Checked before the indexing below, which needs four columns: name, size, type and date.
  QCOMPARE(file.size(), 4);
  QCOMPARE(file[0], QStringLiteral("lied.mid"));
  // 1500 bytes are about 1.46 when divided by 1024, so the expected text has a decimal comma.
  QCOMPARE(file[1], german.formattedDataSize(info.size()));
  QCOMPARE(file[2], QStringLiteral("MIDI-Audio"));
  QCOMPARE(file[3], german.toString(info.lastModified(), QLocale::ShortFormat));
  QCOMPARE(tip, QStringLiteral("Zurück"));
}

void GermanTest::contextMenu() {
  QLineEdit edit(QStringLiteral("Cis1(1/4)"));
  // The caller owns the menu that createStandardContextMenu() returns.
  std::unique_ptr<QMenu> menu(edit.createStandardContextMenu());
  QStringList texts;
  // Qt may append the shortcut to an entry's text after a tab; the first section drops it and
  // leaves, for example, "&Kopieren".
  for (QAction* a : menu->actions())
    if (!a->isSeparator()) texts << a->text().section(QLatin1Char('\t'), 0, 0);
  QVERIFY2(texts.contains(QStringLiteral("&Kopieren")), qPrintable(texts.join(QLatin1Char('|'))));
  QVERIFY2(texts.contains(QStringLiteral("Alles auswählen")), qPrintable(texts.join(QLatin1Char('|'))));
}

NOTENLOTSE_TEST_ENTRY(GermanTest, tst_german)
#include "tst_german.moc"
