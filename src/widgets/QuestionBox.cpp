/*
 * Puts a two-way question to the injected asker if there is one, otherwise to a modal message box
 * whose clicked button decides the answer.
 */
#include "widgets/QuestionBox.h"

#include <QMessageBox>
#include <QPushButton>
#include <QWidget>

#include "widgets/ExceptionBox.h"

namespace notenlotse {

TQuestionBox::TQuestionBox(QWidget* owner, Asker asker)
    : QObject(owner), owner_(owner), asker_(std::move(asker)) {}

bool TQuestionBox::Ask(const QString& text, const QString& yes, const QString& no) {
  if (asker_) return asker_(text, yes, no);
  QMessageBox box(QMessageBox::Question, ApplicationTitle(), text, QMessageBox::NoButton, owner_);
  box.setObjectName(QStringLiteral("QuestionBox"));
  QPushButton* accept = box.addButton(yes, QMessageBox::AcceptRole);
  QPushButton* reject = box.addButton(no, QMessageBox::RejectRole);
  box.setDefaultButton(accept);
  box.setEscapeButton(reject);
  box.exec();
  // Escape counts as a click on `reject`, so it gives false.
  return box.clickedButton() == accept;
}

}  // namespace notenlotse
