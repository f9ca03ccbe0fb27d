// "Melodie vorbereiten…": the voices of a file with the suggested one
// selected, the report as the choice changes, saving and opening the result
// on the phone, the failures, and the keyboard and screen-reader names.
#include <QAccessible>
#include <QComboBox>
#include <QItemSelectionModel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSpinBox>
#include <QTimer>
#include <QtTest>

#include "PrepareDialog.h"
#include "desktop/MusicFolder.h"
#include "sound/ManualOutput.h"
#include "sound/TonePlayer.h"
#include "helpers.h"
#include "melody/Melody.h"
#include "midi/Conversion.h"
#include "scan.h"
#include "tunes.h"
#include "test_table.h"

using namespace notenlotse;
namespace mel = notenlotse::melody;

namespace {

// Tempo track; chords on a piano low down; a flute tune of six notes; drums.
smf::Bytes band() {
  using smf::ev;
  using smf::N;
  // Each event takes its wait in ticks first, then its MIDI bytes. The three note-ons follow with
  // no wait, so 48, 52 and 55 sound together. Only the first note-off waits, 384 ticks or four
  // quarters at division 96, and the other two end with it.
  const smf::Bytes chords = smf::cat({ev(0, {0xC0, 0}), ev(0, {0x90, 48, 90}), ev(0, {0x90, 52, 90}),
                                      ev(0, {0x90, 55, 90}), ev(384, {0x80, 48, 0}), ev(0, {0x80, 52, 0}),
                                      ev(0, {0x80, 55, 0})});
  // The program change goes to channel 1 (0xC1), so the notes must be given the same channel. The
  // six notes fill 4 × 96 + 2 × 192 = 768 ticks.
  const smf::Bytes tune =
      smf::cat({ev(0, {0xC1, 73}), smf::line({{72, 96}, {74, 96}, {76, 96}, {77, 96}, {79, 192}, {76, 192}}, 1)});
  // A third number in a note is the wait before it, so the hits start at ticks 0, 96 and 192.
  // Channel 9, counted from 0, is the percussion channel of General MIDI.
  const smf::Bytes drums = smf::line({{36, 48, 0}, {38, 48, 48}, {36, 48, 48}}, 9);
  // The order of tracks matters to the tests: the tempo track is number 1, so the chords are
  // listed as "Spur 2" and the tune as "Spur 3". 600000 microseconds per quarter is the tempo
  // listenPlaysTheVoiceAsPrepared() counts with.
  return smf::file(1, 96, {smf::tempo(0, 600000), chords, tune, drums});
}

// Passing the size keeps zero bytes, which MIDI data is full of. The array holds its own copy, so
// a temporary may be passed in.
QByteArray bytes(const smf::Bytes& b) {
  return QByteArray(reinterpret_cast<const char*>(b.data()), static_cast<qsizetype>(b.size()));
}

QStringList items(const QListWidget* list) {
  QStringList out;
  for (int i = 0; i < list->count(); ++i) out << list->item(i)->text();
  return out;
}

// The report of a voice from a first note, or of one of its sections (1-based).
QString reportFor(const mel::Song& song, int voice, int start, int section = 0) {
  // The voice counts from 0 like the rows of the list, the first note from 1. A section of 0
  // stands for a first note chosen freely, as reportFollowsTheChoice() uses it after moving to
  // note 4. The lines are joined without a trailing newline so that they compare equal to the
  // whole text of the report.
  QStringList lines;
  for (const auto& l : mel::reportLines(song, mel::prepare(song, {voice, start, {}, 0, section}).report))
    lines << QString::fromStdString(l);
  return lines.join(QLatin1Char('\n'));
}

// Verse and refrain as V R V R R, four bars of quarters each ending on a
// held note; the refrain in bars 5, 13 and 17.
smf::Bytes verseAndRefrain() {
  // Twelve quarters and a held note of 384 ticks make 16 quarters, four bars, in 13 notes.
  const smf::Bytes verse = smf::line({{72, 96}, {74, 96}, {76, 96}, {77, 96}, {76, 96}, {74, 96}, {72, 96}, {71, 96},
                                      {69, 96}, {71, 96}, {72, 96}, {74, 96}, {72, 384}});
  // The refrain also has 13 notes. In V R V R R it therefore first begins at note 14, and the
  // second refrain at note 3 × 13 + 1 = 40; offersTheSectionsOfALongSong() relies on both numbers.
  const smf::Bytes refrain = smf::line({{79, 96}, {81, 96}, {79, 96}, {77, 96}, {76, 96}, {77, 96}, {79, 96},
                                        {81, 96}, {79, 96}, {77, 96}, {76, 96}, {74, 96}, {72, 384}});
  return smf::file(1, 96, {smf::cat({verse, refrain, verse, refrain, refrain})});
}

}  // namespace

// Qt Test runs each private slot as a test of its own; a slot ending in _data fills the table for
// the slot of the same name, which then runs once per row. The tests share no fields: each makes
// its own temporary folder and its own dialog or windows, so they don't depend on their order.
// Environment variables outlive a test, however, and have to be put back by hand.
class PrepareTest : public QObject {
  Q_OBJECT
 private slots:
  void listsTheVoicesWithTheSuggestedOneSelected();
  void reportFollowsTheChoice();
  void voicesTakingTurnsAreSelectedTogether();
  void suggestsNoneWhereNoVoiceCarriesATune();
  void savesAndOpensOnThePhone();
  void failures_data();
  void failures();
  void keyboardAndNames();
  void listenPlaysTheVoiceAsPrepared();
  void chooserStartsAtTheLoadedFile();
  void proposalWhereTheFolderTakesNoFile_data();
  void proposalWhereTheFolderTakesNoFile();
  void musicFolder_data();
  void musicFolder();
  void sectionLinesNeedNoScrolling();
  void offersTheSectionsOfALongSong();
  void listsAThousandVoicesAndCountsTheRest();
};

// Goes through chooseFile() with a scripted chooser, where most other tests hand the path straight
// to loadFile(). This way the opening question is covered too.
void PrepareTest::listsTheVoicesWithTheSuggestedOneSelected() {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("band.mid"));
  gui::writeFile(path, bytes(band()));
  gui::ChooserScript chooser;
  chooser.answers << path;
  PrepareDialog dialog(QStringLiteral("Midi-Dateien|*.mid"), QStringLiteral("mid"), nullptr, nullptr,
                       chooser.chooser());
  QVERIFY(dialog.chooseFile());
  // One entry of false means that the chooser was asked once, and for opening, not for saving.
  QCOMPARE(chooser.saving, QList<bool>{false});
  const QStringList voices = items(dialog.voices());
  QCOMPARE(voices.size(), 3);
  // Track and channel are shown counted from 1, and the tempo track takes a number without being a
  // voice. The first voice, on channel 0 of the second track, is thus "Spur 2, Kanal 1".
  QVERIFY2(voices[0].startsWith(QStringLiteral("1  Spur 2, Kanal 1")), qPrintable(voices[0]));
  QVERIFY(voices[0].contains(QStringLiteral("mit Akkorden")));
  QVERIFY2(voices[1].startsWith(QStringLiteral("2  Spur 3, Kanal 2")), qPrintable(voices[1]));
  QVERIFY(voices[1].contains(QStringLiteral("6 Noten")));
  QVERIFY(voices[2].contains(QStringLiteral("Schlagzeug")));
  // The tune, not the chords or the drums.
  QCOMPARE(dialog.voices()->currentRow(), 1);
  QCOMPARE(dialog.startNote()->value(), 1);
  // The limit is the number of notes in the selected voice, so no first note beyond the sixth can
  // be entered.
  QCOMPARE(dialog.startNote()->maximum(), 6);
  QVERIFY(dialog.saveButton()->isEnabled());
}

// Works out each expected report from the same bytes with reportFor() and compares the whole text,
// so a report left over from the previous choice fails the test.
void PrepareTest::reportFollowsTheChoice() {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("band.mid"));
  gui::writeFile(path, bytes(band()));
  const mel::Song song = mel::readSong(band());
  PrepareDialog dialog(QStringLiteral("Midi-Dateien|*.mid"), QStringLiteral("mid"), nullptr, nullptr);
  dialog.loadFile(path.toStdString());
  // A freshly loaded file stands on the first section of the suggested voice, hence the last
  // argument of 1. After a first note of one's own it is left out.
  QCOMPARE(dialog.report()->toPlainText(), reportFor(song, 1, 1, 1));
  QVERIFY(dialog.report()->toPlainText().contains(QStringLiteral("vorgeschlagen")));

  dialog.startNote()->setValue(4);
  QCOMPARE(dialog.report()->toPlainText(), reportFor(song, 1, 4));
  // Another voice starts from its first note, chosen by hand.
  dialog.voices()->setCurrentRow(0);
  // The 4 set for the tune must not carry over to the chords.
  QCOMPARE(dialog.startNote()->value(), 1);
  QCOMPARE(dialog.report()->toPlainText(), reportFor(song, 0, 1, 1));
  QVERIFY(dialog.report()->toPlainText().contains(QStringLiteral("von Hand gewählt")));
  QVERIFY(dialog.saveButton()->isEnabled());
  // Drums are no melody: the reason in the report, nothing to save.
  dialog.voices()->setCurrentRow(2);
  QVERIFY2(dialog.report()->toPlainText().contains(QStringLiteral("Schlagzeug")),
           qPrintable(dialog.report()->toPlainText()));
  QVERIFY(!dialog.saveButton()->isEnabled());
  // Going back to a usable voice has to enable saving again; the disabled state belongs to the
  // choice, not to the file.
  dialog.voices()->setCurrentRow(1);
  QVERIFY(dialog.saveButton()->isEnabled());
}

// Covers the state without a selection: the voices are listed, the report gives the reason and
// saving is off until a row is picked.
void PrepareTest::suggestsNoneWhereNoVoiceCarriesATune() {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("begleitung.mid"));
  gui::writeFile(path, bytes(tunes::accompaniment()));
  PrepareDialog dialog(QStringLiteral("Midi-Dateien|*.mid"), QStringLiteral("mid"), nullptr, nullptr);
  dialog.loadFile(path.toStdString());
  QCOMPARE(dialog.voices()->count(), 3);
  // Nothing chosen for the user, and the report says why.
  QVERIFY(dialog.voices()->selectionModel()->selectedRows().isEmpty());
  const QString report = dialog.report()->toPlainText();
  QVERIFY2(report.startsWith(QStringLiteral("Keine Stimme klingt nach einer Melodie (alle Stimmen klingen nach Begleitung: ")),
           qPrintable(report));
  QVERIFY(!dialog.saveButton()->isEnabled());
  // The user may still take one.
  dialog.voices()->setCurrentRow(1);
  QVERIFY2(dialog.report()->toPlainText().contains(QStringLiteral("von Hand gewählt")),
           qPrintable(dialog.report()->toPlainText()));
  QVERIFY(dialog.saveButton()->isEnabled());
}

void PrepareTest::voicesTakingTurnsAreSelectedTogether() {
  // A tune of 16 steps passed between two flutes every four notes, over a bass.
  smf::Bytes first, second, bass;
  // The keys rise 72, 73, 74, 75 and fall 76, 75, 74, 73, twice. Notes 0–3 and 8–11 go to the
  // first flute, 4–7 and 12–15 to the second.
  for (int i = 0; i < 16; ++i) {
    const int key = 72 + (i % 8 < 4 ? i % 8 : 8 - i % 8);
    // The wait lets a part rest while the other plays its four quarters. At i = 4 the second flute
    // starts after 384 ticks, at i = 8 the first comes back after its rest of 384; only the very
    // first note has no wait. Without it both flutes would play at once.
    const int gap = i % 4 == 0 && (i > 0 || (i / 4) % 2) ? 4 * 96 : 0;
    smf::Bytes& part = (i / 4) % 2 ? second : first;
    part = smf::cat({part, smf::line({{key, 96, gap}}, (i / 4) % 2)});
    // One bass note lies under each group of four: keys 36, 40, 36, 40, each 384 ticks long, so
    // the bass needs no waits.
    if (i % 4 == 0) bass = smf::cat({bass, smf::line({{36 + i % 8, 384}}, 2)});
  }
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("wechsel.mid"));
  gui::writeFile(path, bytes(smf::file(1, 96, {first, second, bass})));
  PrepareDialog dialog(QStringLiteral("Midi-Dateien|*.mid"), QStringLiteral("mid"), nullptr, nullptr);
  dialog.loadFile(path.toStdString());
  const QStringList voices = items(dialog.voices());
  // Three voices and one added entry for the pair. That entry counts the notes of both, 8 + 8 =
  // 16.
  QCOMPARE(voices.size(), 4);
  QVERIFY2(voices[3].startsWith(QStringLiteral("4  Stimmen 1+2 im Wechsel: 16 Noten")), qPrintable(voices[3]));
  // Suggested as the selection of both voices.
  QCOMPARE(dialog.voices()->selectionModel()->selectedRows().size(), 2);
  QVERIFY(dialog.voices()->item(0)->isSelected());
  QVERIFY(dialog.voices()->item(1)->isSelected());
  const QString report = dialog.report()->toPlainText();
  QVERIFY2(report.contains(QStringLiteral("Gewählt: Stimmen 1+2 im Wechsel")), qPrintable(report));
  QVERIFY(report.contains(QStringLiteral("vorgeschlagen")));
  QCOMPARE(dialog.startNote()->maximum(), 16);
  // One of them alone, then another pair chosen by hand.
  dialog.voices()->setCurrentRow(1, QItemSelectionModel::ClearAndSelect);
  QCOMPARE(dialog.startNote()->maximum(), 8);
  // Selecting the item adds the bass to the second flute, as a click with Ctrl would. Setting the
  // current row could replace the selection instead.
  dialog.voices()->item(2)->setSelected(true);
  QVERIFY2(dialog.report()->toPlainText().contains(QStringLiteral("Gewählt: Stimmen 2+3 im Wechsel")),
           qPrintable(dialog.report()->toPlainText()));
  QVERIFY(dialog.report()->toPlainText().contains(QStringLiteral("von Hand gewählt")));
  QVERIFY(dialog.saveButton()->isEnabled());
}

// Runs the whole way from the menu to the phone. The first scripted answer serves the opening
// question, the second the saving one, so their order must match the order of the questions.
void PrepareTest::savesAndOpensOnThePhone() {
  QTemporaryDir dir;
  const QString source = dir.filePath(QStringLiteral("Die Band.mid"));
  gui::writeFile(source, bytes(band()));
  const QString target = dir.filePath(QStringLiteral("Die Band-handy.mid"));
  gui::Windows w;
  w.show();
  gui::ChooserScript& chooser = w.scriptChooser();
  gui::BoxRecorder& box = w.box;
  chooser.answers << source << target;
  bool sawDialog = false;
  // The timer has to be set before the action is triggered: the dialog is modal and trigger()
  // returns only once it is closed, so the code that works it must run inside its event loop.
  QTimer::singleShot(0, this, [&] {
    auto* dialog = qobject_cast<PrepareDialog*>(QApplication::activeModalWidget());
    if (!dialog) return;
    sawDialog = true;
    dialog->startNote()->setValue(2);
    QTest::mouseClick(dialog->saveButton(), Qt::LeftButton);
  });
  w.form1->CasingMenu1->PrepareAction->trigger();
  // Without this check a dialog that never appeared would show up only as confusing failures
  // further down.
  QVERIFY(sawDialog);
  QVERIFY2(box.texts.isEmpty(), qPrintable(box.texts.join(';')));
  QCOMPARE(chooser.saving, (QList<bool>{false, true}));
  // The proposed name is the source's with "-handy" before the ending, in the same folder, and the
  // blank in "Die Band" is kept.
  QCOMPARE(chooser.proposed.last(), target);

  // The file holds the prepared melody, and the phone has it open as if
  // chosen in "Öffne...": "Play" and "Print" take it from there.
  const mel::Prepared prepared = mel::prepare(mel::readSong(band()), {1, 2, {}});
  QFile written(target);
  QVERIFY(written.open(QIODevice::ReadOnly));
  const auto expected = mel::writeMidi(prepared);
  QCOMPARE(written.readAll(), bytes(smf::Bytes(expected.begin(), expected.end())));
  QCOMPARE(w.form1->OpenDialog1->FileName, target);
  QCOMPARE(w.form1->openSong()->path(), target.toStdString());
  const auto entries = smf::expectedEntries(prepared.steps);
  QCOMPARE(entryCount(w.form1->listbox1->Lines), static_cast<int>(entries.size()));
  // The label shows the first entry followed by "1". The tune starts at its second note, key 74,
  // so the fixed text in the next check begins with D and would catch a first note that was
  // ignored.
  QCOMPARE(w.form1->Label15->Caption(), QString::fromStdString(entries.front() + "1"));
  QCOMPARE(w.form1->Label15->Caption(), QStringLiteral("D  3(1/4)1"));
  QVERIFY(w.form1->play->isVisible());
}

void PrepareTest::failures_data() {
  // The kind picks what goes wrong in failures(). The box holds a part of the expected message,
  // and an empty one means that no message may appear, as when the user cancels.
  QTest::addColumn<QString>("kind");
  QTest::addColumn<QString>("box");  // %1: the folder
  QTest::newRow("no MIDI file") << "text" << "„%1/band.mid“";
  QTest::newRow("target folder missing") << "folder" << "„%1/fehlt/band-handy.mid“";
  QTest::newRow("open cancelled") << "cancel" << QString();
  QTest::newRow("save cancelled") << "cancelSave" << QString();
}

void PrepareTest::failures() {
  QFETCH(QString, kind);
  QFETCH(QString, box);
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("band.mid"));
  // The name ends in .mid in every row, so the failure has to come from reading the content, not
  // from the ending.
  gui::writeFile(path, kind == QLatin1String("text") ? QByteArray("Das ist keine MIDI-Datei.\n") : bytes(band()));
  gui::Windows w;
  w.show();
  gui::ChooserScript& chooser = w.scriptChooser();
  gui::BoxRecorder& boxes = w.box;
  // An answer of nullopt is a cancelled chooser. Here it answers the opening question; for
  // "cancelSave" it comes second, after a real path, and so answers the saving one.
  if (kind == QLatin1String("cancel")) {
    chooser.answers << std::nullopt;
  } else {
    chooser.answers << path;
  }
  if (kind == QLatin1String("folder")) chooser.answers << dir.filePath(QStringLiteral("fehlt/band-handy.mid"));
  if (kind == QLatin1String("cancelSave")) chooser.answers << std::nullopt;
  // Stays false as well when the timer finds no such dialog, which is what the rows failing before
  // the choice of a voice expect.
  bool stillOpen = false;
  QTimer::singleShot(0, this, [&] {
    auto* dialog = qobject_cast<PrepareDialog*>(QApplication::activeModalWidget());
    if (!dialog) return;
    QTest::mouseClick(dialog->saveButton(), Qt::LeftButton);
    stillOpen = dialog->isVisible();
    // Closes a dialog that stayed open after the failed or cancelled save; otherwise trigger()
    // would never return and the test would hang.
    dialog->reject();
  });
  w.form1->CasingMenu1->PrepareAction->trigger();
  QCOMPARE(boxes.texts.size(), box.isEmpty() ? 0 : 1);
  if (!box.isEmpty()) QVERIFY2(boxes.texts.first().contains(box.arg(dir.path())), qPrintable(boxes.texts.first()));
  // A failed save leaves the dialog open for another try.
  QCOMPARE(stillOpen, kind == QLatin1String("folder") || kind == QLatin1String("cancelSave"));
  // Hidden entries are listed too, so a half-written or temporary file left behind by a failed
  // save would be noticed.
  QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
           QStringList{QStringLiteral("band.mid")});
  // The phone must be as before: no notes in its list and no play button, since nothing was
  // opened.
  QCOMPARE(w.form1->listbox1->Lines.count(), 0);
  QVERIFY(!w.form1->play->isVisible());
}

// First collects what Tab should reach and checks the names, then walks the round with real key
// presses and at last works the list and the number by keyboard alone.
void PrepareTest::keyboardAndNames() {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("band.mid"));
  gui::writeFile(path, bytes(band()));
  PrepareDialog dialog(QStringLiteral("Midi-Dateien|*.mid"), QStringLiteral("mid"), nullptr, nullptr);
  dialog.loadFile(path.toStdString());
  dialog.show();
  // Focus and key presses depend on an active window, so the test waits for it rather than going
  // on right after show().
  QVERIFY(QTest::qWaitForWindowActive(&dialog));
  // Every control a user can reach has a name a screen reader can say.
  QList<QWidget*> reachable;
  for (QWidget* c : dialog.findChildren<QWidget*>()) {
    // Tab passes over a disabled control (the sections of a melody that fits as a whole).
    if (!(c->focusPolicy() & Qt::TabFocus) || !c->isVisible() || !c->isEnabled() || c->focusProxy()) continue;
    // A spin box, for one, holds a line edit of its own. Only direct children of the dialog count
    // as controls.
    if (qobject_cast<QWidget*>(c->parent()) != &dialog) continue;  // parts of a control
    reachable << c;
    QAccessibleInterface* a = QAccessible::queryAccessibleInterface(c);
    QVERIFY2(a && !a->text(QAccessible::Name).isEmpty(), c->metaObject()->className());
  }
  // Counting them keeps the checks above from passing on an empty or shortened list. The sections
  // are missing from the seven because the band's tune has only one, which leaves that control
  // disabled.
  QCOMPARE(reachable.size(), 7);
  // Tab goes round them in reading order, starting at the voices.
  QCOMPARE(QApplication::focusWidget(), dialog.voices());
  QList<QWidget*> order;
  // Seven presses for seven controls close the circle, so the last entry must be the voices again.
  // The focus may sit on an inner part, such as the editor of a spin box, and is traced up to the
  // dialog's direct child before comparing.
  for (int i = 0; i < 7; ++i) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QWidget* f = QApplication::focusWidget();
    while (f && qobject_cast<QWidget*>(f->parent()) != &dialog) f = f->parentWidget();
    order << f;
  }
  QCOMPARE(order, (QList<QWidget*>{dialog.startNote(), dialog.listenButton(), dialog.report(), dialog.saveButton(), dialog.cancelButton(),
                                    dialog.fileButton(), dialog.voices()}));
  // Chosen with the arrow keys, the report follows.
  const QString before = dialog.report()->toPlainText();
  // The tune in row 1 is selected, so Up leads to the chords in row 0, and Down must bring back
  // exactly the same report.
  QTest::keyClick(dialog.voices(), Qt::Key_Up);
  QCOMPARE(dialog.voices()->currentRow(), 0);
  QVERIFY(dialog.report()->toPlainText() != before);
  QTest::keyClick(dialog.voices(), Qt::Key_Down);
  QCOMPARE(dialog.report()->toPlainText(), before);
  QTest::keyClick(dialog.voices(), Qt::Key_Tab);
  QTest::keyClick(dialog.startNote(), Qt::Key_Up);
  QCOMPARE(dialog.startNote()->value(), 2);
}

// Follows the button and the player through each way a playback can end: a second press, another
// voice, the end of the tune, another first note and closing the dialog.
void PrepareTest::listenPlaysTheVoiceAsPrepared() {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("band.mid"));
  gui::writeFile(path, bytes(band()));
  const mel::Song song = mel::readSong(band());
  // Rendered by hand: nothing sounds, and the player still runs the song.
  ManualOutput output;
  // The player gets its output by pointer, so the output is declared first and outlives it. The
  // dialog is declared after the player for the same reason and is destroyed before it.
  AudioOutput manual;
  manual.manual = &output;
  TTonePlayer player(manual);
  gui::BoxRecorder box;
  PrepareDialog dialog(QStringLiteral("Midi-Dateien|*.mid"), QStringLiteral("mid"), nullptr, &player, {},
                       box.presenter());
  dialog.loadFile(path.toStdString());
  // The one line from the chosen first note, at the tempo it is written with.
  const auto tonesOf = [&](int voice, int start) {
    // Prepares the voice just as saving does, so what is heard and what is saved can't drift apart
    // unnoticed.
    const mel::Prepared p = mel::prepare(song, {.voice = voice, .startNote = start, .together = {}});
    std::vector<Tone> tones;
    // Turns ticks into microseconds: a quarter has kOutDivision ticks and therefore lasts p.tempo,
    // here 600000, as the check of the first tone shows. Half a quarter would give 300000.
    for (const mel::Step& s : p.steps) tones.push_back({s.key, s.ticks * p.tempo / mel::kOutDivision});
    return tones;
  };
  QCOMPARE(dialog.voiceTones(), tonesOf(1, 1));
  QCOMPARE(dialog.voiceTones().front(), (Tone{72, 600000}));
  dialog.startNote()->setValue(3);
  QCOMPARE(dialog.voiceTones(), tonesOf(1, 3));
  QVERIFY(dialog.listenButton()->isEnabled());
  // The button says what a press does: listen, or end the listening.
  QPushButton* listen = dialog.listenButton();
  // The & marks the letter for the keyboard shortcut. The accessible names are compared without
  // it, as a screen reader should say the plain words.
  const QString start = QStringLiteral("Stimme an&hören"), stop = QStringLiteral("An&hören beenden");
  QCOMPARE(listen->text(), start);
  listen->click();
  QVERIFY2(box.texts.isEmpty(), qPrintable(box.texts.join(';')));
  QVERIFY(player.Playing());
  QCOMPARE(listen->text(), stop);
  QCOMPARE(listen->accessibleName(), QStringLiteral("Anhören beenden"));
  // A second press stops it; another choice stops it as well.
  listen->click();
  QVERIFY(!player.Playing());
  QCOMPARE(listen->text(), start);
  QCOMPARE(listen->accessibleName(), QStringLiteral("Stimme anhören"));
  listen->click();
  QVERIFY(player.Playing());
  QCOMPARE(listen->text(), stop);
  dialog.voices()->setCurrentRow(0);
  QVERIFY(!player.Playing());
  QCOMPARE(listen->text(), start);
  // Played to its end, the voice stops by itself, and so does the label.
  listen->click();
  QCOMPARE(listen->text(), stop);
  // Each call renders a block of 4096 and so moves the song on without waiting in real time. The
  // limit on blocks ends the loop if the player never stops, and the next check then fails instead
  // of hanging.
  for (int block = 0; player.Playing() && block < 10000; ++block) output.render(4096);
  QVERIFY(!player.Playing());
  // The label may follow the end of the song only through the event loop, so this check keeps
  // processing events until it changes or the time is up.
  QTRY_COMPARE(listen->text(), start);
  QCOMPARE(dialog.voiceTones(), tonesOf(0, 1));
  dialog.voices()->setCurrentRow(1);
  dialog.listenButton()->click();
  QVERIFY(player.Playing());
  dialog.startNote()->setValue(2);
  QVERIFY(!player.Playing());
  // Drums are no melody: nothing to hear.
  dialog.voices()->setCurrentRow(2);
  // Row 2 can be selected but not prepared; both the button and the tones must say so, or a press
  // could play the voice chosen before.
  QVERIFY(!dialog.listenButton()->isEnabled());
  QVERIFY(dialog.voiceTones().empty());
  // Closing the dialog silences it.
  dialog.voices()->setCurrentRow(1);
  dialog.listenButton()->click();
  QVERIFY(player.Playing());
  dialog.reject();
  QVERIFY(!player.Playing());
}

// The first question comes with nothing loaded and so proposes an empty path; the second, from the
// menu, must propose the file just opened.
void PrepareTest::chooserStartsAtTheLoadedFile() {
  QTemporaryDir dir;
  const QString loaded = dir.filePath(QStringLiteral("geladen.mid"));
  gui::writeFile(loaded, smf::scanMelody({60, 62}));
  gui::Windows w;
  w.show();
  gui::ChooserScript& chooser = w.scriptChooser();
  // The second answer cancels. No timer closes a dialog here, so with a real path the menu action
  // would wait in an open one.
  chooser.answers << loaded << std::nullopt;
  gui::press(w.form1->Label17);
  w.form1->CasingMenu1->PrepareAction->trigger();
  QCOMPARE(chooser.proposed, (QStringList{QString(), loaded}));
  QCOMPARE(chooser.saving, (QList<bool>{false, false}));
}

void PrepareTest::proposalWhereTheFolderTakesNoFile_data() {
  QTest::addColumn<QString>("how");
  QTest::newRow("writable") << "writable";
  QTest::newRow("read-only") << "read-only";
  QTest::newRow("gone") << "gone";
}

// The file is loaded while its folder is intact, and only then is the folder locked or removed.
// The proposal thus has to be judged by the folder's state at the time of saving.
void PrepareTest::proposalWhereTheFolderTakesNoFile() {
  QFETCH(QString, how);
  QTemporaryDir dir, music;
  const QString folder = dir.filePath(QStringLiteral("lieder"));
  QVERIFY(QDir().mkpath(folder));
  const QString source = folder + QStringLiteral("/band.mid");
  gui::writeFile(source, bytes(band()));
  // Fixes the fallback to a known empty folder, so the result doesn't depend on the music folder
  // of whoever runs the test.
  qputenv("XDG_MUSIC_DIR", music.path().toUtf8());
  gui::ChooserScript chooser;
  PrepareDialog dialog(QStringLiteral("Midi-Dateien|*.mid"), QStringLiteral("mid"), nullptr, nullptr,
                       chooser.chooser());
  dialog.loadFile(source.toStdString());
  if (how == QStringLiteral("read-only")) {
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner);
    // Permission bits don't hold back root, so the row can't be tested there. QSKIP leaves the
    // function at once, which is why permissions and environment are restored before it.
    if (QFileInfo(folder).isWritable()) {
      QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
      qunsetenv("XDG_MUSIC_DIR");
      QSKIP("the folder stays writable for this user (root)");
    }
  } else if (how == QStringLiteral("gone")) {
    QVERIFY(QDir(folder).removeRecursively());
  }
  // Only the proposed path matters, so the chooser is cancelled and nothing is written.
  chooser.answers << std::nullopt;
  dialog.saveAndOpen();
  // Has to come before the comparison, which returns on failure. Without write permission the
  // temporary folder could not delete band.mid inside it.
  QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  qunsetenv("XDG_MUSIC_DIR");
  const QString proposed = how == QStringLiteral("writable") ? folder : music.path();
  QCOMPARE(chooser.proposed, QStringList{proposed + QStringLiteral("/band-handy.mid")});
}

void PrepareTest::musicFolder_data() {
  QTest::addColumn<QString>("env");       // XDG_MUSIC_DIR; "-": unset
  QTest::addColumn<QString>("userDirs");  // the XDG_MUSIC_DIR line of user-dirs.dirs; "-": no file
  QTest::addColumn<QString>("expected");  // below the home folder
  // The rows go down the order of preference: the environment, then user-dirs.dirs, then the home
  // folder itself. A source counts only if its folder exists, so "fehlt" passes the choice on to
  // the next.
  QTest::newRow("environment") << "$HOME/Klang" << "XDG_MUSIC_DIR=\"$HOME/Musik\"" << "Klang";
  QTest::newRow("user-dirs.dirs") << "-" << "XDG_MUSIC_DIR=\"$HOME/Musik\"" << "Musik";
  QTest::newRow("environment names no folder") << "$HOME/fehlt" << "XDG_MUSIC_DIR=\"$HOME/Musik\"" << "Musik";
  QTest::newRow("user-dirs.dirs names no folder") << "-" << "XDG_MUSIC_DIR=\"$HOME/fehlt\"" << "";
  QTest::newRow("nothing") << "-" << "-" << "";
}

void PrepareTest::musicFolder() {
  QFETCH(QString, env);
  QFETCH(QString, userDirs);
  QFETCH(QString, expected);
  QTemporaryDir home;
  // Musik and Klang exist and "fehlt" is deliberately never made; the rows about missing folders
  // depend on that.
  QVERIFY(QDir(home.path()).mkpath(QStringLiteral(".config")));
  QVERIFY(QDir(home.path()).mkpath(QStringLiteral("Musik")));
  QVERIFY(QDir(home.path()).mkpath(QStringLiteral("Klang")));
  if (userDirs != QStringLiteral("-"))
    gui::writeFile(home.filePath(QStringLiteral(".config/user-dirs.dirs")),
                   QByteArray("# written by xdg-user-dirs-update\nXDG_DESKTOP_DIR=\"$HOME/Desktop\"\n") +
                       userDirs.toUtf8() + '\n');
  const QByteArray oldHome = qgetenv("HOME");
  qputenv("HOME", home.path().toUtf8());
  // With this variable set, the settings would be looked for there and not in .config below the
  // temporary home.
  qunsetenv("XDG_CONFIG_HOME");
  if (env == QStringLiteral("-")) {
    qunsetenv("XDG_MUSIC_DIR");
  } else {
    // Nothing expands $HOME in a variable set this way, so the test fills in the path. In
    // user-dirs.dirs it stays as written, and musicFolder() has to resolve it.
    qputenv("XDG_MUSIC_DIR", QString(env).replace(QStringLiteral("$HOME"), home.path()).toUtf8());
  }
  // The result is kept and the environment put back before comparing, since a failing QCOMPARE
  // returns and would leave later tests with a home folder that is gone.
  const QString found = notenlotse::musicFolder();
  qputenv("HOME", oldHome);
  qunsetenv("XDG_MUSIC_DIR");
  QCOMPARE(found, expected.isEmpty() ? home.path() : home.filePath(expected));
}

void PrepareTest::sectionLinesNeedNoScrolling() {
  // A tune longer than one section: the report ends with where the next begins.
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("lang.mid"));
  smf::Bytes tune;
  // Forty quarters, each after a wait of 48 ticks, take 40 × 144 = 5760 ticks, or 15 bars of four
  // quarters. The keys climb from 60 to 71 and start over.
  for (int i = 0; i < 40; ++i) {
    const smf::Bytes n = smf::line({{60 + i % 12, 96, 48}});
    tune.insert(tune.end(), n.begin(), n.end());
  }
  gui::writeFile(path, bytes(smf::file(0, 96, {tune})));
  PrepareDialog dialog(QStringLiteral("Midi-Dateien|*.mid"), QStringLiteral("mid"), nullptr, nullptr);
  dialog.loadFile(path.toStdString());
  dialog.show();
  // The range of the scroll bar is settled by the layout, so it is read only after the window is
  // really shown.
  QVERIFY(QTest::qWaitForWindowExposed(&dialog));
  // The first letter is left off so that the check holds whether the word starts with a capital or
  // not.
  QVERIFY2(dialog.report()->toPlainText().contains(QStringLiteral("ächste Abschnitt beginnt bei Note")),
           qPrintable(dialog.report()->toPlainText()));
  // A maximum of 0 means that the whole report fits into its field, down to the last line about
  // the next section.
  QCOMPARE(dialog.report()->verticalScrollBar()->maximum(), 0);
  // Saves a picture of the dialog to the path in the variable; without the variable nothing is
  // written.
  if (!qEnvironmentVariableIsEmpty("NOTENLOTSE_SHOT")) dialog.grab().save(qEnvironmentVariable("NOTENLOTSE_SHOT"));
}

// Q_OBJECT stands in a .cpp here, so the moc output is included after the class. The tests defined
// below it still belong to the class, which declares them above.
NOTENLOTSE_TEST_ENTRY(PrepareTest, tst_prepare)
#include "tst_prepare.moc"

void PrepareTest::offersTheSectionsOfALongSong() {
  // Uses the song V R V R R, whose bars 1–20 yield three sections that may overlap: the refrain in
  // bars 5–8 lies within the beginning, bars 1–12.
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("lied.mid"));
  gui::writeFile(path, bytes(verseAndRefrain()));
  const mel::Song song = mel::readSong(verseAndRefrain());
  gui::ChooserScript chooser;
  PrepareDialog dialog(QStringLiteral("Midi-Dateien|*.mid"), QStringLiteral("mid"), nullptr, nullptr,
                       chooser.chooser());
  dialog.loadFile(path.toStdString());
  QComboBox* sections = dialog.sections();
  QVERIFY(sections->isEnabled());
  QStringList titles;
  for (int i = 0; i < sections->count(); ++i) titles << sections->itemText(i);
  QCOMPARE(titles, (QStringList{QStringLiteral("Anfang (Takt 1–12)"), QStringLiteral("Refrain, 3× im Lied (Takt 5–8)"),
                                QStringLiteral("Teil 2 (Takt 13–20)")}));
  // The refrain suggested: its first note, its report; saved beside the parts.
  QCOMPARE(sections->currentIndex(), 1);
  // The verse has 13 notes, so the refrain begins at note 14. In the report it is section 2,
  // because reportFor() counts from 1 and the box from 0.
  QCOMPARE(dialog.startNote()->value(), 14);
  QCOMPARE(dialog.report()->toPlainText(), reportFor(song, 0, 1, 2));
  // Picks a section, cancels the saving and returns only the file name that was proposed. The list
  // is cleared first so that an earlier proposal can't be taken for the new one; value(0) gives an
  // empty string if none was made.
  const auto proposedFor = [&](int row) {
    sections->setCurrentIndex(row);
    chooser.proposed.clear();
    chooser.answers << std::nullopt;
    dialog.saveAndOpen();
    return chooser.proposed.value(0).section(QLatin1Char('/'), -1);
  };
  QCOMPARE(proposedFor(1), QStringLiteral("lied-handy-refrain.mid"));
  QCOMPARE(proposedFor(2), QStringLiteral("lied-handy-2.mid"));
  // The call before left row 2 selected. Bar 13 follows three parts of 13 notes, so the section
  // starts at note 40.
  QCOMPARE(dialog.startNote()->value(), 40);
  QCOMPARE(dialog.report()->toPlainText(), reportFor(song, 0, 1, 3));
  QCOMPARE(proposedFor(0), QStringLiteral("lied-handy.mid"));
  // A first note of one's own is none of the sections.
  dialog.startNote()->setValue(20);
  // The sections start at notes 1, 14 and 40. Note 20 lies inside the first refrain but starts
  // none of them, so the box shows no choice.
  QCOMPARE(sections->currentIndex(), -1);
  QCOMPARE(dialog.report()->toPlainText(), reportFor(song, 0, 20));
  // A melody that fits as a whole offers nothing to choose.
  const QString small = dir.filePath(QStringLiteral("band.mid"));
  gui::writeFile(small, bytes(band()));
  // Loading into the same dialog must replace the three sections of the song before, not add to
  // them.
  dialog.loadFile(small.toStdString());
  QCOMPARE(sections->count(), 1);
  QVERIFY(!sections->isEnabled());
}

// Guards the mapping from rows to voices, which stops being one to one once the list is cut short.
void PrepareTest::listsAThousandVoicesAndCountsTheRest() {
  // 1,500 tracks of one low held note, then the tune: its entry lies
  // beyond the rows listed, and is listed all the same.
  const smf::Bytes held = smf::track(smf::line({{40, 384}}));
  const smf::Bytes tune = smf::track(smf::line({{72, 96}, {74, 96}, {76, 96}, {77, 96}, {79, 192}, {76, 192}}));
  // The header must announce 1501 tracks, the 1500 held notes and the tune, to match what is
  // appended below.
  smf::Bytes song = smf::header(1, 1501, 96);
  for (int t = 0; t < 1500; ++t) song.insert(song.end(), held.begin(), held.end());
  song.insert(song.end(), tune.begin(), tune.end());
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("viele.mid"));
  gui::writeFile(path, bytes(song));
  PrepareDialog dialog(QStringLiteral("Midi-Dateien|*.mid"), QStringLiteral("mid"), nullptr, nullptr);
  dialog.loadFile(path.toStdString());
  const QListWidget* voices = dialog.voices();
  // 1000 voices, the suggested one and the line with the count make 1002 rows; 1501 − 1001 = 500
  // voices are left to count.
  QCOMPARE(voices->count(), 1002);
  QVERIFY2(voices->item(999)->text().startsWith(QStringLiteral("1000  Spur 1000, Kanal 1")),
           qPrintable(voices->item(999)->text()));
  // Row 1000 stands for voice 1501. Taking the row number for the voice would select a held note,
  // and the limit for the first note would then be 1 instead of 6.
  QCOMPARE(voices->currentRow(), 1000);
  QVERIFY2(voices->item(1000)->text().startsWith(QStringLiteral("1501  Spur 1501, Kanal 1")),
           qPrintable(voices->item(1000)->text()));
  // The count can't be chosen.
  QCOMPARE(voices->item(1001)->text(), QStringLiteral("… und 500 weitere Stimmen"));
  // Without any flags the row can be neither selected nor enabled, so it can't lead to a voice
  // that doesn't exist.
  QCOMPARE(voices->item(1001)->flags(), Qt::NoItemFlags);
  // The listed rows stand for their own entries.
  QCOMPARE(dialog.startNote()->maximum(), 6);
  QVERIFY(dialog.saveButton()->isEnabled());
  dialog.voices()->setCurrentRow(999);
  QVERIFY2(dialog.report()->toPlainText().contains(QStringLiteral("Stimme 1000")),
           qPrintable(dialog.report()->toPlainText()));
}
