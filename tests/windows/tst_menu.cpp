// The casing's context menu and what lies beyond the phone face: the
// entries and when they can be chosen, where a right-click opens the menu,
// the key sequence on the clipboard, the note list as PDF, files dropped on
// the phone and the file named on the command line.
#include <QAccessible>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QMenu>
#include <QMimeData>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QTimerEvent>
#include <QUrl>
#include <QtTest>

#include "CommandLine.h"
#include "guidance/StepPacer.h"
#include "helpers.h"
#include "melody/Melody.h"
#include "smf.h"
#include "midi/NoteList.h"
#include "guidance/KeyPressList.h"
#include "printing/KeySheet.h"
#include "printing/NotePrinter.h"
#include "test_table.h"
#include "widgets/FileDrop.h"

using namespace notenlotse;

namespace {

// What the window system does for a right-click: the press, then the
// context-menu event for the control under the pointer.
void rightClick(QWidget* w, QPoint at) {
  // Sent to the widget directly at its own coordinates; the press comes first because a control
  // that acts on any button must get it before the menu event, as on a real desktop.
  QTest::mousePress(w, Qt::RightButton, Qt::NoModifier, at);
  QContextMenuEvent e(QContextMenuEvent::Mouse, at, w->mapToGlobal(at));
  // Delivery is synchronous, and QApplication hands a context-menu event that the widget ignores
  // on to its parents, so a click on a child can still reach the window.
  QApplication::sendEvent(w, &e);
  QTest::mouseRelease(w, Qt::RightButton, Qt::NoModifier, at);
}

// Looks the entry up by object name and gives null when there is none, so a caller has to check
// the result before using it.
QAction* action(const TForm1& f, const QString& name) { return f.findChild<QAction*>(name); }

// Waits up to 30 seconds and returns standard output only. A program that cannot be started gives
// an empty string rather than an error, so callers have to compare the text or test it for being
// empty.
QString run(const QString& program, const QStringList& args) {
  QProcess p;
  p.start(program, args);
  p.waitForFinished(30000);
  return QString::fromUtf8(p.readAllStandardOutput());
}

// Reads one field of what pdfinfo prints as "name: value" lines. The colon belongs to the match,
// so "Page" does not hit the line "Pages:"; for "Pages:   1" the text after six characters is
// trimmed to "1". A field that is not there gives an empty string.
QString pdfInfo(const QString& pdf, const QString& field) {
  for (const QString& line : run(QStringLiteral("pdfinfo"), {pdf}).split(QLatin1Char('\n')))
    if (line.startsWith(field + QLatin1Char(':'))) return line.mid(field.size() + 1).trimmed();
  return QString();
}

}  // namespace

// Qt Test runs the private slots as tests; a slot ending in _data fills the table from which the
// slot of the same name fetches one row per run. Tests that need the phone build their own
// gui::Windows, and files go to a temporary folder of the test, so the tests do not depend on
// their order. Dialogs and message boxes are replaced by a script of answers and a recorder, which
// the tests read back.
class MenuTest : public QObject {
  Q_OBJECT
 private slots:
  void entries_data();
  void entries();
  void rightClickOpensMenuOnlyOnBareCasing_data();
  void rightClickOpensMenuOnlyOnBareCasing();
  void leftPressOnCasingStillDrags();
  void keyboardOpensMenu_data();
  void keyboardOpensMenu();
  void openEntryOpensLikeOpenLabel();
  void copyKeysGivesTheToolsKeySequence();
  void pdfIsAKeySheetBesideTheMidiFile_data();
  void pdfIsAKeySheetBesideTheMidiFile();
  void confirmationsOnTheDisplay_data();
  void confirmationsOnTheDisplay();
  void pdfFailures_data();
  void pdfFailures();
  void dropRules_data();
  void dropRules();
  void droppedFileOpens();
  void fileArgument_data();
  void fileArgument();
  void fileArgumentOpensOnceShown();
  void qtNeverSeesWhatFollowsDoubleDash();
  void nextPartFromTheLastEntryOfAPart();
};

// The three flags are the enabled state in the order the test goes through it: at start, after a
// file without entries, after a song. Saving the PDF needs only an opened file, while listening
// and copying need entries.
void MenuTest::entries_data() {
  QTest::addColumn<QString>("name");
  QTest::addColumn<QString>("text");
  QTest::addColumn<bool>("atStart");
  QTest::addColumn<bool>("noEntries");  // a file opened that gave no entry
  QTest::addColumn<bool>("withEntries");
  QTest::newRow("open") << "OpenAction" << "MIDI-Datei öffnen…" << true << true << true;
  QTest::newRow("prepare") << "PrepareAction" << "Melodie vorbereiten…" << true << true << true;
  QTest::newRow("listen") << "ListenAction" << "Notenliste anhören" << false << false << true;
  QTest::newRow("copy") << "CopyKeysAction" << "Tastenfolge kopieren" << false << false << true;
  QTest::newRow("pdf") << "SavePdfAction" << "Notenliste als PDF speichern…" << false << true << true;
  QTest::newRow("help") << "HelpAction" << "Hilfe" << true << true << true;
  QTest::newRow("exit") << "ExitAction" << "Beenden" << true << true << true;
}

void MenuTest::entries() {
  QFETCH(QString, name);
  QFETCH(QString, text);
  QFETCH(bool, atStart);
  QFETCH(bool, noEntries);
  QFETCH(bool, withEntries);
  QTemporaryDir dir;
  const QString empty = dir.filePath(QStringLiteral("leer.mid"));
  const QString song = dir.filePath(QStringLiteral("lied.mid"));
  // Delta 0 and the end-of-track event FF 2F 00 come first, and the 0x90 after them has neither
  // key nor velocity, so the file holds no complete note.
  gui::writeFile(empty, smf::headerless(96, {0x00, 0xFF, 0x2F, 0x00, 0x90}));
  gui::writeFile(song, smf::scanMelody({60, 62}));
  gui::Windows w;
  w.show();
  gui::ChooserScript& chooser = w.scriptChooser();
  QAction* a = action(*w.form1, name);
  QVERIFY(a);
  QCOMPARE(a->text(), text);

  // Visible, enabled, and the name screen readers get for the entry.
  const auto shown = [&]() -> std::tuple<bool, bool, QString> {
    // The menu is opened anew at each stage, so the state read below is the one a user would meet
    // after that file was opened.
    rightClick(w.form1->CoolForm1, {140, 100});
    const bool visible = QTest::qWaitFor([&] { return w.form1->contextMenu()->isVisible(); });
    QAccessibleInterface* menu = QAccessible::queryAccessibleInterface(w.form1->contextMenu());
    // The accessible children of a QMenu stand in the order of its actions, so the action's index
    // also finds its accessible entry.
    const auto index = static_cast<int>(w.form1->contextMenu()->actions().indexOf(a));
    const QString accessible = menu->child(index)->text(QAccessible::Name);
    const bool enabled = a->isEnabled();
    // Closed again, so that the open popup is not in the way of the next press on the label and
    // the next call shows it afresh.
    w.form1->contextMenu()->hide();
    return {visible, enabled, accessible};
  };
  // The first member is true at all three stages: an entry that cannot be chosen is greyed out,
  // but the menu still opens.
  QCOMPARE(shown(), std::make_tuple(true, atStart, text));
  // The answer has to be queued before the press, because the press itself runs the chooser.
  chooser.answers << empty;
  gui::press(w.form1->Label17);
  QCOMPARE(shown(), std::make_tuple(true, noEntries, text));
  chooser.answers << song;
  gui::press(w.form1->Label17);
  QCOMPARE(shown(), std::make_tuple(true, withEntries, text));
}

void MenuTest::rightClickOpensMenuOnlyOnBareCasing_data() {
  QTest::addColumn<QString>("control");
  QTest::addColumn<QPoint>("at");  // within the window
  QTest::addColumn<bool>("menu");
  QTest::newRow("casing") << "CoolForm1" << QPoint(140, 100) << true;
  // The play label is hidden until a file is open, and childAt skips hidden widgets, so this point
  // belongs to the casing at start-up.
  QTest::newRow("casing where Play will show") << "CoolForm1" << QPoint(110, 280) << true;
  QTest::newRow("teal strip beside the picture") << "CoolForm1" << QPoint(158, 200) << true;
  QTest::newRow("key label") << "Label2" << QPoint(38, 344) << false;
  QTest::newRow("display") << "Image3" << QPoint(30, 190) << false;
  QTest::newRow("antenna") << "Image1" << QPoint(40, 40) << false;
  QTest::newRow("progress bar") << "bar" << QPoint(60, 240) << false;
  QTest::newRow("Öffne...") << "Label17" << QPoint(45, 278) << false;
}

void MenuTest::rightClickOpensMenuOnlyOnBareCasing() {
  QFETCH(QString, control);
  QFETCH(QPoint, at);
  QFETCH(bool, menu);
  gui::Windows w;
  w.show();
  gui::ChooserScript& chooser = w.scriptChooser();
  QWidget* target = w.form1->childAt(at);
  // Makes sure the point of the row really lies on the control it names, so that a moved control
  // shows up here and not as a puzzling menu failure. childAt gives null where no child lies,
  // which stands for the window itself.
  QCOMPARE(target ? target->objectName() : QStringLiteral("Form1"), control);
  if (!target) target = w.form1.get();
  // The menu is made by the first click that opens it, not at start-up.
  QVERIFY(!w.form1->findChild<QMenu*>());
  // The table gives points within the window, while the events need them within the target, hence
  // the mapping.
  rightClick(target, target->mapFrom(w.form1.get(), at));
  QCoreApplication::processEvents();  // whatever the event posted
  // Has to come before the first contextMenu() call: the checks after it use that result even in
  // rows where no menu has been made yet, so the call must supply one, and looking for a QMenu
  // afterwards would find it.
  QCOMPARE(w.form1->findChild<QMenu*>() != nullptr, menu);
  QCOMPARE(w.form1->contextMenu()->isVisible(), menu);
  // The menu is expected to open at the pointer. The point one pixel right and down is tested, so
  // that it lies inside the popup and not just on its corner.
  if (menu) QVERIFY(w.form1->contextMenu()->geometry().contains(w.form1->mapToGlobal(at) + QPoint(1, 1)));
  // A label keeps acting on the right button as on any other.
  QCOMPARE(chooser.runs, control == QLatin1String("Label17") ? 1 : 0);
}

void MenuTest::leftPressOnCasingStillDrags() {
  gui::Windows w;
  w.show();
  gui::press(w.form1->CoolForm1);
  QCoreApplication::processEvents();  // whatever the event posted
  QVERIFY(!w.form1->contextMenu()->isVisible());
  // No window manager offscreen: the casing moves the window itself.
  QVERIFY(gui::followsPointer(w.form1->CoolForm1, w.form1->CoolForm1->rect().center()));
  // The press above left the button down; releasing it ends the drag before the windows are
  // destroyed.
  QTest::mouseRelease(w.form1->CoolForm1, Qt::LeftButton);
}

// Key and modifiers travel as int and are cast back in the test. The last row holds the modifiers
// to an exact match: a check that only looked for Shift among them would open the menu for
// Ctrl+Shift+F10 too.
void MenuTest::keyboardOpensMenu_data() {
  QTest::addColumn<int>("key");
  QTest::addColumn<int>("modifiers");
  QTest::addColumn<bool>("menu");
  QTest::newRow("Shift+F10") << int(Qt::Key_F10) << int(Qt::ShiftModifier) << true;
  QTest::newRow("menu key") << int(Qt::Key_Menu) << int(Qt::NoModifier) << true;
  QTest::newRow("F10 alone") << int(Qt::Key_F10) << int(Qt::NoModifier) << false;
  QTest::newRow("Ctrl+Shift+F10") << int(Qt::Key_F10) << int(Qt::ShiftModifier | Qt::ControlModifier) << false;
}

void MenuTest::keyboardOpensMenu() {
  QFETCH(int, key);
  QFETCH(int, modifiers);
  QFETCH(bool, menu);
  gui::Windows w;
  w.show();
  QTest::keyClick(w.form1.get(), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
  QCoreApplication::processEvents();  // whatever the event posted
  QCOMPARE(w.form1->contextMenu()->isVisible(), menu);
  // The rows that must not open the menu end here; the rest of the test needs an open one.
  if (!menu) return;
  // Chosen with the keyboard as well: down to "Beenden" and Enter.
  QCOMPARE(w.form1->contextMenu()->actions().last(), w.form1->CasingMenu1->ExitAction);
  // Up reaches the last entry without counting steps, so the test still holds when entries are
  // added above it.
  QTest::keyClick(w.form1->contextMenu(), Qt::Key_Up);
  QCOMPARE(w.form1->contextMenu()->activeAction(), w.form1->CasingMenu1->ExitAction);
  QTest::keyClick(w.form1->contextMenu(), Qt::Key_Return);
  // Waited for rather than checked at once, since the window may close only after the key event
  // has been handled.
  QTRY_VERIFY(!w.form1->isVisible());
}

void MenuTest::openEntryOpensLikeOpenLabel() {
  QTemporaryDir dir;
  const QString song = dir.filePath(QStringLiteral("lied.mid"));
  gui::writeFile(song, smf::scanMelody({67, 61}));
  gui::Windows w;
  w.show();
  gui::ChooserScript& chooser = w.scriptChooser();
  gui::BoxRecorder& box = w.box;
  chooser.answers << song;
  w.form1->CasingMenu1->OpenAction->trigger();
  // The list holds one value per chooser that ran, so this proves both that there was exactly one
  // and that it asked for a file to open, not to save.
  QCOMPARE(chooser.saving, QList<bool>{false});
  // Note name, octave, length and entry number: key 67 is G in the octave from 60 to 71, shown as
  // 2, a quarter long, entry 1. Key 72 would begin octave 3.
  QCOMPARE(w.form1->Label15->Caption(), QStringLiteral("G  2(1/4)1"));
  QCOMPARE(w.form1->OpenDialog1->FileName, song);
  for (auto* l : {w.form1->Label13, w.form1->Label14, w.form1->play, w.form1->Label9}) QVERIFY(l->isVisible());
  // Cancelled: nothing changes.
  w.form1->CasingMenu1->OpenAction->trigger();
  // No second answer was queued, which the scripted chooser treats as cancelling, so the caption
  // must still be that of the first song.
  QCOMPARE(w.form1->Label15->Caption(), QStringLiteral("G  2(1/4)1"));
  QVERIFY(box.texts.isEmpty());
}

// Compares the clipboard with what the command-line tool prints for the same file, so the two ways
// to the key sequence cannot drift apart. The paths of the sample and the tool come from the
// environment and have to be set for the test to run.
void MenuTest::copyKeysGivesTheToolsKeySequence() {
  QTemporaryDir dir;
  const QString sample = qEnvironmentVariable("NOTENLOTSE_SAMPLE");
  const QString odd = dir.filePath(QStringLiteral("krumm.mid"));
  // Low, high and raw keys, and a rest.
  gui::Bytes body = smf::scanNote(30, 0x60);
  for (const auto& n : {smf::scanNote(84, 0x30), smf::scanNote(61, 0x18)}) body.insert(body.end(), n.begin(), n.end());
  // The wait of 0x30 = 48 ticks before the note-on makes the rest, half a quarter at 96 ticks per
  // quarter. Key 50 then sounds for 0x60 = 96 ticks, and the end-of-track event closes the file.
  body.insert(body.end(), {0x30, 0x90, 50, 0x40, 0x60, 0x80, 50, 0x40, 0x00, 0xFF, 0x2F, 0x00});
  gui::writeFile(odd, smf::headerless(96, body));
  for (const QString& path : {sample, odd}) {
    gui::Windows w;
    w.show();
    gui::ChooserScript& chooser = w.scriptChooser();
    chooser.answers << path;
    gui::press(w.form1->Label17);
    // Emptied in each pass, so that text left from the file before cannot make the comparison
    // succeed.
    QGuiApplication::clipboard()->clear();
    w.form1->CasingMenu1->CopyKeysAction->trigger();
    const QString tool = run(qEnvironmentVariable("NOTENLOTSE_CONVERT"), {"--keys", path});
    // Empty output means the tool did not start or printed nothing; caught here, it does not look
    // like a wrong key sequence.
    QVERIFY(!tool.isEmpty());
    // The tool ends its output with a line break, which the clipboard text does not have.
    QCOMPARE(QGuiApplication::clipboard()->text() + QLatin1Char('\n'), tool);
  }
}

// Words of a PDF with their boxes, in points: pdftotext -bbox.
struct Word {
  QString text;
  double xMin, yMin, xMax, yMax;
  // Counted from 1, as pdftotext counts pages.
  int page;
};
// Walks through the output line by line: a page tag raises the counter, and a word line takes the
// counter's present value. This relies on pdftotext writing page tags and words on lines of their
// own, with the page tag before its words.
QList<Word> pdfWords(const QString& pdf) {
  QList<Word> words;
  int page = 0;
  const QRegularExpression word(QStringLiteral(
      R"re(<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)</word>)re"));
  for (const QString& line : run(QStringLiteral("pdftotext"), {"-bbox", pdf, "-"}).split(QLatin1Char('\n'))) {
    if (line.contains(QStringLiteral("<page "))) ++page;
    const auto m = word.match(line);
    if (m.hasMatch())
      words.push_back({m.captured(5), m.captured(1).toDouble(), m.captured(2).toDouble(), m.captured(3).toDouble(),
                       m.captured(4).toDouble(), page});
  }
  return words;
}

// The text lines of page `page`, blanks squeezed (pdftotext widens them);
// of the points from `x` to `x + width` across.
QStringList pageLines(const QString& pdf, int page, int x = 0, int width = 595) {
  QStringList lines;
  const QString n = QString::number(page);
  // pdftotext takes the crop in pixels at 72 per inch unless told otherwise, so one pixel is one
  // point. 842 points is the full height of A4; only the width is narrowed.
  const QStringList crop = {"-x", QString::number(x), "-y", "0", "-W", QString::number(width), "-H", "842"};
  // First and last page are the same number, which limits the output to that page. The layout mode
  // keeps the cells of a table row on one line, so a row can be compared as a whole.
  for (const QString& l : run(QStringLiteral("pdftotext"), QStringList{"-layout", "-f", n, "-l", n} + crop +
                                                               QStringList{pdf, "-"}).split('\n'))
    if (!l.simplified().isEmpty()) lines << l.simplified();
  return lines;
}

void MenuTest::pdfIsAKeySheetBesideTheMidiFile_data() {
  QTest::addColumn<int>("notes");
  QTest::addColumn<int>("pages");
  QTest::newRow("few") << 9 << 1;
  // 49 entries: the most the scan makes, on one page too.
  QTest::newRow("the longest scan") << 49 << 1;
}

void MenuTest::pdfIsAKeySheetBesideTheMidiFile() {
  QFETCH(int, notes);
  QFETCH(int, pages);
  QTemporaryDir dir;
  const QString song = dir.filePath(QStringLiteral("Mein Lied.mid"));
  gui::Bytes body;
  for (int i = 0; i < notes; ++i) {
    // The keys climb from 60 to 83 and start over at the 25th note, while lengths of 96 and 48
    // ticks alternate, so neighbouring rows differ in both entry and keys and a swapped row would
    // be noticed.
    const auto n = smf::scanNote(static_cast<std::uint8_t>(60 + i % 24), i % 2 ? 0x30 : 0x60);
    body.insert(body.end(), n.begin(), n.end());
    body.push_back(0x00);
  }
  body.insert(body.end(), {0xFF, 0x2F, 0x00});
  gui::writeFile(song, smf::headerless(96, body));
  gui::Windows w;
  w.show();
  gui::ChooserScript& chooser = w.scriptChooser();
  gui::BoxRecorder& box = w.box;
  chooser.answers << song;
  gui::press(w.form1->Label17);
  // Checked before anything is printed: if the scan dropped a note, the fault would lie there and
  // not in the PDF.
  QCOMPARE(entryCount(w.form1->listbox1->Lines), notes);
  const QString pdf = dir.filePath(QStringLiteral("Mein Lied.pdf"));
  chooser.answers << pdf;
  w.form1->CasingMenu1->SavePdfAction->trigger();
  QVERIFY2(box.texts.isEmpty(), qPrintable(box.texts.join(';')));
  QCOMPARE(chooser.saving.last(), true);
  // The name proposed is the song's path with its ending changed, blanks kept. The answer given is
  // the same path, so the proposal is compared separately from where the file lands.
  QCOMPARE(chooser.proposed.last(), pdf);

  QCOMPARE(pdfInfo(pdf, "Pages"), QString::number(pages));
  QVERIFY2(pdfInfo(pdf, "Page size").contains(QStringLiteral("(A4)")), qPrintable(pdfInfo(pdf, "Page size")));
  QCOMPARE(pdfInfo(pdf, "Title"), QStringLiteral("Mein Lied"));
  // Title and tempo line once, the table's header atop both columns of every
  // page, every entry with the keys "Tastenfolge kopieren" gives, and the
  // page's number.
  const std::vector<KeyPressRow> rows = keyPressList(w.form1->listbox1->Lines).rows;
  QCOMPARE(static_cast<int>(rows.size()), notes);
  // The expected rows are built as number, entry and keys, then squeezed like the lines pageLines
  // returns, since the spacing of columns in the PDF says nothing about the content.
  QStringList listed;
  for (const KeyPressRow& r : rows)
    listed << QStringLiteral("%1 %2 %3")
                  .arg(QString::number(r.number), QString::fromStdString(r.entry),
                       QString::fromStdString(r.keys))
                  .simplified();
  QStringList tabled;
  for (int page = 1; page <= pages; ++page) {
    const QStringList lines = pageLines(pdf, page);
    // The song has no tempo event, so the MIDI default of 120 quarters per minute applies.
    const QString info = QStringLiteral("Tempo: 120 Viertel pro Minute · %1 Einträge").arg(notes);
    if (page == 1) QCOMPARE(lines.mid(0, 2), (QStringList{QStringLiteral("Mein Lied"), info}));
    QCOMPARE(lines.last(), QStringLiteral("Seite %1 von %2").arg(page).arg(pages));
    // The columns part in the middle of the page.
    for (const int x : {0, 297}) {
      QStringList column = pageLines(pdf, page, x, 297);
      // Drops the table header and what stands above it. If the header is missing, indexOf gives
      // -1, the whole column is kept and the comparison at the end fails.
      column = column.mid(column.indexOf(QStringLiteral("Nr. Eintrag Tasten")) + 1);
      // The page number at the foot shows up in the right half only, so only that column has a
      // last line to drop.
      if (x > 0) column.removeLast();
      QVERIFY(!column.isEmpty());
      // The left half is added before the right one, so the rows come out in reading order: down
      // the first column, then down the second.
      tabled << column;
    }
  }
  QCOMPARE(tabled, listed);
  // Everything within the 20 mm margins of A4 (595 x 842 pt; 20 mm = 56.7 pt),
  // the entries in 11 pt type (a word's box is about as high as its size).
  for (const Word& word : pdfWords(pdf)) {
    // The limit is 56.6 rather than 56.7, which leaves a tenth of a point for rounding. Words must
    // therefore lie between 56.6 and 538.7 across and between 56.6 and 785.3 down.
    QVERIFY2(word.xMin >= 56.6 && word.yMin >= 56.6 && word.xMax <= 595.3 - 56.6 && word.yMax <= 841.9 - 56.6,
             qPrintable(word.text));
    // The header word stands in for the table type; a box between 8 and 14 points high passes.
    if (word.text == QStringLiteral("Eintrag")) QVERIFY2(std::abs(word.yMax - word.yMin - 11) < 3, qPrintable(word.text));
  }
  // Nothing else in the folder: no temporary file left behind.
  QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name),
           (QStringList{"Mein Lied.mid", "Mein Lied.pdf"}));

  // Saved again over the first: replaced whole, its permissions kept.
  const QStringList first = pageLines(pdf, 1);
  // Set to read and write for the owner alone, which a newly created file would not normally get,
  // so permissions lost in the replacement become visible.
  QFile::setPermissions(pdf, QFile::ReadOwner | QFile::WriteOwner);
  chooser.answers << pdf;
  w.form1->CasingMenu1->SavePdfAction->trigger();
  QVERIFY(box.texts.isEmpty());
  QCOMPARE(pageLines(pdf, 1), first);
  // Owner, group and others; the "user" flags only mirror whoever runs the test.
  QCOMPARE(QFile::permissions(pdf) & 0x7077, QFile::ReadOwner | QFile::WriteOwner);
}

void MenuTest::confirmationsOnTheDisplay_data() {
  QTest::addColumn<QString>("action");
  QTest::addColumn<QString>("text");
  QTest::newRow("copy") << "CopyKeysAction" << "Tasten kopiert";
  QTest::newRow("pdf") << "SavePdfAction" << "PDF gespeichert";
}

void MenuTest::confirmationsOnTheDisplay() {
  QFETCH(QString, action);
  QFETCH(QString, text);
  QTemporaryDir dir;
  const QString song = dir.filePath(QStringLiteral("lied.mid"));
  gui::writeFile(song, smf::scanMelody({60, 62, 64}));
  gui::Windows w;
  w.show();
  gui::ChooserScript& chooser = w.scriptChooser();
  gui::BoxRecorder& box = w.box;
  chooser.answers << song;
  gui::press(w.form1->Label17);
  // Moves on to the second entry, so that a confirmation which returned to the first entry instead
  // of the current one would be caught.
  gui::click(w.form1->Label14);
  w.time.settle();
  QCOMPARE(w.form1->noteIndex(), 1);
  const QString entry = w.form1->Label15->Caption();
  QCOMPARE(entry, QStringLiteral("D  2(1/4)2"));
  // Used by the PDF row only; copying asks for no file and leaves the answer in the queue.
  chooser.answers << dir.filePath(QStringLiteral("lied.pdf"));
  QAction* a = w.form1->findChild<QAction*>(action);
  a->trigger();
  QVERIFY2(box.texts.isEmpty(), qPrintable(box.texts.join(';')));
  QCOMPARE(w.form1->Label15->Caption(), text);
  // Needs no click: it goes by itself after a few seconds.
  QTimer* timer = w.form1->ConfirmTimer1;
  QVERIFY(timer->isActive());
  QVERIFY(timer->isSingleShot());
  QVERIFY(timer->interval() >= 2000 && timer->interval() <= 5000);
  // The timer's own event is delivered by hand instead of waiting for seconds. QTimer reacts only
  // to its own id, and as a single-shot timer it stops itself before it signals.
  QTimerEvent due(timer->timerId());
  QCoreApplication::sendEvent(timer, &due);
  QCOMPARE(w.form1->Label15->Caption(), entry);
  QCOMPARE(w.form1->noteIndex(), 1);

  // A step meanwhile shows its entry at once, and the timer has nothing left to undo.
  chooser.answers << dir.filePath(QStringLiteral("lied.pdf"));
  a->trigger();
  QCOMPARE(w.form1->Label15->Caption(), text);
  gui::click(w.form1->Label14);
  w.time.settle();
  QCOMPARE(w.form1->noteIndex(), 2);
  QCOMPARE(w.form1->Label15->Caption(), QStringLiteral("E  2(1/4)3"));
  // If the timer still ran, it would later put back an entry that is no longer the current one.
  QVERIFY(!timer->isActive());
}

// %1 in the expected text is replaced by the path of the temporary folder, which is known only
// when the row runs.
void MenuTest::pdfFailures_data() {
  QTest::addColumn<QString>("target");  // relative to the folder; empty: cancelled
  QTest::addColumn<QString>("box");
  QTest::newRow("cancelled") << QString() << QString();
  QTest::newRow("missing folder") << "fehlt/lied.pdf"
                                  << "Die PDF-Datei „%1/fehlt/lied.pdf“ kann nicht gespeichert werden: Der Ordner "
                                     "existiert nicht.";
  QTest::newRow("a folder of that name") << "ordner.pdf"
                                         << "Die PDF-Datei „%1/ordner.pdf“ kann nicht gespeichert werden: Das ist ein "
                                            "Ordner, keine Datei.";
}

void MenuTest::pdfFailures() {
  QFETCH(QString, target);
  QFETCH(QString, box);
  QTemporaryDir dir;
  // Made in all rows, not just the one that aims at it, so the expected folder listing is the same
  // for each.
  QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("ordner.pdf")));
  const QString song = dir.filePath(QStringLiteral("lied.mid"));
  gui::writeFile(song, smf::scanMelody({60, 62}));
  gui::Windows w;
  w.show();
  gui::ChooserScript& chooser = w.scriptChooser();
  gui::BoxRecorder& boxes = w.box;
  chooser.answers << song;
  gui::press(w.form1->Label17);
  if (target.isEmpty()) {
    chooser.answers << std::nullopt;
  } else {
    chooser.answers << dir.filePath(target);
  }
  const auto lines = w.form1->listbox1->Lines.lines();
  w.form1->CasingMenu1->SavePdfAction->trigger();
  QCOMPARE(boxes.texts, box.isEmpty() ? QStringList() : QStringList{box.arg(dir.path())});
  // Hidden files are listed too, so a temporary file left by a failed save would show up.
  QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name),
           (QStringList{"lied.mid", "ordner.pdf"}));
  // A save that aimed at the folder's name must not have put anything inside it either.
  QVERIFY(QDir(dir.filePath(QStringLiteral("ordner.pdf"))).isEmpty());
  QCOMPARE(w.form1->listbox1->Lines.lines(), lines);
}

void MenuTest::dropRules_data() {
  QTest::addColumn<QString>("kind");
  QTest::addColumn<bool>("accepted");
  QTest::newRow("one local file") << "file" << true;
  QTest::newRow("a folder") << "folder" << false;
  QTest::newRow("two files") << "two" << false;
  QTest::newRow("a web address") << "web" << false;
  QTest::newRow("text") << "text" << false;
  QTest::newRow("a file that is not there") << "missing" << false;
}

void MenuTest::dropRules() {
  QFETCH(QString, kind);
  QFETCH(bool, accepted);
  QTemporaryDir dir;
  const QString song = dir.filePath(QStringLiteral("lied.mid"));
  gui::writeFile(song, smf::scanMelody({60, 62}));
  QMimeData data;
  if (kind == QLatin1String("file")) data.setUrls({QUrl::fromLocalFile(song)});
  if (kind == QLatin1String("folder")) data.setUrls({QUrl::fromLocalFile(dir.path())});
  // The same file twice still counts as two: what matters is the number of addresses, not of
  // different files.
  if (kind == QLatin1String("two")) data.setUrls({QUrl::fromLocalFile(song), QUrl::fromLocalFile(song)});
  if (kind == QLatin1String("web")) data.setUrls({QUrl(QStringLiteral("https://example.org/lied.mid"))});
  // The text is the path of a file that exists, yet it is dropped as plain text and so must be
  // refused.
  if (kind == QLatin1String("text")) data.setText(song);
  if (kind == QLatin1String("missing")) data.setUrls({QUrl::fromLocalFile(dir.filePath(QStringLiteral("weg.mid")))});
  // The rule is tested on its own first, then through the window's events, which shows whether a
  // failure lies in the rule or in its use.
  QCOMPARE(droppedFile(&data).has_value(), accepted);

  gui::Windows w;
  w.show();
  // Anywhere on the phone, labels included.
  for (QPoint at : {QPoint(140, 100), QPoint(40, 344)}) {
    QDragEnterEvent enter(at, Qt::CopyAction | Qt::MoveAction | Qt::LinkAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w.form1.get(), &enter);
    QCOMPARE(enter.isAccepted(), accepted);
    QDragMoveEvent move(at + QPoint(2, 2), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    // Set to the opposite of what is expected, so the result can only come from the window's
    // handler and not from the event's initial state.
    move.setAccepted(!accepted);
    // event() is protected in QWidget but public in QObject; being virtual, it still reaches the
    // form's own handler through the cast.
    static_cast<QObject*>(w.form1.get())->event(&move);
    QCOMPARE(move.isAccepted(), accepted);
  }
}

void MenuTest::droppedFileOpens() {
  QTemporaryDir dir;
  const QString song = dir.filePath(QStringLiteral("lied.mid"));
  gui::writeFile(song, smf::scanMelody({64, 62}));
  gui::Windows w;
  w.show();
  gui::BoxRecorder& box = w.box;
  QMimeData data;
  data.setUrls({QUrl::fromLocalFile(song)});
  QDropEvent drop(QPointF(140, 100), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  // Straight to the window: without a drag in progress the application
  // would not deliver a drop.
  static_cast<QObject*>(w.form1.get())->event(&drop);
  QVERIFY(drop.isAccepted());
  // Waited for, because the song may be opened only after the drop event has returned.
  QTRY_COMPARE(w.form1->Label15->Caption(), QStringLiteral("E  2(1/4)1"));
  QCOMPARE(w.form1->OpenDialog1->FileName, song);
  QVERIFY(w.form1->play->isVisible());
  QVERIFY(box.texts.isEmpty());
}

void MenuTest::fileArgument_data() {
  QTest::addColumn<QStringList>("args");
  QTest::addColumn<QString>("path");  // relative ones are made absolute
  QTest::addColumn<QString>("error");
  QTest::newRow("none") << QStringList{} << QString() << QString();
  QTest::newRow("absolute") << QStringList{"/tmp/lied.mid"} << "/tmp/lied.mid" << QString();
  QTest::newRow("relative") << QStringList{"lieder/a b.mid"} << "lieder/a b.mid" << QString();
  QTest::newRow("after --") << QStringList{"--", "-lied.mid"} << "-lied.mid" << QString();
  QTest::newRow("a lone dash is a name") << QStringList{"-"} << "-" << QString();
  QTest::newRow("unknown option") << QStringList{"--laut", "a.mid"} << QString() << "Unbekannte Option „--laut“";
  QTest::newRow("two files") << QStringList{"a.mid", "b.mid"} << QString()
                             << "Es kann nur eine Datei auf einmal geöffnet werden";
  QTest::newRow("empty name") << QStringList{""} << QString() << "Der Dateiname ist leer";
}

void MenuTest::fileArgument() {
  QFETCH(QStringList, args);
  QFETCH(QString, path);
  QFETCH(QString, error);
  // Owns the text that argv points into. It is filled completely before the first pointer is taken
  // and has to outlive the call.
  std::vector<QByteArray> bytes = {"notenlotse"};
  for (const QString& a : args) bytes.push_back(a.toUtf8());
  std::vector<const char*> argv;
  for (const QByteArray& b : bytes) argv.push_back(b.constData());
  // Qualified with the namespace because inside the class the plain name means the test slot,
  // which hides the free function.
  const FileArgument got = notenlotse::fileArgument(static_cast<int>(argv.size()), argv.data());
  QCOMPARE(QString::fromStdString(got.error), error);
  // An empty or absolute path is expected unchanged, a relative one is joined to the current
  // folder: with /x as that folder, "lieder/a b.mid" becomes "/x/lieder/a b.mid".
  const QString expected = path.isEmpty() || path.startsWith('/') ? path : QDir::current().filePath(path);
  // No path at all is compared as an empty string, so the error rows also prove that no file name
  // comes along with the message.
  QCOMPARE(got.path ? QString::fromStdString(*got.path) : QString(), expected);
}

void MenuTest::fileArgumentOpensOnceShown() {
  QTemporaryDir dir;
  const QString song = dir.filePath(QStringLiteral("lied.mid"));
  gui::writeFile(song, smf::scanMelody({72, 60}));
  {
    gui::Windows w;
    gui::BoxRecorder& box = w.box;
    w.form1->show();
    w.form1->openFileLater(song.toStdString());
    QCOMPARE(w.form1->Label15->Caption(), QStringLiteral("0"));  // not before the event loop runs
    QTRY_COMPARE(w.form1->Label15->Caption(), QStringLiteral("C  3(1/4)1"));
    QCOMPARE(w.form1->openSong()->path(), song.toStdString());
    QVERIFY(box.texts.isEmpty());
  }
  // A missing file: the box of a chosen file, the four labels shown.
  gui::Windows w;
  gui::BoxRecorder& box = w.box;
  w.form1->show();
  w.form1->openFileLater(dir.filePath(QStringLiteral("weg.mid")).toStdString());
  QTRY_COMPARE(box.texts, QStringList{QStringLiteral("File not found.")});
  QVERIFY(w.form1->Label9->isVisible());
  QCOMPARE(w.form1->Label15->Caption(), QStringLiteral("0"));
}

void MenuTest::qtNeverSeesWhatFollowsDoubleDash() {
  // Files named like Qt's options, one before "--" that is Qt's to take.
  std::vector<QByteArray> bytes = {"notenlotse", "-reverse", "--", "-reverse", "-style"};
  std::vector<char*> argv;
  for (QByteArray& b : bytes) argv.push_back(b.data());
  // Ends the array with a null pointer as main's argv does; the count passed on leaves it out,
  // hence the minus one.
  argv.push_back(nullptr);
  notenlotse::QtArguments arguments(static_cast<int>(argv.size()) - 1, argv.data());
  QCOMPARE(arguments.argc(), 2);
  QCOMPARE(QByteArray(arguments.argv()[1]), QByteArray("-reverse"));
  // The shortened argument list has to end in null as well, just after the two arguments Qt may
  // see.
  QVERIFY(arguments.argv()[2] == nullptr);
  // Qt took its option, as QApplication does: what it left counts, then the rest.
  arguments.argc() = 1;
  // Joins what Qt left with the part held back from it: the program name, "--", "-reverse" and
  // "-style", four in all. The "-reverse" before the dashes is gone.
  const std::vector<const char*> line = arguments.all();
  QCOMPARE(line.size(), std::size_t{4});
  const FileArgument two = notenlotse::fileArgument(static_cast<int>(line.size()), line.data());
  QCOMPARE(QString::fromStdString(two.error), QStringLiteral("Es kann nur eine Datei auf einmal geöffnet werden"));
  // A count of 3 cuts off "-style", so one name remains after "--". It is read as a file despite
  // its leading dash.
  const FileArgument one = notenlotse::fileArgument(3, line.data());
  QCOMPARE(QString::fromStdString(*one.path), QDir::current().filePath(QStringLiteral("-reverse")));
  // Without "--", Qt is handed the whole line.
  notenlotse::QtArguments plain(2, argv.data());
  QCOMPARE(plain.argc(), 2);
  QCOMPARE(plain.all().size(), std::size_t{2});
}

NOTENLOTSE_TEST_ENTRY(MenuTest, tst_menu)
void MenuTest::nextPartFromTheLastEntryOfAPart() {
  namespace mel = notenlotse::melody;
  // A song of 70 quarters, cut into two parts; its first part saved beside
  // it as the preparation dialog names it.
  QTemporaryDir dir;
  const QString source = dir.filePath(QStringLiteral("Lied.mid"));
  smf::Bytes events;
  for (int i = 0; i < 70; ++i) {
    // Steps of 5 modulo 19 keep the keys between 60 and 78 and repeat one only after 19 notes, so
    // no two neighbours are alike: 60, 65, 70, 75, then 61.
    const auto k = static_cast<std::uint8_t>(60 + (i * 5) % 19);
    // Each note starts at once after the one before and sounds 0x60 = 96 ticks, a quarter in this
    // file, which makes the song 70 quarters long without rests.
    events.insert(events.end(), {0x00, 0x90, k, 0x64, 0x60, 0x80, k, 0x40});
  }
  const smf::Bytes song = smf::file(0, 96, {events});
  gui::writeFile(source, QByteArray(reinterpret_cast<const char*>(song.data()), static_cast<qsizetype>(song.size())));
  const mel::Prepared first = mel::prepare(mel::readSong(song), {-1, 1, {}, 0, 1});
  // Thirteen characters reach just past the comma, so the test fixes the part and the count of
  // parts but not the text that follows.
  QCOMPARE(QString::fromStdString(first.mark.section).left(13), QStringLiteral("Teil 1 von 2,"));
  const QString part = dir.filePath(QStringLiteral("Lied-handy.mid"));
  mel::writeFileAtomically(part.toStdString(), mel::writeMidi(first));

  gui::Windows w;
  w.show();
  gui::ChooserScript& chooser = w.scriptChooser();
  QAction* next = w.form1->CasingMenu1->NextPartAction;
  // Steps on the test's clock: each after the pacer's pause.
  const auto stepToLast = [&] {
    // The first entry is already on the display after opening, so a list of n entries needs n - 1
    // steps.
    for (int i = entryCount(w.form1->listbox1->Lines) - 1; i > 0; --i) {
      QTest::keyClick(w.form1.get(), Qt::Key_Right);
      w.time.advance(notenlotse::StepPacer::kPause);
    }
  };
  const auto offered = [&] {
    // Brings the entry's visibility up to date without opening the menu; the flag read next would
    // otherwise be that of an earlier state.
    w.form1->CasingMenu1->update();
    return next->isVisible();
  };
  // Not for a song that is no part (at its last entry), nor before the
  // part's last entry.
  const QString plain = dir.filePath(QStringLiteral("kurz.mid"));
  gui::writeFile(plain, smf::scanMelody({60, 62}));
  chooser.answers << plain;
  gui::press(w.form1->Label17);
  QTest::keyClick(w.form1.get(), Qt::Key_Right);
  QCOMPARE(w.form1->noteIndex(), 1);
  QVERIFY(!offered());
  chooser.answers << part;
  gui::press(w.form1->Label17);
  const int entries = entryCount(w.form1->listbox1->Lines);
  // The phone's scan must find as many entries as the preparation reported, or the last entry
  // would be reached at the wrong place.
  QCOMPARE(entries, first.report.entries);
  QVERIFY(!offered());
  stepToLast();
  QCOMPARE(w.form1->noteIndex(), entries - 1);
  QVERIFY(offered());
  QCOMPARE(next->text(), QStringLiteral("Nächsten Teil vorbereiten (Teil 2 von 2)"));

  // Taken: saved beside the first part and opened on the phone.
  next->trigger();
  QVERIFY2(w.box.texts.isEmpty(), qPrintable(w.box.texts.join(';')));
  const QString second = dir.filePath(QStringLiteral("Lied-handy-2.mid"));
  QVERIFY(QFileInfo::exists(second));
  QCOMPARE(w.form1->OpenDialog1->FileName, second);
  const mel::Song opened = mel::readSongFile(second.toStdString());
  QCOMPARE(opened.mark.part, 2);
  // The second part goes on right after the first one's last note, with none repeated or lost. If
  // the first ended with note 40, the second would have 30 entries.
  QCOMPARE(entryCount(w.form1->listbox1->Lines), 70 - first.report.lastNote);
  // The last part has no next one.
  stepToLast();
  QVERIFY(!offered());

  // Its key sheet names the song and the part.
  const QString pdf = dir.filePath(QStringLiteral("Lied-handy-2.pdf"));
  chooser.answers << pdf;
  w.form1->CasingMenu1->SavePdfAction->trigger();
  const QStringList lines = pageLines(pdf, 1);
  // The second line of the sheet stands below the title. value() gives an empty string if the page
  // has fewer lines, so the check fails with a message instead of reading past the end.
  QVERIFY2(lines.value(1).startsWith(QStringLiteral("„Lied“ – Teil 2 von 2, Takt ")), qPrintable(lines.join('|')));

  // A file of the next part's name that holds something else stays as it is.
  gui::writeFile(second, smf::scanMelody({60}));
  chooser.answers << part;
  gui::press(w.form1->Label17);
  stepToLast();
  next->trigger();
  QCOMPARE(w.box.texts.size(), 1);
  QVERIFY2(w.box.texts.first().contains(QStringLiteral("gibt es schon mit anderem Inhalt")), qPrintable(w.box.texts.first()));
  // The first part stays open: the song on the phone changes only when the next part could be
  // saved.
  QCOMPARE(w.form1->OpenDialog1->FileName, part);
}

#include "tst_menu.moc"
