// Today's date and the time of day, behind an interface that tests replace.
#pragma once

#include <atomic>
#include <cstdint>

#include "platform/Dates.h"

namespace korva {

class Clock {
 public:
  virtual ~Clock() = default;
  // Today's local date.
  virtual TDate Today() const = 0;
  // The local time of day.
  virtual TimeOfDay Now() const = 0;
};

// The machine's clock, in local time.
class SystemClock : public Clock {
 public:
  TDate Today() const override;
  TimeOfDay Now() const override;

 private:
  static constexpr int kDayBits = 24;                       // bits of the date in today_
  static constexpr uint64_t kDayMask = (1u << kDayBits) - 1;
  mutable std::atomic<uint64_t> today_{0};  // the second of the last Today (high bits) and its date, or 0
};

// A clock that stands still at a date and time the test chooses.
class FixedClock : public Clock {
 public:
  FixedClock(TDate today, TimeOfDay now) : today_(today), now_(now) {}
  TDate Today() const override { return today_; }
  TimeOfDay Now() const override { return now_; }
  void Set(TDate today, TimeOfDay now) {
    today_ = today;
    now_ = now;
  }
  void SetToday(TDate today) { today_ = today; }
  void SetNow(TimeOfDay now) { now_ = now; }

 private:
  TDate today_;    // what Today() answers
  TimeOfDay now_;  // what Now() answers
};

}  // namespace korva
