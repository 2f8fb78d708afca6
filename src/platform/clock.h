#pragma once

#include <cstddef>
#include <cstdint>

namespace zem::platform {

struct CalendarDate {
  int year = 0;
  int month = 0;
  int day = 0;
};

// A local date with its time of day.
struct WallTime {
  CalendarDate date;
  int hour = 0;
  int minute = 0;
  int second = 0;
};

// The system date, millisecond pauses, a monotonic millisecond counter and a uniform random
// number. Reached through this interface so that tests fix "today" and never sleep.
class Clock {
 public:
  virtual ~Clock() = default;
  virtual CalendarDate Today() = 0;
  // The local date and time of day; clocks that keep no time of day give Today() at midnight.
  virtual WallTime Now() { return {Today(), 0, 0, 0}; }
  virtual void SleepMs(int milliseconds) = 0;
  virtual int64_t MonotonicMs() = 0;
  // Uniform in [0, 1).
  virtual double Random() = 0;
};

class HostClock : public Clock {
 public:
  HostClock();
  CalendarDate Today() override;
  WallTime Now() override;
  void SleepMs(int milliseconds) override;
  int64_t MonotonicMs() override;
  double Random() override;

 private:
  uint64_t state_;
};

}  // namespace zem::platform
