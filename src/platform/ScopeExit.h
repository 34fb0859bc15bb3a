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

// Runs body, then cleanUp, which runs also when body throws: then an error of cleanUp itself is
// dropped and body's error goes on (the error that stopped the work is the one to report).
// Otherwise an error of cleanUp goes to the caller.
template <class Body, class CleanUp>
void RunWithCleanUp(Body&& body, CleanUp&& cleanUp) {
  try {
    body();
  } catch (...) {
    try {
      cleanUp();
    } catch (...) {
    }
    throw;
  }
  cleanUp();
}

}  // namespace korva
