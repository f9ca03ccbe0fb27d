#pragma once
#include <chrono>
#include <deque>
#include <functional>
#include <optional>

namespace notenlotse {

enum class StepDirection { Prev, Next };  // PrevNote / NextNote

// Paces the steps so that none ever runs inside another and every two steps
// lie at least kPause apart. The window feeds it its events and drives it with
// one single-shot timer; it never sleeps and never runs an event loop.
//
//   right/left arrow key down           -> onArrowKey(Next / Prev, autoRepeat)
//   release of the arrow key, unless marked as auto-repeat
//                                       -> onArrowKeyUp(Next / Prev)
//   a step button ">" / "<" pressed     -> onButtonDown(Next / Prev)
//   a step button released              -> onButtonUp()
//   the window loses the keyboard or the mouse, or is hidden
//                                       -> onHoldLost(), so no repeat outlives it
//   closing the window                  -> onQuit(), and stop the timer
//   after each of these and in the timer's slot:
//       auto wait = runDue(step);   // step(dir) runs NextNote or PrevNote
//       wait ? timer.start(*wait) : timer.stop();
//
// A press of an arrow key or a button is one step as soon as the pause allows
// (even when released before that), then one more step every kPause while it
// is held. Presses that come during a pause wait their turn in order and go
// before the next repeat step. The key-downs a window system repeats for a
// held key (far faster than the pace) take no step of their own: the press
// set the repeat going and its release ends it, so no step starts after the
// release but one that was already waiting. A repeat that directly follows
// its key's release keeps the repeat going: the window system made that
// release up (X11 sends one before every repeat, and Qt does not always see
// through it). When a key and a button are held together, the one pressed
// last repeats.
//
// When `step` throws, the repeats end, the pause still follows, and runDue
// passes the exception on. Show the error, then arm the timer with wakeIn().
class StepPacer {
 public:
  using Millis = std::chrono::milliseconds;
  using Clock = std::function<Millis()>;
  using StepFn = std::function<void(StepDirection)>;

  static constexpr Millis kPause{200};

  // `clock` gives the current time on any steady scale; the default is the
  // system's steady clock.
  explicit StepPacer(Clock clock = {});

  void onArrowKey(StepDirection dir, bool autoRepeat = false);
  void onArrowKeyUp(StepDirection dir);
  void onButtonDown(StepDirection dir);
  void onButtonUp();
  // Ends the repeats of a held key and a held button; waiting presses stay.
  void onHoldLost();
  // Drops every waiting step and the repeat; no step is taken any more.
  void onQuit();

  // Takes the step that is due now, if any, through `step`, and returns how
  // long to wait before calling again, or nothing when no step waits. A call
  // made while a step runs (from an event loop inside it) takes no step and
  // returns nothing; the running call arms the timer when it returns.
  std::optional<Millis> runDue(const StepFn& step);

  // How long until a waiting step is due (zero when it is due now), or
  // nothing when no step waits.
  std::optional<Millis> wakeIn() const;

  bool repeating() const { return repeatDir().has_value(); }

 private:
  bool pending() const { return !queue_.empty() || repeating(); }
  std::optional<StepDirection> repeatDir() const;

  Clock clock_;
  std::deque<StepDirection> queue_;          // the first step of each press
  std::optional<StepDirection> heldKey_;     // the arrow key held down, if any
  std::optional<StepDirection> heldButton_;  // the button held down, if any
  std::optional<StepDirection> releasedKey_; // the key whose release came last
  bool keyPressedLast_ = false;              // which of the two repeats
  Millis readyAt_{Millis::min()};            // the end of the pause after the last step
  bool running_ = false;
  bool quit_ = false;
};

}  // namespace notenlotse
