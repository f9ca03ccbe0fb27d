#pragma once
// The single-shot timer a window drives its StepPacer with: start() arms it
// anew for `wait`, stop() disarms it, and once the wait is over it calls
// `expired`. The window takes it from its maker, so that tests can run the
// pace on a clock of their own instead of waiting for it.
#include <functional>

#include "guidance/StepPacer.h"

namespace notenlotse {

class StepTimer {
 public:
  StepTimer() = default;
  StepTimer(const StepTimer&) = delete;
  StepTimer& operator=(const StepTimer&) = delete;
  virtual ~StepTimer() = default;

  virtual void start(StepPacer::Millis wait) = 0;
  virtual void stop() = 0;

  std::function<void()> expired;
};

}  // namespace notenlotse
