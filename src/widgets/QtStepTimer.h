#pragma once
// The step timer on Qt's event loop, to the millisecond.
#include <QTimer>

#include "guidance/StepTimer.h"

namespace notenlotse {

class QtStepTimer final : public StepTimer {
 public:
  QtStepTimer();

  void start(StepPacer::Millis wait) override { timer_.start(wait); }
  void stop() override { timer_.stop(); }

 private:
  QTimer timer_;
};

}  // namespace notenlotse
