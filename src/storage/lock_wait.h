#pragma once

#include <cstdint>
#include <string>

namespace zem {

// How long a call that meets a record or a file locked by another process waits for it. The
// operator at the screen waits as long as it takes (a message says why); a run with nobody to
// wait for it gives up after a limit, and the failure comes back to the caller.
struct LockWait {
  int64_t LimitMs = -1;  // negative: no limit
  bool Bounded() const { return LimitMs >= 0; }
};

// The wait for a run without a terminal: `seconds` at most.
LockWait LockWaitOfSeconds(int64_t seconds);

// The pauses taken on one conflict, counted against the wait's limit.
class LockWaitClock {
 public:
  explicit LockWaitClock(const LockWait& wait) : wait_(wait) {}
  // The pause before the next attempt: `wanted` milliseconds, cut to what is left of the
  // limit; 0 when the limit was reached (give up).
  int NextPause(int wanted);

 private:
  LockWait wait_;
  int64_t waited_ = 0;
};

// The report of a run that gave up on data file `name` locked by another process, in the
// session's language.
std::string LockedTooLongMessage(const std::string& name);

}  // namespace zem
