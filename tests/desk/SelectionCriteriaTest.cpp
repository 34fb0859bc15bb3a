// The sheet selectors' two tests and the reading of sheet number bounds.
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "platform/Dates.h"
#include "platform/Errors.h"
#include "platform/Intl.h"
#include "desk/SelectionCriteria.h"
#include "store/StoreBuilder.h"

namespace korva::test {
namespace {

// Checks how SelectionCriteria filters sheets and docket records and how it parses sheet number
// bounds. Table-driven tests apply one criteria setup to one SheetSpec or DocketSpec, turn the
// spec into a record body and compare the verdict. SheetTest needs no locale, while
// DocketRecordTest takes an Intl because its keys contain date text. Selector values count only
// once their Active flag is on, so the helpers and rows set both. The last test pins the start
// values that the table rows build on.
struct SheetCase {
  const char* name;
  std::function<void(SelectionCriteria&)> select;
  std::function<void(SheetSpec&)> sheet;
  bool passes;
};

// ASSERT_TRUE returns from this helper alone, so after a refused bound the range stays off and the
// calling row still runs to its own check.
void SelectRange(SelectionCriteria& c, const char* from, const char* to) {
  ASSERT_TRUE(c.SetSheetRange(from, to));
  c.SheetRangeActive = true;
}

// The one flag governs both the filing and the updated range. The updated range is left wide open
// here so that the filing date alone decides; the last table row narrows it to show that it counts
// too.
void Filed1995(SelectionCriteria& c) {
  c.FilingDateRangeActive = true;
  c.FilingFrom = EncodeDate(1995, 1, 1);
  c.FilingTo = EncodeDate(1995, 12, 31);
  c.UpdatedFrom = kLowestDate;
  c.UpdatedTo = kFarFutureDate;
}

TEST(SheetTest, AppliesEverySelector) {
  auto none = [](SelectionCriteria&) {};
  auto keep = [](SheetSpec&) {};
  // Status 5 fails unless selected, and 0xFF covers statuses 0 to 7, so 9 fails. With RefundEither
  // off the refund byte must equal 1 or 0 as wanted, so 2 matches neither choice. Range bounds
  // compare by number, then suffix: 12 to 12A takes 12 and 12A but not 12B, and 11A fails on its
  // number although its suffix equals the upper one. "A12" reads as 0, so sheet 1 lies within 0 to
  // 1.
  const SheetCase cases[] = {
      {"no selector: effective sheet", none, keep, true},
      {"no selector: deleted sheet", none, [](SheetSpec& s) { s.status = 5; }, false},
      {"Deleted selected", [](SelectionCriteria& c) { c.SelectStatuses(kStatusBitDeleted); },
       [](SheetSpec& s) { s.status = 5; }, true},
      {"Current: suspended", [](SelectionCriteria& c) { c.SelectStatuses(kStatusSetCurrent); },
       [](SheetSpec& s) { s.status = 2; }, true},
      {"Current: pending", [](SelectionCriteria& c) { c.SelectStatuses(kStatusSetCurrent); },
       [](SheetSpec& s) { s.status = 4; }, true},
      {"Current: superseded", [](SelectionCriteria& c) { c.SelectStatuses(kStatusSetCurrent); },
       [](SheetSpec& s) { s.status = 0; }, false},
      {"status beyond the set", [](SelectionCriteria& c) { c.SelectStatuses(0xFF); },
       [](SheetSpec& s) { s.status = 9; }, false},
      {"type selected",
       [](SelectionCriteria& c) { c.TypeSelectionActive = true; c.SheetTypeSet.set(3); }, keep, true},
      {"type not selected",
       [](SelectionCriteria& c) { c.TypeSelectionActive = true; c.SheetTypeSet.set(3); },
       [](SheetSpec& s) { s.sheetType = 4; }, false},
      {"type set while off", [](SelectionCriteria& c) { c.SheetTypeSet.set(3); },
       [](SheetSpec& s) { s.sheetType = 4; }, true},
      {"landscape unticked", [](SelectionCriteria& c) { c.OrientationSet.reset('L'); },
       [](SheetSpec& s) { s.orientation = 'L'; }, false},
      {"orientation neither P nor L", none, [](SheetSpec& s) { s.orientation = 'X'; }, false},
      {"refund wanted, sheet not subject",
       [](SelectionCriteria& c) { c.RefundEither = false; }, [](SheetSpec& s) { s.refund = 0; }, false},
      {"refund wanted, sheet subject",
       [](SelectionCriteria& c) { c.RefundEither = false; }, [](SheetSpec& s) { s.refund = 1; }, true},
      {"refund wanted, refund byte 2 is neither",
       [](SelectionCriteria& c) { c.RefundEither = false; }, [](SheetSpec& s) { s.refund = 2; }, false},
      {"no refund wanted, refund byte 2 is neither",
       [](SelectionCriteria& c) { c.RefundEither = false; c.RefundWanted = false; },
       [](SheetSpec& s) { s.refund = 2; }, false},
      {"both wanted, refund byte 2 passes", none, [](SheetSpec& s) { s.refund = 2; }, true},
      {"no refund wanted, sheet subject",
       [](SelectionCriteria& c) { c.RefundEither = false; c.RefundWanted = false; },
       [](SheetSpec& s) { s.refund = 1; }, false},
      {"range 12..12A: 12", [](SelectionCriteria& c) { SelectRange(c, "12", "12a"); },
       [](SheetSpec& s) { s.sheetNo = "      12"; }, true},
      {"range 12..12A: 12A", [](SelectionCriteria& c) { SelectRange(c, "12", "12a"); },
       [](SheetSpec& s) { s.sheetNo = "     12A"; }, true},
      {"range 12..12A: 12B", [](SelectionCriteria& c) { SelectRange(c, "12", "12a"); },
       [](SheetSpec& s) { s.sheetNo = "     12B"; }, false},
      {"range 12..12A: 13", [](SelectionCriteria& c) { SelectRange(c, "12", "12a"); },
       [](SheetSpec& s) { s.sheetNo = "13      "; }, false},
      {"range 12..12A: 11A", [](SelectionCriteria& c) { SelectRange(c, "12", "12a"); },
       [](SheetSpec& s) { s.sheetNo = "     11A"; }, false},
      {"open range", [](SelectionCriteria& c) { SelectRange(c, kOpenFromSheet, kOpenToSheet); },
       [](SheetSpec& s) { s.sheetNo = "    999Z"; }, true},
      {"From A12 counts as 0", [](SelectionCriteria& c) { SelectRange(c, "A12", "1"); },
       [](SheetSpec& s) { s.sheetNo = "       1"; }, true},
      {"filed inside the range", Filed1995, [](SheetSpec& s) { s.filingDate = Packed(1995, 6, 1); }, true},
      {"filed after the range", Filed1995, [](SheetSpec& s) { s.filingDate = Packed(1996, 1, 1); }, false},
      {"filed on the last day", Filed1995, [](SheetSpec& s) { s.filingDate = Packed(1995, 12, 31); }, true},
      {"updated outside its range",
       [](SelectionCriteria& c) { Filed1995(c); c.UpdatedTo = EncodeDate(1997, 12, 31); },
       [](SheetSpec& s) { s.filingDate = Packed(1995, 6, 1); s.updDate = Packed(1998, 1, 2); }, false},
  };
  for (const auto& c : cases) {
    // Fresh criteria and a fresh sheet for each row keep one row's selectors from leaking into the
    // next.
    SelectionCriteria criteria;
    c.select(criteria);
    SheetSpec s;
    c.sheet(s);
    EXPECT_EQ(criteria.SheetTest(s.Body()), c.passes) << c.name;
  }
}

TEST(SheetTest, ImpossibleDateInAnActiveRangeRaises) {
  SelectionCriteria criteria;
  Filed1995(criteria);
  SheetSpec s;
  // The month field holds 13, which no calendar date has, so conversion has to raise instead of
  // the sheet being quietly passed or rejected.
  s.filingDate = static_cast<uint16_t>(45 * 512 + 13 * 32 + 1);  // month 13
  EXPECT_THROW(criteria.SheetTest(s.Body()), EConvertError);
  criteria.FilingDateRangeActive = false;  // not converted while the range is off
  EXPECT_TRUE(criteria.SheetTest(s.Body()));
}

TEST(DocketRecordTest, DatesAndDocketKeys) {
  const Intl intl;
  DocketSpec d;
  d.docket = "RP95-12-000";
  d.effectiveDate = Packed(1995, 3, 1);
  d.orderDate = Packed(1995, 2, 1);
  // The body is built once; from here on only the criteria change. They carry over from check to
  // check, so the order of the steps matters.
  const DocketBody body = d.Body();

  SelectionCriteria c;
  EXPECT_TRUE(c.DocketRecordTest(body, intl));

  // This flag switches on the order date range as well, so all four bounds need values before the
  // test.
  c.EffectiveDateRangeActive = true;
  c.EffectiveFrom = EncodeDate(1995, 1, 1);
  c.EffectiveTo = EncodeDate(1995, 12, 31);
  c.OrderFrom = kLowestDate;
  c.OrderTo = kFarFutureDate;
  EXPECT_TRUE(c.DocketRecordTest(body, intl));
  c.OrderTo = EncodeDate(1995, 1, 31);
  EXPECT_FALSE(c.DocketRecordTest(body, intl)) << "order date after its range";
  // Reopened so that the next rejection can come only from the effective date, 1 March against a
  // start of 2 March.
  c.OrderTo = kFarFutureDate;
  c.EffectiveFrom = EncodeDate(1995, 3, 2);
  EXPECT_FALSE(c.DocketRecordTest(body, intl)) << "effective date before its range";
  // Must go off before the docket checks, since EffectiveFrom still excludes this record and would
  // hide their result.
  c.EffectiveDateRangeActive = false;

  // Docket keys: the docket padded to 20 and the effective date text, letter case ignored.
  c.DocketSelectionActive = true;
  EXPECT_FALSE(c.DocketRecordTest(body, intl)) << "on with nothing chosen";
  // The key uses the docket as shown, with a blank before 12: 12 characters, 8 blanks to reach 20,
  // then the date.
  c.SelectedDockets = {"rp95- 12-000        3/1/1995"};
  EXPECT_TRUE(c.DocketRecordTest(body, intl));
  c.SelectedDockets = {"RP95- 12-000        3/2/1995"};
  EXPECT_FALSE(c.DocketRecordTest(body, intl));
  // An active but empty selection was rejected above, so passing here means that clearing also
  // lifts the selection.
  c.ClearDocketSelection();
  EXPECT_TRUE(c.DocketRecordTest(body, intl));
}

TEST(SheetBound, ReadsAsTheSheetNumberDialog) {
  // number and suffix are compared only where ok is true. Leading digits form the number and the
  // rest the suffix, but "A12", with no leading digit, gives 0 and no suffix. 99999 and 40000
  // exceed the int16_t limit of 32767 and are refused.
  struct Case {
    const char* text;
    bool ok;
    int16_t number;
    const char* suffix;
  } cases[] = {
      {"12", true, 12, ""},       {"12A", true, 12, "A"},     {"101.1", true, 101, ".1"},
      {"  7B", true, 7, "B"},     {"A12", true, 0, ""},       {"", true, 0, ""},
      {"-A", false, 0, ""},       {"  A", false, 0, ""},      {"99999", false, 0, ""},
      {"40000A", false, 0, ""},
  };
  for (const auto& c : cases) {
    // Neither start value appears in the table, so an output left unset on success fails the
    // comparison.
    int16_t number = -99;
    std::string suffix = "?";
    EXPECT_EQ(SelectionCriteria::ParseSheetBound(c.text, number, suffix), c.ok) << c.text;
    if (!c.ok) continue;
    EXPECT_EQ(number, c.number) << c.text;
    EXPECT_EQ(suffix, c.suffix) << c.text;
  }
}

TEST(SheetBound, RangeIsUpperCasedAndRefusesBadBounds) {
  SelectionCriteria c;
  EXPECT_TRUE(c.SetSheetRange("5a", kOpenToSheet));
  EXPECT_EQ(c.FromSheetText, "5A");
  EXPECT_EQ(c.FromSheetNo, 5);
  EXPECT_EQ(c.FromSuffix, "A");
  EXPECT_EQ(c.ToSheetText, kOpenToSheet);
  // One bad bound is enough to refuse the range, even when the other is good.
  EXPECT_FALSE(c.SetSheetRange("1", "-x"));
}

TEST(SelectionCriteria, StartValues) {
  const SelectionCriteria c;
  EXPECT_FALSE(c.StatusSelectionActive || c.TypeSelectionActive || c.FilingDateRangeActive ||
               c.EffectiveDateRangeActive || c.SheetRangeActive || c.DocketSelectionActive);
  EXPECT_TRUE(c.OrientationSet.test('P') && c.OrientationSet.test('L'));
  // Exactly two bits means P and L alone, which is why orientation X fails without any selector
  // set.
  EXPECT_EQ(c.OrientationSet.count(), 2u);
  // RefundWanted starts true, so switching RefundEither off is enough to ask for refund sheets.
  EXPECT_TRUE(c.RefundWanted && c.RefundEither);
  EXPECT_EQ(c.FilingFrom, 0);
  EXPECT_EQ(c.StatusSet, 0);
}

}  // namespace
}  // namespace korva::test
