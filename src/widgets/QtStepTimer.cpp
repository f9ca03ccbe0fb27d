/*
 * Passes each timeout of a one-shot, precise Qt timer on to `expired`, if set.
 */
#include "widgets/QtStepTimer.h"

namespace notenlotse {

QtStepTimer::QtStepTimer() {
  timer_.setSingleShot(true);
  timer_.setTimerType(Qt::PreciseTimer);
  QObject::connect(&timer_, &QTimer::timeout, [this] {
    if (expired) expired();
  });
}

}  // namespace notenlotse
