#pragma once
// A question with two answers in a box of the program's own: the question
// icon, the application title as caption, the first button the default and
// Escape the second.
//
//   TQuestionBox box(owner);                         // the real box
//   TQuestionBox box(owner, [](auto&&...) { return true; });  // tests answer
//   if (box.Ask(text, "Melodie vorbereiten…", "Nein")) ...
#include <QObject>
#include <QString>
#include <functional>

class QWidget;

namespace notenlotse {

class TQuestionBox : public QObject {
  Q_OBJECT
 public:
  // What a run of the box gives: true for `yes`, false for `no` or a box
  // closed without an answer.
  using Asker = std::function<bool(const QString& text, const QString& yes, const QString& no)>;

  // The box is shown over `owner`; an empty asker shows the real box.
  explicit TQuestionBox(QWidget* owner, Asker asker = {});

  bool Ask(const QString& text, const QString& yes, const QString& no);

 private:
  QWidget* owner_;
  Asker asker_;
};

}  // namespace notenlotse
