/*
 * Sets Qt's switch in the process environment; clearing setHere_ makes the destructor's call after
 * an explicit connected() do nothing.
 */
#include "desktop/FramesInRequests.h"

#include <cstdlib>

namespace notenlotse {

namespace {
constexpr const char* kSwitch = "QT_XCB_NO_MITSHM";
}

FramesInRequests::FramesInRequests() {
  if (std::getenv(kSwitch) != nullptr) return;
  setHere_ = setenv(kSwitch, "1", 0) == 0;
}

void FramesInRequests::connected() {
  if (!setHere_) return;
  unsetenv(kSwitch);
  setHere_ = false;
}

}  // namespace notenlotse
