// The soak's cycle in one process on Qt's offscreen platform, without an X
// server: open, two steps, the preparation dialog
// opened and closed, the voice preview started and stopped, the keys
// copied, the PDF saved. Prints the heap in use (malloc's own count, exact
// to the byte) after a warm-up and every REPORT cycles, so that growth of a
// few bytes a cycle shows within seconds instead of the real soak's hours.
// Run as bench/soak/run.sh does, on a fresh home (no fonts cached, no
// settings) for figures that compare.
// Usage: notenlotse-bench-soak-cycles SONG.mid [CYCLES [WARM-UP [FEATURE [qt]]]]
//   FEATURE: all (default), open, prepare, preview, copy, pdf
//   qt: Qt's own file dialogs, answered as a user would, instead of a script
#include <malloc.h>

#include <QApplication>
#include <QClipboard>
#include <QFileDialog>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "PrepareDialog.h"
#include "helpers.h"

namespace {

// Answers the file dialog that is about to show with `path`, as typed and
// confirmed by a user.
void answerQtDialog(const QString& path) {
  QTimer::singleShot(0, [path] {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* dialog = qobject_cast<QFileDialog*>(w); dialog && dialog->isVisible()) {
        dialog->selectFile(path);
        static_cast<QDialog*>(dialog)->accept();  // QFileDialog::accept, as "Öffnen" does
        return;
      }
    answerQtDialog(path);
  });
}

// Closes the preparation dialog once it shows (after the file dialog before
// it, if any).
void closePreparation() {
  QTimer::singleShot(0, [] {
    if (auto* dialog = qobject_cast<PrepareDialog*>(QApplication::activeModalWidget())) dialog->reject();
    else closePreparation();
  });
}

long heapInUse() {
  malloc_trim(0);
  return static_cast<long>(mallinfo2().uordblks);
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  if (argc < 2) {
    std::fputs("Aufruf: notenlotse-bench-soak-cycles SONG.mid [CYCLES [WARM-UP [FEATURE]]]\n", stderr);
    return 2;
  }
  const QString song = QFile::decodeName(argv[1]);
  const int cycles = argc > 2 ? std::atoi(argv[2]) : 300;
  const int warmup = argc > 3 ? std::atoi(argv[3]) : 20;
  const std::string feature = argc > 4 ? argv[4] : "all";
  const bool qtDialogs = argc > 5 && std::string(argv[5]) == "qt";
  const auto doing = [&](const char* f) { return feature == "all" || feature == f; };
  QTemporaryDir dir;
  // Sound goes through FluidSynth's own thread as in the window, into
  // /dev/null: no sound device is needed.
  notenlotse::AudioOutput nowhere;
  nowhere.drivers = {"file"};
  nowhere.settings = {{"audio.file.name", "/dev/null"}, {"audio.file.type", "raw"}};
  gui::Windows w(QString(), nowhere);
  w.show();
  gui::ChooserScript* script = qtDialogs ? nullptr : &w.scriptChooser();
  const auto answer = [&](const QString& path) {
    if (script) script->answers << path;
    else answerQtDialog(path);
  };
  const auto cycle = [&] {
    if (doing("open")) {
      answer(song);
      gui::press(w.form1->Label17);
      w.time.advance(notenlotse::StepPacer::kPause);
      gui::press(w.form1->Label14);
      w.time.advance(notenlotse::StepPacer::kPause);
      gui::press(w.form1->Label14);
    }
    if (doing("prepare")) {
      answer(song);
      closePreparation();
      w.form1->CasingMenu1->PrepareAction->trigger();
    }
    if (doing("preview")) {
      w.form1->CasingMenu1->ListenAction->trigger();
      QCoreApplication::processEvents();
      w.form1->CasingMenu1->ListenAction->trigger();
    }
    if (doing("copy")) w.form1->CasingMenu1->CopyKeysAction->trigger();
    if (doing("pdf")) {
      QFile::remove(dir.filePath(QStringLiteral("lied.pdf")));
      answer(dir.filePath(QStringLiteral("lied.pdf")));
      w.form1->CasingMenu1->SavePdfAction->trigger();
    }
    QCoreApplication::processEvents();
  };
  for (int i = 0; i < warmup; ++i) cycle();
  const long start = heapInUse();
  std::printf("%6s %12s\n", "Zyklus", "Heap (Byte)");
  std::printf("%6d %12ld\n", 0, start);
  const int report = cycles >= 10 ? cycles / 10 : 1;
  for (int i = 1; i <= cycles; ++i) {
    cycle();
    if (i % report == 0 || i == cycles) std::printf("%6d %12ld\n", i, heapInUse());
  }
  const long growth = heapInUse() - start;
  std::printf("Zuwachs: %ld Byte in %d Zyklen, %.1f Byte je Zyklus; Fehlermeldungen: %lld\n", growth, cycles,
              static_cast<double>(growth) / cycles, static_cast<long long>(w.box.texts.size()));
  if (!w.box.texts.isEmpty()) std::printf("erste Fehlermeldung: %s\n", w.box.texts.first().toUtf8().constData());
  return 0;
}
