/*
 * Provides the window's commands and the context menu that shows them. The constructor makes the
 * actions, whose triggers run the given handlers through runHandler; the menu itself is built on
 * first use. Each time it is about to open, update asks the state callback and adapts texts,
 * visibility and enabling.
 */
#include "widgets/CasingMenu.h"

#include <QAction>
#include <QMenu>

#include "widgets/ExceptionBox.h"

namespace notenlotse {

TCasingMenu::TCasingMenu(QWidget* window, Actions actions, std::function<State()> state,
                         ExceptionPresenter presentError)
    : QObject(window), window_(window), state_(std::move(state)) {
  // The window is each action's parent and so deletes it; the object name lets it be found among
  // the window's children.
  const auto entry = [&](const char* name, const char* text, std::function<void()> handler) {
    auto* action = new QAction(QString::fromUtf8(text), window_);
    action->setObjectName(QLatin1String(name));
    // With `this` as context the connection ends with this object, even if the window's actions
    // live on.
    connect(action, &QAction::triggered, this,
            [handler = std::move(handler), presentError] { runHandler(handler, presentError); });
    return action;
  };
  OpenAction = entry("OpenAction", "MIDI-Datei öffnen…", std::move(actions.open));
  PrepareAction = entry("PrepareAction", "Melodie vorbereiten…", std::move(actions.prepare));
  NextPartAction = entry("NextPartAction", "Nächsten Teil vorbereiten", std::move(actions.nextPart));
  NextPartAction->setVisible(false);
  ListenAction = entry("ListenAction", "Notenliste anhören", std::move(actions.listen));
  CopyKeysAction = entry("CopyKeysAction", "Tastenfolge kopieren", std::move(actions.copyKeys));
  SavePdfAction = entry("SavePdfAction", "Notenliste als PDF speichern…", std::move(actions.savePdf));
  HelpAction = entry("HelpAction", "Hilfe", std::move(actions.help));
  ExitAction = entry("ExitAction", "Beenden", std::move(actions.exit));
}

QMenu* TCasingMenu::menu() {
  // Built once; a second pass would add another menu and connect update again.
  if (menu_) return menu_;
  menu_ = new QMenu(window_);
  menu_->setObjectName(QStringLiteral("ContextMenu"));
  menu_->setAccessibleName(QStringLiteral("Menü"));
  menu_->addActions({OpenAction, PrepareAction, NextPartAction});
  menu_->addSeparator();
  menu_->addActions({ListenAction, CopyKeysAction, SavePdfAction});
  menu_->addSeparator();
  menu_->addActions({HelpAction, ExitAction});
  connect(menu_, &QMenu::aboutToShow, this, &TCasingMenu::update);
  return menu_;
}

// Before the first call of menu() there is no menu, which counts as not visible.
bool TCasingMenu::isVisible() const { return menu_ && menu_->isVisible(); }

void TCasingMenu::popup(const QPoint& globalPos) { menu()->popup(globalPos); }

void TCasingMenu::update() {
  // Asked once, so that all the actions reflect the same moment.
  const State s = state_();
  ListenAction->setText(s.listening ? QStringLiteral("Anhören beenden") : QStringLiteral("Notenliste anhören"));
  // Stays enabled while listening even if the list has no entries, or the playback couldn't be
  // ended here.
  ListenAction->setEnabled(s.entries || s.listening);
  CopyKeysAction->setEnabled(s.entries);
  SavePdfAction->setEnabled(s.lines);
  // Offered where the phone has just taken the last note of a part.
  NextPartAction->setVisible(!s.nextPart.empty());
  // With an empty nextPart the brackets are empty too, but the action is hidden then.
  NextPartAction->setText(QStringLiteral("Nächsten Teil vorbereiten (%1)").arg(QString::fromStdString(s.nextPart)));
}

}  // namespace notenlotse
