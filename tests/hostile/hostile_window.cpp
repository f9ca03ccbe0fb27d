// The window's side of the hostile cases, on Qt's offscreen platform: each
// action runs as the user would start it, and what the window then shows
// is printed for hostile_test.sh to judge.
//
//   hostile_window open PATH             the name given as bytes (argument)
//   hostile_window drop PATH             a file dropped on the phone
//   hostile_window prepare SOURCE TARGET "Melodie vorbereiten…", saved as TARGET
//   hostile_window pdf SOURCE TARGET     SOURCE opened, its PDF saved as TARGET
//   hostile_window ask PATH              opened, the question after opening
//                                        answered yes, the preparation dialog
//                                        closed once it shows its voices
//
// Prints "box: TEXT" for every error box, then "entries: N" and
// "chosen: PATH" (the path "Play" and "Print" would take); for ask also
// "question: TEXT", "voices: ROWS" and "last voice: TEXT" (the list's last
// row).
#include <QApplication>
#include <QListWidget>
#include <QMimeData>
#include <QPushButton>
#include <QTimer>
#include <QUrl>
#include <cstdio>
#include <cstring>
#include <string>

#include "PrepareDialog.h"
#include "desktop/QuitOnSignals.h"
#include "helpers.h"
#include "midi/NoteList.h"
#include "widgets/FileDrop.h"

namespace {

QString name(const char* bytes) { return QFile::decodeName(bytes); }

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  // As start-up does: signals quit the loop, an overlong write fails.
  const notenlotse::QuitOnSignals quitOnSignals;
  if (argc < 3) return 2;
  const std::string action = argv[1];
  // Yes to the question, and the dialog it leads to looked at and closed.
  const auto answer = [](const QString& text, const QString&, const QString&) {
    std::printf("question: %s\n", text.toUtf8().constData());
    QTimer::singleShot(0, [] {
      if (auto* dialog = qobject_cast<PrepareDialog*>(QApplication::activeModalWidget())) {
        const QListWidget* voices = dialog->voices();
        std::printf("voices: %d\n", voices->count());
        if (voices->count() > 0)
          std::printf("last voice: %s\n", voices->item(voices->count() - 1)->text().toUtf8().constData());
        dialog->reject();
      }
    });
    return true;
  };
  gui::Windows w(QString(), {}, action == "ask" ? notenlotse::TQuestionBox::Asker(answer) : nullptr);
  gui::BoxRecorder& boxes = w.box;
  gui::ChooserScript& chooser = w.scriptChooser();
  // As start-up and a drop do it: errors go to the box.
  const auto open = [&](const std::string& path) {
    w.form1->openFileLater(path);
    QCoreApplication::processEvents();
  };
  if (action == "open" || action == "ask") {
    open(argv[2]);
  } else if (action == "drop") {
    QMimeData data;
    // The address as a file manager writes it: the name's bytes, escaped.
    data.setData(QStringLiteral("text/uri-list"),
                 "file://" + QByteArray(argv[2]).toPercentEncoding("/") + "\r\n");
    const std::optional<std::string> dropped = notenlotse::droppedFile(&data);
    if (!dropped) {
      std::puts("dropped: nothing");
      return 0;
    }
    open(*dropped);
  } else if (action == "prepare" && argc == 4) {
    chooser.answers << name(argv[2]) << name(argv[3]);
    QTimer::singleShot(0, [] {
      if (auto* dialog = qobject_cast<PrepareDialog*>(QApplication::activeModalWidget())) {
        dialog->saveButton()->click();
        // A refusal leaves the dialog open.
        if (dialog->isVisible()) dialog->reject();
      }
    });
    w.form1->CasingMenu1->PrepareAction->trigger();
  } else if (action == "pdf" && argc == 4) {
    open(argv[2]);
    chooser.answers << name(argv[3]);
    w.form1->CasingMenu1->SavePdfAction->trigger();
  } else {
    return 2;
  }
  for (const QString& text : boxes.texts) std::printf("box: %s\n", text.toUtf8().constData());
  std::printf("entries: %d\n", notenlotse::entryCount(w.form1->listbox1->Lines));
  std::printf("chosen: %s\n", w.form1->openSong() ? w.form1->openSong()->path().c_str() : "");
  return 0;
}
