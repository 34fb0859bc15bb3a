#include "import/FilingChecks.h"

#include <algorithm>
#include <string_view>

#include "platform/CodePage.h"
#include "platform/Convert.h"
#include "platform/Errors.h"
#include "platform/Dates.h"
#include "store/Fields.h"
#include "store/Sheets.h"

namespace korva {

namespace {

constexpr size_t kLogTextMax = 80;      // a logged message keeps this many characters
constexpr size_t kTitleMax = 40;        // sheet and volume titles
constexpr size_t kCompanyNameMax = 45;  // company names
constexpr size_t kNumberTextMax = 6;    // the company number's text in the volume heading

std::string Cut(const std::string& text, size_t n) { return text.size() > n ? text.substr(0, n) : text; }

bool Contains(const std::string& text, std::string_view part) { return text.find(part) != std::string::npos; }


}  // namespace

// ---- Page tables ------------------------------------------------------------------------------

int PageTables::CharsPerInch(int pitch) {
  static const int cpi[] = {10, 12, 15, 17};
  return pitch >= 1 && pitch <= 4 ? cpi[pitch - 1] : 0;
}

int PageTables::MostChars(bool landscape, int pitch) {
  static const int portrait[] = {65, 79, 98, 112};
  static const int wide[] = {98, 118, 148, 168};
  int i = std::clamp(pitch, 1, 4) - 1;
  return landscape ? wide[i] : portrait[i];
}

int PageTables::MostLines(bool landscape, bool lpi8) {
  if (landscape) return lpi8 ? 44 : 31;
  return lpi8 ? 70 : 50;
}

// ---- Logger -----------------------------------------------------------------------------------

Logger::Logger(std::vector<std::string>& lines) : logLines_(&lines) {}

void Logger::SetVolume(int32_t companyNumber, const std::string& companyName,
                       const std::string& volumeTitle) {
  companyNumberText_ = Cut(IntToStr(companyNumber), kNumberTextMax);
  headingCompany_ = Cut(companyName, kCompanyNameMax);
  headingVolume_ = Cut(volumeTitle, kTitleMax);
  volumeHeadingDue_ = true;
}

void Logger::WriteHeadings() {
  if (volumeHeadingDue_) {
    logLines_->emplace_back();
    logLines_->push_back(companyNumberText_ + " " + headingCompany_);
    logLines_->push_back(std::string(8, ' ') + headingVolume_);
    volumeHeadingDue_ = false;
  }
  if (sheetHeadingDue_) {
    logLines_->emplace_back();
    logLines_->push_back(headingSheet_);
    sheetHeadingDue_ = false;
  }
}

void Logger::Log(const std::string& text) {
  WriteHeadings();
  logLines_->push_back("   " + Cut(text, kLogTextMax));
}

void Logger::DoesNotMatch(const std::string& value, const std::string& label) {
  std::string v = Cut(value, 8);
  WriteHeadings();
  logLines_->push_back(v + " does not match " + headingSheet_);
  logLines_->push_back("   No match for: " + Cut(label, 20) + v);
}

void Logger::CheckTitle(const SheetBody& sheet, const std::string& title) {
  // Once per sheet of a filing: the texts are looked at in place, and only a mismatch makes
  // strings of its own.
  const std::string sheetNo = sheet.SheetNo();
  const std::string_view n = TrimLeadingZerosView(sheetNo);
  const int r = sheet.RevNo();
  const int a = sheet.SheetSeq();

  headingSheet_.assign(TrimLeadingZerosView(title).substr(0, kTitleMax));
  sheetHeadingDue_ = true;

  std::string& t = upperTitle_;
  t.assign(title, 0, std::min(title.size(), kTitleMax));
  for (char& c : t) c = UpperAZ(c);
  if (!Contains(t, sheetNo)) {
    if (!SheetNoInTitle(UpperCaseAZ(n), t)) DoesNotMatch(std::string(n), "Sheet No. ");
  }
  if (!RevisionInTitle(sheet.RevNo(), t)) DoesNotMatch(IntToStr(r), "Sheet Rev. No. ");
  const bool alt = Contains(t, "ALT");
  if (alt != (a != 0)) DoesNotMatch(IntToStr(a), "Alt sheet ID ");
}

bool Logger::SheetNoInTitle(const std::string& n, const std::string& title) {
  if (title.empty()) return n == "0" || n.empty();
  if (n.empty()) return false;
  // Where n stands at the right place, at its first occurrence or after an occurrence that
  // did not stand well; those are taken out, and the text on both sides closes up.
  auto standsWell = [&n](const std::string& t, size_t p) {
    const size_t end = p + n.size();
    const bool endsWell = end == t.size() || t[end] == ' ' || t[end] == '-';
    const bool startsWell = p == 0 || std::string_view(" #-/0").find(t[p - 1]) != std::string_view::npos ||
                            (p >= 3 && t.compare(p - 3, 3, "NO.") == 0);
    return endsWell && startsWell;
  };
  // Most titles name their number at its first occurrence: no copy of the title for them.
  const size_t first = title.find(n);
  if (first == std::string::npos) return false;
  if (standsWell(title, first)) return true;
  std::string t = title;
  t.erase(first, n.size());
  for (;;) {
    const size_t p = t.find(n);
    if (p == std::string::npos) return false;
    if (standsWell(t, p)) return true;
    t.erase(p, n.size());
  }
}

// ---- Conversions ----------------------------------------------------------------------------

uint16_t FilingDateFromText(const std::string& six) {
  std::string s = six.substr(0, 6);
  s.resize(6, ' ');
  for (char c : s)
    if (c != ' ' && (c < '0' || c > '9')) return 0;
  if (s[0] == ' ' && s[1] == ' ') return 0;
  // Month and day may stand with a blank before or after their digit, as the date text M/D/Y was
  // read; a blank in the year leaves no valid year (it splits "20" from the year's digits, or
  // makes a one-digit year that lies outside the packed years).
  auto number = [&](size_t at) {
    int v = -1;
    for (size_t i = at; i < at + 2; ++i)
      if (s[i] != ' ') v = (v < 0 ? 0 : v * 10) + (s[i] - '0');
    return v;
  };
  const int month = number(0);
  const int day = number(2);
  if (day < 0 || s[4] == ' ' || s[5] == ' ') return 0;
  // A year whose first digit is below 8 belongs to the 2000s, the others to the 1900s.
  const int yy = (s[4] - '0') * 10 + (s[5] - '0');
  const int year = s[4] < '8' ? 2000 + yy : 1900 + yy;
  TDate date;
  if (!TryEncodeDate(year, month, day, date)) return 0;
  try {
    return PackDate(date);
  } catch (const EConvertError&) {
    return 0;
  }
}

uint8_t PitchCode(char c1, char c2) {
  const int v = TwoDigitCode(c1, c2);
  for (int code = 1; code <= 3; ++code)
    if (PageTables::CharsPerInch(code) >= v) return static_cast<uint8_t>(code);
  return 4;
}

}  // namespace korva
