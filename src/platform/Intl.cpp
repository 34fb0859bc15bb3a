/*
 * Turns dates and times into text, and short date text back into dates, driven by format strings.
 * The constructor checks the short date format once and derives the separator and field order from
 * it; short date formatting and parsing rely on that check and do not repeat it. The formatting
 * methods share one scheme: the letter of a run picks the field, its length picks the form, and
 * the index then moves past the whole run.
 */
#include "platform/Intl.h"

#include <charconv>
#include <cstdio>
#include <cstdlib>

#include "platform/Errors.h"

namespace korva {

namespace {

const char* const kMonthNames[12] = {"January", "February", "March",     "April",   "May",      "June",
                                     "July",    "August",   "September", "October", "November", "December"};
const char* const kShortMonthNames[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                          "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
const char* const kDayNames[7] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
const char* const kShortDayNames[7] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};

// Folds ASCII letters only, whatever the locale, so Windows-1252 bytes above 127 pass through
// unchanged.
char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Number with at least width digits.
std::string Num(int value, int width) {
  char buf[16];
  // Negative values go through printf because the zeros belong after the sign: Num(-5, 3) gives
  // "-05".
  if (value < 0) {
    std::snprintf(buf, sizeof buf, "%0*d", width, value);
    return buf;
  }
  // Dates format three of these each: without printf.
  const size_t n = size_t(std::to_chars(buf, buf + sizeof buf, value).ptr - buf);
  std::string out;
  if (width > 0 && size_t(width) > n) out.assign(size_t(width) - n, '0');
  // to_chars writes no terminating null, so the length n has to be passed along.
  out.append(buf, n);
  return out;
}

// Length of the run of the same letter (either case) at text[i].
size_t RunLength(const std::string& text, size_t i) {
  size_t j = i;
  while (j < text.size() && Lower(text[j]) == Lower(text[i])) ++j;
  return j - i;
}

// Copies a quoted literal starting at text[i] (the quote) to out; answers the index after it.
size_t CopyQuoted(const std::string& text, size_t i, std::string& out) {
  char quote = text[i++];
  while (i < text.size() && text[i] != quote) out += text[i++];
  return i < text.size() ? i + 1 : i;
}

}  // namespace

Intl::Intl() : Intl(kDefaultShortDate, kDefaultLongTime) {}

Intl::Intl(const std::string& shortDateFormat, const std::string& longTimeFormat)
    : shortDate_(shortDateFormat), longTime_(longTimeFormat) {
  // A short date is three fields of the letters d, M and y, with one separator between them.
  bool seen[3] = {false, false, false};
  int fields = 0;
  char separator = 0;
  size_t i = 0;
  const std::string bad = "'" + shortDateFormat + "' is not a valid short date format";
  while (i < shortDateFormat.size()) {
    if (fields > 0) {
      char c = shortDateFormat[i];
      // A digit as separator would be swallowed by the number before it when parsing, and a field
      // letter would be taken for a field when formatting.
      if (Lower(c) == 'd' || Lower(c) == 'm' || Lower(c) == 'y' || IsDigit(c)) throw EConvertError(bad);
      if (separator != 0 && c != separator) throw EConvertError(bad);
      separator = c;
      ++i;
      // A separator must be followed by a field, so "M/d/" is refused here; "M//d" fails below,
      // where '/' is no field letter.
      if (i >= shortDateFormat.size()) throw EConvertError(bad);
    }
    char c = Lower(shortDateFormat[i]);
    size_t n = RunLength(shortDateFormat, i);
    Field f;
    if (c == 'd' && n <= 2) f = Field::Day;
    else if (c == 'm' && n <= 2) f = Field::Month;
    else if (c == 'y' && (n == 2 || n == 4)) f = Field::Year;
    else throw EConvertError(bad);
    int k = static_cast<int>(f);
    if (seen[k] || fields >= 3) throw EConvertError(bad);
    seen[k] = true;
    // Parsing reads its numbers in this order: "dd.MM.yyyy" stores Day, Month, Year and the
    // separator '.'.
    order_[fields++] = f;
    i += n;
  }
  // Also catches the empty format, for which the loop never runs.
  if (fields != 3) throw EConvertError(bad);
  separator_ = separator;
}

Intl Intl::FromEnvironment() {
  const char* date = std::getenv("KORVA_SHORT_DATE");
  const char* time = std::getenv("KORVA_LONG_TIME");
  // The time format is taken unchecked, and a bad short date format does not discard it.
  std::string timeFormat = time && *time ? time : kDefaultLongTime;
  if (date && *date) {
    try {
      return Intl(date, timeFormat);
    } catch (const EConvertError&) {
      // Not a format we can read and write: keep the default.
    }
  }
  return Intl(kDefaultShortDate, timeFormat);
}

const char* Intl::MonthName(int month) { return month >= 1 && month <= 12 ? kMonthNames[month - 1] : ""; }
const char* Intl::ShortMonthName(int month) {
  return month >= 1 && month <= 12 ? kShortMonthNames[month - 1] : "";
}

std::string Intl::FormatShortDate(TDate date) const {
  int y, m, d;
  DecodeDate(date, y, m, d);
  // DecodeDate reports a date it cannot express as year 0.
  if (y == 0) return "";
  std::string out;
  size_t i = 0;
  while (i < shortDate_.size()) {
    char c = Lower(shortDate_[i]);
    size_t n = RunLength(shortDate_, i);
    if (c == 'd') out += Num(d, static_cast<int>(n));
    else if (c == 'm') out += Num(m, static_cast<int>(n));
    else if (c == 'y') out += n == 2 ? Num(y % 100, 2) : Num(y, 4);
    else out.append(n, shortDate_[i]);
    i += n;
  }
  return out;
}

bool Intl::TryParseShortDate(const std::string& text, TDate& date) const {
  size_t b = 0, e = text.size();
  while (b < e && text[b] == ' ') ++b;
  while (e > b && text[e - 1] == ' ') --e;
  int values[3] = {0, 0, 0};
  size_t i = b;
  // With the default format "3/15/98" fills values with 3, 15 and 98; the year becomes 1998, and
  // the second loop hands out m = 3, d = 15.
  for (int k = 0; k < 3; ++k) {
    if (k > 0) {
      if (i >= e || text[i] != separator_) return false;
      ++i;
    }
    size_t start = i;
    while (i < e && IsDigit(text[i]) && i - start < 5) values[k] = values[k] * 10 + (text[i++] - '0');
    size_t digits = i - start;
    if (digits == 0) return false;
    if (order_[k] == Field::Year) {
      if (digits > 4) return false;
      if (digits <= 2) values[k] += 1900;
    } else if (digits > 2) {
      return false;
    }
  }
  // Text left over after the third number makes the whole input invalid.
  if (i != e) return false;
  int y = 0, m = 0, d = 0;
  for (int k = 0; k < 3; ++k) {
    if (order_[k] == Field::Day) d = values[k];
    else if (order_[k] == Field::Month) m = values[k];
    else y = values[k];
  }
  // Ranges are not checked above: "13/45/98" gets here with m = 13 and d = 45, and this call
  // decides.
  return TryEncodeDate(y, m, d, date);
}

TDate Intl::ParseShortDate(const std::string& text) const {
  TDate date = 0;
  if (!TryParseShortDate(text, date)) throw EConvertError("'" + text + "' is not a valid date");
  return date;
}

std::string Intl::FormatLongTime(const TimeOfDay& time) const {
  std::string out;
  const std::string& f = longTime_;
  // Hours 0 and 12 both show as 12, and 13 shows as 1.
  int hour12 = time.hour % 12 == 0 ? 12 : time.hour % 12;
  bool pm = time.hour >= 12;
  size_t i = 0;
  while (i < f.size()) {
    char c = f[i];
    if (c == '\'' || c == '"') {
      i = CopyQuoted(f, i, out);
      continue;
    }
    size_t n = RunLength(f, i);
    // Case matters for the hour alone: h is the 12-hour form, H the 24-hour form.
    if (c == 'h') out += Num(hour12, n >= 2 ? 2 : 1);
    else if (c == 'H') out += Num(time.hour, n >= 2 ? 2 : 1);
    else if (Lower(c) == 'm') out += Num(time.minute, n >= 2 ? 2 : 1);
    else if (Lower(c) == 's') out += Num(time.second, n >= 2 ? 2 : 1);
    else if (Lower(c) == 't') out += n >= 2 ? (pm ? "PM" : "AM") : (pm ? "P" : "A");
    else out.append(n, c);
    i += n;
  }
  return out;
}

std::string Intl::FormatDate(const std::string& pattern, TDate date) const {
  int y, m, d;
  DecodeDate(date, y, m, d);
  // Leaving here also protects the name tables below from being indexed with a month or weekday of
  // no real date.
  if (y == 0) return "";
  std::string out;
  size_t i = 0;
  while (i < pattern.size()) {
    char c = pattern[i];
    // Quotes are handled before letters, so that a literal such as 'day' is not read as fields.
    if (c == '\'' || c == '"') {
      i = CopyQuoted(pattern, i, out);
      continue;
    }
    if (c == '/') {
      out += separator_;
      ++i;
      continue;
    }
    size_t n = RunLength(pattern, i);
    switch (Lower(c)) {
      case 'd':
        if (n <= 2) out += Num(d, static_cast<int>(n));
        else if (n == 3) out += kShortDayNames[DayOfWeek(date) - 1];
        else if (n == 4) out += kDayNames[DayOfWeek(date) - 1];
        else if (n == 5) out += FormatShortDate(date);
        else out += FormatDate("mmmm d, yyyy", date);
        break;
      case 'm':
        if (n <= 2) out += Num(m, static_cast<int>(n));
        else if (n == 3) out += kShortMonthNames[m - 1];
        else out += kMonthNames[m - 1];
        break;
      case 'y':
        out += n <= 2 ? Num(y % 100, 2) : Num(y, 4);
        break;
      default:
        out.append(n, c);
        break;
    }
    i += n;
  }
  return out;
}

}  // namespace korva
