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

// Shows `error` in the box; returns when the box has been closed.
void ShowException(std::exception_ptr error);

// Runs `handler`; an error that leaves it goes to ShowException.
void runHandler(const std::function<void()>& handler);

// Shows the box: caption and the text with the full stop already added.
using ExceptionPresenter = std::function<void(const QString& caption, const QString& text)>;

// Replaces how the box is shown (tests record the text instead of a modal
// box); an empty presenter restores the box. Returns the one before.
ExceptionPresenter setExceptionPresenter(ExceptionPresenter presenter);

}  // namespace notenlotse
