// The font configuration read ahead on a thread of its own, as the program
// does before its QApplication: Qt must take that configuration as it is and
// find the faces the windows ask for through it.
#include <fontconfig/fontconfig.h>

#include <QFontDatabase>
#include <QFontInfo>
#include <QGuiApplication>
#include <QtTest>
#include <memory>

#include "platform/Fonts.h"

namespace {
FcConfig* preloaded = nullptr;
}

class FontsTest : public QObject {
  Q_OBJECT
 private slots:
  void qtTakesThePreloadedConfiguration();
  void waitingIsOptionalAndOnce();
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
