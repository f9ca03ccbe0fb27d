// Shows the program's error box with the message given, the way the window's
// handlers show it: the printing test compares its picture with the box the
// program shows, which proves the text without reading it off the screen.
#include <QApplication>
#include <stdexcept>

#include "widgets/ExceptionBox.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Notenlotse"));
  if (argc < 2) return 2;
  notenlotse::ShowException(std::make_exception_ptr(std::runtime_error(argv[1])), notenlotse::showErrorBox);
  return 0;
}
