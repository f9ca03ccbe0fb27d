#include "widgets/ExceptionBox.h"

#include <QCoreApplication>
#include <QMessageBox>
#include <stdexcept>

#include "midi/InOutError.h"

namespace notenlotse {

namespace {

void showBox(const QString& caption, const QString& text) {
  QMessageBox box(QMessageBox::Critical, caption, text, QMessageBox::Ok);
  box.exec();
}

ExceptionPresenter& presenter() {
  static ExceptionPresenter current;
  return current;
}

QString messageOf(std::exception_ptr error) {
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& e) {
    return QString::fromStdString(boxText(e.what()));
  } catch (...) {
    return QStringLiteral("Unbekannter Fehler.");
  }
}

}  // namespace

QString ApplicationTitle() {
  const QString name = QCoreApplication::applicationName();
  return name.isEmpty() ? QStringLiteral("Notenlotse") : name;
}

void ShowException(std::exception_ptr error) {
  if (!error) return;
  const QString text = messageOf(error);
  if (presenter()) {
    presenter()(ApplicationTitle(), text);
  } else {
    showBox(ApplicationTitle(), text);
  }
}

void runHandler(const std::function<void()>& handler) {
  try {
    handler();
  } catch (...) {
    ShowException(std::current_exception());
  }
}

ExceptionPresenter setExceptionPresenter(ExceptionPresenter next) {
  ExceptionPresenter before = std::move(presenter());
  presenter() = std::move(next);
  return before;
}

}  // namespace notenlotse
