// The faces the windows ask for by their old names are found through the
// font configuration and the program's substitutes.
#include <QFontDatabase>
#include <QFontInfo>
#include <QGuiApplication>
#include <QtTest>

#include "desktop/Fonts.h"
#include "test_table.h"

class FontsTest : public QObject {
  Q_OBJECT
 private slots:
  void oldNamesGetTheirFaces_data();
  void oldNamesGetTheirFaces();
};

void FontsTest::oldNamesGetTheirFaces_data() {
  QTest::addColumn<QString>("asked");
  QTest::addColumn<bool>("bold");
  QTest::addColumn<QString>("face");
  QTest::newRow("phone") << "Times New Roman" << true << "Liberation Serif";
  QTest::newRow("help") << "MS Sans Serif" << false << "Liberation Sans";
}

void FontsTest::oldNamesGetTheirFaces() {
  QFETCH(QString, asked);
  QFETCH(bool, bold);
  QFETCH(QString, face);
  notenlotse::installFontSubstitutes();
  QVERIFY(QFontDatabase::families().contains(face));
  QCOMPARE(QFontInfo(notenlotse::pixelFont(asked, 12, bold)).family(), face);
}

NOTENLOTSE_TEST_ENTRY(FontsTest, tst_fonts)
#include "tst_fonts.moc"
