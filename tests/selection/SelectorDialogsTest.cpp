// The selector dialogs' rules: what their buttons tick, and what OK, "Go" and Cancel leave in
// the selection.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "desk/SelectionCriteria.h"
#include "platform/Dates.h"
#include "selection/Selsheet.h"
#include "selection/Setdates.h"
#include "selection/Setstats.h"
#include "selection/Settypes.h"
#include "store/StoreBuilder.h"
#include "support/TestSupport.h"

namespace korva::test {
namespace {

// Drives the status, type, date and sheet number dialogs without a screen and checks what they
// leave in the SelectionCriteria they were built on. The tests set boxes or texts, then press OK,
// Go or Cancel. The handlers of OK and Go return whether the dialog may end, Result() tells which
// answer ended it, and the criteria show what was transferred. Dates and sheet numbers can be
// refused: a message then goes to the prompter and the handler returns false, though the criteria
// may already be partly written.
TEST(StatusDialog, StartsWithTheCurrentStatusesAndShowsDeletedOnlyToGurus) {
  SelectionCriteria c;
  TStatusDlg plain(c, false);
  EXPECT_FALSE(plain.DeletedVisible());
  EXPECT_EQ(plain.BoxesStatusSet(), kStatusSetCurrent);
  EXPECT_TRUE(TStatusDlg(c, true).DeletedVisible());
  EXPECT_EQ(plain.Result(), Answer::None);
}

// OK and Go transfer the same boxes and differ only in Result(), OK against All. The literal 28 is
// 4 + 8 + 16, so Current ticks three status bits. Clear followed by OK still switches the status
// selection on, with an empty set of 0.
TEST(StatusDialog, ButtonsAndTransfer) {
  using B = TStatusDlg;
  struct Case {
    const char* name;
    std::function<void(TStatusDlg&)> act;
    bool go;
    uint8_t statusSet;
  };
  const Case cases[] = {
      {"OK as it opens", [](TStatusDlg&) {}, false, kStatusSetCurrent},
      {"Current then OK is the CURRENT keyword", [](TStatusDlg& d) { d.ClearClick(); d.CurrentClick(); }, false, 28},
      {"Archive", [](TStatusDlg& d) { d.ArchiveClick(); }, false,
       kStatusBitSuperseded | kStatusBitRejected | kStatusBitWithdrawn},
      {"Clear", [](TStatusDlg& d) { d.ClearClick(); }, false, 0},
      {"Current unticks Deleted",
       [](TStatusDlg& d) { d.SetChecked(B::Deleted, true); d.CurrentClick(); }, false, 28},
      {"Deleted ticked by a guru", [](TStatusDlg& d) { d.ClearClick(); d.SetChecked(B::Deleted, true); }, false,
       kStatusBitDeleted},
      {"Effective alone with Go",
       [](TStatusDlg& d) { d.ClearClick(); d.SetChecked(B::Effective, true); }, true, kStatusSetEffective},
      {"Proposed is the Pending bit",
       [](TStatusDlg& d) { d.ClearClick(); d.SetChecked(B::Proposed, true); }, false, kStatusSetPending},
  };
  for (const Case& k : cases) {
    SelectionCriteria c;
    // Opened as for a guru, because two of the cases tick the Deleted box, which is hidden
    // otherwise.
    TStatusDlg d(c, true);
    k.act(d);
    EXPECT_TRUE(k.go ? d.GoBtnClick() : d.OKBtnClick()) << k.name;
    EXPECT_EQ(d.Result(), k.go ? Answer::All : Answer::OK) << k.name;
    EXPECT_TRUE(c.StatusSelectionActive) << k.name;
    EXPECT_EQ(c.StatusSet, k.statusSet) << k.name;
  }
}

// The boxes are copied to the criteria only by OK or Go. Archive changes the ticks here, yet after
// Cancel the set is still 0, not even the current statuses the dialog opened with.
TEST(StatusDialog, CancelReadsNothing) {
  SelectionCriteria c;
  TStatusDlg d(c, false);
  d.ArchiveClick();
  d.CancelBtnClick();
  EXPECT_EQ(d.Result(), Answer::Cancel);
  EXPECT_FALSE(c.StatusSelectionActive);
  EXPECT_EQ(c.StatusSet, 0);
}

TEST(TypeDialog, CaptionsAndTransfer) {
  EXPECT_EQ(TbyTypeDlg::BoxCaption(1), "Table of Contents");
  EXPECT_EQ(TbyTypeDlg::BoxCaption(10), "Reserved");
  struct Case {
    std::vector<int> ticked;
  };
  const Case cases[] = {{{}}, {{3}}, {{1, 10}}, {{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}}};
  for (const Case& k : cases) {
    SelectionCriteria c;
    // Bit 7 is in none of the smaller cases, so a transfer that merely added the ticked types to
    // the old set would fail there.
    c.SheetTypeSet.set(7);  // a set from before is replaced
    TbyTypeDlg d(c);
    // The dialog opens with no box ticked although type 7 is in the criteria: it does not show the
    // earlier selection.
    for (int t = 1; t <= 10; ++t) EXPECT_FALSE(d.Checked(t));
    for (int t : k.ticked) d.SetChecked(t, true);
    ASSERT_TRUE(d.OKBtnClick());
    EXPECT_TRUE(c.TypeSelectionActive);
    // The type number is itself the bit index, so types 1 to 10 use bits 1 to 10 and bit 0 stays
    // clear. With nothing ticked the set is empty, but the type selection is active all the same.
    std::bitset<256> expected;
    for (int t : k.ticked) expected.set(static_cast<size_t>(t));
    EXPECT_EQ(c.SheetTypeSet, expected) << k.ticked.size() << " ticked";
  }
}

// Eight boxes feed two switches: a date in a filing or updated box turns on the filing range, one
// in an effective or order box the effective range. A bad date does not stop the reading. With
// "6/1/1995", "2/30/1996" and "soon" the first is stored and makes the filing range active, the
// other two give one message each in box order, and Result() stays None.
TEST(DatesDialog, ReadsEveryBoxAndKeepsTheDialogForABadDate) {
  using B = TbyDatesDlg;
  struct Case {
    const char* name;
    std::map<B::Box, std::string> texts;  // the boxes that are not "..."
    bool ends;
    std::vector<std::string> messages;
    bool filingActive;
    bool effectiveActive;
    std::map<B::Box, TDate> bounds;  // bounds checked besides the open ones
  };
  const TDate d95 = EncodeDate(1995, 6, 1);
  const TDate d96 = EncodeDate(1996, 2, 29);
  const Case cases[] = {
      {"all open", {}, true, {}, false, false, {}},
      {"filing from", {{B::FilingFrom, "6/1/1995"}}, true, {}, true, false, {{B::FilingFrom, d95}}},
      {"updated to", {{B::UpdatedTo, "2/29/1996"}}, true, {}, true, false, {{B::UpdatedTo, d96}}},
      {"effective from", {{B::EffectiveFrom, "6/1/1995"}}, true, {}, false, true, {{B::EffectiveFrom, d95}}},
      {"order to", {{B::OrderTo, "2/29/1996"}}, true, {}, false, true, {{B::OrderTo, d96}}},
      {"dots then more is open", {{B::FilingTo, "...1995"}}, true, {}, false, false, {}},
      {"a bad date keeps the dialog, the others are read",
       {{B::FilingFrom, "6/1/1995"}, {B::EffectiveTo, "2/30/1996"}, {B::OrderFrom, "soon"}},
       false, {"2/30/1996 is not a valid date", "soon is not a valid date"}, true, false,
       {{B::FilingFrom, d95}}},
      {"an empty box is not a date", {{B::UpdatedFrom, ""}}, false, {" is not a valid date"}, false, false, {}},
  };
  for (const Case& k : cases) {
    TestContext t;
    SelectionCriteria c;
    TbyDatesDlg d(c, t.intl, t.prompter);
    for (int b = 0; b < B::kBoxCount; ++b) EXPECT_EQ(d.Text(static_cast<B::Box>(b)), "...");
    for (const auto& [box, text] : k.texts) d.SetText(box, text);
    EXPECT_EQ(d.OKBtnClick(), k.ends) << k.name;
    EXPECT_EQ(d.Result(), k.ends ? Answer::OK : Answer::None) << k.name;
    EXPECT_EQ(t.prompter.Texts(), k.messages) << k.name;
    EXPECT_EQ(c.FilingDateRangeActive, k.filingActive) << k.name;
    EXPECT_EQ(c.EffectiveDateRangeActive, k.effectiveActive) << k.name;
    // Must follow the order of the Box values, since the loop below uses one index for both. From
    // and To alternate, so an even index is a lower bound and an odd one an upper bound.
    const TDate* bounds[] = {&c.FilingFrom, &c.FilingTo, &c.EffectiveFrom, &c.EffectiveTo,
                             &c.OrderFrom,  &c.OrderTo,  &c.UpdatedFrom,   &c.UpdatedTo};
    for (int b = 0; b < B::kBoxCount; ++b) {
      const auto box = static_cast<B::Box>(b);
      // A box is open if it was left alone or its text begins with three dots, so "...1995" counts
      // as open. Boxes with a bad or empty text match neither branch, and their bounds are left
      // unchecked.
      if (k.bounds.count(box)) {
        EXPECT_EQ(*bounds[b], k.bounds.at(box)) << k.name << " box " << b;
      } else if (!k.texts.count(box) || k.texts.at(box).compare(0, 3, "...") == 0) {
        EXPECT_EQ(*bounds[b], b % 2 == 0 ? kLowestDate : kFarFutureDate) << k.name << " box " << b;
      }
    }
  }
}

TEST(DatesDialog, AllOpenLetsEverySheetPassTheDateTests) {
  TestContext t;
  SelectionCriteria c;
  TbyDatesDlg d(c, t.intl, t.prompter);
  ASSERT_TRUE(d.GoBtnClick());
  EXPECT_EQ(d.Result(), Answer::All);
  // Open boxes leave both ranges off, so they are switched on by hand; otherwise the open bounds
  // would not be put to the test.
  c.FilingDateRangeActive = c.EffectiveDateRangeActive = true;
  SheetSpec s;  // no filing or updated date: 1 January 1950
  EXPECT_TRUE(c.SheetTest(s.Body()));
  s.filingDate = Packed(2049, 12, 31);
  s.updDate = Packed(1950, 1, 1);
  EXPECT_TRUE(c.SheetTest(s.Body()));
  DocketSpec k;
  k.effectiveDate = Packed(1998, 3, 1);
  EXPECT_TRUE(c.DocketRecordTest(k.Body(), t.intl));
}

// A bound is split into leading digits and an upper-cased suffix: " 7-b" gives 7 and "-B", while
// "A12" has no leading digits and gives 0 with no suffix. Numbers must fit int16_t, so 99999 and
// 70000 are refused. The texts are stored even then, and so is a good From: "1" with "70000x"
// leaves FromSheetNo at 1 and ToSheetNo at 0.
TEST(SheetNoDialog, ReadsTheBoundsOrRefusesThem) {
  struct Case {
    const char* from;
    const char* to;
    bool ends;
    std::string fromText, toText;
    int16_t fromNo, toNo;
    std::string fromSuffix, toSuffix;
  };
  const Case cases[] = {
      {"[...", "...]", true, "[...", "...]", 0, 0, "", ""},
      {"12", "12a", true, "12", "12A", 12, 12, "", "A"},
      {"A12", "...]", true, "A12", "...]", 0, 0, "", ""},
      {" 7-b", "100", true, " 7-B", "100", 7, 100, "-B", ""},
      {"99999", "...]", false, "99999", "...]", 0, 0, "", ""},
      {"1", "70000x", false, "1", "70000X", 1, 0, "", ""},
  };
  for (const Case& k : cases) {
    TestContext t;
    SelectionCriteria c;
    TPickSheetno d(c, t.prompter);
    EXPECT_EQ(d.FromText(), "[...");
    EXPECT_EQ(d.ToText(), "...]");
    d.SetFromText(k.from);
    d.SetToText(k.to);
    EXPECT_EQ(d.OKBtnClick(), k.ends) << k.from << " " << k.to;
    EXPECT_EQ(t.prompter.Texts(), k.ends ? std::vector<std::string>{}
                                         : std::vector<std::string>{"Can't use these values, try again"});
    EXPECT_EQ(c.FromSheetText, k.fromText);
    EXPECT_EQ(c.ToSheetText, k.toText);
    EXPECT_EQ(c.FromSheetNo, k.fromNo) << k.from;
    EXPECT_EQ(c.ToSheetNo, k.toNo) << k.to;
    EXPECT_EQ(c.FromSuffix, k.fromSuffix);
    EXPECT_EQ(c.ToSuffix, k.toSuffix);
    EXPECT_FALSE(c.SheetRangeActive) << "the main window switches the range";
  }
}

// Sheet numbers are right-aligned in eight characters. The suffix decides when the numbers are
// equal: 12B lies beyond 12A, while 13 is already out by its number.
TEST(SheetNoDialog, TwelveToTwelveA) {
  TestContext t;
  SelectionCriteria c;
  TPickSheetno d(c, t.prompter);
  d.SetFromText("12");
  d.SetToText("12A");
  ASSERT_TRUE(d.OKBtnClick());
  c.SheetRangeActive = true;
  EXPECT_TRUE(c.SheetNumberTest("      12"));
  EXPECT_TRUE(c.SheetNumberTest("     12A"));
  EXPECT_FALSE(c.SheetNumberTest("     12B"));
  EXPECT_FALSE(c.SheetNumberTest("      13"));
}

// The cut happens when the text is set, before any button is pressed.
TEST(SheetNoDialog, BoundsAreCutToEightCharacters) {
  TestContext t;
  SelectionCriteria c;
  TPickSheetno d(c, t.prompter);
  d.SetFromText("123456789");
  EXPECT_EQ(d.FromText(), "12345678");
}

}  // namespace
}  // namespace korva::test
