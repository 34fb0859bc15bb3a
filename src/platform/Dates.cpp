/*
 * Converts between year, month and day and a day count by arithmetic, without walking through the
 * years. Two helpers work on days from 1 January 1970, and kEpoch shifts between that count and
 * TDate. Encoding checks its input first, because DaysFromCivil itself accepts impossible dates;
 * decoding checks the count against kFirst and kLast.
 */
#include "platform/Dates.h"

#include "platform/Errors.h"

namespace korva {

namespace {

// Days from 1 January 1970 to year-month-day of the proleptic Gregorian calendar, by whole
// 400-year eras so that it needs no table and no loop.
int64_t DaysFromCivil(int64_t y, unsigned m, unsigned d) {
  // January and February count as months of the year before, which puts the leap day at the end of
  // the counted year.
  y -= m <= 2;
  // Rounds towards minus infinity; plain division would put negative years in era 0.
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

// The inverse of DaysFromCivil.
void CivilFromDays(int64_t z, int& year, int& month, int& day) {
  z += 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = static_cast<unsigned>(z - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t y = static_cast<int64_t>(yoe) + era * 400;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  year = static_cast<int>(y + (month <= 2));
}

// Day 0 of TDate, 30 December 1899, counted from 1 January 1970.
const int64_t kEpoch = DaysFromCivil(1899, 12, 30);
// Both limits use kEpoch, so they must stay below its definition to be initialized after it.
const int64_t kFirst = DaysFromCivil(1, 1, 1) - kEpoch;       // 1 January 1
const int64_t kLast = DaysFromCivil(9999, 12, 31) - kEpoch;   // 31 December 9999

}  // namespace

bool IsLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int DaysInMonth(int year, int month) {
  static const int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month < 1 || month > 12) return 0;
  return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

bool TryEncodeDate(int year, int month, int day, TDate& date) {
  if (year < 1 || year > 9999 || month < 1 || month > 12) return false;
  if (day < 1 || day > DaysInMonth(year, month)) return false;
  date = static_cast<TDate>(DaysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day)) - kEpoch);
  return true;
}

TDate EncodeDate(int year, int month, int day) {
  TDate date = 0;
  if (!TryEncodeDate(year, month, day, date)) throw EConvertError("Invalid argument to date encode");
  return date;
}

void DecodeDate(TDate date, int& year, int& month, int& day) {
  if (date < kFirst || date > kLast) {
    year = month = day = 0;
    return;
  }
  CivilFromDays(static_cast<int64_t>(date) + kEpoch, year, month, day);
}

int DayOfWeek(TDate date) {
  // Day 0 was a Saturday.
  int r = static_cast<int>((static_cast<int64_t>(date) + 6) % 7);
  // The remainder can be negative before day -6: day -7 gives -1, then 6, and answers 7, a
  // Saturday like day 0.
  if (r < 0) r += 7;
  return r + 1;
}

}  // namespace korva
