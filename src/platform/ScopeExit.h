// A clean-up that runs at the end of a scope, also when an exception passes: the program's
// "always" steps (closing files, putting a file mode back) are written with it.
#pragma once

#include <utility>

namespace korva {

template <class F>
class ScopeExit {
 public:
  explicit ScopeExit(F f) : f_(std::move(f)) {}
  ~ScopeExit() { f_(); }
  ScopeExit(const ScopeExit&) = delete;
  ScopeExit& operator=(const ScopeExit&) = delete;

 private:
  F f_;  // the clean-up
};

}  // namespace korva
