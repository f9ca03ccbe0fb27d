// After a file is opened: the question that offers preparation, where it
// comes from and what its answers do, and the window following the entry
// that the preview sounds.
#include <QListWidget>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

#include "PrepareDialog.h"
#include "guidance/Keypad.h"
#include "helpers.h"
#include "midi/Conversion.h"
#include "scan.h"
#include "test_table.h"
#include "tunes.h"

using namespace notenlotse;
namespace mel = notenlotse::melody;
using smf::ev;
using tunes::runningStatus;
using tunes::scale;

namespace {

// The length is passed on because MIDI data holds zero bytes, at which a plain C string would end.
// QByteArray copies the data, so the result may outlive `b`.
QByteArray bytes(const smf::Bytes& b) {
  return QByteArray(reinterpret_cast<const char*>(b.data()), static_cast<qsizetype>(b.size()));
}

// The window with a scripted question: every question and box in the order shown.
struct Phone {
  explicit Phone(bool yes = false) : answer(yes) {
    QCoreApplication::setApplicationName(QStringLiteral("Notenlotse"));
    installFontSubstitutes();
    TForm1Parts parts;
    // The parts must be complete before the window is built, since they are moved into it. Two of
    // their callbacks write to this object through `this`.
    parts.choose = chooser.chooser();
    parts.presentError = [this](const QString&, const QString& text) { shown << text; };
    parts.ask = [this](const QString& text, const QString& accept, const QString& reject) {
      // The prefix tells questions from error boxes. Both go into the one list, so a test can
      // check their order too.
      shown << QStringLiteral("Frage: ") + text;
      buttons = {accept, reject};
      return this->answer;
    };
    form = std::make_unique<TForm1>(empty.path() + QLatin1Char('/'), std::move(parts));
    form->show();
    form->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(form.get()));
  }
  // The callbacks given to the window hold `this`; a copy would leave them pointing at the first
  // object. Declaring these also rules out an implicit move.
  Phone(const Phone&) = delete;
  Phone& operator=(const Phone&) = delete;

  QStringList entries() const {
    QStringList out;
    // Entry 0 is line `kHeaderLines` of the list, so a list with only its header gives an empty
    // result.
    for (int k = kHeaderLines; k < form->listbox1->Lines.count(); ++k) out << QString::fromStdString(form->listbox1->Lines.line(k));
    return out;
  }
  QStringList keys() const {
    QStringList out;
    // The labels stand in the order in which `keysOf` walks `kAllKeys`, because the two lists are
    // compared position by position. Label9 isn't one of the keys.
    for (TLabel* l : {form->Label2, form->Label3, form->Label4, form->Label5, form->Label6, form->Label7, form->Label8,
                      form->Label10, form->Label11, form->Label12})
      out << l->Caption() + QLatin1Char('/') + l->FontColor().name();
    return out;
  }
  // What the guidance would show for entry k of the list, as the keys above.
  QStringList keysOf(int k) const {
    // A keypad of its own is filled here, so working out the expected keys leaves the window as it
    // is. Both sides write colours with `QColor::name()`, which makes them comparable as text.
    Keypad pad;
    ShowKeys(form->listbox1->Lines, k, pad);
    QStringList out;
    for (Key key : kAllKeys)
      out << QString::fromStdString(pad[key].caption) + QLatin1Char('/') + QColor::fromRgb(rgb(pad[key].colour)).name();
    return out;
  }

  // Read anew at each question, not copied into the callback.
  bool answer;
  QTemporaryDir empty;
  gui::ChooserScript chooser;
  QStringList shown;
  QStringList buttons;
  // Declared last so that it is destroyed first: the window's callbacks use the members above,
  // which must still exist while it closes.
  std::unique_ptr<TForm1> form;
};

}  // namespace

// Qt Test runs the private slots in this order. The slot ending in `_data` isn't a test; it
// supplies the rows, and the slot without the suffix runs once for each of them.
class OfferTest : public QObject {
  Q_OBJECT
 private slots:
  void asksAfterTheOpen_data();
  void asksAfterTheOpen();
  void yesPreparesAndOpensTheTune();
  void noLeavesTheOpenAsItWas();
  void windowFollowsThePreview();
};

void OfferTest::asksAfterTheOpen_data() {
  QTest::addColumn<QByteArray>("file");
  QTest::addColumn<QString>("via");  // "label": "Öffne..."; "later": command line and dropped files
  QTest::addColumn<QStringList>("shown");
  const QString offer = QStringLiteral(" Melodie daraus vorbereiten?");
  const QString multi = QStringLiteral("Frage: „lied.mid“ hat 2 Stimmen; das Handy braucht eine.") + offer;
  // The third argument is the channel counted from 0, so these voices are on channels 1 and 2, and
  // the open finds its 0x90 and shows no box. The row where the scan fails uses 1 and 2 instead:
  // no 0x90 occurs, and the box comes before the question.
  const smf::Bytes twoVoices = smf::file(1, 96, {scale(6), scale(4, 48, 1)});
  QTest::newRow("clean") << bytes(smf::file(0, 96, {scale(8)})) << "label" << QStringList();
  // Both ways of opening must end alike, so the same file is expected to give the same result by
  // either.
  QTest::newRow("clean, later") << bytes(smf::file(0, 96, {scale(8)})) << "later" << QStringList();
  QTest::newRow("multi-track") << bytes(twoVoices) << "label" << QStringList{multi};
  QTest::newRow("multi-track, later") << bytes(twoVoices) << "later" << QStringList{multi};
  // Only a question is expected, no box: the file can be read to its end, and nothing but the
  // question tells the user that the lengths are wrong.
  QTest::newRow("running status") << bytes(smf::file(0, 96, {runningStatus({60, 62, 64, 65})})) << "label"
                                  << QStringList{QStringLiteral("Frage: „lied.mid“ wird so mit falschen Längen gelesen.") + offer};
  // Note 48 is C in octave 1 and 72 is C in octave 3, so the three octaves end at 83. A scale
  // starting at 86 is above them from its first note.
  QTest::newRow("high melody") << bytes(smf::file(0, 96, {scale(8, 86)})) << "label"
                               << QStringList{QStringLiteral("Frage: „lied.mid“ hat Noten außerhalb der drei Oktaven des Handys.") + offer};
  // The open's own box comes first, the question after it.
  QTest::newRow("scan fails: box, then question")
      << bytes(smf::file(1, 96, {scale(4, 60, 1), scale(4, 48, 2)})) << "label"
      << QStringList{QStringLiteral("Read beyond end of file."),
                     QStringLiteral("Frage: „lied.mid“ hat 2 Stimmen; das Handy braucht eine.") + offer};
  // No question follows the box here, as the text holds no song that could be prepared.
  QTest::newRow("no MIDI file") << QByteArray("Hallo, Welt\n") << "label"
                                << QStringList{QStringLiteral("Read beyond end of file.")};
}

void OfferTest::asksAfterTheOpen() {
  QFETCH(QByteArray, file);
  QFETCH(QString, via);
  QFETCH(QStringList, shown);
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("lied.mid"));
  gui::writeFile(path, file);
  Phone phone;
  if (via == QStringLiteral("label")) {
    // The answer has to be queued before the press, which runs the chooser and the open before it
    // returns.
    phone.chooser.answers << path;
    gui::press(phone.form->Label17);
  } else {
    // This call returns before the file is open, so the test waits for the first lines to reach
    // the list. The press above needs no such wait.
    phone.form->openFileLater(QFile::encodeName(path).toStdString());
    QVERIFY(QTest::qWaitFor([&] { return phone.form->listbox1->Lines.count() > 0; }));
  }
  QCOMPARE(phone.shown, shown);
  // The buttons stay empty in rows without a question, and then there is nothing to compare.
  if (!phone.buttons.isEmpty())
    QCOMPARE(phone.buttons, (QStringList{QStringLiteral("Melodie vorbereiten…"), QStringLiteral("Nein")}));
  // A cancelled chooser opens nothing and asks nothing.
  phone.shown.clear();
  phone.chooser.answers << std::nullopt;
  gui::press(phone.form->Label17);
  QCOMPARE(phone.shown, QStringList());
}

// One press runs the whole chain: choose the source, answer yes, save from the preparation dialog,
// open the saved file. The second open goes through the same check but must not ask again.
void OfferTest::yesPreparesAndOpensTheTune() {
  QTemporaryDir dir;
  const QString source = dir.filePath(QStringLiteral("Zwei.mid"));
  // Chords low down on channel 1, the tune on channel 2.
  const smf::Bytes chords = smf::cat({ev(0, {0x90, 48, 90}), ev(0, {0x90, 52, 90}), ev(384, {0x80, 48, 0}),
                                      ev(0, {0x80, 52, 0})});
  const smf::Bytes song = smf::file(1, 96, {chords, scale(6, 72, 1)});
  gui::writeFile(source, bytes(song));
  const QString target = dir.filePath(QStringLiteral("Zwei-handy.mid"));
  Phone phone(true);
  gui::ChooserScript& chooser = phone.chooser;
  // Used up in this order: the first answer goes to the chooser that opens, the second to the one
  // that saves.
  chooser.answers << source << target;
  QString voice;
  bool sawDialog = false;
  // Set before the press, which doesn't return until the modal dialog is closed; the timer fires
  // in the dialog's own event loop. If another widget or none is active, `sawDialog` stays false
  // and the test fails below.
  QTimer::singleShot(0, this, [&] {
    auto* dialog = qobject_cast<PrepareDialog*>(QApplication::activeModalWidget());
    if (!dialog) return;
    sawDialog = true;
    // Read before the click on save, after which the dialog may be gone.
    voice = dialog->voices()->currentItem()->text();
    QTest::mouseClick(dialog->saveButton(), Qt::LeftButton);
  });
  gui::press(phone.form->Label17);
  QVERIFY(sawDialog);
  // The file's suggested voice, saved beside the file, then open on the phone.
  QCOMPARE(voice, QString::fromStdString(mel::voiceLine(mel::readSong(song).voices[1], 2)));
  QCOMPARE(chooser.proposed.last(), target);
  QCOMPARE(phone.shown.size(), 1);  // asked once: the prepared file reads cleanly
  QCOMPARE(phone.form->openSong()->path(), QFile::encodeName(target).toStdString());
  // The expected file is made in memory from the same song, with voice 1 counted from 0, which is
  // the tune, and then scanned as the phone would scan it.
  const smf::Scan prepared = smf::scan(mel::writeMidi(mel::prepare(mel::readSong(song), {.voice = 1, .startNote = 1, .together = {}})));
  QVERIFY(!prepared.entries.empty());
  QCOMPARE(phone.entries().first(), QString::fromStdString(prepared.entries.front()));
  QCOMPARE(phone.form->Label15->Caption(), QString::fromStdString(prepared.entries.front()) + QLatin1Char('1'));
  // A fixed text besides the computed one, so that a mistake shared by the writer and the scan
  // would still show. Note 72 is C in octave 3, and the last 1 is the entry's number.
  QCOMPARE(phone.form->Label15->Caption(), QStringLiteral("C  3(1/4)1"));
}

void OfferTest::noLeavesTheOpenAsItWas() {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("lied.mid"));
  const smf::Bytes file = smf::file(1, 96, {scale(6), scale(4, 48, 1)});
  gui::writeFile(path, bytes(file));
  Phone phone(false);
  gui::ChooserScript& chooser = phone.chooser;
  chooser.answers << path;
  bool dialog = false;
  {
    // Bound to this scope: a check that never ran must not fire into a later test.
    QObject scope;
    // `dialog` stays false both when no event loop ran during the press and when one ran without a
    // modal widget.
    QTimer::singleShot(0, &scope, [&] { dialog = QApplication::activeModalWidget() != nullptr; });
    gui::press(phone.form->Label17);
  }
  QCOMPARE(phone.shown.size(), 1);
  QVERIFY(!dialog);
  // What the open alone makes of it.
  Converter converter;
  // The conversion is run a second time without a window, giving the list that the open should
  // have left behind.
  NoteList list;
  std::int32_t index = 0;
  convertFile(converter, QFile::encodeName(path).toStdString(), list, index);
  // The header is compared as well. It names the file, so both conversions need the same path.
  QCOMPARE(phone.form->listbox1->Lines.lines(), list.lines());
  QCOMPARE(phone.form->noteIndex(), 0);
  QCOMPARE(phone.form->Label15->Caption(), QString::fromStdString(entryDisplayText(list, 0)));
  QCOMPARE(phone.keys(), phone.keysOf(0));
  QCOMPARE(phone.form->openSong()->path(), QFile::encodeName(path).toStdString());
}

void OfferTest::windowFollowsThePreview() {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("lied.mid"));
  // Sharps and octave changes, so that the keys differ from entry to entry.
  gui::writeFile(path, bytes(smf::file(0, 96, {smf::line({{60, 96}, {73, 96}, {50, 96}, {66, 96}, {83, 96}})})));
  Phone phone;
  gui::ChooserScript& chooser = phone.chooser;
  chooser.answers << path;
  gui::press(phone.form->Label17);
  // Each step is awaited before the next click, as it needn't take effect at once. The user ends
  // at index 2, which the preview loop below leaves out, so the user's place can't be mistaken for
  // a previewed entry.
  for (int to : {1, 2}) {
    gui::click(phone.form->Label14);
    QVERIFY(QTest::qWaitFor([&] { return phone.form->noteIndex() == to; }));
  }
  // What the user sees before the preview; `stopped` has to bring back all three.
  const QString display = phone.form->Label15->Caption();
  const QStringList keys = phone.keys();
  const int barPosition = phone.form->bar->Position();

  TTonePlayer* preview = phone.form->TonePlayer1.get();
  for (int entry : {0, 1, 3, 4}) {
    // The test emits the player's signals itself, so the window's reaction is checked without
    // playing a sound.
    emit preview->entryStarted(entry);
    QCOMPARE(phone.form->Label15->Caption(), QString::fromStdString(entryDisplayText(phone.form->listbox1->Lines, entry)));
    QCOMPARE(phone.keys(), phone.keysOf(entry));
    QCOMPARE(phone.form->bar->Position(), entry);
    // Display, keys and bar move with the preview, but the index is the user's own place and must
    // stay.
    QCOMPARE(phone.form->noteIndex(), 2);
  }
  // An entry the list doesn't hold changes nothing.
  emit preview->entryStarted(9);
  // The list holds entries 0 to 4, so 9 is out of range and the display stays at 4, the last entry
  // previewed.
  QCOMPARE(phone.form->Label15->Caption(), QString::fromStdString(entryDisplayText(phone.form->listbox1->Lines, 4)));
  emit preview->stopped();
  QCOMPARE(phone.form->Label15->Caption(), display);
  QCOMPARE(phone.keys(), keys);
  QCOMPARE(phone.form->bar->Position(), barPosition);
  QCOMPARE(phone.form->noteIndex(), 2);
  // A step after the preview goes on from where the user was.
  gui::click(phone.form->Label14);
  // From 2 the step leads to 3. Had the preview moved the index to 4, this wait would run out.
  QVERIFY(QTest::qWaitFor([&] { return phone.form->noteIndex() == 3; }));
  QCOMPARE(phone.keys(), phone.keysOf(3));
}

// The class with `Q_OBJECT` is declared in a source file, not a header, so the generated .moc file
// has to be included after it.
NOTENLOTSE_TEST_ENTRY(OfferTest, tst_offer)
#include "tst_offer.moc"
