// "Öffne...": the chooser, the header, the four labels, the conversion, the
// display line and the keys, and what every kind of failure leaves behind.
#include <QAbstractItemView>
#include <QFileDialog>
#include <QLineEdit>
#include <QScopeGuard>
#include <QTimer>
#include <QtTest>
#include <filesystem>
#include <fstream>
#include <string>

#include "helpers.h"
#include "midi/NoteList.h"
#include "test_table.h"

using namespace notenlotse;

namespace {

// Takes the size along, as the files built here contain zero bytes.
QByteArray bytes(const gui::Bytes& b) {
  return QByteArray(reinterpret_cast<const char*>(b.data()), static_cast<qsizetype>(b.size()));
}

QStringList entries(const TForm1& f) {
  QStringList out;
  // The header lines are skipped. A failed open that wrote only the header therefore counts as no
  // entries.
  for (int k = kHeaderLines; k < f.listbox1->Lines.count(); ++k) out << QString::fromStdString(f.listbox1->Lines.line(k));
  return out;
}

// Caption and colour of the ten key labels, "C2:white" and so on.
QStringList keys(const TForm1& f) {
  QStringList out;
  // The order is that of `kStartKeys` and of the lists written out in the tests; a label moved
  // here would shift them all.
  for (const TLabel* l : {f.Label2, f.Label3, f.Label4, f.Label5, f.Label6, f.Label7, f.Label8, f.Label10, f.Label11,
                          f.Label12}) {
    const QColor c = l->FontColor();
    // Only exact colours get a name. Any other shade becomes "?", so it fails the comparison
    // instead of passing for a near one.
    const char* name = c == QColor(255, 0, 0) ? "red" : c == QColor(0, 255, 0) ? "lime" : c == Qt::white ? "white" : "?";
    out << l->Caption() + QLatin1Char(':') + QLatin1String(name);
  }
  return out;
}

// A scratch folder for names that aren't UTF-8, which QTemporaryDir
// can't remove: Qt sees them under other names.
struct RawFolder {
  // Must stay above `path`, whose initialiser reads it: members are set up in the order they are
  // declared.
  QTemporaryDir dir;
  std::string path = QFile::encodeName(dir.path()).toStdString();  // with a '/' added below

  RawFolder() { path += '/'; }
  // This body runs before `dir` is destroyed, so the oddly named files are already gone when
  // QTemporaryDir cleans up. The overload with an error code keeps a failed removal from throwing
  // out of the destructor.
  ~RawFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
  }

  // Creates `name` (bytes, relative to the folder) with `content`.
  void create(const std::string& name, const QByteArray& content) const {
    // Binary mode keeps the bytes as given. The stream is a temporary, so the file is closed at
    // the end of this statement and can be read right after.
    std::ofstream(path + name, std::ios::binary).write(content.constData(), content.size());
  }
  // Makes one level only. It has to run before `create` is given a name inside that folder.
  void createFolder(const std::string& name) const { std::filesystem::create_directory(path + name); }
};

// The keys before any entry was shown: octave 1 throughout and no key coloured.
const QStringList kStartKeys = {"C1:white", "D1:white", "E1:white", "F1:white", "G1:white",
                                "A1:white", "H1:white", "p:white",  "*:white",  "#:white"};

}  // namespace

class OpenTest : public QObject {
  Q_OBJECT
 private slots:
  void cancelAtStartChangesNothing();
  void opensAndShowsFirstEntry();
  void afterEarlierFile_data();
  void afterEarlierFile();
  void fileDialogTakesTypedMissingName();
  void fileDialogIsKeptAndShowsTheLastChoice();
  void choosersListEveryMidiName();
  void fileDialogOpensNameThatIsNotUtf8();
  void nameOnDisk_data();
  void nameOnDisk();
  void sampleMelody();
};

void OpenTest::cancelAtStartChangesNothing() {
  gui::Windows w;
  w.show();
  gui::ChooserScript& chooser = w.scriptChooser();
  gui::BoxRecorder& box = w.box;
  // An empty optional stands for a chooser that was cancelled.
  chooser.answers << std::nullopt;
  // The right button here, the middle one in the next test and the default elsewhere: each of them
  // has to bring up the chooser.
  gui::press(w.form1->Label17, Qt::RightButton);
  // Proves that the press reached the chooser. Without this, the checks for "nothing changed"
  // would also pass if the press had done nothing.
  QCOMPARE(chooser.runs, 1);
  QVERIFY(box.texts.isEmpty());
  QCOMPARE(w.form1->listbox1->Lines.count(), 0);
  for (auto* l : {w.form1->Label13, w.form1->Label14, w.form1->play, w.form1->Label9}) QVERIFY(!l->isVisible());
  QCOMPARE(w.form1->Label15->Caption(), QStringLiteral("0"));
  QCOMPARE(keys(*w.form1), kStartKeys);
  // Arrow keys still do nothing: no file has been opened.
  QTest::keyClick(w.form1.get(), Qt::Key_Right);
  // A step doesn't show at once, so time has to pass before an unchanged display means anything.
  w.time.settle();
  QCOMPARE(w.form1->Label15->Caption(), QStringLiteral("0"));
}

void OpenTest::opensAndShowsFirstEntry() {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("Lied mit Ümlaut.mid"));
  // With 60 as C in octave 2, 67 is seven semitones up, G in the same octave; 61 is Cis, and 48 is
  // C one octave down. The file name has spaces and an umlaut to check that the path arrives
  // unharmed.
  gui::writeFile(path, smf::scanMelody({67, 61, 48}));
  gui::Windows w;
  w.show();
  gui::ChooserScript& chooser = w.scriptChooser();
  gui::BoxRecorder& box = w.box;
  chooser.answers << path;
  gui::press(w.form1->Label17, Qt::MiddleButton);
  QVERIFY(box.texts.isEmpty());
  const NoteList& list = w.form1->listbox1->Lines;
  QCOMPARE(list.line(0), std::string("------NOTENLOTSE------"));
  QCOMPARE(QString::fromStdString(list.line(4)), QStringLiteral("Datei:") + path);
  QCOMPARE(entries(*w.form1), (QStringList{"G  2(1/4)", "Cis2(1/4)", "C  1(1/4)"}));
  QCOMPARE(w.form1->noteIndex(), 0);
  // The display is the entry with its number, counted from 1, put straight after it: "G  2(1/4)"
  // and "1".
  QCOMPARE(w.form1->Label15->Caption(), QStringLiteral("G  2(1/4)1"));
  // All seven note keys take on the entry's octave 2, while only G turns red. The last label
  // changes from "#" to "2x" in lime.
  QCOMPARE(keys(*w.form1), (QStringList{"C2:white", "D2:white", "E2:white", "F2:white", "G2:red", "A2:white",
                                        "H2:white", "p:white", "*:white", "2x:lime"}));
  for (auto* l : {w.form1->Label13, w.form1->Label14, w.form1->play, w.form1->Label9}) QVERIFY(l->isVisible());
  QCOMPARE(w.form1->bar->Position(), 0);
  QCOMPARE(w.form1->OpenDialog1->FileName, path);
}

// Each row opens its file after an earlier file was opened and stepped to
// its third entry ("E  2(1/4)3", bar at 2).
void OpenTest::afterEarlierFile_data() {
  QTest::addColumn<QString>("kind");  // file, cancel, missing, missingFolder, folder
  QTest::addColumn<QByteArray>("content");
  QTest::addColumn<QString>("box");
  QTest::addColumn<QStringList>("entries");
  QTest::addColumn<int>("noteIndex");
  QTest::addColumn<QString>("display");
  // True where the keys must look as they did before the second open. If false, the keys aren't
  // compared.
  QTest::addColumn<bool>("keysKept");

  // What the earlier melody 60, 62, 64, 67 converts to; a cancelled chooser must leave exactly
  // this.
  const QStringList before = {"C  2(1/4)", "D  2(1/4)", "E  2(1/4)", "G  2(1/4)"};
  const QString kept = QStringLiteral("E  2(1/4)3");
  const QString eof = QStringLiteral("Read beyond end of file.");
  QTest::newRow("cancel") << "cancel" << QByteArray() << "" << before << 2 << kept << true;
  // The open fails, yet the list loses its entries while index, display and keys stay at the
  // earlier third entry. The rows up to the one shorter than 14 bytes share this result.
  QTest::newRow("typed name of a missing file") << "missing" << QByteArray() << "File not found." << QStringList()
                                                << 2 << kept << true;
  QTest::newRow("missing folder") << "missingFolder" << QByteArray() << "Invalid filename." << QStringList() << 2
                                  << kept << true;
  QTest::newRow("a folder") << "folder" << QByteArray() << "File access denied." << QStringList() << 2 << kept
                            << true;
  // The length 11 is given because the literal contains zero bytes. The file ends too early for
  // the index to be reset, so it stays 2; all later rows get past that point and expect 0.
  QTest::newRow("shorter than 14 bytes") << "file" << QByteArray("MThd\0\0\0\6\0\0\0", 11) << eof << QStringList()
                                         << 2 << kept << true;
  // Channel 2 uses 0x91 and 0x81, so the search for 0x90 runs off the end of the file. The index
  // is already 0 by then, but without an entry the display stays as it was.
  QTest::newRow("no byte 0x90: notes on channel 2")
      << "file" << bytes(smf::headerless(96, {0x91, 60, 0x64, 0x60, 0x81, 60, 0x40, 0x00})) << eof << QStringList() << 0
      << kept << true;
  // The 0x90 is found, but nothing follows it. This counts as a normal end: no box and no entries.
  QTest::newRow("only byte 0x90 is the last") << "file" << bytes(smf::headerless(96, {0x00, 0xC0, 0x00, 0x90})) << ""
                                              << QStringList() << 0 << kept << true;
  // Two full notes: 0x60 is 96 ticks, a quarter at 96 per quarter, and 0x30 is 48, an eighth. The
  // file stops where the next delta time would be, so the box appears, but both entries read so
  // far are kept and the display isn't renewed.
  QTest::newRow("ends right after a note-off")
      << "file" << bytes(smf::headerless(96, {0x90, 72, 0x64, 0x60, 0x80, 72, 0x40, 0x90, 74, 0x64, 0x30, 0x80, 74, 0x40}))
      << eof << QStringList{"C  3(1/4)", "D  3(1/8)"} << 0 << kept << true;
  // The one row where everything is replaced: list, index, display and keys.
  QTest::newRow("new melody") << "file" << bytes(smf::scanMelody({60, 72})) << "" << QStringList{"C  2(1/4)", "C  3(1/4)"}
                              << 0 << "C  2(1/4)1" << false;
  // A raw key name of one digit has no octave digit for the keys to read:
  // the display shows the entry, the keys keep what they showed.
  QTest::newRow("first entry without octave digit")
      << "file" << bytes(smf::scanMelody({5, 60})) << "'(' is not a valid integer value."
      << QStringList{"? 5(1/4)", "C  2(1/4)"} << 0 << "? 5(1/4)1" << true;
}

void OpenTest::afterEarlierFile() {
  QFETCH(QString, kind);
  QFETCH(QByteArray, content);
  QFETCH(QString, box);
  QFETCH(QStringList, entries);
  QFETCH(int, noteIndex);
  QFETCH(QString, display);
  QFETCH(bool, keysKept);

  QTemporaryDir dir;
  const QString earlier = dir.filePath(QStringLiteral("vorher.mid"));
  gui::writeFile(earlier, smf::scanMelody({60, 62, 64, 67}));
  gui::Windows w;
  w.show();
  TForm1& f = *w.form1;
  gui::ChooserScript& chooser = w.scriptChooser();
  gui::BoxRecorder& boxes = w.box;
  chooser.answers << earlier;
  gui::press(f.Label17);
  QTest::keyClick(&f, Qt::Key_Right);
  QTest::keyClick(&f, Qt::Key_Right);
  // The two key presses only show once the pause of the step pacer has passed, so the test moves
  // its clock on by that much.
  w.time.advance(notenlotse::StepPacer::kPause);
  QCOMPARE(f.Label15->Caption(), QStringLiteral("E  2(1/4)3"));
  QCOMPARE(f.bar->Position(), 2);
  // Taken after the steps, so "kept" means the keys of the third entry, not those of the first.
  const QStringList keysBefore = keys(f);
  const int linesBefore = f.listbox1->Lines.count();

  QString path;
  if (kind == QLatin1String("file")) {
    path = dir.filePath(QStringLiteral("neu.mid"));
    gui::writeFile(path, content);
  } else if (kind == QLatin1String("missing")) {
    // Nothing is written under this name, so the open itself has to find the file missing.
    path = dir.filePath(QStringLiteral("fehlt.mid"));
  } else if (kind == QLatin1String("missingFolder")) {
    path = dir.filePath(QStringLiteral("kein Ordner/fehlt.mid"));
  } else if (kind == QLatin1String("folder")) {
    // The folder itself is chosen as if it were a file.
    path = dir.path();
  }
  if (kind == QLatin1String("cancel")) {
    chooser.answers << std::nullopt;
  } else {
    chooser.answers << path;
  }
  gui::press(f.Label17);

  // An empty column means that no box at all may appear, which differs from one box with an empty
  // text.
  QCOMPARE(boxes.texts, box.isEmpty() ? QStringList() : QStringList{box});
  if (!box.isEmpty()) QCOMPARE(boxes.captions, QStringList{QStringLiteral("Notenlotse")});
  // A cancel leaves list, file name and bar alone. Every other kind, even one that fails, writes a
  // new header naming the new path and sets the bar to 0, also where the index stays 2.
  if (kind == QLatin1String("cancel")) {
    QCOMPARE(f.listbox1->Lines.count(), linesBefore);
    QCOMPARE(f.OpenDialog1->FileName, earlier);
    QCOMPARE(f.bar->Position(), 2);
  } else {
    QCOMPARE(QString::fromStdString(f.listbox1->Lines.line(4)), QStringLiteral("Datei:") + path);
    QCOMPARE(f.bar->Position(), 0);
  }
  // The fetched column `entries` hides the helper of that name; the leading `::` reaches the
  // function.
  QCOMPARE(::entries(f), entries);
  QCOMPARE(f.noteIndex(), noteIndex);
  QCOMPARE(f.Label15->Caption(), display);
  if (keysKept) QCOMPARE(keys(f), keysBefore);
  // The earlier open made these visible, and a later failure doesn't hide them again.
  for (auto* l : {f.Label13, f.Label14, f.play, f.Label9}) QVERIFY(l->isVisible());
}

void OpenTest::fileDialogTakesTypedMissingName() {
  // The real chooser: a name typed without extension gets ".mid" and is
  // taken although no such file exists; opening it is what fails.
  QTemporaryDir dir;
  gui::Windows w;
  w.show();
  gui::BoxRecorder& box = w.box;
  bool typed = false;
  // Armed before the press, which blocks in the dialog until it closes. The timer then fires
  // inside the dialog's event loop.
  QTimer::singleShot(0, [&] {
    auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    QVERIFY(dialog);
    QCOMPARE(dialog->nameFilters(), QStringList{QStringLiteral("Midi-Dateien (*.mid *.midi *.kar)")});
    QCOMPARE(dialog->defaultSuffix(), QStringLiteral("mid"));
    // The name Qt gives the input line in its own dialog. A native system dialog would have no
    // such child.
    auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    QVERIFY(name);
    // Typed without an extension on purpose, so that the default suffix has to add ".mid".
    name->setText(dir.filePath(QStringLiteral("neue Datei")));
    typed = true;
    // Queued, so the dialog closes after this function has returned and not while it is still
    // being used here.
    QMetaObject::invokeMethod(dialog, "accept", Qt::QueuedConnection);
  });
  gui::press(w.form1->Label17);
  // A check that fails inside the timer's function leaves only that function, so the test confirms
  // here that it ran to the end.
  QVERIFY(typed);
  QCOMPARE(w.form1->OpenDialog1->FileName, dir.filePath(QStringLiteral("neue Datei.mid")));
  QCOMPARE(box.texts, QStringList{QStringLiteral("File not found.")});
  // The failed open leaves the header but no entries, and the name stays in the dialog all the
  // same.
  QCOMPARE(w.form1->listbox1->Lines.count(), kHeaderLines);
}

// The files a real chooser offers in `folder`: those it shows and lets be
// picked, sorted; empty until it has read the folder.
QStringList offered(QFileDialog& dialog, const QString& folder) {
  dialog.setDirectory(folder);
  auto* view = dialog.findChild<QAbstractItemView*>(QStringLiteral("listView"));
  // A text that matches no expected list, so a missing view shows up in the failure message as
  // something other than an empty folder.
  if (!view) return {QStringLiteral("keine Liste")};
  const QAbstractItemModel* model = view->model();
  // The rows to count are those below the folder shown; counting from the model's top would give
  // the file system's root.
  const QModelIndex root = view->rootIndex();
  QStringList names;
  for (int row = 0; row < model->rowCount(root); ++row) {
    const QModelIndex index = model->index(row, 0, root);
    // Depending on its settings, Qt's file model either drops names that don't match the filter or
    // shows them disabled, so only enabled rows count as offered.
    if (model->flags(index) & Qt::ItemIsEnabled) names << index.data().toString();
  }
  // Makes the result independent of how the view sorts.
  names.sort();
  return names;
}

void OpenTest::choosersListEveryMidiName() {
  // Karaoke files and the long extension are songs too: the window's chooser
  // and the preparation dialog's list them, and nothing else.
  QTemporaryDir dir;
  // All five files have the same content, so only the name can decide. The ".bak" one checks that
  // ".mid" in the middle of a name isn't enough.
  for (const char* name : {"lied.mid", "lied.midi", "lied.kar", "notiz.txt", "lied.mid.bak"})
    gui::writeFile(dir.filePath(QLatin1String(name)), smf::scanMelody({60, 62}));
  // Already in the sorted order that `offered` returns.
  const QStringList songs{QStringLiteral("lied.kar"), QStringLiteral("lied.mid"), QStringLiteral("lied.midi")};
  gui::Windows w;
  w.show();
  int looked = 0;
  // Arms a single look, so it has to be called once before each dialog.
  const auto lookAndCancel = [&] {
    QTimer::singleShot(0, [&] {
      auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
      QVERIFY(dialog);
      // Closed whatever the look finds, or the press would never return.
      const auto close = qScopeGuard([dialog] { QMetaObject::invokeMethod(dialog, "reject", Qt::QueuedConnection); });
      // The dialog reads the folder in the background. The macro calls `offered` again and again
      // until the list is complete or time runs out.
      QTRY_COMPARE(offered(*dialog, dir.path()), songs);
      ++looked;
    });
  };
  lookAndCancel();
  gui::press(w.form1->Label17);
  QCOMPARE(looked, 1);
  lookAndCancel();
  // The preparation starts with a chooser of its own, and cancelling that ends it without a box.
  w.form1->CasingMenu1->PrepareAction->trigger();
  QCOMPARE(looked, 2);
  QVERIFY(w.box.texts.isEmpty());
}

void OpenTest::fileDialogIsKeptAndShowsTheLastChoice() {
  // One dialog for every run: each starts at the file chosen last, whatever
  // was typed into a run that was cancelled.
  QTemporaryDir dir;
  gui::Windows w;
  w.show();
  gui::BoxRecorder& box = w.box;
  const QString chosen = dir.filePath(QStringLiteral("erste.mid"));
  QList<QFileDialog*> dialogs;
  QStringList shown;
  // Runs the dialog once: notes what it shows, types `text`, then accepts or cancels.
  const auto run = [&](const QString& text, bool accept) {
    QTimer::singleShot(0, [&, text, accept] {
      auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
      QVERIFY(dialog);
      auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
      QVERIFY(name);
      dialogs << dialog;
      // Noted before the new text goes in, so it is what the dialog proposed. `filePath` returns
      // an absolute name unchanged and puts the folder before a bare one.
      shown << dialog->directory().filePath(name->text());
      name->setText(text);
      QMetaObject::invokeMethod(dialog, accept ? "accept" : "reject", Qt::QueuedConnection);
    });
    gui::press(w.form1->Label17);
  };

  // No such file exists, so this run causes the one "File not found." checked at the end. The
  // choice is remembered even so.
  run(chosen, true);
  QCOMPARE(w.form1->OpenDialog1->FileName, chosen);
  const int lines = w.form1->listbox1->Lines.count();
  // Types a different name and cancels; neither the remembered name nor the list may change.
  run(dir.filePath(QStringLiteral("andere.mid")), false);
  QCOMPARE(w.form1->OpenDialog1->FileName, chosen);
  QCOMPARE(w.form1->listbox1->Lines.count(), lines);
  // Run only to see what the dialog proposes after a cancel: the chosen file, not the name typed
  // last.
  run(chosen, false);
  QCOMPARE(dialogs.size(), 3);
  // Equal pointers show that the dialog was kept and not built again.
  QCOMPARE(dialogs[1], dialogs[0]);
  QCOMPARE(dialogs[2], dialogs[0]);
  // The first run is left out, since nothing had been chosen before it.
  QCOMPARE(shown.mid(1), (QStringList{chosen, chosen}));
  QCOMPARE(dialogs[0]->nameFilters(), QStringList{QStringLiteral("Midi-Dateien (*.mid *.midi *.kar)")});
  QCOMPARE(dialogs[0]->defaultSuffix(), QStringLiteral("mid"));
  QCOMPARE(box.texts, QStringList{QStringLiteral("File not found.")});
}

void OpenTest::fileDialogOpensNameThatIsNotUtf8() {
  // A file given by its bytes (argument, drop) is what the dialog proposes
  // next, shown by Qt with U+FFFD for its odd byte; taking the proposal
  // opens the same file again (as written, "File not found.").
  const RawFolder folder;
  // A lone 0xE9 followed by a dot isn't valid UTF-8, so a QString can't carry this name unchanged.
  const std::string path = folder.path + "caf\xE9.mid";
  folder.create("caf\xE9.mid", bytes(smf::scanMelody({67, 61, 48})));
  gui::Windows w;
  w.show();
  gui::BoxRecorder& box = w.box;
  w.form1->openFile(path);
  QCOMPARE(entries(*w.form1).size(), 3);
  QString proposed;
  QTimer::singleShot(0, [&] {
    auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    QVERIFY(dialog);
    // `value(0)` gives an empty string if nothing is selected, where an index would go out of
    // bounds; the comparison below then fails cleanly.
    proposed = dialog->selectedFiles().value(0);
    QMetaObject::invokeMethod(dialog, "accept", Qt::QueuedConnection);
  });
  gui::press(w.form1->Label17);
  QCOMPARE(proposed, folder.dir.filePath(QStringLiteral("caf\uFFFD.mid")));
  // Compares the bytes on disk, not the name as shown: the proposal with U+FFFD has to lead back
  // to 0xE9.
  QCOMPARE(w.form1->openSong()->path(), path);
  QVERIFY(box.texts.isEmpty());
  QCOMPARE(entries(*w.form1).size(), 3);
}

void OpenTest::nameOnDisk_data() {
  QTest::addColumn<QString>("shown");
  // Whether the last part of the path is looked up on disk too, as for a file to open. A name to
  // save under passes false; its folders are looked up either way.
  QTest::addColumn<bool>("lastToo");
  QTest::addColumn<QByteArray>("onDisk");
  // In a folder holding "Lied.mid", "caf\xE9.mid", "\xFE/lied.mid",
  // "zwei\xE8.mid" and "zwei\xE9.mid".
  const QString bad = QStringLiteral("\uFFFD");
  QTest::newRow("UTF-8 name as it is") << QStringLiteral("Lied.mid") << true << QByteArray("Lied.mid");
  QTest::newRow("odd byte in the file's name") << "caf" + bad + ".mid" << true << QByteArray("caf\xE9.mid");
  QTest::newRow("odd byte in a folder's name") << bad + "/lied.mid" << true << QByteArray("\xFE/lied.mid");
  // "caf\xE9.mid" exists and looks the same, but a new name must not turn into that file. U+FFFD
  // is written as its UTF-8 bytes EF BF BD.
  QTest::newRow("a new name to save under is new") << "caf" + bad + ".mid" << false << QByteArray("caf\xEF\xBF\xBD.mid");
  QTest::newRow("folder found for a new name") << bad + "/neu.pdf" << false << QByteArray("\xFE/neu.pdf");
  // 0xE8 and 0xE9 are both shown as U+FFFD, so two files fit and neither is picked; the name stays
  // as given.
  QTest::newRow("two entries look alike") << "zwei" + bad + ".mid" << true << QByteArray("zwei\xEF\xBF\xBD.mid");
  QTest::newRow("no such entry") << "fehlt" + bad + ".mid" << true << QByteArray("fehlt\xEF\xBF\xBD.mid");
}

void OpenTest::nameOnDisk() {
  QFETCH(QString, shown);
  QFETCH(bool, lastToo);
  QFETCH(QByteArray, onDisk);
  const RawFolder folder;
  for (const char* name : {"Lied.mid", "caf\xE9.mid", "zwei\xE8.mid", "zwei\xE9.mid"}) folder.create(name, "x");
  // The folder has to exist before the next line puts a file into it.
  folder.createFolder("\xFE");
  folder.create("\xFE/lied.mid", "x");
  // The expected path starts with the folder's raw bytes, and both sides are compared as bytes,
  // since a QString would blur the very difference under test.
  QCOMPARE(QByteArray::fromStdString(TOpenDialog::onDisk(folder.dir.filePath(shown), lastToo)),
           QByteArray::fromStdString(folder.path) + onDisk);
}

void OpenTest::sampleMelody() {
  // The melody that comes with the program converts without an error and
  // fills the display and the keys.
  const QString sample = qEnvironmentVariable("NOTENLOTSE_SAMPLE");
  // The sample's path comes from the environment, so a missing setting or file fails here and not
  // later as a puzzling box.
  QVERIFY(QFile::exists(sample));
  gui::Windows w;
  w.show();
  gui::ChooserScript& chooser = w.scriptChooser();
  gui::BoxRecorder& box = w.box;
  chooser.answers << sample;
  gui::press(w.form1->Label17);
  QVERIFY(box.texts.isEmpty());
  QVERIFY(w.form1->listbox1->Lines.count() > kHeaderLines);
  // The expected text is taken from the converted list itself, so the test holds for whatever
  // melody the sample contains.
  QCOMPARE(w.form1->Label15->Caption(), QString::fromStdString(entryDisplayText(w.form1->listbox1->Lines, 0)));
  QVERIFY(keys(*w.form1).filter(QStringLiteral(":red")).size() == 1);
}

NOTENLOTSE_TEST_ENTRY(OpenTest, tst_open)
#include "tst_open.moc"
