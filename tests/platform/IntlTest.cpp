// Day counts, the short date and long time formats, and the integer conversion.
#include <string>

#include <gtest/gtest.h>

#include "platform/Convert.h"
#include "platform/Dates.h"
#include "platform/Errors.h"
#include "platform/Intl.h"
#include "platform/Settings.h"

namespace korva {
namespace {

// Checks both directions over day numbers that count from 30 December 1899, negative before it. 28
// February 1900 is day 60, so 1 March must be 61; a calendar with a 29 February that year would
// give 62.
TEST(DatesTest, DayCountsStartAt30December1899) {
  struct Case {
    int y, m, d;
    TDate day;
  } cases[] = {
      {1899, 12, 30, 0}, {1899, 12, 31, 1},     {1900, 1, 1, 2},     {1900, 3, 1, 61},  // 1900 is no leap year
      {1950, 1, 1, 18264}, {1970, 1, 1, 25569}, {1998, 3, 15, 35869}, {2000, 2, 29, 36585},
      {1, 1, 1, -693593},  {4898, 1, 1, 1095000}, {9999, 12, 31, 2958465},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(EncodeDate(c.y, c.m, c.d), c.day) << c.y << "-" << c.m << "-" << c.d;
    int y, m, d;
    DecodeDate(c.day, y, m, d);
    // Folds the three parts into one number, such as 19980315, so a single comparison covers year,
    // month and day.
    EXPECT_EQ(y * 10000 + m * 100 + d, c.y * 10000 + c.m * 100 + c.d) << c.day;
  }
  // Weekdays run from 1 for Sunday to 7 for Saturday. Day -1 must give 6, which a plain C++ %
  // would miss, as -1 % 7 is -1.
  EXPECT_EQ(DayOfWeek(0), 7);            // a Saturday
  EXPECT_EQ(DayOfWeek(35869), 1);        // 15 March 1998, a Sunday
  EXPECT_EQ(DayOfWeek(-1), 6);
}

TEST(DatesTest, ImpossibleDatesAreRefused) {
  // 42 is a marker: it must survive each failed TryEncodeDate in the loop.
  TDate d = 42;
  for (auto [y, m, dd] : {std::tuple{1999, 2, 29}, {1900, 2, 29}, {1998, 13, 1}, {1998, 0, 1}, {1998, 4, 31},
                          {1998, 1, 0}, {0, 1, 1}, {10000, 1, 1}}) {
    EXPECT_FALSE(TryEncodeDate(y, m, dd, d)) << y << "-" << m << "-" << dd;
    EXPECT_THROW(EncodeDate(y, m, dd), EConvertError);
  }
  EXPECT_EQ(d, 42) << "a refused date leaves the target alone";
  int y, m, dd;
  // One day past 31 December 9999. DecodeDate does not throw here but reports year 0, so callers
  // have to test the year.
  DecodeDate(2958466, y, m, dd);
  EXPECT_EQ(y, 0);
}

TEST(IntlTest, FormatsAndParsesShortDates) {
  struct Case {
    const char* format;
    int y, m, d;
    const char* text;
  } cases[] = {
      {"M/d/yyyy", 1998, 3, 5, "3/5/1998"},   {"M/d/yyyy", 1998, 12, 25, "12/25/1998"},
      {"MM/dd/yy", 1998, 3, 5, "03/05/98"},   {"dd.MM.yyyy", 1998, 3, 5, "05.03.1998"},
      {"yyyy-MM-dd", 2001, 11, 9, "2001-11-09"}, {"d/M/yy", 1950, 1, 1, "1/1/50"},
  };
  for (const auto& c : cases) {
    Intl intl(c.format, Intl::kDefaultLongTime);
    TDate date = EncodeDate(c.y, c.m, c.d);
    EXPECT_EQ(intl.FormatShortDate(date), c.text) << c.format;
    // Parsing must undo formatting. With yy this holds only for 1900 to 1999: 1950 is written as
    // 50 and read back as 1950.
    EXPECT_EQ(intl.ParseShortDate(c.text), date) << c.format << " " << c.text;
  }
  Intl intl;
  EXPECT_EQ(intl.ShortDateFormat(), "M/d/yyyy");
  EXPECT_EQ(intl.DateSeparator(), '/');
  EXPECT_EQ(Intl("dd.MM.yyyy", "HH:mm").DateSeparator(), '.');
}

// Two-digit years get 1900 added with no sliding window, so 05 means 1905 and never 2005.
TEST(IntlTest, ParsingReadsShortYearsAs19yyAndRefusesOtherTexts) {
  Intl intl;
  EXPECT_EQ(intl.ParseShortDate("3/15/98"), EncodeDate(1998, 3, 15));
  EXPECT_EQ(intl.ParseShortDate("3/15/05"), EncodeDate(1905, 3, 15));
  EXPECT_EQ(intl.ParseShortDate("03/05/1998"), EncodeDate(1998, 3, 5)) << "leading zeros whatever the format";
  EXPECT_EQ(intl.ParseShortDate(" 2/9/1998 "), EncodeDate(1998, 2, 9));
  EXPECT_EQ(Intl("dd.MM.yyyy", "").ParseShortDate("5.3.98"), EncodeDate(1998, 3, 5));

  // Blanks are accepted around the whole text but not inside it. 13/1/1998 fails because the
  // format puts the month first and the parser does not try the other order.
  for (const char* bad : {"", "mm/dd/19yy", "2/30/1998", "13/1/1998", "3/15", "3/15/1998/1", "3-15-1998",
                          "3/15/19980", "+3/15/1998", "3/ 15/1998", "123/1/1998", "3/15/1998x"}) {
    try {
      intl.ParseShortDate(bad);
      ADD_FAILURE() << "'" << bad << "' was read as a date";
    } catch (const EConvertError& e) {
      EXPECT_EQ(std::string(e.what()), std::string("'") + bad + "' is not a valid date");
    }
  }
}

TEST(IntlTest, BadFormatsAreRefusedAndTheEnvironmentFallsBackToTheDefault) {
  // A format needs day, month and year once each, with yy or yyyy for the year and the same
  // separator between the parts, none trailing.
  for (const char* bad : {"", "M/d", "M/d/yyy", "M/M/yyyy", "M/d-yyyy", "Md/yyyy", "M/d/yyyy/", "ddd/M/yyyy"})
    EXPECT_THROW(Intl(bad, "h:mm"), EConvertError) << bad;

  ::setenv("KORVA_SHORT_DATE", "dd.MM.yyyy", 1);
  ::setenv("KORVA_LONG_TIME", "HH:mm:ss", 1);
  Intl set = Intl::FromEnvironment();
  EXPECT_EQ(set.ShortDateFormat(), "dd.MM.yyyy");
  EXPECT_EQ(set.LongTimeFormat(), "HH:mm:ss");
  ::setenv("KORVA_SHORT_DATE", "nonsense", 1);
  ::unsetenv("KORVA_LONG_TIME");
  // The environment is read again on each call. An invalid date format and an unset time format
  // both end in the defaults instead of an exception.
  Intl fallback = Intl::FromEnvironment();
  EXPECT_EQ(fallback.ShortDateFormat(), "M/d/yyyy");
  EXPECT_EQ(fallback.LongTimeFormat(), "h:mm:ss tt");
  ::unsetenv("KORVA_SHORT_DATE");
}

// On the 12-hour clock hours 0 and 12 both print as 12, and 13 with hh prints as 01. A single t
// gives just the first letter of AM or PM, and quoted text is copied without its quotes.
TEST(IntlTest, FormatsLongTimes) {
  struct Case {
    const char* format;
    TimeOfDay t;
    const char* text;
  } cases[] = {
      {"h:mm:ss tt", {0, 1, 7}, "12:01:07 AM"}, {"h:mm:ss tt", {10, 20, 30}, "10:20:30 AM"},
      {"h:mm:ss tt", {12, 0, 0}, "12:00:00 PM"}, {"h:mm:ss tt", {23, 59, 59}, "11:59:59 PM"},
      {"HH:mm:ss", {7, 5, 3}, "07:05:03"},       {"hh:mm t", {13, 5, 0}, "01:05 P"},
      {"H 'h' mm", {9, 30, 0}, "9 h 30"},
  };
  for (const auto& c : cases) EXPECT_EQ(Intl("M/d/yyyy", c.format).FormatLongTime(c.t), c.text) << c.format;
}

// Here lower-case m is the month, unlike in the short date format, which uses M. Five d's switch
// to the object's own short date format.
TEST(IntlTest, FormatsDatesByPattern) {
  Intl intl;
  TDate d = EncodeDate(1998, 3, 5);
  EXPECT_EQ(intl.FormatDate("mmmm d, yyyy", d), "March 5, 1998");
  EXPECT_EQ(intl.FormatDate("mmmmm d, yyyy", d), "March 5, 1998");
  EXPECT_EQ(intl.FormatDate("mm/dd/yy", d), "03/05/98");
  EXPECT_EQ(intl.FormatDate("dddd, mmm dd", d), "Thursday, Mar 05");
  EXPECT_EQ(intl.FormatDate("ddddd", d), "3/5/1998");
  EXPECT_EQ(intl.FormatDate("'on' d mmmm", EncodeDate(1950, 1, 1)), "on 1 January");
  EXPECT_EQ(Intl("dd.MM.yyyy", "").FormatDate("mm/dd/yy", d), "03.05.98") << "'/' is the date separator";
}

// Leading spaces pass, but tabs and trailing blanks do not. Decimals must fit in an int, while $
// hex may fill all 32 bits and wraps to negative, so $FFFFFFFF is -1; a ninth digit as in
// $100000000 is refused.
TEST(ConvertTest, StrToIntTakesWholeNumbersOnly) {
  struct Case {
    const char* text;
    int value;
  } good[] = {{"0", 0}, {"42", 42}, {"-17", -17}, {"+8", 8}, {"  12", 12}, {"007", 7},
              {"2147483647", 2147483647}, {"-2147483648", -2147483647 - 1}, {"$1F", 31},
              {"$ff", 255}, {"-$10", -16}, {"$7FFFFFFF", 2147483647}, {"$FFFFFFFF", -1},
              {"$80000000", -2147483647 - 1}};
  for (const auto& c : good) EXPECT_EQ(StrToInt(c.text), c.value) << c.text;
  for (const char* bad : {"", " ", "-", "12 ", "1.5", "12a", "2147483648", "-2147483649", "$", "$G", "0x10",
                          "\t34", "34\t", "- 3", "$100000000", "1,2"}) {
    try {
      StrToInt(bad);
      ADD_FAILURE() << "'" << bad << "' was read as a number";
    } catch (const EConvertError& e) {
      EXPECT_EQ(std::string(e.what()), std::string("'") + bad + "' is not a valid integer value");
    }
  }
  EXPECT_EQ(StrToIntDef("x", -1), -1);
}

// An empty variable counts as unset. The value is looked up on each call, so changes made between
// calls take effect.
TEST(SettingsTest, TheGuruKeywordIsASettingWithTheOldDefault) {
  ::unsetenv("KORVA_GURU_KEYWORD");
  EXPECT_EQ(GuruKeyword(), "MAVENPLUS");
  ::setenv("KORVA_GURU_KEYWORD", "", 1);
  EXPECT_EQ(GuruKeyword(), "MAVENPLUS");
  ::setenv("KORVA_GURU_KEYWORD", "OPENSESAME", 1);
  EXPECT_EQ(GuruKeyword(), "OPENSESAME");
  ::unsetenv("KORVA_GURU_KEYWORD");
}

}  // namespace
}  // namespace korva
