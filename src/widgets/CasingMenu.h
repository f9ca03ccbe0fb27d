#pragma once
// The casing's context menu: its entries, in a fixed order, each running one
// action of the window through the window's error box. The window hands in what
// the entries do and what state they show; the menu itself is made when
// first opened, not at start-up: a menu many users never open would cost
// memory at every start.
#include <QObject>
#include <functional>
#include <string>

#include "widgets/ExceptionBox.h"

class QAction;
class QMenu;
class QPoint;
class QWidget;

namespace notenlotse {

class TCasingMenu : public QObject {
  Q_OBJECT
 public:
  // What the entries do.
  struct Actions {
    std::function<void()> open, prepare, nextPart, listen, copyKeys, savePdf, help, exit;
  };
  // What they show, asked each time the menu opens or update() runs.
  struct State {
    bool entries = false;    // the note list has an entry
    bool listening = false;  // the note list's preview plays
    bool lines = false;      // the note list has a line, the header included
    std::string nextPart;    // "Teil 3 von 4" at the last entry of a prepared part; empty: none to offer
  };

  // `presentError` shows what an entry's action raises; empty: the box.
  TCasingMenu(QWidget* window, Actions actions, std::function<State()> state, ExceptionPresenter presentError);

  QAction* OpenAction;
  QAction* PrepareAction;
  QAction* NextPartAction;
  QAction* ListenAction;
  QAction* CopyKeysAction;
  QAction* SavePdfAction;
  QAction* HelpAction;
  QAction* ExitAction;

  // The menu, made on the first call.
  QMenu* menu();
  bool isVisible() const;
  void popup(const QPoint& globalPos);
  // Brings the entries' text and enabled state in step with State.
  void update();

 private:
  QWidget* window_;
  std::function<State()> state_;
  QMenu* menu_ = nullptr;
};

}  // namespace notenlotse
