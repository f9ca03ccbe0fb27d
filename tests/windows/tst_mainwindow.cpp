// The phone face as it stands after start-up: every control in its place and
// look, which control a press reaches, tooltips, focus and names.
#include <QAccessible>
#include <QFontInfo>
#include <QHelpEvent>
#include <QToolTip>
#include <QtTest>

#include "helpers.h"
#include "test_table.h"

using namespace notenlotse;

namespace {

// How a label gets its size and alignment. Auto follows the caption, the others keep the designed
// rectangle; Centred and Wrapped are both centred, and Wrapped also breaks lines. NoText marks the
// rows for controls that are not labels.
enum Layout { Auto, Fixed, Centred, Wrapped, NoText };

const QColor white(255, 255, 255), yellow(255, 255, 0), red(255, 0, 0), black(0, 0, 0);

}  // namespace

// Each test builds its own window set, so no state passes from one to the next or between the rows
// of a table. Positions in the tables are in the main window's coordinates.
class MainWindowTest : public QObject {
  Q_OBJECT
 private slots:
  void layout_data();
  void layout();
  void stackingOrder();
  void windowProperties();
  void pressReaches_data();
  void pressReaches();
  void pressOnPictureMovesWindow();
  void tooltips_data();
  void tooltips();
  void noControlTakesFocus();
  void fonts();
  void exitClosesWithAnyButton_data();
  void exitClosesWithAnyButton();
};

void MainWindowTest::layout_data() {
  QTest::addColumn<QString>("className");
  QTest::addColumn<QRect>("rect");
  QTest::addColumn<QString>("caption");
  QTest::addColumn<int>("fontHeight");
  QTest::addColumn<QColor>("colour");
  QTest::addColumn<bool>("bold");
  QTest::addColumn<int>("layout");
  QTest::addColumn<QString>("hint");
  QTest::addColumn<bool>("visible");

  const QString note = QStringLiteral("Fügt Note ein");
  const QString label = QStringLiteral("notenlotse::TLabel");
  const QString image = QStringLiteral("notenlotse::TImage");
  // Takes the arguments in the order of the columns above. `name` becomes the row's tag and has to
  // be the control's object name, because layout() finds the control by it.
  auto row = [](const char* name, const QString& cls, QRect r, const QString& caption, int px, QColor colour,
                bool bold, Layout layout, const QString& hint, bool visible) {
    QTest::newRow(name) << cls << r << caption << px << colour << bold << int(layout) << hint << visible;
  };
  // For controls that are not labels, layout() does not read the caption, font, colour and layout
  // columns, so these rows fill them with empty values.
  row("CoolForm1", "notenlotse::TCoolForm", {0, 0, 160, 473}, "", 0, {}, false, NoText, "Plastikgehäuse", true);
  row("Image3", image, {24, 184, 105, 65}, "", 0, {}, false, NoText, "Liquid Crystal Display (LCD-Display)", true);
  row("Label2", label, {32, 338, 15, 15}, "C1", 12, white, true, Auto, note, true);
  row("Label3", label, {72, 339, 15, 15}, "D1", 12, white, true, Auto, note, true);
  row("Label4", label, {113, 338, 13, 15}, "E1", 12, white, true, Auto, note, true);
  row("Label5", label, {33, 364, 13, 15}, "F1", 12, white, true, Auto, note, true);
  row("Label6", label, {71, 365, 15, 15}, "G1", 12, white, true, Auto, note, true);
  row("Label7", label, {112, 363, 14, 15}, "A1", 12, white, true, Auto, note, true);
  row("Label8", label, {32, 389, 16, 18}, "H1", 12, white, true, Fixed, note, true);
  row("Label10", label, {116, 387, 6, 15}, "p", 12, white, true, Auto, "Fügt Pause ein", true);
  row("Label11", label, {37, 413, 9, 21}, "*", 19, white, false, Auto, "Erhöht um einen Halbtonschritt", true);
  row("Label12", label, {105, 413, 25, 13}, "#", 12, white, true, Centred, "Stellt Oktave ein", true);
  row("Label13", label, {47, 294, 19, 28}, "<", 29, yellow, true, Centred, "Vorherige Note", false);
  // The last column is the state with no file opened: "<", ">", Play and Print are still hidden,
  // as is the list.
  row("Label14", label, {92, 294, 22, 26}, ">", 29, yellow, true, Centred, "Nächste Note", false);
  row("Label15", label, {31, 221, 97, 24}, "0", 12, black, false, Centred, "Aktuelle Note, die einzugeben ist", true);
  row("Label16", label, {76, 390, 6, 15}, "?", 12, yellow, true, Auto, "Zeigt Hilfe an", true);
  row("Label17", label, {38, 273, 36, 14}, "Öffne...", 11, yellow, false, Auto, "Öffnet Midi-Datei", true);
  row("Label18", label, {120, 438, 21, 15}, "Exit", 12, red, true, Auto, "Beendet das Programm", true);
  row("Image1", image, {32, 0, 17, 89}, "", 0, {}, false, NoText, "Hertzscher Dipol (Antenne)", true);
  row("Image2", image, {56, 96, 49, 49}, "", 0, {}, false, NoText, "Hörmuschel", true);
  row("Image4", image, {56, 168, 49, 17}, "", 0, {}, false, NoText, "SIEMENS... DER Hersteller überhaupt!", true);
  row("Label1", label, {43, 189, 73, 36}, "Notenlotse Version 3.3", 11, black, false, Wrapped, "", true);
  // The empty size is a signal to layout(): only the position and the fit to the caption are
  // checked, not a designed width and height.
  row("Label19", label, {15, 437, 0, 0}, "www.midi.example", 12, yellow, false, Auto, "", true);
  row("play", label, {102, 274, 21, 14}, "Play", 11, yellow, false, Auto, "", false);
  row("Label9", label, {70, 417, 20, 9}, "Print", 9, yellow, false, Centred, "Druckt die Noten aus", false);
  row("listbox1", "notenlotse::TRichEdit", {0, 0, 153, 33}, "", 0, {}, false, NoText, "", false);
  row("bar", "notenlotse::TProgressBar", {31, 236, 94, 9}, "", 0, {}, false, NoText, "", true);
}

void MainWindowTest::layout() {
  QFETCH(QString, className);
  QFETCH(QRect, rect);
  QFETCH(QString, caption);
  QFETCH(int, fontHeight);
  QFETCH(QColor, colour);
  QFETCH(bool, bold);
  QFETCH(int, layout);
  QFETCH(QString, hint);
  QFETCH(bool, visible);

  gui::Windows w;
  w.show();
  // The tag of the current row is the object name to look for.
  auto* control = w.form1->findChild<QWidget*>(QString::fromLatin1(QTest::currentDataTag()));
  QVERIFY(control);
  // Every control in the table is a direct child of the form, so its geometry can be compared with
  // window coordinates and the stacking order is one plain list.
  QCOMPARE(control->parentWidget(), w.form1.get());
  QCOMPARE(QString::fromLatin1(control->metaObject()->className()), className);
  QCOMPARE(control->isVisible(), visible);
  QVERIFY2(!control->accessibleName().isEmpty(), "every control has a German name for screen readers");

  auto* lbl = qobject_cast<TLabel*>(control);
  // Other controls are held to their exact rectangle. A hint is compared only where the control is
  // a TGraphicControl.
  if (!lbl) {
    QCOMPARE(control->geometry(), rect);
    if (auto* g = qobject_cast<TGraphicControl*>(control)) QCOMPARE(g->Hint(), hint);
    return;
  }
  QCOMPARE(lbl->Caption(), caption);
  QCOMPARE(lbl->font().pixelSize(), fontHeight);
  QCOMPARE(lbl->font().bold(), bold);
  QCOMPARE(lbl->font().family(), QStringLiteral("Times New Roman"));
  QCOMPARE(lbl->FontColor(), colour);
  QCOMPARE(lbl->Hint(), hint);
  // The three flags together identify the layout: Wrapped, for example, needs AutoSize off and
  // both Centred and WordWrap on.
  QCOMPARE(lbl->AutoSize(), layout == Auto);
  QCOMPARE(lbl->Centred(), layout == Centred || layout == Wrapped);
  QCOMPARE(lbl->WordWrap(), layout == Wrapped);
  // Screen readers get the hint, or the caption where there is none: Label1 is read as "Notenlotse
  // Version 3.3", Label2 as "Fügt Note ein" and not as "C1".
  QCOMPARE(lbl->accessibleName(), hint.isEmpty() ? caption : hint);
  QCOMPARE(lbl->pos(), rect.topLeft());
  if (layout == Auto) {
    // The rectangle follows the caption in the substitute face, which keeps
    // the widths of the designed one; heights may differ by a pixel or two.
    QCOMPARE(lbl->size(), lbl->captionExtent());
    // Label19 shows our own address: no designed size to hold it to.
    if (rect.isEmpty()) return;
    // Three pixels either way: Label17, designed 36 wide, may come out from 33 to 39.
    QVERIFY2(qAbs(lbl->width() - rect.width()) <= 3 && qAbs(lbl->height() - rect.height()) <= 3,
             qPrintable(QStringLiteral("%1x%2").arg(lbl->width()).arg(lbl->height())));
  } else {
    QCOMPARE(lbl->size(), rect.size());
  }
}

void MainWindowTest::stackingOrder() {
  gui::Windows w;
  QStringList order;
  // Qt keeps child widgets in stacking order, the lowest first, so this list shows which control
  // covers which.
  for (QObject* child : w.form1->children()) {
    // Windows of their own (the casing's menu) lie in no stacking order.
    if (child->isWidgetType() && !static_cast<QWidget*>(child)->isWindow()) order << child->objectName();
  }
  // The order decides which control gets a press where two overlap. "bar" is last and lies over
  // Label15; CoolForm1 is first and lies beneath everything else. Moving the creation of a control
  // changes this.
  const QStringList expected = {"CoolForm1", "Image3",  "Label2",  "Label3",  "Label4",  "Label5",  "Label6",
                                "Label7",    "Label8",  "Label10", "Label11", "Label12", "Label13", "Label14",
                                "Label15",   "Label16", "Label17", "Label18", "Image1",  "Image2",  "Image4",
                                "Label1",    "Label19", "play",    "Label9",  "listbox1", "bar"};
  QCOMPARE(order, expected);
}

void MainWindowTest::windowProperties() {
  gui::Windows w;
  w.show();
  TForm1& f = *w.form1;
  QCOMPARE(f.size(), QSize(160, 473));
  // Equal limits keep the window at its designed size.
  QCOMPARE(f.minimumSize(), f.maximumSize());
  QVERIFY(f.windowFlags() & Qt::FramelessWindowHint);
  QCOMPARE(f.windowTitle(), QStringLiteral("Notenlotse"));
  QVERIFY(!f.windowIcon().isNull());
  QCOMPARE(f.font().family(), QStringLiteral("Times New Roman"));
  QCOMPARE(f.font().pixelSize(), 12);
  QCOMPARE(f.noteIndex(), 0);
  QCOMPARE(f.listbox1->Lines.count(), 0);
  QCOMPARE(f.bar->minimum(), 0);
  QCOMPARE(f.bar->Max(), 100);
  QCOMPARE(f.bar->Position(), 0);
  // An empty mask means that the window has no cut-out shape.
  QVERIFY(f.mask().isEmpty());
  // Centred on the screen at the first showing.
  const QRect screen = f.screen()->availableGeometry();
  // One pixel allows for rounding when the free space is an odd number. The help window is given
  // three because of its caption bar.
  QVERIFY(qAbs(f.geometry().center().x() - screen.center().x()) <= 1);
  QVERIFY(qAbs(f.geometry().center().y() - screen.center().y()) <= 1);

  // The phone on white, and the window's teal in the three columns the
  // picture does not reach.
  const QImage shot = f.grab().toImage();
  // The window is 160 wide, columns 0 to 159. The picture ends at column 156, so 157 and 159 show
  // the window's own colour and 156 is still white.
  QCOMPARE(shot.pixelColor(157, 10), QColor(0, 128, 128));
  QCOMPARE(shot.pixelColor(159, 472), QColor(0, 128, 128));
  QCOMPARE(shot.pixelColor(0, 0), QColor(255, 255, 255));
  QCOMPARE(shot.pixelColor(156, 472), QColor(255, 255, 255));
}

void MainWindowTest::pressReaches_data() {
  // `opened` stands for the state after a file was opened, in which four more labels are visible;
  // pressReaches() simply shows them.
  QTest::addColumn<QPoint>("at");
  QTest::addColumn<bool>("opened");
  QTest::addColumn<QString>("control");
  QTest::newRow("casing") << QPoint(150, 100) << false << "CoolForm1";
  QTest::newRow("display outside its labels") << QPoint(26, 186) << false << "Image3";
  QTest::newRow("version label over display") << QPoint(50, 200) << false << "Label1";
  // Label1 covers rows 189 to 224 and Label15 rows 221 to 244, so row 223 belongs to both. Label1
  // is higher in the stacking order and gets the press.
  QTest::newRow("version over display line") << QPoint(50, 223) << false << "Label1";
  QTest::newRow("display line") << QPoint(35, 232) << false << "Label15";
  QTest::newRow("bar over display line") << QPoint(35, 240) << false << "bar";
  // A hidden control takes no press, so the casing behind it does. The same points return below
  // with the controls shown.
  QTest::newRow("hidden <") << QPoint(55, 305) << false << "CoolForm1";
  QTest::newRow("hidden >") << QPoint(100, 305) << false << "CoolForm1";
  QTest::newRow("hidden Play") << QPoint(110, 280) << false << "CoolForm1";
  QTest::newRow("hidden Print") << QPoint(80, 420) << false << "CoolForm1";
  QTest::newRow("<") << QPoint(55, 305) << true << "Label13";
  QTest::newRow(">") << QPoint(100, 305) << true << "Label14";
  QTest::newRow("Play") << QPoint(110, 280) << true << "play";
  QTest::newRow("Print over key 0") << QPoint(80, 420) << true << "Label9";
  QTest::newRow("help key") << QPoint(78, 400) << true << "Label16";
  QTest::newRow("Open") << QPoint(40, 278) << false << "Label17";
  QTest::newRow("Exit") << QPoint(125, 445) << false << "Label18";
  QTest::newRow("download site") << QPoint(20, 445) << false << "Label19";
  QTest::newRow("antenna") << QPoint(40, 50) << false << "Image1";
  QTest::newRow("earpiece") << QPoint(80, 120) << false << "Image2";
  QTest::newRow("logo") << QPoint(80, 175) << false << "Image4";
  // Near the lower right corner of Label8, which covers columns 32 to 47 and rows 389 to 406. It
  // is hit only as long as the label keeps its full fixed size.
  QTest::newRow("key H, fixed rectangle") << QPoint(46, 405) << false << "Label8";
}

void MainWindowTest::pressReaches() {
  QFETCH(QPoint, at);
  QFETCH(bool, opened);
  QFETCH(QString, control);
  gui::Windows w;
  w.show();
  if (opened) {
    // Set directly, so the test needs no MIDI file.
    for (auto* l : {w.form1->Label13, w.form1->Label14, w.form1->play, w.form1->Label9}) l->Show();
  }
  // childAt() passes over hidden widgets and returns the topmost visible one, as a real press
  // would find it.
  QWidget* hit = w.form1->childAt(at);
  QVERIFY(hit);
  QCOMPARE(hit->objectName(), control);
}

void MainWindowTest::pressOnPictureMovesWindow() {
  // With no window manager to move it, the window follows the pointer itself.
  gui::Windows w;
  w.show();
  TCoolForm* picture = w.form1->CoolForm1;
  const QPoint start = w.form1->pos();
  QTest::mousePress(picture, Qt::RightButton, {}, {150, 100});
  // followsPointer() puts the window back after its trial move, so `start` holds good for the
  // checks further down.
  QVERIFY(!gui::followsPointer(picture, {150, 100}));
  QTest::mouseRelease(picture, Qt::RightButton, {}, {150, 100});

  QTest::mousePress(picture, Qt::LeftButton, {}, {150, 100});
  QVERIFY(gui::followsPointer(picture, {150, 100}));
  // The position within the picture stays at the pressed point while the one on the screen is 20
  // further right and 30 further down. The window has to go by the screen position and so move by
  // (20, 30).
  QMouseEvent move(QEvent::MouseMove, QPointF(150, 100), picture->mapToGlobal(QPointF(170, 130)), Qt::NoButton,
                   Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(picture, &move);
  QCOMPARE(w.form1->pos(), start + QPoint(20, 30));
  QTest::mouseRelease(picture, Qt::LeftButton, {}, {150, 100});
  // After the release a move of the pointer must leave the window where it is.
  QVERIFY(!gui::followsPointer(picture, {150, 100}));

  // A press on a control that lies on the picture is that control's.
  QTest::mousePress(w.form1->Image3, Qt::LeftButton, {}, {2, 2});
  QVERIFY(!gui::followsPointer(picture, {150, 100}));
  QCOMPARE(w.form1->pos(), start + QPoint(20, 30));
}

void MainWindowTest::tooltips_data() {
  QTest::addColumn<QPoint>("at");
  QTest::addColumn<QString>("tip");
  QTest::newRow("key label") << QPoint(36, 342) << "Fügt Note ein";
  QTest::newRow("help key") << QPoint(78, 395) << "Zeigt Hilfe an";
  QTest::newRow("casing") << QPoint(150, 100) << "Plastikgehäuse";
  QTest::newRow("display") << QPoint(26, 186) << "Liquid Crystal Display (LCD-Display)";
  // Label17 does have a hint, which layout() checks, but no tip may appear for it. Hint and tip
  // are therefore tested separately.
  QTest::newRow("Open: switched off") << QPoint(40, 278) << "";
  QTest::newRow("bar: switched off") << QPoint(35, 240) << "";
  QTest::newRow("version: none") << QPoint(50, 200) << "";
  QTest::newRow("download site: none") << QPoint(20, 445) << "";
}

void MainWindowTest::tooltips() {
  QFETCH(QPoint, at);
  QFETCH(QString, tip);
  gui::Windows w;
  w.show();
  // Whatever showed before must not linger over a control without a tip.
  QToolTip::showText(w.form1->mapToGlobal(QPoint(1, 1)), QStringLiteral("vorher"), w.form1.get());
  QWidget* target = w.form1->childAt(at);
  QVERIFY(target);
  // The help event carries its position in the target's own coordinates, while the table gives the
  // window's.
  const QPoint local = target->mapFrom(w.form1.get(), at);
  // As the application routes it: the control first, then its parents.
  QHelpEvent help(QEvent::ToolTip, local, target->mapToGlobal(local));
  for (QWidget* c = target; c; c = c->parentWidget()) {
    // Cleared before each delivery, so that isAccepted() afterwards speaks for this widget alone.
    // The walk stops at the first one that accepts.
    help.ignore();
    if (QApplication::sendEvent(c, &help) && help.isAccepted()) break;
  }
  // Retried because Qt takes a tip down with a short delay; "vorher" may still be visible for a
  // moment where no tip is expected.
  QTRY_COMPARE(QToolTip::isVisible() ? QToolTip::text() : QString(), tip);
  QToolTip::hideText();
}

void MainWindowTest::noControlTakesFocus() {
  gui::Windows w;
  w.show();
  // The search covers children at any depth, including those inside the list.
  for (QWidget* child : w.form1->findChildren<QWidget*>()) {
    QVERIFY2(child->focusPolicy() == Qt::NoFocus, qPrintable(child->objectName()));
  }
  // Tab must not find a control to go to either. The focus then is nowhere or on the window
  // itself, which handles the keys.
  QTest::keyClick(w.form1.get(), Qt::Key_Tab);
  QVERIFY(QApplication::focusWidget() == nullptr || QApplication::focusWidget() == w.form1.get());
}

void MainWindowTest::fonts() {
  gui::Windows w;
  // The names asked for are resolved to installed faces of the same widths.
  QCOMPARE(QFontInfo(w.form1->Label2->font()).family(), QStringLiteral("Liberation Serif"));
  // The list needs a face in which every character has the same width.
  QVERIFY(QFontInfo(w.form1->listbox1->font()).fixedPitch());
  QCOMPARE(w.form1->listbox1->font().pixelSize(), 8);
  QCOMPARE(QFontInfo(w.form4->font()).family(), QStringLiteral("Liberation Sans"));
  QCOMPARE(w.form4->font().pixelSize(), 11);
  // The download site ends left of "Exit", so it never covers it.
  QVERIFY(w.form1->Label19->geometry().right() < w.form1->Label18->x());
}

void MainWindowTest::exitClosesWithAnyButton_data() {
  QTest::addColumn<Qt::MouseButton>("button");
  QTest::newRow("left") << Qt::LeftButton;
  QTest::newRow("right") << Qt::RightButton;
  QTest::newRow("middle") << Qt::MiddleButton;
}

void MainWindowTest::exitClosesWithAnyButton() {
  QFETCH(Qt::MouseButton, button);
  gui::Windows w;
  w.show();
  // Only a press is sent, without a release: the window has to close on the press itself,
  // whichever button it was.
  gui::press(w.form1->Label18, button);
  QVERIFY(!w.form1->isVisible());
}

NOTENLOTSE_TEST_ENTRY(MainWindowTest, tst_mainwindow)
#include "tst_mainwindow.moc"
