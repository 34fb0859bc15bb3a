// The international settings the program uses: the short date format and the long time format.
//
// Short date formats are made of the fields d, dd (day), M, MM (month), yy, yyyy (year) in any
// order, separated by one separator character, for example "M/d/yyyy" (the default), "dd.MM.yyyy"
// or "yyyy-MM-dd". Long time formats use h, hh (12-hour), H, HH (24-hour), m, mm, s, ss and tt
// (AM/PM); other characters are copied; the default is "h:mm:ss tt".
#pragma once

#include <string>

#include "platform/Dates.h"

namespace korva {

class Intl {
 public:
  static constexpr const char* kDefaultShortDate = "M/d/yyyy";
  static constexpr const char* kDefaultLongTime = "h:mm:ss tt";

  // The default formats.
  Intl();
  // The given formats. Throws EConvertError when shortDateFormat is not made of the fields above
  // (each of day, month and year exactly once, one separator character between them).
  Intl(const std::string& shortDateFormat, const std::string& longTimeFormat);

  // The formats from KORVA_SHORT_DATE and KORVA_LONG_TIME, the default for a variable that is
  // unset, empty or (short date) not a valid format.
  static Intl FromEnvironment();

  const std::string& ShortDateFormat() const { return shortDate_; }
  const std::string& LongTimeFormat() const { return longTime_; }
  // The separator character of the short date format ('/' for the default).
  char DateSeparator() const { return separator_; }

  // date in the short date format ("3/15/1998"). A date outside years 1..9999 gives "".
  std::string FormatShortDate(TDate date) const;

  // The text read as a date in the short date format: three numbers in the format's order,
  // separated by the format's separator, blanks around the text allowed. Day and month take one
  // or two digits whatever the format says; a year of one or two digits is 19yy, of three or four
  // digits is taken as it is. Throws EConvertError "'<text>' is not a valid date" otherwise.
  TDate ParseShortDate(const std::string& text) const;
  // As ParseShortDate, but answers false instead of throwing (date untouched).
  bool TryParseShortDate(const std::string& text, TDate& date) const;

  // time in the long time format ("10:20:30 AM").
  std::string FormatLongTime(const TimeOfDay& time) const;

  // date in an explicit pattern: d (day), dd (two-digit day), ddd (short day name), dddd (day
  // name), ddddd (the short date format); m (month), mm (two-digit month), mmm (short month
  // name), mmmm or longer (full month name); yy, yyyy; "/" gives the date separator; text in
  // single or double quotes is copied; other characters are copied. Letters are case-insensitive.
  // Examples: "mmmm d, yyyy" -> "March 5, 1998"; "mm/dd/yy" -> "03/05/98".
  std::string FormatDate(const std::string& pattern, TDate date) const;

  // "January".."December" for month 1..12, "" otherwise.
  static const char* MonthName(int month);
  // "Jan".."Dec" for month 1..12, "" otherwise.
  static const char* ShortMonthName(int month);

 private:
  enum class Field { Day, Month, Year };
  std::string shortDate_;  // short date format text
  std::string longTime_;   // long time format text
  char separator_ = '/';   // separator of the short date format
  Field order_[3] = {Field::Month, Field::Day, Field::Year};  // field order of the short date
};

}  // namespace korva
