// The yardstick: the smallest Qt program that shows a window of the phone's size.
#include <QApplication>
#include <QWidget>

int main(int argc, char* argv[]) {
  QApplication app(argc, argv);
  QWidget window;
  window.resize(160, 473);
  window.show();
  return QApplication::exec();
}
