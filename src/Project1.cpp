// Start-up: the application, its title, the main window and then the hidden
// help window, and the event loop until the main window closes.
#include <QApplication>
#include <cstdio>
#include <memory>
#include <vector>

#include "CommandLine.h"
#include "Unit1.h"
#include "Unit4.h"
#include "desktop/Fonts.h"
#include "desktop/FramesInRequests.h"
#include "desktop/KeptIconStyle.h"
#include "desktop/NoSettings.h"
#include "desktop/QtGerman.h"
#include "desktop/QuitOnSignals.h"
#include "skin/FacePicture.h"
#include "widgets/QtStepTimer.h"

int main(int argc, char* argv[]) {
  if (const auto status = notenlotse::answerCommandLine(argc, argv)) return *status;
  notenlotse::FramesInRequests framesInRequests;
  // After "--" stand only file names, even one called "-reverse".
  notenlotse::QtArguments arguments(argc, argv);
  QApplication Application(arguments.argc(), arguments.argv());
  framesInRequests.connected();
  const std::vector<const char*> line = arguments.all();
  const notenlotse::FileArgument file = notenlotse::fileArgument(static_cast<int>(line.size()), line.data());
  if (!file.error.empty()) {
    std::fprintf(stderr, "notenlotse: %s (Aufruf: notenlotse [DATEI])\n", file.error.c_str());
    return 2;
  }
  QApplication::setApplicationName(QStringLiteral("Notenlotse"));
  // A signal quits the loop, so that what follows is cleaned up as on "Beenden".
  const notenlotse::QuitOnSignals quitOnSignals;
  // Outlives the windows, whose file dialogs write their state as they go.
  const notenlotse::NoSettings noSettings;
  notenlotse::loadQtGerman();
  notenlotse::installFontSubstitutes();
  QApplication::setStyle(new notenlotse::KeptIconStyle(QApplication::style()->name()));
  // Every window of the program, the help window and error boxes included.
  QApplication::setWindowIcon(notenlotse::programIcon());

  // Made after the phone, as the phone's "?" finds it once it runs.
  std::unique_ptr<TForm4> form4;
  TForm1Parts parts;  // the pacer on the steady clock, the error box
  parts.stepTimer = std::make_unique<notenlotse::QtStepTimer>();
  parts.showHelp = [&form4] {
    if (form4) form4->ShowModal();
  };
  auto form1 = std::make_unique<TForm1>(QString(), std::move(parts));
  form4 = std::make_unique<TForm4>();
  // The help window never keeps the program alive once the phone is closed.
  form4->setAttribute(Qt::WA_QuitOnClose, false);

  form1->show();
  if (file.path) form1->openFileLater(*file.path);
  const int result = QApplication::exec();
  // The help window goes first, as it always has.
  form4.reset();
  return result;
}
