#include "guidance/StepPacer.h"

namespace notenlotse {

namespace {

StepPacer::Millis steadyNow() {
  return std::chrono::duration_cast<StepPacer::Millis>(
      std::chrono::steady_clock::now().time_since_epoch());
}

}  // namespace

StepPacer::StepPacer(Clock clock) : clock_(clock ? std::move(clock) : Clock(steadyNow)) {}

void StepPacer::onArrowKey(StepDirection dir, bool autoRepeat) {
  if (quit_) return;
  if (autoRepeat) {
    // Repeats come five times faster than the pace; queueing them would run
    // on for seconds after the release. One right after the key's release
    // shows that release was made up between two repeats.
    if (!heldKey_ && releasedKey_ == dir) {
      heldKey_ = dir;
      keyPressedLast_ = true;
    }
    releasedKey_.reset();
    return;
  }
  queue_.push_back(dir);
  heldKey_ = dir;
  keyPressedLast_ = true;
  releasedKey_.reset();
}

void StepPacer::onArrowKeyUp(StepDirection dir) {
  // Letting go of the other arrow leaves the one pressed last repeating.
  if (heldKey_ != dir) return;
  heldKey_.reset();
  releasedKey_ = dir;
}

void StepPacer::onButtonDown(StepDirection dir) {
  if (quit_) return;
  // The first step waits in line, so a release before it comes cannot cancel it.
  queue_.push_back(dir);
  heldButton_ = dir;
  keyPressedLast_ = false;
  releasedKey_.reset();
}

void StepPacer::onButtonUp() { heldButton_.reset(); }

void StepPacer::onHoldLost() {
  heldKey_.reset();
  releasedKey_.reset();
  heldButton_.reset();
}

void StepPacer::onQuit() {
  quit_ = true;
  queue_.clear();
  onHoldLost();
}

std::optional<StepDirection> StepPacer::repeatDir() const {
  if (heldKey_ && heldButton_) return keyPressedLast_ ? heldKey_ : heldButton_;
  return heldKey_ ? heldKey_ : heldButton_;
}

std::optional<StepPacer::Millis> StepPacer::runDue(const StepFn& step) {
  if (running_ || quit_) return std::nullopt;
  if (!pending()) return std::nullopt;
  if (clock_() < readyAt_) return wakeIn();

  // Waiting presses go before the repeat; the repeat only runs once the press
  // that started it has taken its own step.
  StepDirection dir;
  if (!queue_.empty()) {
    dir = queue_.front();
    queue_.pop_front();
  } else {
    dir = *repeatDir();
  }

  running_ = true;
  try {
    step(dir);
  } catch (...) {
    running_ = false;
    onHoldLost();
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
