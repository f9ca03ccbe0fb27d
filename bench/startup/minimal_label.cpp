// The yardstick for a step: the smallest Qt program whose window of the
// phone's size changes the text of one label on a key press.
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QWidget>

namespace {

class Window : public QWidget {
 public:
  Window() : label_(new QLabel(QStringLiteral("0"), this)) {
    resize(160, 473);
    setFocusPolicy(Qt::StrongFocus);
    label_->setGeometry(31, 221, 97, 24);
  }

 protected:
  void keyPressEvent(QKeyEvent*) override { label_->setText(QString::number(++presses_)); }

 private:
  QLabel* label_;
  int presses_ = 0;
};

}  // namespace

int main(int argc, char* argv[]) {
  QApplication app(argc, argv);
  Window window;
  window.show();
  return QApplication::exec();
}
