#pragma once
// The help window: the help text, "Ok" and "Mailen". Created hidden at
// start-up and shown modally by "?" on the phone face; closing hides it.
#include <QDialog>
#include <QPoint>
#include <QStringList>

class QPlainTextEdit;
class QPushButton;

class TForm4 : public QDialog {
  Q_OBJECT
 public:
  explicit TForm4(QWidget* parent = nullptr);

  QPlainTextEdit* Memo1;
  QPushButton* Button1;
  QPushButton* Button2;

  void Button1Click();
  void Button2Click();

  // Shows the window and returns when it has been closed; meanwhile no other
  // window of the program takes input. The first showing centres it on the
  // screen, later ones put it where it was left.
  int ShowModal();

  // The help text, one string per line.
  static QStringList helpLines();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  bool shownBefore_ = false;
  QPoint lastPos_;
};

extern TForm4* Form4;
