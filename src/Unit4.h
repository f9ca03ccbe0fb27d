#pragma once
// The help window: the help text, "Ok" and "Mailen". Created hidden at
// start-up and shown modally by "?" on the phone face; closing hides it.
#include <QDialog>
#include <QPoint>
#include <QStringList>

#include "widgets/MadeOnUse.h"

class QPlainTextEdit;
class QPushButton;
namespace notenlotse {
class TGoToWeb;
}

class TForm4 : public QDialog {
  Q_OBJECT
 public:
  explicit TForm4(QWidget* parent = nullptr);

  void setVisible(bool visible) override;

  notenlotse::TMadeOnUse<QPlainTextEdit> Memo1{[this] { makeContent(); }};
  notenlotse::TMadeOnUse<QPushButton> Button1{[this] { makeContent(); }};
  notenlotse::TMadeOnUse<QPushButton> Button2{[this] { makeContent(); }};
  // "Mailen" starts the mail program through it.
  notenlotse::TMadeOnUse<notenlotse::TGoToWeb> GoToWeb1{[this] { makeContent(); }};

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
  void makeContent();

  bool contentMade_ = false;
  bool shownBefore_ = false;
  QPoint lastPos_;
};
