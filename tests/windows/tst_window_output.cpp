// "Play" and "Print" on the phone face: "Play" wired to the play press, with
// the real player rendered by hand, and the error boxes of both.
#include <QMenu>
#include <QtTest>
#include <filesystem>
#include <string>

#include "audio.h"
#include "helpers.h"
#include "reads.h"
#include "smf.h"
#include "midi/NoteList.h"
#include "sound/PressPlay.h"
#include "sound/TonePlayer.h"
#include "test_table.h"

using namespace notenlotse;

class WindowOutputTest : public QObject {
  Q_OBJECT
 private slots:
  void playPressThroughTheWindow();
  void playTurnsDownAHugeFileUnread();
  void printWithoutDefaultPrinterShowsTheMessage();
  void listenPlaysTheNoteListUntilSomethingElseHappens();
};

using audio::render;

// What a press does in each state is the play press's own test; through the
// window: every button of "Play" plays and stops the file chosen with
// "Öffne...", and a failure goes to the box.
void WindowOutputTest::playPressThroughTheWindow() {
  QTemporaryDir dir;
  const std::string a = (dir.path() + "/a.mid").toStdString();
  songs::writeFile(a, songs::midiFile(songs::noteRestNote()));

  ManualOutput output;
  AudioOutput manual;
  manual.manual = &output;
  gui::Windows w({}, manual);
  gui::ChooserScript& chooser = w.scriptChooser();
  gui::BoxRecorder& box = w.box;
  TMediaPlayer& player = *w.form1->MediaPlayer1;
  TLabel* play = w.form1->play;
  w.show();

  chooser.answers << QString::fromStdString(a);
  gui::press(w.form1->Label17);
  QVERIFY(play->isVisible());
  QCOMPARE(play->Caption(), QStringLiteral("Play"));

  gui::press(play, Qt::RightButton);
  QCOMPARE(play->Caption(), QStringLiteral("Stop"));
  QCOMPARE(player.Mode(), TMPModes::mpPlaying);
  QCOMPARE(player.FileName(), a);
  QVERIFY(render(output, player, 0.4).peak(0.05, 0.4) > audio::kNote);

  gui::press(play, Qt::MiddleButton);
  QCOMPARE(play->Caption(), QStringLiteral("Play"));
  QCOMPARE(player.Mode(), TMPModes::mpStopped);

  // "Play" sounds what the open read: the file gone since changes nothing.
  std::filesystem::remove(a);
  gui::press(play);
  QCOMPARE(player.Mode(), TMPModes::mpPlaying);
  QVERIFY(render(output, player, 0.4).peak(0.05, 0.4) > audio::kNote);
  gui::press(play);
  QVERIFY(box.texts.isEmpty());

  // A file that was gone when it was opened: its box, then Play's own.
  chooser.answers << QString::fromStdString(a);
  gui::press(w.form1->Label17);
  QCOMPARE(box.texts.size(), 1);
  gui::press(play);
  QCOMPARE(box.texts.mid(1), QStringList{QString::fromStdString("Die Datei „" + a + "“ wurde nicht gefunden.")});
  QCOMPARE(box.captions.mid(1), QStringList{QStringLiteral("Notenlotse")});
  QCOMPARE(play->Caption(), QStringLiteral("Play"));
  QCOMPARE(player.Mode(), TMPModes::mpNotReady);
}

// A song padded to a gigabyte is turned down unread when it is opened, and
// "Play" then answers at once with the box instead of reading it.
void WindowOutputTest::playTurnsDownAHugeFileUnread() {
  QTemporaryDir dir;
  const std::string song = (dir.path() + "/gross.mid").toStdString();
  songs::writeFile(song, songs::midiFile(songs::noteRestNote()));

  ManualOutput output;
  AudioOutput manual;
  manual.manual = &output;
  gui::Windows w({}, manual);
  gui::ChooserScript& chooser = w.scriptChooser();
  gui::BoxRecorder& box = w.box;
  w.show();
  chooser.answers << QString::fromStdString(song) << QString::fromStdString(song);
  gui::press(w.form1->Label17);
  QVERIFY(reads::padTo(song, std::uint64_t{1} << 30));

  const std::uint64_t before = reads::soFar();
  gui::press(w.form1->Label17);
  QCOMPARE(box.texts.size(), 1);
  box.texts.clear();
  gui::press(w.form1->play);
  QVERIFY2(reads::soFar() - before < (std::uint64_t{1} << 20), "the file was read");
  QCOMPARE(box.texts, QStringList{QString::fromStdString(
                          "Die Datei „" + song + "“ ist mit 1024 MB zu groß für eine MIDI-Datei; mehr als 16 MB hat kein Lied.")});
  QCOMPARE(w.form1->play->Caption(), QStringLiteral("Play"));
  QCOMPARE(w.form1->MediaPlayer1->Mode(), TMPModes::mpNotReady);
}

void WindowOutputTest::printWithoutDefaultPrinterShowsTheMessage() {
  // CMakeLists.txt points CUPS at a server that isn't there.
  QTemporaryDir dir;
  const std::string a = (dir.path() + "/a.mid").toStdString();
  songs::writeFile(a, songs::midiFile(songs::noteRestNote()));
  gui::Windows w;
  gui::ChooserScript& chooser = w.scriptChooser();
  gui::BoxRecorder& box = w.box;
  chooser.answers << QString::fromStdString(a);
  gui::press(w.form1->Label17);
  const auto lines = w.form1->listbox1->Lines.lines();
  const QString display = w.form1->Label15->Caption();
  gui::press(w.form1->Label9);
  QCOMPARE(box.texts, QStringList{QStringLiteral("There is no default printer currently selected.")});
  QCOMPARE(w.form1->listbox1->Lines.lines(), lines);
  QCOMPARE(w.form1->Label15->Caption(), display);
}

void WindowOutputTest::listenPlaysTheNoteListUntilSomethingElseHappens() {
  QTemporaryDir dir;
  const std::string a = (dir.path() + "/a.mid").toStdString();
  const std::string b = (dir.path() + "/b.mid").toStdString();
  songs::writeFile(a, songs::midiFile(songs::noteRestNote()));
  songs::writeFile(b, songs::midiFile({{67, 0.0, 0.5}}));
  ManualOutput output;
  AudioOutput manual;
  manual.manual = &output;
  gui::Windows w({}, manual);
  gui::ChooserScript& chooser = w.scriptChooser();
  gui::BoxRecorder& box = w.box;
  TTonePlayer& preview = *w.form1->TonePlayer1;
  TForm1& f = *w.form1;
  w.show();
  chooser.answers << QString::fromStdString(a);
  gui::press(f.Label17);
  QCOMPARE(f.Label15->Caption(), QStringLiteral("C  3(1/4)1"));
  const auto entryText = [&] {
    f.popupContextMenu(f.mapToGlobal(QPoint(140, 100)));
    const QString text = f.CasingMenu1->ListenAction->text();
    f.contextMenu()->hide();
    return text;
  };
  QCOMPARE(entryText(), QStringLiteral("Notenliste anhören"));

  // The whole list in its time: the note, the pause, the note, then the end.
  f.CasingMenu1->ListenAction->trigger();
  QVERIFY(preview.Playing());
  QCOMPARE(entryText(), QStringLiteral("Anhören beenden"));
  audio::Sound s = render(output, preview.player(), 0.8);
  // The display follows the sounding entry: the pause now.
  const QString pause = QString::fromStdString(entryDisplayText(f.listbox1->Lines, 1));
  QVERIFY(pause != QStringLiteral("C  3(1/4)1"));
  QTRY_COMPARE(f.Label15->Caption(), pause);
  QCOMPARE(f.noteIndex(), 0);
  s.append(render(output, preview.player(), 1.6).samples);
  const float note = s.peak(0.05, 0.45);
  QVERIFY(note > audio::kNote);
  QVERIFY(s.peak(0.7, 1.45) < note / 20);
  QVERIFY(s.peak(1.55, 1.95) > audio::kNote);
  QVERIFY(!preview.Playing());
  QCOMPARE(entryText(), QStringLiteral("Notenliste anhören"));
  // Once it has ended the step display is back where it was.
  QTRY_COMPARE(f.Label15->Caption(), QStringLiteral("C  3(1/4)1"));
  QCOMPARE(f.noteIndex(), 0);

  // Whatever stops it: a second click, "Play", a new file, "Exit".
  const auto stoppedBy = [&](const char* what, const std::function<void()>& action) {
    f.CasingMenu1->ListenAction->trigger();
    QVERIFY2(preview.Playing(), what);
    render(output, preview.player(), 0.2);
    action();
    QVERIFY2(!preview.Playing(), what);
    QVERIFY2(render(output, preview.player(), 0.2).lastSound(0) < 0, what);
  };
  stoppedBy("second click", [&] { f.CasingMenu1->ListenAction->trigger(); });
  stoppedBy("Play", [&] { gui::press(f.play); });
  QCOMPARE(f.MediaPlayer1->Mode(), TMPModes::mpPlaying);
  // and the other way round: the song stops for the list, "Stop" stays
  f.CasingMenu1->ListenAction->trigger();
  QCOMPARE(f.MediaPlayer1->Mode(), TMPModes::mpStopped);
  QCOMPARE(f.play->Caption(), QStringLiteral("Stop"));
  f.CasingMenu1->ListenAction->trigger();
  stoppedBy("new file", [&] {
    chooser.answers << QString::fromStdString(b);
    gui::press(f.Label17);
  });
  stoppedBy("Exit", [&] { gui::press(f.Label18); });
  QVERIFY(box.texts.isEmpty());
}

NOTENLOTSE_TEST_ENTRY(WindowOutputTest, tst_window_output)
#include "tst_window_output.moc"
