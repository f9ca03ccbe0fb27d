#pragma once
#include <functional>
#include <utility>

namespace notenlotse {

// A control of a window whose content is made the first time any of it is
// used or the window is shown, not with the window: the help window is
// created at start-up but seldom opened.
template <class T>
class TMadeOnUse {
 public:
  explicit TMadeOnUse(std::function<void()> makeContent) : makeContent_(std::move(makeContent)) {}
  TMadeOnUse(const TMadeOnUse&) = delete;
  TMadeOnUse& operator=(const TMadeOnUse&) = delete;
  // The content's maker only.
  TMadeOnUse& operator=(T* control) {
    control_ = control;
    return *this;
  }

  T* get() const {
    if (!control_) makeContent_();
    return control_;
  }
  T* operator->() const { return get(); }
  operator T*() const { return get(); }

 private:
  std::function<void()> makeContent_;
  T* control_ = nullptr;
};

}  // namespace notenlotse
