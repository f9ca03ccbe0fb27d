#pragma once
// The help window: the help text, "Ok" and "Mailen". Created hidden at
// start-up and shown modally by "?" on the phone face; closing hides it.
#include <QDialog>
#include <QPoint>
#include <QStringList>
#include <functional>
#include <utility>

class QPlainTextEdit;
class QPushButton;
namespace notenlotse {
class TGoToWeb;
}

// A control of a window whose content is made the first time any of it is
// used or the window is shown, not with the window: the help window is
// created at start-up but seldom opened.
template <class T>
class TMadeOnUse {
 public:
  explicit TMadeOnUse(std::function<void()> makeContent) : makeContent_(std::move(makeContent)) {}
  TMadeOnUse(const TMadeOnUse&) = delete;
  TMadeOnUse& operator=(const TMadeOnUse&) = delete;
  // The content's maker only.
  TMadeOnUse& operator=(T* control) {
    control_ = control;
    return *this;
  }

  T* get() const {
    if (!control_) makeContent_();
    return control_;
  }
  T* operator->() const { return get(); }
  operator T*() const { return get(); }

 private:
  std::function<void()> makeContent_;
  T* control_ = nullptr;
};

class TForm4 : public QDialog {
  Q_OBJECT
 public:
  explicit TForm4(QWidget* parent = nullptr);

  void setVisible(bool visible) override;

  TMadeOnUse<QPlainTextEdit> Memo1{[this] { makeContent(); }};
  TMadeOnUse<QPushButton> Button1{[this] { makeContent(); }};
  TMadeOnUse<QPushButton> Button2{[this] { makeContent(); }};
  // "Mailen" starts the mail program through it.
  TMadeOnUse<notenlotse::TGoToWeb> GoToWeb1{[this] { makeContent(); }};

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
