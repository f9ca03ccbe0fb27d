// What the windows draw from standard icons (a box's button, the files and
// folders of a list) and the file list's header is found again in Qt's
// pixmap cache. Drawn from a new icon each time, every box and repaint left
// entries of its own behind.
#include <QFileDialog>
#include <QHeaderView>
#include <QStyleFactory>
#include <QTimer>
#include <QTreeView>
#include <QtTest>
#include <memory>
#include <thread>
#include <vector>

#include "desktop/KeptIconStyle.h"
#include "helpers.h"
#include "test_table.h"

class PixmapsTest : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase();
  void standardIconDrawnOnce_data();
  void standardIconDrawnOnce();
  void fileListHeaderDrawnOnce();
  void iconsAskedFromTwoThreadsAreOne();

 private:
  QString baseStyle_;
};

void PixmapsTest::initTestCase() {
  baseStyle_ = QApplication::style()->name();
  QApplication::setStyle(new notenlotse::KeptIconStyle(baseStyle_));
}

void PixmapsTest::standardIconDrawnOnce_data() {
  QTest::addColumn<int>("icon");
  QTest::newRow("OK button of every box") << int(QStyle::SP_DialogOkButton);
  QTest::newRow("file in a list") << int(QStyle::SP_FileIcon);
  QTest::newRow("folder in a list") << int(QStyle::SP_DirIcon);
}

void PixmapsTest::standardIconDrawnOnce() {
  QFETCH(int, icon);
  const auto which = static_cast<QStyle::StandardPixmap>(icon);
  const auto drawn = [&](QStyle* style) { return style->standardIcon(which).pixmap(32, 32).cacheKey(); };
  // Qt's style alone makes a new picture each time: what the test is about.
  std::unique_ptr<QStyle> plain(QStyleFactory::create(baseStyle_));
  QVERIFY(plain);
  QVERIFY(drawn(plain.get()) != drawn(plain.get()));
  QCOMPARE(drawn(QApplication::style()), drawn(QApplication::style()));
}

void PixmapsTest::fileListHeaderDrawnOnce() {
  gui::Windows w;
  w.show();
  QList<qint64> drawn;
  // Checked after the dialog is gone: a failure inside would leave it open.
  QTimer::singleShot(0, [&] {
    auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    if (!dialog) return;
    if (auto* list = dialog->findChild<QTreeView*>(QStringLiteral("treeView"))) {
      const QAbstractItemModel* model = list->header()->model();
      for (int i = 0; i < 2; ++i)
        drawn << qvariant_cast<QIcon>(model->headerData(0, Qt::Horizontal, Qt::DecorationRole)).pixmap(16, 1).cacheKey();
    }
    dialog->reject();
  });
  gui::press(w.form1->Label17);
  QCOMPARE(drawn.size(), 2);
  QVERIFY(drawn[0] != 0);
  QCOMPARE(drawn[0], drawn[1]);
}

// The file list asks the style for its file and folder icons from the thread
// that reads the folder, while the window asks for the icons of its boxes
// and buttons: both find one kept icon, and neither sees the other's half
// of an insertion.
void PixmapsTest::iconsAskedFromTwoThreadsAreOne() {
  constexpr int kinds = QStyle::SP_LineEditClearButton + 1;
  for (int round = 0; round < 20; ++round) {
    notenlotse::KeptIconStyle style(baseStyle_);
    std::vector<qint64> fromReader(kinds), fromWindow(kinds);
    // The reader asks from the last icon down, the window from the first up:
    // every insertion meets the other thread's.
    std::thread reader([&] {
      for (int i = kinds - 1; i >= 0; --i)
        fromReader[i] = style.standardIcon(static_cast<QStyle::StandardPixmap>(i)).cacheKey();
    });
    for (int i = 0; i < kinds; ++i)
      fromWindow[i] = style.standardIcon(static_cast<QStyle::StandardPixmap>(i)).cacheKey();
    reader.join();
    QCOMPARE(fromReader, fromWindow);
  }
}

NOTENLOTSE_TEST_ENTRY(PixmapsTest, tst_pixmaps)
#include "tst_pixmaps.moc"
