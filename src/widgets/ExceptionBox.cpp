/*
 * Turns an exception that leaves a handler into a caption and a message, then hands both to the
 * given presenter, or to the modal box when that is empty.
 */
#include "widgets/ExceptionBox.h"

#include <QCoreApplication>
#include <QMessageBox>
#include <stdexcept>

#include "files/FileTexts.h"

namespace notenlotse {

namespace {

QString messageOf(std::exception_ptr error) {
  try {
    // Throwing again is how the type held by an exception_ptr is found out. The pointer must not
    // be null; ShowException checks that first.
    std::rethrow_exception(error);
  } catch (const std::exception& e) {
    return QString::fromStdString(boxText(e.what()));
  } catch (...) {
    return QStringLiteral("Unbekannter Fehler.");
  }
}

}  // namespace

void showErrorBox(const QString& caption, const QString& text) {
  QMessageBox box(QMessageBox::Critical, caption, text, QMessageBox::Ok);
  box.exec();
}

QString ApplicationTitle() {
  const QString name = QCoreApplication::applicationName();
  return name.isEmpty() ? QStringLiteral("Notenlotse") : name;
}

void ShowException(std::exception_ptr error, const ExceptionPresenter& present) {
  if (!error) return;
  (present ? present : showErrorBox)(ApplicationTitle(), messageOf(error));
}

void runHandler(const std::function<void()>& handler, const ExceptionPresenter& present) {
  try {
    // An empty handler throws std::bad_function_call here, which is shown like other errors.
    handler();
  } catch (...) {
    ShowException(std::current_exception(), present);
  }
}

}  // namespace notenlotse
