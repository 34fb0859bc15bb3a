// The selector display: only the groups in force, open date bounds as "...".
#include <gtest/gtest.h>

#include <functional>

#include "desk/SelectionCriteria.h"
#include "platform/Dates.h"
#include "platform/Intl.h"
#include "selection/Setdates.h"
#include "selection/Showsels.h"
#include "support/TestSupport.h"

namespace korva::test {
namespace {

// Checks the read-only view of a SelectionCriteria: which groups it shows and what text or ticks
// it gives for them. A group appears when its switch is on, whatever values it holds, so an active
// but empty type set is shown and a filled one that is off is not. Both date ranges share one
// group. The second test fills the criteria partly through the date dialog, so dialog and display
// are checked against each other.
TEST(SelectorDisplay, ShowsTheGroupsInForce) {
  struct Case {
    const char* name;
    std::function<void(SelectionCriteria&)> select;
    bool dockets, types, dates, status, range;
  };
  const Case cases[] = {
      {"nothing", [](SelectionCriteria&) {}, false, false, false, false, false},
      {"dockets", [](SelectionCriteria& c) { c.SelectedDockets = {"A"}; c.DocketSelectionActive = true; },
       true, false, false, false, false},
      {"types", [](SelectionCriteria& c) { c.TypeSelectionActive = true; }, false, true, false, false, false},
      {"filing dates", [](SelectionCriteria& c) { c.FilingDateRangeActive = true; }, false, false, true, false, false},
      {"effective dates", [](SelectionCriteria& c) { c.EffectiveDateRangeActive = true; }, false, false, true, false,
       false},
      {"status", [](SelectionCriteria& c) { c.SelectStatuses(kStatusSetCurrent); }, false, false, false, true, false},
      {"range", [](SelectionCriteria& c) { c.SheetRangeActive = true; }, false, false, false, false, true},
      {"a type set while off", [](SelectionCriteria& c) { c.SheetTypeSet.set(3); }, false, false, false, false,
       false},
  };
  const Intl intl;
  for (const Case& k : cases) {
    SelectionCriteria c;
    k.select(c);
    // Built only after the case has changed the criteria, so the checks do not depend on whether
    // the display copies them or refers to them.
    const TSelectorDisplay d(c, intl);
    EXPECT_EQ(d.DocketsShown(), k.dockets) << k.name;
    EXPECT_EQ(d.TypesShown(), k.types) << k.name;
    EXPECT_EQ(d.DatesShown(), k.dates) << k.name;
    EXPECT_EQ(d.StatusShown(), k.status) << k.name;
    EXPECT_EQ(d.SheetRangeShown(), k.range) << k.name;
  }
}

TEST(SelectorDisplay, ValuesOfEachGroup) {
  TestContext t;
  SelectionCriteria c;
  TbyDatesDlg dates(c, t.intl, t.prompter);
  // One date is enough to make the effective range active. The other seven boxes keep "...", are
  // stored as the lowest or the far future date, and must come back as "..." below.
  dates.SetText(TbyDatesDlg::OrderTo, "2/29/1996");
  ASSERT_TRUE(dates.OKBtnClick());
  c.SelectStatuses(kStatusSetCurrent);
  c.TypeSelectionActive = true;
  c.SheetTypeSet.set(3);
  c.SheetTypeSet.set(10);
  ASSERT_TRUE(c.SetSheetRange("12", "...]"));
  c.SheetRangeActive = true;
  const TSelectorDisplay d(c, t.intl);
  for (int b = 0; b < 8; ++b) EXPECT_EQ(d.DateText(b), b == TbyDatesDlg::OrderTo ? "2/29/1996" : "...") << b;
  std::string ticked;
  for (int b = 0; b < TSelectorDisplay::kStatusBoxes; ++b)
    if (d.StatusTicked(b)) ticked += std::string(TSelectorDisplay::StatusCaption(b)) + " ";
  // Captions are joined in box order with a blank after each one, hence the blank at the end.
  EXPECT_EQ(ticked, "Effective Proposed Suspended ");
  for (int type = 1; type <= 10; ++type) EXPECT_EQ(d.TypeTicked(type), type == 3 || type == 10) << type;
  EXPECT_EQ(d.FromSheetText(), "12");
  EXPECT_EQ(d.ToSheetText(), "...]");
}

}  // namespace
}  // namespace korva::test
