/*
 * Plays arrow key and button events to a StepPacer on a simulated clock, and compares the steps it
 * takes, with their times, against what is expected. Window stands in for the real one: each event
 * first lets the clock run up to its time, firing the timer on the way, then reaches the pacer,
 * and then pump() runs what is due and arms the timer from the answer. Events must therefore reach
 * Window in time order, which play() sees to by sorting a script. The later tests put errors, a
 * quit or nested events inside a step through inStep.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <ostream>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "guidance/StepPacer.h"

using namespace notenlotse;
using namespace std::chrono_literals;
using Millis = StepPacer::Millis;
constexpr auto N = StepDirection::Next;
constexpr auto P = StepDirection::Prev;

namespace {

// The window as the pacer expects it: events at given times, one single-shot
// timer armed from runDue's answer, errors shown and the timer armed again.
class Window {
 public:
  // One step taken, with the time it began. The comparison and PrintTo let the test framework
  // match whole lists of steps and print them readably.
  struct Step {
    Millis at;
    StepDirection dir;
    bool operator==(const Step&) const = default;
    friend void PrintTo(const Step& s, std::ostream* os) {
      *os << s.at.count() << "ms " << (s.dir == StepDirection::Next ? "Next" : "Prev");
    }
  };

  // Has to be spelled out because the deleted copy constructor below suppresses it. Copying is
  // ruled out because the pacer's clock holds a pointer to its own Window, and a copy would go on
  // reading the time of the first.
  Window() = default;
  Window(const Window&) = delete;

  // A tap: the key goes down and up again at once.
  void key(Millis t, StepDirection d) { at(t), pacer.onArrowKey(d), pacer.onArrowKeyUp(d), pump(); }
  // at() comes first, so a timer due at exactly `t` fires before this event reaches the pacer.
  void keyDown(Millis t, StepDirection d) { at(t), pacer.onArrowKey(d), pump(); }
  void keyRepeat(Millis t, StepDirection d) { at(t), pacer.onArrowKey(d, true), pump(); }
  void keyUp(Millis t, StepDirection d) { at(t), pacer.onArrowKeyUp(d), pump(); }
  void lost(Millis t) { at(t), pacer.onHoldLost(), pump(); }
  void down(Millis t, StepDirection d) { at(t), pacer.onButtonDown(d), pump(); }
  void up(Millis t) { at(t), pacer.onButtonUp(), pump(); }
  // No pump() after a quit, only the timer dropped; a test that wants to see what runDue does then
  // must call it itself.
  void quit(Millis t) { at(t), pacer.onQuit(), timer.reset(); }

  // Lets time pass to `t`, firing the timer whenever it is due.
  void at(Millis t) {
    // A loop, since a firing can arm the timer again for a time that is still not past `t`. Going
    // to 1 s with a button held fires it at 200 ms, 400 ms and so on.
    while (timer && *timer <= t) {
      if (steps.size() > 10000) {  // a pacer that never pauses would spin here
        ADD_FAILURE() << "steps without end";
        return;
      }
      // The clock stands at the moment the timer was due, not at `t`, so the step gets its true
      // time.
      now = *timer;
      timer.reset();
      pump();
    }
    now = t;
  }

  Millis now{0};
  // Declared after `now`, which its clock reads, because members are initialised in this order.
  StepPacer pacer{[this] { return now; }};
  std::optional<Millis> timer;
  std::vector<Step> steps;
  std::vector<std::string> errors;
  Millis stepTakes{0};
  std::function<void(StepDirection)> inStep;  // extra work inside a step

 private:
  void pump() {
    try {
      arm(pacer.runDue([this](StepDirection d) {
        // Recorded before the clock moves on and before inStep runs, so the time is the step's
        // start and a step that throws is still in the list.
        steps.push_back({now, d});
        // Moved inside the callback, so the pacer sees the later time when the step returns.
        now += stepTakes;
        if (inStep) inStep(d);
      }));
    } catch (const std::exception& e) {
      errors.push_back(e.what());
      // The exception took runDue's answer with it, so the wait is asked for separately. Without
      // this, presses still waiting would not get their turn.
      arm(pacer.wakeIn());
    }
  }
  void arm(std::optional<Millis> wait) {
    // The wait counts from the current time, which already includes the time the step took.
    if (wait) timer = now + *wait;
    else timer.reset();
  }
};

using Steps = std::vector<Window::Step>;

}  // namespace

// One input of a script. `dir` has no meaning for Up and Lost, which play() passes on without it.
struct Event {
  enum Kind { Key, KeyDown, KeyRepeat, KeyUp, Down, Up, Lost } kind;
  Millis at;
  StepDirection dir = N;
};
using Events = std::vector<Event>;

// The name is printed when a check fails. The events need not be in time order, so two holds can
// simply be joined with "+".
struct Script {
  const char* name;
  Events events;
  Steps want;
};

// An arrow key held from `from` to `to`, with the window system's repeats:
// the first after 500 ms, then every 40 ms.
Events hold(StepDirection d, Millis from, Millis to) {
  Events events{{Event::KeyDown, from, d}};
  // A hold from 0 to 1000 ms repeats at 500, 540, ... 980 ms, and one of 150 ms not at all.
  for (Millis t = from + 500ms; t < to; t += 40ms) events.push_back({Event::KeyRepeat, t, d});
  events.push_back({Event::KeyUp, to, d});
  return events;
}

// Joins without sorting; play() puts the events in order.
Events operator+(Events a, const Events& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// Steps in direction `d` at `from`, `from` + kPause, ... up to `to`.
Steps every(StepDirection d, Millis from, Millis to) {
  Steps steps;
  // The end counts: from 400 to 600 ms with a pause of 200 ms gives two steps.
  for (Millis t = from; t <= to; t += StepPacer::kPause) steps.push_back({t, d});
  return steps;
}

Steps operator+(Steps a, const Steps& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// Plays the script's events in time order, with steps that take no time.
void play(Window& w, Events events) {
  // The sort must be stable, since events at the same time keep the order they are written in. The
  // script with a release and a repeat both at 510 ms needs the release to come first.
  std::stable_sort(events.begin(), events.end(), [](const Event& a, const Event& b) { return a.at < b.at; });
  for (const auto& e : events) {
    switch (e.kind) {
      case Event::Key: w.key(e.at, e.dir); break;
      case Event::KeyDown: w.keyDown(e.at, e.dir); break;
      case Event::KeyRepeat: w.keyRepeat(e.at, e.dir); break;
      case Event::KeyUp: w.keyUp(e.at, e.dir); break;
      case Event::Down: w.down(e.at, e.dir); break;
      case Event::Up: w.up(e.at); break;
      case Event::Lost: w.lost(e.at); break;
    }
  }
  // Time for whatever still waits to be stepped, and for a repeat that did not end to show itself
  // as extra steps.
  w.at(w.now + 5s);
}

void checkScripts(const std::vector<Script>& scripts) {
  for (const auto& script : scripts) {
    Window w;
    play(w, script.events);
    EXPECT_EQ(w.steps, script.want) << script.name;
    // Every script ends with all keys and buttons let go or lost, so a timer still armed or a
    // repeat still on is an error.
    EXPECT_FALSE(w.timer) << script.name;
    EXPECT_FALSE(w.pacer.repeating()) << script.name;
  }
}

TEST(StepPacer, TimingAndOrderOfSteps) {
  // In the first script the taps at 20 and 30 ms wait for 200 and 400 ms, and the one at 450 ms
  // for 600 ms, a pause after the step before it. The 199 and 201 ms releases lie on either side
  // of the timer at 200 ms: only the second finds the button still repeating.
  checkScripts({
      {"key taps step at once, then wait their turn in order",
       {{Event::Key, 0ms, N}, {Event::Key, 20ms, P}, {Event::Key, 30ms, N}, {Event::Key, 450ms, P}},
       {{0ms, N}, {200ms, P}, {400ms, N}, {600ms, P}}},
      {"a short click is one step", {{Event::Down, 0ms, N}, {Event::Up, 10ms}}, {{0ms, N}}},
      {"released just before the pause ends", {{Event::Down, 0ms, P}, {Event::Up, 199ms}}, {{0ms, P}}},
      {"released just after the pause ends",
       {{Event::Down, 0ms, N}, {Event::Up, 201ms}},
       {{0ms, N}, {200ms, N}}},
      {"held for a second: five steps",
       {{Event::Down, 0ms, N}, {Event::Up, 999ms}},
       {{0ms, N}, {200ms, N}, {400ms, N}, {600ms, N}, {800ms, N}}},
      {"every press steps, even when released during a pause; a lone release leaves nothing",
       {{Event::Key, 0ms, N}, {Event::Down, 50ms, P}, {Event::Up, 60ms}, {Event::Up, 500ms},
        {Event::Down, 700ms, N}, {Event::Up, 710ms}},
       {{0ms, N}, {200ms, P}, {700ms, N}}},
      {"key taps during a repeat go before its next step",
       {{Event::Down, 0ms, N}, {Event::Key, 250ms, P}, {Event::Key, 260ms, P}, {Event::Up, 990ms}},
       {{0ms, N}, {200ms, N}, {400ms, P}, {600ms, P}, {800ms, N}}},
      {"the repeat begins after its press has stepped behind waiting key taps",
       {{Event::Key, 0ms, N}, {Event::Key, 10ms, N}, {Event::Down, 20ms, P}, {Event::Up, 650ms}},
       {{0ms, N}, {200ms, N}, {400ms, P}, {600ms, P}}},
  });
}

// The window system repeats a held key every 40 ms; the pace stays that of a
// held button, and stepping ends with the release.
TEST(StepPacer, HeldArrowKey) {
  // Between two arrows the last one pressed wins and the first does not come back: with P down
  // from 300 to 700 ms, N takes no step after 200 ms though it is held until 1000 ms. Between a
  // key and a button the one still held goes on after the other's release, as with N from 1200 ms
  // on in the button script.
  checkScripts({
      {"held for three seconds: a step at once, then one every pause", hold(N, 0ms, 2990ms),
       every(N, 0ms, 2800ms)},
      {"released in the middle of a pause: no step after it", hold(P, 0ms, 1100ms), every(P, 0ms, 1000ms)},
      {"released before its first repeat: one step", hold(N, 0ms, 150ms), {{0ms, N}}},
      {"repeats with no press behind them take no step",
       hold(N, 0ms, 1000ms) + Events{{Event::Lost, 10ms}}, {{0ms, N}}},
      {"separate presses step once each, in order",
       {{Event::KeyDown, 0ms, N}, {Event::KeyUp, 10ms, N}, {Event::KeyDown, 20ms, P}, {Event::KeyUp, 30ms, P},
        {Event::KeyDown, 40ms, N}, {Event::KeyUp, 50ms, N}},
       {{0ms, N}, {200ms, P}, {400ms, N}}},
      {"a tap of the other arrow steps and, as the window system's repeat, ends the held key's",
       hold(N, 0ms, 1050ms) + Events{{Event::Key, 250ms, P}}, {{0ms, N}, {200ms, N}, {400ms, P}}},
      {"letting go of the other arrow leaves the held one repeating",
       hold(N, 0ms, 1050ms) + Events{{Event::KeyUp, 300ms, P}}, every(N, 0ms, 1000ms)},
      {"the arrow pressed last repeats; its release ends the repeat",
       Events{{Event::KeyDown, 0ms, N}, {Event::KeyUp, 1000ms, N}} + hold(P, 300ms, 700ms),
       Steps{{0ms, N}, {200ms, N}} + every(P, 400ms, 600ms)},
      {"a key held during a button's repeat takes over until released",
       Events{{Event::Down, 0ms, N}, {Event::Up, 1500ms}} + hold(P, 300ms, 1050ms),
       Steps{{0ms, N}, {200ms, N}} + every(P, 400ms, 1000ms) + every(N, 1200ms, 1400ms)},
      {"a button held during a key's repeat takes over until released",
       hold(N, 0ms, 1500ms) + Events{{Event::Down, 300ms, P}, {Event::Up, 750ms}},
       Steps{{0ms, N}, {200ms, N}} + every(P, 400ms, 600ms) + every(N, 800ms, 1400ms)},
      {"a release made up between two repeats: the repeat right after it keeps the key repeating",
       hold(N, 0ms, 1050ms) + Events{{Event::KeyUp, 510ms, N}, {Event::KeyRepeat, 510ms, N}},
       every(N, 0ms, 1000ms)},
      {"a repeat after another key's press does not bring back the released key",
       {{Event::KeyDown, 0ms, N}, {Event::KeyUp, 300ms, N}, {Event::Key, 320ms, P}, {Event::KeyRepeat, 330ms, N},
        {Event::KeyRepeat, 370ms, N}},
       {{0ms, N}, {200ms, N}, {400ms, P}}},
      {"losing the window ends the repeat; the key's later repeats take no step",
       hold(N, 0ms, 2000ms) + Events{{Event::Lost, 650ms}}, every(N, 0ms, 600ms)},
      {"losing the window keeps presses that wait",
       {{Event::Key, 0ms, N}, {Event::KeyDown, 10ms, P}, {Event::Lost, 20ms}, {Event::KeyUp, 30ms, P}},
       {{0ms, N}, {200ms, P}}},
  });
}

TEST(StepPacer, PauseFollowsTheEndOfEachStep) {
  Window w;
  w.stepTakes = 30ms;
  w.key(0ms, N);
  w.key(10ms, N);
  w.key(1000ms, N);
  w.at(2s);
  // The first step ends at 30 ms, so the second comes at 30 + 200 = 230 ms. By 1000 ms the pause
  // is long over and the third press steps at once.
  EXPECT_EQ(w.steps, (Steps{{0ms, N}, {230ms, N}, {1000ms, N}}));
}

TEST(StepPacer, ErrorEndsTheStepAndItsRepeatButNotWaitingPresses) {
  for (bool byKey : {false, true}) {
    SCOPED_TRACE(byKey ? "held key" : "held button");
    Window w;
    int count = 0;
    w.inStep = [&count](StepDirection) {
      // The second step is the repeat's first one, at 200 ms. It ends the repeat, so the press
      // made at 250 ms is the only thing left to step, at 400 ms.
      if (++count == 2) throw std::runtime_error("'(' is not a valid integer value");
    };
    if (byKey) {
      // A click on "<" waits while the repeat's second step fails.
      play(w, hold(N, 0ms, 3100ms) + Events{{Event::Down, 250ms, P}, {Event::Up, 260ms}});
    } else {
      w.down(0ms, N);
      w.key(250ms, P);  // waits while the repeat's second step fails
      w.at(3s);         // the button is still held
      // Still down, yet no longer repeating: only a new press starts it again.
      EXPECT_FALSE(w.pacer.repeating());
      w.up(3100ms);
    }
    EXPECT_EQ(w.errors, std::vector<std::string>{"'(' is not a valid integer value"});
    EXPECT_EQ(w.steps, (Steps{{0ms, N}, {200ms, N}, {400ms, P}}));
    w.at(w.now + 100ms);
    // The last step is far more than a pause ago, so the new press has to step at exactly this
    // time.
    const Millis next = w.now;
    if (byKey) w.key(next, N);  // the next press steps as usual
    else w.down(next, N), w.up(next + 10ms);
    w.at(w.now + 1s);
    EXPECT_EQ(w.steps.back(), (Window::Step{next, N}));
    // Three steps from before and one for the new press, which was let go before it could repeat.
    EXPECT_EQ(w.steps.size(), 4u);
  }
}

TEST(StepPacer, QuitEndsRepeatAndWaitingStepsAtOnce) {
  Window w;
  // At the quit there is a button held, a tap waiting and a key held, so each way of causing a
  // further step is covered.
  w.down(0ms, N);
  w.key(10ms, P);
  w.keyDown(20ms, P);
  w.quit(30ms);
  EXPECT_EQ(w.pacer.runDue([](StepDirection) { ADD_FAILURE() << "step after quit"; }), std::nullopt);
  // Presses made after the quit must not start the pacer again.
  w.key(300ms, N);
  w.keyDown(350ms, N);
  w.keyRepeat(380ms, N);
  w.down(400ms, N);
  w.at(5s);
  EXPECT_EQ(w.steps, (Steps{{0ms, N}}));
  EXPECT_EQ(w.pacer.wakeIn(), std::nullopt);
  EXPECT_EQ(w.pacer.runDue([](StepDirection) { ADD_FAILURE() << "a step left waiting after quit"; }), std::nullopt);
  EXPECT_FALSE(w.pacer.repeating());
}

TEST(StepPacer, QuitInsideAStepEndsEverythingAfterIt) {
  Window w;
  // The quit arrives while runDue is still on the stack. The button is never let go, so any later
  // step would come from the repeat outliving the quit.
  w.inStep = [&w](StepDirection) { w.pacer.onQuit(); };
  w.down(0ms, N);
  w.at(5s);
  EXPECT_EQ(w.steps.size(), 1u);
  EXPECT_FALSE(w.timer);
}

// A step that runs an event loop of its own, which delivers more events and
// fires the timer: nothing runs inside the step, and nothing is lost.
TEST(StepPacer, NoStepRunsInsideAnother) {
  Window w;
  int depth = 0, deepest = 0;
  w.stepTakes = 10ms;
  w.inStep = [&](StepDirection) {
    ++depth;
    deepest = std::max(deepest, depth);
    // Only the first step sends events; Window has already recorded it, so the count is 1 while it
    // runs.
    if (w.steps.size() == 1) {
      w.pacer.onArrowKey(P), w.pacer.onArrowKeyUp(P);
      w.pacer.onArrowKey(N), w.pacer.onArrowKeyUp(N);
      // The inner call must return without calling its step. If it did call it, `depth` would stay
      // raised and `deepest` would reach 2 at the next step.
      EXPECT_EQ(w.pacer.runDue([&](StepDirection) { ++depth; }), std::nullopt);
      // No wait is given out during a step either, so a nested loop has nothing to arm a timer
      // with.
      EXPECT_EQ(w.pacer.wakeIn(), std::nullopt);
    }
    --depth;
  };
  w.key(0ms, N);
  w.at(2s);
  EXPECT_EQ(deepest, 1);
  // The two taps made inside the first step follow in order, each 200 ms after the end of a 10 ms
  // step: 10 + 200 = 210, then 220 + 200 = 420.
  EXPECT_EQ(w.steps, (Steps{{0ms, N}, {210ms, P}, {420ms, N}}));
}

TEST(StepPacer, IdleWithNothingWaiting) {
  Window w;
  EXPECT_EQ(w.pacer.wakeIn(), std::nullopt);
  // A release with no press before it must not count as a step.
  w.up(0ms);
  w.at(1s);
  EXPECT_TRUE(w.steps.empty());
  EXPECT_FALSE(w.timer);
}

// Random events and step times: steps are never closer than the pause, every
// press takes a step, and the pacer goes idle once keys and buttons are up.
TEST(StepPacer, RandomEventsKeepTheContract) {
  for (unsigned seed = 1; seed <= 40; ++seed) {
    // Seeded with the loop's number, so a failing run can be repeated from the seed in its
    // message.
    std::mt19937 rng(seed);
    Window w;
    std::vector<Millis> stepEnds;
    // Each step takes 0 to 39 ms. Its end is noted after the clock has moved, so stepEnds[i]
    // belongs to steps[i].
    w.inStep = [&](StepDirection) { w.now += Millis(rng() % 40); stepEnds.push_back(w.now); };
    std::size_t presses = 0;
    bool held = false;
    Millis t{0};
    for (int i = 0; i < 80; ++i) {
      t += Millis(rng() % 300);
      // Steps may have pushed the clock past `t`, so the later of the two is taken.
      w.at(std::max(t, w.now));
      const StepDirection d = rng() % 2 ? N : P;
      switch (rng() % 6) {
        case 0: w.key(w.now, d), ++presses; break;
        case 1: w.down(w.now, d), ++presses, held = true; break;
        case 2: w.up(w.now), held = false; break;
        case 3: w.keyDown(w.now, d), ++presses; break;
        // Not counted as a press, since a repeat alone promises no step.
        case 4: w.keyRepeat(w.now, d); break;
        default: w.keyUp(w.now, d); break;
      }
    }
    // Everything is let go first, as a held key or button would repeat forever and the pacer would
    // not become idle.
    if (held) w.up(w.now);
    w.keyUp(w.now, N);
    w.keyUp(w.now, P);
    // Enough for the worst case: 80 waiting presses at up to 239 ms each take about 19 s.
    w.at(w.now + 60s);
    // At least as many, not exactly, because held keys and buttons add steps of their own.
    ASSERT_GE(w.steps.size(), presses) << "seed " << seed;
    for (std::size_t i = 1; i < w.steps.size(); ++i)
      ASSERT_GE(w.steps[i].at - stepEnds[i - 1], StepPacer::kPause) << "seed " << seed;
    EXPECT_FALSE(w.timer) << "seed " << seed;
    EXPECT_EQ(w.pacer.wakeIn(), std::nullopt) << "seed " << seed;
  }
}
