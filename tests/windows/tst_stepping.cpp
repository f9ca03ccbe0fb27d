// Stepping through the entries with "<", ">" and the arrow keys: the display
// line, the keys and the bar follow, paced so that steps never overlap. The
// pace runs on the test's clock, moved on by hand.
#include <QScreen>
#include <QtTest>

#include "helpers.h"
#include "midi/NoteList.h"
#include "test_table.h"

using namespace notenlotse;
using namespace std::chrono_literals;

namespace {

// A window with the melody of `keys` opened.
struct Opened {
  explicit Opened(std::initializer_list<std::uint8_t> keys) {
    const QString path = dir.filePath(QStringLiteral("lied.mid"));
    gui::writeFile(path, smf::scanMelody(keys));
    w.show();
    chooser.answers << path;
    gui::press(f().Label17);
  }
  TForm1& f() { return *w.form1; }
  QString display() { return f().Label15->Caption(); }
  // One pause of the pacer passes.
  void pause() { w.time.advance(StepPacer::kPause); }
  void settle() { w.time.settle(); }

  QTemporaryDir dir;
  gui::Windows w;
  gui::ChooserScript& chooser = w.scriptChooser();
  gui::BoxRecorder& box = w.box;
};

}  // namespace

class SteppingTest : public QObject {
  Q_OBJECT
 private slots:
  void arrowKeys();
  void everyKeyDownIsOneStepAfterThePause();
  void heldArrowKeyStepsUntilReleased_data();
  void heldArrowKeyStepsUntilReleased();
  void otherKeysDoNothing();
  void shortClickIsOneStep_data();
  void shortClickIsOneStep();
  void heldButtonRepeatsUntilReleased();
  void backStopsAtFirstEntry();
  void singleEntry();
  void countPastTen();
  void noEntries();
  void entryWithoutOctaveDigit();
  void closingEndsARepeat();
  void eachStepIsOnTheScreenAtOnce();
};

void SteppingTest::arrowKeys() {
  Opened o({60, 62, 64, 67});
  QCOMPARE(o.display(), QStringLiteral("C  2(1/4)1"));
  QTest::keyClick(&o.f(), Qt::Key_Right);
  QCOMPARE(o.display(), QStringLiteral("D  2(1/4)2"));
  QCOMPARE(o.f().Label3->FontColor(), QColor(255, 0, 0));
  QCOMPARE(o.f().bar->Max(), 4);
  QCOMPARE(o.f().bar->Position(), 1);
  // Modifier keys held with an arrow make no difference.
  QTest::keyClick(&o.f(), Qt::Key_Right, Qt::ShiftModifier);
  o.pause();
  QCOMPARE(o.display(), QStringLiteral("E  2(1/4)3"));
  QTest::keyClick(&o.f(), Qt::Key_Right);
  o.pause();
  QCOMPARE(o.display(), QStringLiteral("G  2(1/4)4"));
  QCOMPARE(o.f().bar->Position(), 3);  // never full
  QTest::keyClick(&o.f(), Qt::Key_Right);
  o.pause();
  QCOMPARE(o.display(), QStringLiteral("C  2(1/4)1"));
  QCOMPARE(o.f().bar->Position(), 0);
  QTest::keyClick(&o.f(), Qt::Key_Left, Qt::ControlModifier);
  o.settle();
  QCOMPARE(o.display(), QStringLiteral("C  2(1/4)1"));
  QCOMPARE(o.f().noteIndex(), 0);
  QVERIFY(o.box.texts.isEmpty());
}

void SteppingTest::everyKeyDownIsOneStepAfterThePause() {
  Opened o({60, 62, 64, 65, 67, 69});
  for (int i = 0; i < 4; ++i) QTest::keyClick(&o.f(), Qt::Key_Right);
  // The first step is taken at once; the others wait for their pause.
  QCOMPARE(o.f().noteIndex(), 1);
  o.w.time.advance(StepPacer::kPause - 1ms);
  QCOMPARE(o.f().noteIndex(), 1);
  o.w.time.advance(1ms);
  QCOMPARE(o.f().noteIndex(), 2);
  o.pause();
  o.pause();
  QCOMPARE(o.f().noteIndex(), 4);
  o.settle();
  QCOMPARE(o.f().noteIndex(), 4);
  QCOMPARE(o.display(), QStringLiteral("G  2(1/4)5"));
}

void SteppingTest::heldArrowKeyStepsUntilReleased_data() {
  QTest::addColumn<bool>("marked");
  QTest::addColumn<QEvent::Type>("ending");
  QTest::newRow("repeats marked, key released") << true << QEvent::KeyRelease;
  QTest::newRow("repeats marked, window deactivated") << true << QEvent::WindowDeactivate;
  QTest::newRow("repeats marked, window blocked by a dialog") << true << QEvent::WindowBlocked;
  // What Qt on X11 delivers when the repeat's key-down comes in late.
  QTest::newRow("repeats taken for presses, key released") << false << QEvent::KeyRelease;
}

// Held as X11 repeats a key: a made-up release and key-down of one moment
// every 30 ms, far faster than the pace.
void SteppingTest::heldArrowKeyStepsUntilReleased() {
  QFETCH(bool, marked);
  QFETCH(QEvent::Type, ending);
  Opened o({60, 62, 64, 65, 67, 69, 71, 72, 74, 76, 77, 79});
  quint64 time = 1000;
  const auto send = [&](QEvent::Type type, bool autoRepeat) {
    QKeyEvent e(type, Qt::Key_Right, Qt::NoModifier, QString(), autoRepeat);
    e.setTimestamp(time);
    QApplication::sendEvent(&o.f(), &e);
  };
  send(QEvent::KeyPress, false);
  QCOMPARE(o.f().noteIndex(), 1);
  std::chrono::milliseconds held{0};
  while (held < 700ms) {
    o.w.time.advance(30ms);
    held += 30ms;
    time += 30;
    send(QEvent::KeyRelease, marked);
    send(QEvent::KeyPress, marked);
  }
  const int atRelease = o.f().noteIndex();
  // One step at once, then one every pause.
  QCOMPARE(atRelease, 1 + static_cast<int>(held / StepPacer::kPause));
  time += 15;
  if (ending == QEvent::KeyRelease) {
    send(QEvent::KeyRelease, false);
  } else {
    QEvent e(ending);
    QApplication::sendEvent(&o.f(), &e);
  }
  o.settle();
  QCOMPARE(o.f().noteIndex(), atRelease);
  QCOMPARE(o.display(), QString::fromStdString(entryDisplayText(o.f().listbox1->Lines, atRelease)));
  // The next press steps as before.
  time += 1000;
  send(QEvent::KeyPress, false);
  send(QEvent::KeyRelease, false);
  QCOMPARE(o.f().noteIndex(), atRelease + 1);
  QVERIFY(o.box.texts.isEmpty());
}

void SteppingTest::otherKeysDoNothing() {
  Opened o({60, 62});
  for (Qt::Key k : {Qt::Key_Up, Qt::Key_Down, Qt::Key_Space, Qt::Key_Return, Qt::Key_A}) QTest::keyClick(&o.f(), k);
  o.settle();
  QCOMPARE(o.f().noteIndex(), 0);
  QCOMPARE(o.display(), QStringLiteral("C  2(1/4)1"));
}

void SteppingTest::shortClickIsOneStep_data() {
  QTest::addColumn<bool>("forward");
  QTest::addColumn<Qt::MouseButton>("button");
  QTest::newRow("> left") << true << Qt::LeftButton;
  QTest::newRow("> right") << true << Qt::RightButton;
  QTest::newRow("< middle") << false << Qt::MiddleButton;
}

void SteppingTest::shortClickIsOneStep() {
  QFETCH(bool, forward);
  QFETCH(Qt::MouseButton, button);
  Opened o({60, 62, 64});
  if (!forward) {
    QTest::keyClick(&o.f(), Qt::Key_Right);
    QTest::keyClick(&o.f(), Qt::Key_Right);
    o.pause();
    QCOMPARE(o.f().noteIndex(), 2);
    o.settle();
  }
  gui::click(forward ? o.f().Label14 : o.f().Label13, button);
  QCOMPARE(o.f().noteIndex(), 1);
  o.settle();
  // From entry 0 forward or from entry 2 back: entry 1 either way.
  QCOMPARE(o.f().noteIndex(), 1);
  QCOMPARE(o.display(), QStringLiteral("D  2(1/4)2"));
  // A second click right after the first still gets its step, after the pause.
  gui::click(forward ? o.f().Label14 : o.f().Label13, button);
  gui::click(forward ? o.f().Label14 : o.f().Label13, button);
  // Forward wraps from the last entry to entry 0; back stops there.
  QCOMPARE(o.f().noteIndex(), forward ? 2 : 0);
  o.pause();
  QCOMPARE(o.f().noteIndex(), 0);
  o.settle();
  QCOMPARE(o.f().noteIndex(), 0);
}

void SteppingTest::heldButtonRepeatsUntilReleased() {
  Opened o({60, 62, 64, 65, 67, 69, 71, 72});
  QTest::mousePress(o.f().Label14, Qt::LeftButton, {}, {5, 5});
  QCOMPARE(o.f().noteIndex(), 1);
  o.pause();
  o.pause();
  QCOMPARE(o.f().noteIndex(), 3);
  QTest::mouseRelease(o.f().Label14, Qt::LeftButton, {}, {5, 5});
  const int after = o.f().noteIndex();
  o.settle();
  QCOMPARE(o.f().noteIndex(), after);
  QCOMPARE(o.display(), QString::fromStdString(entryDisplayText(o.f().listbox1->Lines, after)));
  QCOMPARE(o.f().bar->Position(), after);
}

void SteppingTest::backStopsAtFirstEntry() {
  Opened o({60, 62, 64});
  QTest::keyClick(&o.f(), Qt::Key_Right);
  QTest::mousePress(o.f().Label13, Qt::LeftButton, {}, {5, 5});
  o.pause();
  QCOMPARE(o.f().noteIndex(), 0);
  o.pause();
  o.pause();
  QCOMPARE(o.f().noteIndex(), 0);
  QTest::mouseRelease(o.f().Label13, Qt::LeftButton, {}, {5, 5});
  QCOMPARE(o.display(), QStringLiteral("C  2(1/4)1"));
}

void SteppingTest::singleEntry() {
  Opened o({64});
  for (Qt::Key k : {Qt::Key_Right, Qt::Key_Left, Qt::Key_Right}) QTest::keyClick(&o.f(), k);
  o.settle();
  QCOMPARE(o.display(), QStringLiteral("E  2(1/4)1"));
  QCOMPARE(o.f().bar->Max(), 1);
  QCOMPARE(o.f().bar->Position(), 0);
}

void SteppingTest::countPastTen() {
  Opened o({60, 62, 64, 65, 67, 69, 71, 72, 74, 76, 77, 79});
  for (int i = 0; i < 10; ++i) QTest::keyClick(&o.f(), Qt::Key_Right);
  o.w.time.advance(9 * StepPacer::kPause);
  QCOMPARE(o.f().noteIndex(), 10);
  QCOMPARE(o.display(), QStringLiteral("F  3(1/4)11"));
  QCOMPARE(o.f().bar->Max(), 12);
  QCOMPARE(o.f().bar->Position(), 10);
}

void SteppingTest::noEntries() {
  // The step buttons show after an open that made no entry; a step has
  // nothing to show and changes nothing.
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("leer.mid"));
  gui::writeFile(path, smf::headerless(96, {0x00, 0x90}));
  gui::Windows w;
  w.show();
  gui::ChooserScript& chooser = w.scriptChooser();
  gui::BoxRecorder& box = w.box;
  chooser.answers << path;
  gui::press(w.form1->Label17);
  QVERIFY(w.form1->Label14->isVisible());
  gui::click(w.form1->Label14);
  QTest::keyClick(w.form1.get(), Qt::Key_Left);
  w.time.settle();
  QVERIFY(box.texts.isEmpty());
  QCOMPARE(w.form1->noteIndex(), 0);
  QCOMPARE(w.form1->Label15->Caption(), QStringLiteral("0"));
  QCOMPARE(w.form1->bar->Max(), 100);
}

void SteppingTest::entryWithoutOctaveDigit() {
  // Entry 1 is "? 5(1/4)": its step shows the entry and the box, keeps the
  // keys and the bar as they were, and ends a held repeat.
  Opened o({60, 5, 62});
  QTest::mousePress(o.f().Label14, Qt::LeftButton, {}, {5, 5});
  QCOMPARE(o.box.texts, QStringList{QStringLiteral("'(' is not a valid integer value.")});
  QCOMPARE(o.display(), QStringLiteral("? 5(1/4)2"));
  QCOMPARE(o.f().noteIndex(), 1);
  QCOMPARE(o.f().Label2->FontColor(), QColor(255, 0, 0));
  QCOMPARE(o.f().bar->Position(), 0);
  o.settle();
  QCOMPARE(o.f().noteIndex(), 1);
  QTest::mouseRelease(o.f().Label14, Qt::LeftButton, {}, {5, 5});
  // Every later entry replays the failing one.
  QTest::keyClick(&o.f(), Qt::Key_Right);
  QCOMPARE(o.box.texts.size(), 2);
  QCOMPARE(o.display(), QStringLiteral("D  2(1/4)3"));
  QTest::keyClick(&o.f(), Qt::Key_Right);
  o.pause();
  QCOMPARE(o.display(), QStringLiteral("C  2(1/4)1"));
  QCOMPARE(o.box.texts.size(), 2);
}

void SteppingTest::closingEndsARepeat() {
  Opened o({60, 62, 64, 65});
  QTest::mousePress(o.f().Label14, Qt::LeftButton, {}, {5, 5});
  QCOMPARE(o.f().noteIndex(), 1);
  o.f().close();
  const int atClose = o.f().noteIndex();
  o.settle();
  QCOMPARE(o.f().noteIndex(), atClose);
}

void SteppingTest::eachStepIsOnTheScreenAtOnce() {
  // Five entries: the keys change between white, red and lime, the octave
  // key's caption between "#" and "2x", and ">" from the last wraps to the first.
  Opened o({60, 62, 61, 75, 67});
  TForm1& f = o.f();
  QVERIFY(QTest::qWaitForWindowExposed(&f));
  // The repaint that the open asked for.
  QCoreApplication::processEvents();
  // What the window system shows, against the whole window drawn afresh.
  const auto onScreen = [&] {
    return f.screen()->grabWindow(f.winId()).toImage().convertToFormat(QImage::Format_RGB32);
  };
  const auto drawnAfresh = [&] { return f.grab().toImage().convertToFormat(QImage::Format_RGB32); };
  QCOMPARE(onScreen(), drawnAfresh());
  for (const Qt::Key key : {Qt::Key_Right, Qt::Key_Right, Qt::Key_Right, Qt::Key_Left, Qt::Key_Right,
                            Qt::Key_Right, Qt::Key_Right, Qt::Key_Left, Qt::Key_Left}) {
    const QString before = o.display();
    const QImage shownBefore = onScreen();
    QTest::keyClick(&f, key);
    // No event has been handled since the press: the step drew its changes.
    QVERIFY(o.display() != before || f.noteIndex() == 0);
    QVERIFY(onScreen() != shownBefore || o.display() == before);
    QCOMPARE(onScreen(), drawnAfresh());
    o.settle();
    QCOMPARE(onScreen(), drawnAfresh());
  }
  QCOMPARE(o.box.texts, QStringList());
}

NOTENLOTSE_TEST_ENTRY(SteppingTest, tst_stepping)
#include "tst_stepping.moc"
