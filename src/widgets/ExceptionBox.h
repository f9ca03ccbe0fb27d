#pragma once
// The default exception box: every handler of the windows runs through
// runHandler, so an error that leaves it is shown the same way everywhere
// (error icon, OK, the application title as caption, the message with the
// full stop rule) and the program goes on with the next event.
#include <exception>
#include <functional>

#include <QString>

namespace notenlotse {

// The application title: the box's caption and the task-bar name.
QString ApplicationTitle();

// Shows the box: caption and the text with the full stop already added.
// The windows take theirs from their maker (tests record the text instead
// of a modal box).
using ExceptionPresenter = std::function<void(const QString& caption, const QString& text)>;

// The box itself; returns when it has been closed.
void showErrorBox(const QString& caption, const QString& text);

// Shows `error` through `present`, the box when it is empty; returns when
// it has been closed.
void ShowException(std::exception_ptr error, const ExceptionPresenter& present);

// Runs `handler`; an error that leaves it goes to ShowException.
void runHandler(const std::function<void()>& handler, const ExceptionPresenter& present);

}  // namespace notenlotse
