// A window that fills the screen and reports every mouse press on it, one
// "press X Y" line on standard output: the window below the phone.
#include <QApplication>
#include <QMouseEvent>
#include <QScreen>
#include <QWidget>
#include <cstdio>

namespace {

class Target : public QWidget {
 protected:
  void mousePressEvent(QMouseEvent* e) override {
    const QPoint at = e->globalPosition().toPoint();
    std::printf("press %d %d\n", at.x(), at.y());
    std::fflush(stdout);
  }
};

}  // namespace

int main(int argc, char* argv[]) {
  QApplication app(argc, argv);
  Target target;
  target.setWindowTitle(QStringLiteral("Unterlage"));
  target.setWindowFlag(Qt::FramelessWindowHint);
  target.setGeometry(QGuiApplication::primaryScreen()->geometry());
  target.setStyleSheet(QStringLiteral("background: #336"));
  target.show();
  return QApplication::exec();
}
