#include "guidance/StepPacer.h"

namespace notenlotse {

namespace {

StepPacer::Millis steadyNow() {
  return std::chrono::duration_cast<StepPacer::Millis>(
      std::chrono::steady_clock::now().time_since_epoch());
}

}  // namespace

StepPacer::StepPacer(Clock clock) : clock_(clock ? std::move(clock) : Clock(steadyNow)) {}

void StepPacer::onArrowKey(StepDirection dir) {
  if (!quit_) queue_.push_back(dir);
}

void StepPacer::onButtonDown(StepDirection dir) {
  if (quit_) return;
  // The first step waits in line, so a release before it comes cannot cancel it.
  queue_.push_back(dir);
  held_ = dir;
}

void StepPacer::onButtonUp() { held_.reset(); }

void StepPacer::onQuit() {
  quit_ = true;
  queue_.clear();
  held_.reset();
}

std::optional<StepPacer::Millis> StepPacer::runDue(const StepFn& step) {
  if (running_ || quit_) return std::nullopt;
  if (!pending()) return std::nullopt;
  if (clock_() < readyAt_) return wakeIn();

  // Waiting key-downs and presses go before the repeat; the repeat only runs
  // once the press that started it has taken its own step.
  StepDirection dir;
  if (!queue_.empty()) {
    dir = queue_.front();
    queue_.pop_front();
  } else {
    dir = *held_;
  }

  running_ = true;
  try {
    step(dir);
  } catch (...) {
    running_ = false;
    held_.reset();
    readyAt_ = clock_() + kPause;
    throw;
  }
  running_ = false;
  readyAt_ = clock_() + kPause;
  return wakeIn();
}

std::optional<StepPacer::Millis> StepPacer::wakeIn() const {
  if (running_ || quit_ || !pending()) return std::nullopt;
  const Millis now = clock_();
  return now >= readyAt_ ? Millis::zero() : readyAt_ - now;
}

}  // namespace notenlotse
