#include <gtest/gtest.h>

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
  struct Step {
    Millis at;
    StepDirection dir;
    bool operator==(const Step&) const = default;
    friend void PrintTo(const Step& s, std::ostream* os) {
      *os << s.at.count() << "ms " << (s.dir == StepDirection::Next ? "Next" : "Prev");
    }
  };

  Window() = default;
  Window(const Window&) = delete;

  void key(Millis t, StepDirection d) { at(t), pacer.onArrowKey(d), pump(); }
  void down(Millis t, StepDirection d) { at(t), pacer.onButtonDown(d), pump(); }
  void up(Millis t) { at(t), pacer.onButtonUp(), pump(); }
  void quit(Millis t) { at(t), pacer.onQuit(), timer.reset(); }

  // Lets time pass to `t`, firing the timer whenever it is due.
  void at(Millis t) {
    while (timer && *timer <= t) {
      if (steps.size() > 10000) {  // a pacer that never pauses would spin here
        ADD_FAILURE() << "steps without end";
        return;
      }
      now = *timer;
      timer.reset();
      pump();
    }
    now = t;
  }

  Millis now{0};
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
        steps.push_back({now, d});
        now += stepTakes;
        if (inStep) inStep(d);
      }));
    } catch (const std::exception& e) {
      errors.push_back(e.what());
      arm(pacer.wakeIn());
    }
  }
  void arm(std::optional<Millis> wait) {
    if (wait) timer = now + *wait;
    else timer.reset();
  }
};

using Steps = std::vector<Window::Step>;

}  // namespace

struct Event {
  enum Kind { Key, Down, Up } kind;
  Millis at;
  StepDirection dir = N;
};

struct Script {
  const char* name;
  std::vector<Event> events;
  Steps want;
};

// Events, with steps that take no time, and the steps they must give.
TEST(StepPacer, TimingAndOrderOfSteps) {
  const Script scripts[] = {
      {"key-downs step at once, then wait their turn in order",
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
      {"key-downs during a repeat go before its next step",
       {{Event::Down, 0ms, N}, {Event::Key, 250ms, P}, {Event::Key, 260ms, P}, {Event::Up, 990ms}},
       {{0ms, N}, {200ms, N}, {400ms, P}, {600ms, P}, {800ms, N}}},
      {"the repeat begins after its press has stepped behind waiting key-downs",
       {{Event::Key, 0ms, N}, {Event::Key, 10ms, N}, {Event::Down, 20ms, P}, {Event::Up, 650ms}},
       {{0ms, N}, {200ms, N}, {400ms, P}, {600ms, P}}},
  };
  for (const auto& script : scripts) {
    Window w;
    for (const auto& e : script.events) {
      switch (e.kind) {
        case Event::Key: w.key(e.at, e.dir); break;
        case Event::Down: w.down(e.at, e.dir); break;
        case Event::Up: w.up(e.at); break;
      }
    }
    w.at(5s);
    EXPECT_EQ(w.steps, script.want) << script.name;
    EXPECT_FALSE(w.timer) << script.name;
    EXPECT_FALSE(w.pacer.repeating()) << script.name;
  }
}

TEST(StepPacer, PauseFollowsTheEndOfEachStep) {
  Window w;
  w.stepTakes = 30ms;
  w.key(0ms, N);
  w.key(10ms, N);
  w.key(1000ms, N);
  w.at(2s);
  EXPECT_EQ(w.steps, (Steps{{0ms, N}, {230ms, N}, {1000ms, N}}));
}

TEST(StepPacer, ErrorEndsTheStepAndItsRepeatButNotWaitingKeyDowns) {
  Window w;
  int count = 0;
  w.inStep = [&count](StepDirection) {
    if (++count == 2) throw std::runtime_error("'(' is not a valid integer value");
  };
  w.down(0ms, N);
  w.key(250ms, P);  // waits while the repeat's second step fails
  w.at(3s);         // the button is still held
  EXPECT_EQ(w.errors, std::vector<std::string>{"'(' is not a valid integer value"});
  EXPECT_EQ(w.steps, (Steps{{0ms, N}, {200ms, N}, {400ms, P}}));
  EXPECT_FALSE(w.pacer.repeating());
  w.up(3100ms);
  w.down(3200ms, N);  // the next press steps as usual
  w.up(3210ms);
  w.at(4s);
  EXPECT_EQ(w.steps.back(), (Window::Step{3200ms, N}));
  EXPECT_EQ(w.steps.size(), 4u);
}

TEST(StepPacer, QuitEndsRepeatAndWaitingStepsAtOnce) {
  Window w;
  w.down(0ms, N);
  w.key(10ms, P);
  w.key(20ms, P);
  w.quit(30ms);
  EXPECT_EQ(w.pacer.runDue([](StepDirection) { ADD_FAILURE() << "step after quit"; }), std::nullopt);
  w.key(300ms, N);
  w.down(400ms, N);
  w.at(5s);
  EXPECT_EQ(w.steps, (Steps{{0ms, N}}));
  EXPECT_EQ(w.pacer.wakeIn(), std::nullopt);
  EXPECT_EQ(w.pacer.waiting(), 0u);
}

TEST(StepPacer, QuitInsideAStepEndsEverythingAfterIt) {
  Window w;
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
    if (w.steps.size() == 1) {
      w.pacer.onArrowKey(P);
      w.pacer.onArrowKey(N);
      EXPECT_EQ(w.pacer.runDue([&](StepDirection) { ++depth; }), std::nullopt);
      EXPECT_EQ(w.pacer.wakeIn(), std::nullopt);
    }
    --depth;
  };
  w.key(0ms, N);
  w.at(2s);
  EXPECT_EQ(deepest, 1);
  EXPECT_EQ(w.steps, (Steps{{0ms, N}, {210ms, P}, {420ms, N}}));
}

TEST(StepPacer, IdleWithNothingWaiting) {
  Window w;
  EXPECT_EQ(w.pacer.wakeIn(), std::nullopt);
  w.up(0ms);
  w.at(1s);
  EXPECT_TRUE(w.steps.empty());
  EXPECT_FALSE(w.timer);
}

// Random events and step times: steps are never closer than the pause, every
// key-down and press takes a step, key-downs keep their order, and the pacer
// goes idle once the buttons are up.
TEST(StepPacer, RandomEventsKeepTheContract) {
  for (unsigned seed = 1; seed <= 40; ++seed) {
    std::mt19937 rng(seed);
    Window w;
    std::vector<Millis> stepEnds;
    w.inStep = [&](StepDirection) { w.now += Millis(rng() % 40); stepEnds.push_back(w.now); };
    std::size_t presses = 0, keys = 0;
    bool held = false;
    Millis t{0};
    for (int i = 0; i < 60; ++i) {
      t += Millis(rng() % 300);
      w.at(std::max(t, w.now));
      switch (rng() % 3) {
        case 0: w.key(w.now, rng() % 2 ? N : P), ++keys; break;
        case 1: w.down(w.now, rng() % 2 ? N : P), ++presses, held = true; break;
        default: w.up(w.now), held = false; break;
      }
    }
    if (held) w.up(w.now);
    w.at(w.now + 60s);
    ASSERT_GE(w.steps.size(), keys + presses) << "seed " << seed;
    for (std::size_t i = 1; i < w.steps.size(); ++i)
      ASSERT_GE(w.steps[i].at - stepEnds[i - 1], StepPacer::kPause) << "seed " << seed;
    EXPECT_FALSE(w.timer) << "seed " << seed;
    EXPECT_EQ(w.pacer.wakeIn(), std::nullopt) << "seed " << seed;
  }
}
