// Calendar dates as day counts and times of day.
//
// A TDate counts days from 30 December 1899 (day 0), the date type of the old platform: day 1 is
// 31 December 1899, day 2 is 1 January 1900, day 35870 is 15 March 1998, and day 1095000 lies in
// the far future. Dates before day 0 are negative. Valid years are 1 to 9999 (proleptic
// Gregorian calendar).
#pragma once

#include <cstdint>

namespace korva {

using TDate = int32_t;  // days since 30 December 1899

// A time of day on the 24-hour clock: hour 0..23, minute 0..59, second 0..59.
struct TimeOfDay {
  int hour = 0;
  int minute = 0;
  int second = 0;
};

inline bool operator==(const TimeOfDay& a, const TimeOfDay& b) {
  return a.hour == b.hour && a.minute == b.minute && a.second == b.second;
}

// True for a Gregorian leap year.
bool IsLeapYear(int year);

// Days in month (1..12) of year; 0 for a month out of range.
int DaysInMonth(int year, int month);

// Sets date to the day count of year-month-day and answers true; answers false (date untouched)
// when the year is outside 1..9999 or the month or day does not exist.
bool TryEncodeDate(int year, int month, int day, TDate& date);

// The day count of year-month-day. Throws EConvertError for an impossible date.
TDate EncodeDate(int year, int month, int day);

// The year, month and day of a day count. Dates outside years 1..9999 give 0, 0, 0.
void DecodeDate(TDate date, int& year, int& month, int& day);

// Day of the week: 1 = Sunday ... 7 = Saturday.
int DayOfWeek(TDate date);

}  // namespace korva
