#include "store/Fields.h"

#include <algorithm>
#include <charconv>
#include <cstdio>

#include "platform/CodePage.h"
#include "platform/Clock.h"
#include "platform/DosFs.h"
#include "platform/Errors.h"
#include "platform/Intl.h"

namespace korva {

namespace {

constexpr size_t kPadLimit = 80;         // longest result of PadRight and PadLeft
constexpr int kZeroPadLimit = 8;         // longest number text and widest ZeroPad
constexpr int kFixedTextLimit = 40;      // widest FixedToText
constexpr size_t kTitleLimit = 54;       // longest TitleCase text
constexpr size_t kDateTextLimit = 20;    // longest DateText
constexpr size_t kDocketLimit = 20;      // longest DocketText
constexpr size_t kDocketLineLimit = 40;  // longest DocketLine
constexpr size_t kSheetNoKeyLimit = 16;  // longest SheetNoKey

constexpr int kFirstPackedYear = 1950;
constexpr int kLastPackedYear = 2077;  // 1950 + 127, the most seven year bits hold

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

std::string Decimal(long long v) {
  char buf[24];
  const auto end = std::to_chars(buf, buf + sizeof buf, v).ptr;
  return std::string(buf, end);
}

}  // namespace

// ---- Padding and trimming -------------------------------------------------------------------------

std::string PadRight(std::string_view text, int width) {
  std::string out(text.substr(0, kPadLimit));
  const size_t target = std::min(static_cast<size_t>(std::max(width, 0)), kPadLimit);
  if (out.size() < target) out.append(target - out.size(), ' ');
  return out;
}

std::string PadLeft(std::string_view text, int width) {
  std::string out(text.substr(0, kPadLimit));
  const size_t target = std::min(static_cast<size_t>(std::max(width, 0)), kPadLimit);
  if (out.size() < target) out.insert(0, target - out.size(), ' ');
  return out;
}

std::string ZeroPad(int32_t number, int width) {
  std::string out = Decimal(number).substr(0, kZeroPadLimit);
  const size_t target = static_cast<size_t>(std::clamp(width, 0, kZeroPadLimit));
  if (out.size() < target) out.insert(0, target - out.size(), '0');
  return out;
}

std::string_view TrimRightView(std::string_view text) {
  size_t n = text.size();
  while (n > 0 && (text[n - 1] == ' ' || text[n - 1] == '\0')) --n;
  return text.substr(0, n);
}

std::string TrimRight(std::string_view text) { return std::string(TrimRightView(text)); }

std::string_view TrimLeadingZerosView(std::string_view text) {
  text = TrimRightView(text);
  size_t start = 0;
  while (text.size() - start > 1 && (text[start] == ' ' || text[start] == '0')) ++start;
  return text.substr(start);
}

std::string TrimLeadingZeros(std::string_view text) { return std::string(TrimLeadingZerosView(text)); }

std::string_view TrimBothView(std::string_view text) {
  size_t start = 0;
  while (start < text.size() && text[start] == ' ') ++start;
  return TrimRightView(text.substr(start));
}

std::string TrimBoth(std::string_view text) { return std::string(TrimBothView(text)); }

int16_t Larger(int16_t a, int16_t b) { return a > b ? a : b; }

// ---- Fixed fields ---------------------------------------------------------------------------------

std::string FixedToText(const uint8_t* field, int width) {
  const int n = std::clamp(width, 0, kFixedTextLimit);
  return std::string(reinterpret_cast<const char*>(field), static_cast<size_t>(n));
}

std::string FixedToText(std::string_view field, int width) {
  const auto n = static_cast<size_t>(std::clamp(width, 0, kFixedTextLimit));
  return std::string(field.substr(0, n));
}

void TextToFixed(std::string_view text, uint8_t* field, int width) {
  StoreFixed(field, width, text);
}

uint8_t TwoDigitCode(char c1, char c2) {
  // The characters are not checked: a filing column holding other characters gives whatever the
  // arithmetic gives, as stored files made from such filings already hold.
  int v;
  if (c1 == ' ' && c2 == ' ') {
    v = 0;
  } else if (c1 == ' ') {
    v = c2 - '0';
  } else if (c2 == ' ') {
    v = c1 - '0';
  } else {
    v = (c1 - '0') * 10 + (c2 - '0');
  }
  return static_cast<uint8_t>(v);
}

int ThreeDigitNumber(char c1, char c2, char c3) {
  int v = 0;
  for (char c : {c1, c2, c3}) {
    if (IsDigit(c)) v = v * 10 + (c - '0');
  }
  return v;
}

// ---- Sheet numbers --------------------------------------------------------------------------------

namespace {
// The number of a sheet-number field and its suffix as written (trimmed on the right, not cased):
// what ParseSheetNo and AssignSheetNoKey read alike.
std::string_view ReadSheetNo(std::string_view field, int16_t& number) {
  const std::string_view f = field.substr(0, kSheetNoSize);
  int n = 0;
  size_t i = 0;
  bool leading = true;
  for (; i < f.size(); ++i) {
    const char c = f[i];
    if (c == ' ' && leading) continue;
    if (!IsDigit(c)) break;
    leading = false;
    // Sheet numbers of the stores stay far below 32767; a longer digit run is held at the top of
    // the range instead of wrapping into a negative number.
    n = std::min(n * 10 + (c - '0'), 32767);
  }
  number = static_cast<int16_t>(n);
  return TrimRightView(f.substr(i));
}
}  // namespace

SheetNumber ParseSheetNo(std::string_view field) {
  SheetNumber out;
  out.Suffix = ReadSheetNo(field, out.Number);
  for (char& s : out.Suffix) s = UpperAZ(s);
  return out;
}

namespace {
// CompareSheetNo of numbers already read.
int CompareRead(const SheetNumber& a, const SheetNumber& b) {
  if (a.Number != b.Number) return a.Number < b.Number ? -1 : 1;
  // std::string compares as unsigned bytes, a prefix first.
  const int c = a.Suffix.compare(b.Suffix);
  return c < 0 ? -1 : (c > 0 ? 1 : 0);
}
}  // namespace

int CompareSheetNo(std::string_view a, std::string_view b) {
  // The sheets of a group mostly carry the very same number field: nothing to parse then.
  if (a.substr(0, kSheetNoSize) == b.substr(0, kSheetNoSize)) return 0;
  return CompareRead(ParseSheetNo(a), ParseSheetNo(b));
}

void SheetNoRange::Add(const std::string& sheetNo) {
  SheetNumber read = ParseSheetNo(sheetNo);
  if (count_ == 0 || CompareRead(read, lowNo_) < 0) {
    low_ = sheetNo;
    lowNo_ = read;
  }
  if (count_ == 0 || CompareRead(highNo_, read) < 0) {
    high_ = sheetNo;
    highNo_ = std::move(read);
  }
  ++count_;
}

std::string SheetNoKey(std::string_view field) {
  std::string key;
  AssignSheetNoKey(key, field);
  return key;
}

void AssignSheetNoKey(std::string& key, std::string_view field) {
  // The number right-aligned in eight characters, then the suffix, built in place, since the
  // header lists make one for every sheet they load.
  int16_t number = 0;
  const std::string_view suffix = ReadSheetNo(field, number);
  char digits[8];
  const size_t n = size_t(std::to_chars(digits, digits + sizeof digits, number).ptr - digits);
  key.assign(n < 8 ? 8 - n : 0, ' ');
  key.append(digits, n);
  for (char c : suffix) key += UpperAZ(c);
  if (key.size() > kSheetNoKeyLimit) key.resize(kSheetNoKeyLimit);
}

// ---- Names ----------------------------------------------------------------------------------------

std::string TitleCase(std::string_view text) {
  std::string s;
  AppendTitleCase(s, text);
  return s;
}

namespace {

// What title casing needs of each character: its lower and upper case (A-Z only) and whether a
// word starts after it, before and after "sheet" has been seen.
struct TitleCaseTable {
  char cased[2][256];   // [capital][c]: lower, upper
  bool breaks[2][256];  // [sheetMode][c]: a word starts after c
  TitleCaseTable() {
    for (int i = 0; i < 256; ++i) {
      const char c = static_cast<char>(i);
      cased[0][i] = LowerAZ(c);
      cased[1][i] = UpperAZ(c);
      const bool common = c == ' ' || c == '&' || c == ',' || c == '-' || c == '/';
      breaks[0][i] = common || c == '.';
      breaks[1][i] = common || IsDigit(c);
    }
  }
};

const TitleCaseTable& TitleCasing() {
  static const TitleCaseTable table;
  return table;
}

}  // namespace

void AppendTitleCase(std::string& out, std::string_view text) {
  text = TrimBothView(text.substr(0, kTitleLimit));
  const TitleCaseTable& t = TitleCasing();
  const size_t from = out.size();
  out.resize(from + text.size());
  char* s = out.data() + from;
  // Each character is put in lower case, or given its capital where a word starts. No character
  // that starts a word is a letter, so the character as read tells where the next word starts as
  // well as its cased form. The word "sheet" changes that rule from itself on: it is found first,
  // so that each part is cased by one rule without a test per character.
  auto at = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
  auto sheetAt = [&](size_t i) {
    static constexpr char kSheet[] = "sheet";
    if (text.size() - i < 5) return false;
    for (size_t k = 0; k < 5; ++k)
      if (t.cased[0][at(i + k)] != kSheet[k]) return false;
    return true;
  };
  const size_t n = text.size();
  size_t sheet = n;  // where "sheet" starts a word, or n
  for (size_t i = 0; i < n; ++i) {
    if ((i == 0 || t.breaks[0][at(i - 1)]) && t.cased[0][at(i)] == 's' && sheetAt(i)) {
      sheet = i;
      break;
    }
  }
  bool capitalize = true;
  for (size_t i = 0; i < sheet; ++i) {
    s[i] = t.cased[capitalize][at(i)];
    capitalize = t.breaks[0][at(i)];
  }
  // After "sheet" a period no longer starts a word, a digit does.
  for (size_t i = sheet; i < n; ++i) {
    s[i] = t.cased[capitalize][at(i)];
    capitalize = t.breaks[1][at(i)];
  }
}

// ---- Packed dates ---------------------------------------------------------------------------------

uint16_t PackDate(TDate date) {
  int y, m, d;
  DecodeDate(date, y, m, d);
  // Outside 1950..2077 the year bits would wrap and store another century's date; such a date is
  // refused like any other date that cannot be converted.
  if (y < kFirstPackedYear || y > kLastPackedYear) {
    throw EConvertError("Date outside the years 1950 to 2077");
  }
  return static_cast<uint16_t>((y - kFirstPackedYear) * 512 + m * 32 + d);
}

uint16_t PackDateText(const std::string& text, const Intl& intl) {
  return PackDate(intl.ParseShortDate(text));
}

uint16_t TodayPacked(const Clock& clock) {
  try {
    return PackDate(clock.Today());
  } catch (const EConvertError&) {
    return 0;
  }
}

TDate UnpackDate(uint16_t packed) {
  const int day = packed & 0x1F;
  const int month = (packed >> 5) & 0x0F;
  const int year = kFirstPackedYear + (packed >> 9);
  if (day == 0) return EncodeDate(kFirstPackedYear, 1, 1);
  return EncodeDate(year, month, day);
}

std::string DateText(uint16_t packed, const Intl& intl) {
  if (packed == 0) return "Not supplied";
  return intl.FormatShortDate(UnpackDate(packed)).substr(0, kDateTextLimit);
}

std::string DateTextOrMask(uint16_t packed, const Intl& intl) {
  try {
    return DateText(packed, intl);
  } catch (const EConvertError&) {
    return "00/00/19**";
  }
}

// ---- Dockets and cites ----------------------------------------------------------------------------

std::string DocketText(const DocketBody& docket) {
  std::string text = TrimRight(docket.Docket());
  // Short dockets are widened after their prefix so that they line up with the long ones.
  if (text.size() == 11) {
    text.insert(5, 1, ' ');
  } else if (text.size() == 10) {
    text.insert(5, 2, ' ');
  }
  return text.substr(0, kDocketLimit);
}

std::string DocketLine(const DocketBody& docket, const Intl& intl) {
  const std::string line =
      PadRight(DocketText(docket), 20) + DateTextOrMask(docket.EffectiveDate(), intl);
  return line.substr(0, kDocketLineLimit);
}

std::string CiteText(const Cite& cite) {
  if (cite.Page < 0) return " ";
  std::string page = Decimal(cite.Page);
  if (page.size() < 3) page.insert(0, 3 - page.size(), '0');
  return "  " + Decimal(cite.Volume) + " ZELD \xB6 " + Decimal(cite.Series) + "," + page + " (" +
         Decimal(1900 + cite.Year) + ")";
}

Cite CiteFromText(std::string_view text9) {
  std::string t(text9.substr(0, 9));
  t.resize(9, ' ');
  if (t.compare(4, 3, " -1") == 0) return Cite::None();
  Cite c;
  c.Volume = TwoDigitCode(t[0], t[1]);
  c.Series = TwoDigitCode(t[2], t[3]);
  c.Page = static_cast<int16_t>(ThreeDigitNumber(t[4], t[5], t[6]));
  if (t[7] == ' ') {
    // Four report volumes a year, starting with volume 50 in 1990.
    const auto offset = static_cast<uint16_t>(c.Volume - 50);
    c.Year = static_cast<uint8_t>((offset >> 2) + 90);
  } else {
    c.Year = TwoDigitCode(t[7], t[8]);
  }
  return c;
}

// ---- Other ----------------------------------------------------------------------------------------

std::string DirectoryOf(int drive, int width, DosFs& fs) {
  std::string dir = fs.DirectoryOf(drive);
  if (dir.empty()) return dir;
  dir.resize(std::min(dir.size(), static_cast<size_t>(std::max(width, 0))));
  if (dir.empty() || dir.back() != '\\') dir += '\\';
  return dir;
}

void DirectoryOf(int drive, int width, DosFs& fs, std::string& target) {
  std::string dir = DirectoryOf(drive, width, fs);
  if (!dir.empty()) target = std::move(dir);
}

}  // namespace korva
