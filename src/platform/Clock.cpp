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
  std::tm tm = LocalNow();
  TDate d = 0;
  TryEncodeDate(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, d);
  return d;
}

TimeOfDay SystemClock::Now() const {
  std::tm tm = LocalNow();
  // A leap second shows as :59.
  return TimeOfDay{tm.tm_hour, tm.tm_min, tm.tm_sec > 59 ? 59 : tm.tm_sec};
}

}  // namespace korva
