// The active sheet selectors: by status, date, docket, sheet type, sheet number range, page
// orientation and the subject-to-refund flag. One instance lives in the application context for
// the whole run; the selector dialogs set it, the header lists apply its two tests while they
// load a volume's headers, and the sheet list applies the sheet test to its record listing.
#pragma once

#include <bitset>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/Dates.h"
#include "store/Codes.h"
#include "store/Records.h"
#include "store/SheetSelection.h"

namespace korva {

class Intl;

// Bits of StatusSet: bit n selects status n.
enum StatusBit : uint8_t {
  kStatusBitSuperseded = 1,
  kStatusBitRejected = 2,
  kStatusBitSuspended = 4,
  kStatusBitEffective = 8,
  kStatusBitPending = 16,  // shown as "Proposed"
  kStatusBitDeleted = 32,
  kStatusBitWithdrawn = 64,
};

// StatusSet values of the keywords CURRENT, EFFECTIVE and PENDING (and the status dialog's
// "Current" button: Suspended, Effective, Proposed).
constexpr uint8_t kStatusSetCurrent = 28;
constexpr uint8_t kStatusSetEffective = 8;
constexpr uint8_t kStatusSetPending = 16;

// Date bounds that stand for "no bound": an empty From bound is the lowest date, an empty To bound
// a far-future date. A displayed bound equal to one of them is shown as "...".
constexpr TDate kLowestDate = 1;
constexpr TDate kFarFutureDate = 1095000;

// Texts of an open sheet number bound.
inline constexpr const char* kOpenFromSheet = "[...";
inline constexpr const char* kOpenToSheet = "...]";

struct SelectionCriteria : SheetSelection {
  bool StatusSelectionActive = false;  // status selection is on
  uint8_t StatusSet = 0;               // bit n selects status n (StatusBit)

  bool TypeSelectionActive = false;  // sheet type selection is on
  std::bitset<256> SheetTypeSet;     // selected sheet types (1..10 in use)

  std::bitset<256> OrientationSet;  // page orientation characters that pass ('P', 'L')
  bool RefundWanted = true;         // the subject-to-refund value that passes when only one does
  bool RefundEither = true;         // both subject-to-refund values pass

  bool FilingDateRangeActive = false;     // filing and updated ranges apply (sheet test)
  bool EffectiveDateRangeActive = false;  // effective and order ranges apply (docket-record test)
  TDate FilingFrom = 0, FilingTo = 0;      // filing date range, both ends included
  TDate EffectiveFrom = 0, EffectiveTo = 0;  // effective date range
  TDate OrderFrom = 0, OrderTo = 0;          // order date range
  TDate UpdatedFrom = 0, UpdatedTo = 0;      // date-last-updated range

  bool SheetRangeActive = false;  // sheet number range is on
  std::string FromSheetText;      // From bound as typed, upper-cased; "[..." = no bound
  std::string ToSheetText;        // To bound as typed, upper-cased; "...]" = no bound
  int16_t FromSheetNo = 0;        // numeric part of the From bound
  int16_t ToSheetNo = 0;          // numeric part of the To bound
  std::string FromSuffix;         // rest of the From bound after its digits
  std::string ToSuffix;           // rest of the To bound after its digits

  bool DocketSelectionActive = false;     // docket selection is on
  std::vector<std::string> SelectedDockets;  // docket keys chosen (DocketLine texts, 40 chars)

  // Starts with portrait and landscape sheets passing.
  SelectionCriteria() {
    OrientationSet.set(static_cast<uint8_t>('P'));
    OrientationSet.set(static_cast<uint8_t>('L'));
  }

  // Whether the sheet of this sheet record body passes the selectors. Tests, in order:
  // orientation, refund, sheet number range, status (a Deleted sheet needs its bit even while
  // the status selection is off), type, and the filing and updated ranges. Throws EConvertError
  // when a packed date tested against an active range is not a valid date.
  bool SheetTest(const SheetBody& body) const override;

  // Whether sheets of this docket record body may pass: the effective and order
  // ranges, and the docket key (DocketLine) among SelectedDockets, compared without regard to
  // letter case. The key's date text is made with intl's short date format. Throws
  // EConvertError as SheetTest does.
  bool DocketRecordTest(const DocketBody& body, const Intl& intl) const override;

  // The sheet number range alone: the (number, suffix) pair of an 8-character sheet number field
  // against both bounds, number first, then suffix as text.
  bool SheetNumberTest(const std::string& sheetNo) const;

  // The sheet number dialog's reading of its two bounds: FromSheetText and ToSheetText := the
  // texts upper-cased; each bound that is not open ("[..." / "...]") gets its number and suffix.
  // False when a bound cannot be used ("Can't use these values, try again"); the bounds that
  // could be read are set all the same. SheetRangeActive is not touched.
  bool SetSheetRange(const std::string& fromText, const std::string& toText);

  // Reads one sheet number bound: a whole number (leading blanks skipped) and the rest of the
  // text from the first character that ends it as suffix; the part before that character must be
  // a whole number. All digits: empty suffix. A text whose first character ends the number:
  // number 0, empty suffix. False when the bound cannot be used (also a number outside 16 bits).
  static bool ParseSheetBound(const std::string& text, int16_t& number, std::string& suffix);

  // The keywords CURRENT, EFFECTIVE and PENDING: sets StatusSet and turns the selection on.
  void SelectStatuses(uint8_t statusSet);

  // ClearDocketSelection: empties SelectedDockets and turns docket selection off.
  void ClearDocketSelection();
};

}  // namespace korva
