// The font configuration read ahead on a thread of its own, as the program
// does before its QApplication: Qt must take that configuration as it is and
// find the faces the windows ask for through it.
#include <fontconfig/fontconfig.h>

#include <QFontDatabase>
#include <QFontInfo>
#include <QGuiApplication>
#include <QtTest>

#include "desktop/Fonts.h"

namespace {
FcConfig* preloaded = nullptr;
}

class FontsTest : public QObject {
  Q_OBJECT
 private slots:
  void qtTakesThePreloadedConfiguration();
  void waitingIsOptionalAndOnce();
  void textIsSetGlyphByGlyph_data();
  void textIsSetGlyphByGlyph();
};

void FontsTest::qtTakesThePreloadedConfiguration() {
  QVERIFY(preloaded);
  notenlotse::installFontSubstitutes();
  QVERIFY(QFontDatabase::families().contains(QStringLiteral("Liberation Serif")));
  // Qt's lookup went through the configuration read ahead, not a second one.
  QCOMPARE(FcConfigGetCurrent(), preloaded);
  QCOMPARE(QFontInfo(notenlotse::pixelFont(QStringLiteral("Times New Roman"), 12, true)).family(),
           QStringLiteral("Liberation Serif"));
  QCOMPARE(QFontInfo(notenlotse::pixelFont(QStringLiteral("MS Sans Serif"), 11)).family(),
           QStringLiteral("Liberation Sans"));
}

void FontsTest::waitingIsOptionalAndOnce() {
  // Dropped unwaited (an early return in main), and waited twice: neither
  // may end the program.
  for (int i = 0; i < 3; ++i) notenlotse::FontConfigPreload dropped;
  notenlotse::FontConfigPreload twice;
  twice.wait();
  twice.wait();
  QCOMPARE(FcConfigGetCurrent(), preloaded);
}

void FontsTest::textIsSetGlyphByGlyph_data() {
  QTest::addColumn<QString>("family");
  QTest::addColumn<int>("height");
  QTest::addColumn<bool>("bold");
  QTest::addColumn<QString>("text");
  // Pairs the faces kern ("Ve", "Wa", "Ta", "y.") and the "ff" they join.
  QTest::newRow("display") << "Times New Roman" << 11 << false << "Notenlotse Version 3.3";
  QTest::newRow("open") << "Times New Roman" << 11 << false << "Öffne...";
  QTest::newRow("site") << "Times New Roman" << 12 << false << "www.Ta.Wa.y.example";
  QTest::newRow("keys") << "Times New Roman" << 12 << true << "AVATAR Fis2(1/4)";
  QTest::newRow("help") << "MS Sans Serif" << 11 << false << "Wasserfall, Tafel, Yacht";
}

void FontsTest::textIsSetGlyphByGlyph() {
  QFETCH(QString, family);
  QFETCH(int, height);
  QFETCH(bool, bold);
  QFETCH(QString, text);
  const QFontMetricsF metrics(notenlotse::pixelFont(family, height, bold));
  qreal glyphs = 0;
  for (const QChar c : text) glyphs += metrics.horizontalAdvance(c);
  QCOMPARE(metrics.horizontalAdvance(text), glyphs);
}

int main(int argc, char** argv) {
  {
    notenlotse::FontConfigPreload preload;
    preload.wait();
    preloaded = FcConfigGetCurrent();
  }
  QGuiApplication app(argc, argv);
  FontsTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "tst_fonts.moc"
