#include "platform/Clock.h"

#include <ctime>

namespace korva {

namespace {
std::tm LocalNow() {
  std::time_t t = std::time(nullptr);
  std::tm tm{};
  localtime_r(&t, &tm);
  return tm;
}
}  // namespace

TDate SystemClock::Today() const {
  // A run asks once for every sheet it writes: the date found is kept with its second, and
  // the same second gives it again without a conversion to local time.
  const std::time_t t = std::time(nullptr);
  const uint64_t kept = today_.load(std::memory_order_relaxed);
  if (kept != 0 && static_cast<std::time_t>(kept >> kDayBits) == t) return static_cast<TDate>(kept & kDayMask);
  std::tm tm{};
  localtime_r(&t, &tm);
  TDate d = 0;
  TryEncodeDate(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, d);
  if (t >= 0 && d >= 0 && uint64_t(d) <= kDayMask)
    today_.store((uint64_t(t) << kDayBits) | uint64_t(d), std::memory_order_relaxed);
  return d;
}

TimeOfDay SystemClock::Now() const {
  std::tm tm = LocalNow();
  // A leap second shows as :59.
  return TimeOfDay{tm.tm_hour, tm.tm_min, tm.tm_sec > 59 ? 59 : tm.tm_sec};
}

}  // namespace korva
