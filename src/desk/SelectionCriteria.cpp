/*
 * Decides which sheets and docket records pass the active selectors. SheetTest and
 * DocketRecordTest each apply their checks in turn and reject at the first that fails; most groups
 * of checks run only while their Active flag is set. SetSheetRange turns the dialog texts into the
 * number and suffix pairs that SheetNumberTest later compares, so it must run before a changed
 * range takes effect. It leaves SheetRangeActive untouched.
 */
#include "desk/SelectionCriteria.h"

#include <cctype>

#include "platform/CodePage.h"
#include "store/Fields.h"

namespace korva {

namespace {

bool InRange(TDate from, TDate value, TDate to) { return from <= value && value <= to; }

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// A whole number as the dialogs read one: blanks, an optional sign, at least one digit, nothing
// after them, and a value that fits 16 bits.
bool ReadWholeNumber(const std::string& text, int16_t& number) {
  size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  if (i == text.size()) return false;
  int32_t value = 0;
  for (; i < text.size(); ++i) {
    if (!IsDigit(text[i])) return false;
    value = value * 10 + (text[i] - '0');
    // Stopping here keeps the int32_t from overflowing on long digit strings; 32768 itself must
    // pass because "-32768" is valid.
    if (value > 32768) return false;
  }
  if (negative) value = -value;
  if (value < -32768 || value > 32767) return false;
  number = static_cast<int16_t>(value);
  return true;
}

// Index of the first character that ends the number in text (blanks, sign, digits), or npos when
// the whole text reads as a number.
size_t NumberEnd(const std::string& text) {
  size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
  // Remembers where the digits start, so that a text of blanks or a lone sign doesn't count as a
  // number.
  const size_t digits = i;
  while (i < text.size() && IsDigit(text[i])) ++i;
  if (i == text.size() && i > digits) return std::string::npos;
  return i;
}

}  // namespace

bool SelectionCriteria::SheetTest(const SheetBody& body) const {
  if (!OrientationSet.test(static_cast<uint8_t>(body.Orientation()))) return false;
  // Only one refund value wanted: the byte must be 1 (subject) or 0 (not subject); a byte of any
  // other value passes only while both are wanted.
  if (!RefundEither && body.Refund() != (RefundWanted ? 1 : 0)) return false;
  if (SheetRangeActive && !SheetNumberTest(body.SheetNo())) return false;
  const uint8_t status = body.Status();
  // A deleted sheet is held against StatusSet even with no status selection active, so it shows
  // only if its bit is set.
  if (StatusSelectionActive || status == kStatusDeleted) {
    // The bound comes first because the mask has eight bits, one for each status from 0 to 7.
    if (status >= 8 || (StatusSet & (1u << status)) == 0) return false;
  }
  if (TypeSelectionActive && !SheetTypeSet.test(body.SheetType())) return false;
  if (FilingDateRangeActive) {
    if (!InRange(FilingFrom, UnpackDate(body.FilingDate()), FilingTo)) return false;
    if (!InRange(UpdatedFrom, UnpackDate(body.UpdDate()), UpdatedTo)) return false;
  }
  return true;
}

bool SelectionCriteria::SheetNumberTest(const std::string& sheetNo) const {
  const SheetNumber n = ParseSheetNo(sheetNo);
  // The number decides and the suffix only breaks a tie: from 12A, number 12 with suffix B passes,
  // 12 without a suffix fails, and 13 passes whatever its suffix.
  const bool lowerOk = FromSheetText == kOpenFromSheet || FromSheetNo < n.Number ||
                       (FromSheetNo == n.Number && FromSuffix <= n.Suffix);
  if (!lowerOk) return false;
  return ToSheetText == kOpenToSheet || ToSheetNo > n.Number ||
         (ToSheetNo == n.Number && ToSuffix >= n.Suffix);
}

bool SelectionCriteria::DocketRecordTest(const DocketBody& body, const Intl& intl) const {
  if (EffectiveDateRangeActive) {
    if (!InRange(EffectiveFrom, UnpackDate(body.EffectiveDate()), EffectiveTo)) return false;
    if (!InRange(OrderFrom, UnpackDate(body.OrderDate()), OrderTo)) return false;
  }
  if (DocketSelectionActive) {
    // Picked dockets are matched by their display line, so the entries must be text as DocketLine
    // builds it.
    const std::string key = DocketLine(body, intl);
    for (const auto& selected : SelectedDockets)
      if (AnsiSameText(selected, key)) return true;
    // An active selection with an empty list rejects every record.
    return false;
  }
  return true;
}

// Splits a bound at the end of its number: "12A" gives 12 and "A". Empty text, or text starting
// with a letter, gives 0 and no suffix.
bool SelectionCriteria::ParseSheetBound(const std::string& text, int16_t& number,
                                        std::string& suffix) {
  const size_t end = NumberEnd(text);
  if (end == std::string::npos) {
    suffix.clear();
    return ReadWholeNumber(text, number);
  }
  if (end == 0) {
    number = 0;
    suffix.clear();
    return true;
  }
  int16_t value = 0;
  if (!ReadWholeNumber(text.substr(0, end), value)) return false;
  number = value;
  suffix = text.substr(end);
  return true;
}

// Both bounds are tried even if the first fails; an unreadable one keeps its previous number and
// suffix.
bool SelectionCriteria::SetSheetRange(const std::string& fromText, const std::string& toText) {
  FromSheetText = UpperCaseAZ(fromText);
  ToSheetText = UpperCaseAZ(toText);
  bool ok = true;
  if (FromSheetText != kOpenFromSheet) {
    int16_t number = 0;
    std::string suffix;
    if (ParseSheetBound(FromSheetText, number, suffix)) {
      FromSheetNo = number;
      FromSuffix = suffix;
    } else {
      ok = false;
    }
  }
  if (ToSheetText != kOpenToSheet) {
    int16_t number = 0;
    std::string suffix;
    if (ParseSheetBound(ToSheetText, number, suffix)) {
      ToSheetNo = number;
      ToSuffix = suffix;
    } else {
      ok = false;
    }
  }
  return ok;
}

void SelectionCriteria::SelectStatuses(uint8_t statusSet) {
  StatusSet = statusSet;
  StatusSelectionActive = true;
}

void SelectionCriteria::ClearDocketSelection() {
  SelectedDockets.clear();
  // Must go off along with the list, or no docket would pass.
  DocketSelectionActive = false;
}

}  // namespace korva
