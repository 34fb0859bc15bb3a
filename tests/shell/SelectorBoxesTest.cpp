// The "Select Sheets" boxes of the main window with their dialogs: what OK, "Go" and Cancel
// leave ticked and in force, and which sheets the run then lists.
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "copy/Fromcode.h"
#include "desk/AppContext.h"
#include "selection/Gethdrs.h"
#include "selection/Selsheet.h"
#include "selection/Setdates.h"
#include "selection/Setstats.h"
#include "selection/Settypes.h"
#include "selection/Showsels.h"
#include "selection/Dockpick.h"
#include "shell/DesktopStore.h"
#include "shell/DocketStore.h"
#include "shell/Main.h"
#include "store/Sheets.h"
#include "support/TestSupport.h"

namespace korva {
namespace {

// A host whose dialogs do what the test scripts: one action for whichever dialog comes next.
class ScriptedDialogs : public TMainWindowHost {
 public:
  // Stays set until a test replaces it, so a second dialog runs the same script. When it is empty,
  // the dialog counts as shown and ends with no button pressed.
  std::function<void(TSelectorDialog&)> act;
  std::vector<std::string> shown;  // the captions of the dialogs shown
  bool guruDeletedVisible = false;

  bool RunStatusDialog(TStatusDlg& d) override {
    guruDeletedVisible = d.DeletedVisible();
    return Run(TStatusDlg::kCaption, d);
  }
  bool RunDatesDialog(TbyDatesDlg& d) override { return Run(TbyDatesDlg::kCaption, d); }
  bool RunTypeDialog(TbyTypeDlg& d) override { return Run(TbyTypeDlg::kCaption, d); }
  bool RunSheetNoDialog(TPickSheetno& d) override { return Run(TPickSheetno::kCaption, d); }

 private:
  // Returns true even when the script cancels. What differs between OK, "Go" and Cancel comes from
  // the button method the script calls on the dialog, not from this result.
  bool Run(const char* caption, TSelectorDialog& d) {
    shown.push_back(caption);
    if (act) act(d);
    return true;
  }
};

class SelectorBoxesTest : public test::ContextTest {
 protected:
  void SetUp() override {
    ctx.fs.CreateDirs("C:\\DATA");
    test::WriteDesktopStore(ctx.Native("C:\\DATA"));
    Restart();
  }
  // A new main window on the store, every selector as at start.
  void Restart() {
    // The old window goes first, since it was given the address of host and works on the criteria
    // that the next lines replace.
    main.reset();
    // Assigning keeps the address of host and clears its script and captions. A test therefore
    // sets act after Restart; a script set earlier would be lost.
    host = ScriptedDialogs();
    ctx.App().criteria = SelectionCriteria();
    main = std::make_unique<TMainWindow>(ctx.App(), ProgramFile{"C:\\KORVA\\WINKORVA.EXE", EncodeDate(1998, 3, 12)});
    main->SetHost(&host);
    main->Start({"FROM", "C:\\DATA", "UNZIP", "BROWSE", "ALL"});
    main->SplashClick();
  }
  // The window works on ctx.App(), so it has to be gone before the base class takes the context
  // down.
  void TearDown() override {
    main.reset();
    ContextTest::TearDown();
  }
  SelectionCriteria& Criteria() { return ctx.App().criteria; }
  bool Ticked(MainControl c) { return main->Control(c).checked; }
  // The sheet numbers (as numbers) the sheet list shows.
  std::set<int> Listed() {
    // A line that is no sheet gives a null Sheet(i) and is passed over. std::stoi skips blanks on
    // the left, so a padded number reads as the plain one, and it throws on text without a number.
    // The set drops order and repeats: a sheet number listed twice shows here once.
    std::set<int> out;
    const SheetItems& items = main->HdrForm()->Items();
    for (int i = 0; i < items.Count(); ++i)
      if (items.Sheet(i)) out.insert(std::stoi(items.Sheet(i)->SheetNoText()));
    return out;
  }

  ScriptedDialogs host;
  std::unique_ptr<TMainWindow> main;
};

// Each case starts a new window, runs it once without a selection so that the full list stands,
// then ticks one box while the script ends its dialog. Tick, selection and list are compared
// apart, since they can part ways: OK puts a selection in force yet leaves the old list, while
// "Go" also runs the listing again.
TEST_F(SelectorBoxesTest, EachBoxWithOkGoAndCancel) {
  using Act = std::function<void(TSelectorDialog&)>;
  auto ok = [](TSelectorDialog& d) { d.OKBtnClick(); };
  auto go = [](TSelectorDialog& d) { d.GoBtnClick(); };
  auto cancel = [](TSelectorDialog& d) { d.CancelBtnClick(); };
  auto types = [](std::vector<int> ticked, bool viaGo) -> Act {
    // The types are captured by value, because the script runs long after the call that made it
    // has returned. The downcast is unchecked and holds only for a case whose box is ByType, the
    // box that opens this dialog.
    return [ticked, viaGo](TSelectorDialog& d) {
      for (int t : ticked) static_cast<TbyTypeDlg&>(d).SetChecked(t, true);
      viaGo ? d.GoBtnClick() : d.OKBtnClick();
    };
  };
  auto range = [](const char* from, const char* to) -> Act {
    // Copies the two pointers, not the text, so the arguments must outlive the script, as string
    // literals do. The downcast needs a case on the BySheet box.
    return [from, to](TSelectorDialog& d) {
      auto& p = static_cast<TPickSheetno&>(d);
      p.SetFromText(from);
      p.SetToText(to);
      p.GoBtnClick();
    };
  };
  struct Case {
    const char* name;
    MainControl box;
    Act act;
    bool ticked;       // the box afterwards
    // Kept apart from ticked because of one case: Cancel in the sheet number dialog leaves the box
    // ticked with no range in force.
    bool inForce;      // its selection afterwards
    std::set<int> listed;  // the sheets listed afterwards (the run of "Go", else the earlier list)
  };
  // What a run lists with nothing selected. "Go" on the range 2 to 10 takes both ends and leaves
  // 2, 3 and 10; the archive choice leaves 3, the one sheet that the Current choice drops.
  const std::set<int> all = {1, 2, 3, 10, 11};
  const Case cases[] = {
      {"Status OK", MainControl::ByStatus, ok, true, true, all},
      {"Status Go lists Current", MainControl::ByStatus, go, true, true, {1, 2, 10, 11}},
      {"Status Cancel", MainControl::ByStatus, cancel, false, false, all},
      {"Status Archive Go",
       MainControl::ByStatus, [](TSelectorDialog& d) { static_cast<TStatusDlg&>(d).ArchiveClick(); d.GoBtnClick(); },
       true, true, {3}},
      {"Date Go all open", MainControl::ByDate, go, true, true, all},
      {"Date Cancel", MainControl::ByDate, cancel, false, false, all},
      {"Type Go rate sheets", MainControl::ByType, types({3}, true), true, true, {2}},
      {"Type OK", MainControl::ByType, types({1, 5}, false), true, true, all},
      {"Type Cancel", MainControl::ByType, cancel, false, false, all},
      {"SheetNo Go 2..10", MainControl::BySheet, range("2", "10"), true, true, {2, 3, 10}},
      {"SheetNo Go open", MainControl::BySheet, range("[...", "...]"), true, true, all},
      {"SheetNo Cancel keeps the tick", MainControl::BySheet, cancel, true, false, all},
  };
  for (const Case& k : cases) {
    Restart();
    // The prompter lives on through Restart and keeps the texts of earlier cases, so the check at
    // the end compares with the count taken here: no case may add a message.
    const size_t messages = ctx.prompter.Texts().size();
    host.act = k.act;
    main->GoDoIt();
    // Stops the test unless the full list stands before the tick. Otherwise an OK or Cancel case,
    // which expects the full list afterwards, could not show that the list was left alone.
    ASSERT_EQ(Listed(), all) << k.name;
    main->SelectorBoxClick(k.box, true);
    EXPECT_EQ(host.shown.size(), 1u) << k.name;
    EXPECT_EQ(Ticked(k.box), k.ticked) << k.name;
    const SelectionCriteria& c = Criteria();
    // The last arm takes whatever box is left, which is BySheet in this table. A case for a
    // further box needs an arm of its own, or it would be checked against the sheet range.
    const bool inForce = k.box == MainControl::ByStatus ? c.StatusSelectionActive
                         : k.box == MainControl::ByDate ? c.EffectiveDateRangeActive
                         : k.box == MainControl::ByType ? c.TypeSelectionActive
                                                        : c.SheetRangeActive;
    EXPECT_EQ(inForce, k.inForce) << k.name;
    EXPECT_EQ(Listed(), k.listed) << k.name;
    EXPECT_EQ(ctx.prompter.Texts().size(), messages) << k.name;
  }
}

TEST_F(SelectorBoxesTest, StatusCancelAlsoUnticksByDocketAndGuruSeesDeleted) {
  // Put in by hand, as no docket picker runs in this test; the Cancel of the Status dialog has to
  // clear the tick and the flag alike.
  Criteria().DocketSelectionActive = true;
  Criteria().SelectedDockets = {"X"};
  main->MutableControl(MainControl::ByDocket).checked = true;
  host.act = [](TSelectorDialog& d) { d.CancelBtnClick(); };
  main->SelectorBoxClick(MainControl::ByStatus, true);
  EXPECT_FALSE(Ticked(MainControl::ByDocket));
  EXPECT_FALSE(Criteria().DocketSelectionActive);
  EXPECT_FALSE(host.guruDeletedVisible);
  main->GuruOn();
  main->SelectorBoxClick(MainControl::ByStatus, true);
  EXPECT_TRUE(host.guruDeletedVisible);
}

TEST_F(SelectorBoxesTest, UntickingByDateEndsEveryDateRange) {
  host.act = [](TSelectorDialog& d) {
    static_cast<TbyDatesDlg&>(d).SetText(TbyDatesDlg::FilingFrom, "1/1/1990");
    d.GoBtnClick();
  };
  main->SelectorBoxClick(MainControl::ByDate, true);
  EXPECT_TRUE(Criteria().FilingDateRangeActive);
  EXPECT_TRUE(Listed().empty()) << "no filing date counts as 1 January 1950";
  main->SelectorBoxClick(MainControl::ByDate, false);
  EXPECT_FALSE(Criteria().FilingDateRangeActive);
  EXPECT_FALSE(Criteria().EffectiveDateRangeActive);
  // Unticking is checked on the criteria; the list is asked for again by this run, which without a
  // range gives back all five sheets.
  main->GoDoIt();
  EXPECT_EQ(Listed().size(), 5u);
}

TEST_F(SelectorBoxesTest, ABadDateShowsItsMessageAndTheBoxFollowsTheEnd) {
  host.act = [](TSelectorDialog& d) {
    static_cast<TbyDatesDlg&>(d).SetText(TbyDatesDlg::OrderFrom, "13/1/1995");
    // Read month first, 13 is no month. OK then answers false and the dialog stays open, so the
    // same script can go on to Cancel, which decides the box.
    EXPECT_FALSE(d.OKBtnClick());
    d.CancelBtnClick();
  };
  main->SelectorBoxClick(MainControl::ByDate, true);
  EXPECT_EQ(ctx.prompter.Texts(), std::vector<std::string>{"13/1/1995 is not a valid date"});
  EXPECT_FALSE(Ticked(MainControl::ByDate));
  EXPECT_FALSE(Criteria().EffectiveDateRangeActive);
}

TEST_F(SelectorBoxesTest, WithoutDialogsTheBoxesOnlySwitchTheirSelection) {
  main->SetHost(nullptr);
  main->SelectorBoxClick(MainControl::ByType, true);
  EXPECT_TRUE(Ticked(MainControl::ByType));
  EXPECT_TRUE(Criteria().TypeSelectionActive);
  main->SelectorBoxClick(MainControl::ByType, false);
  EXPECT_FALSE(Criteria().TypeSelectionActive);
}

}  // namespace
}  // namespace korva

namespace korva {
namespace {

class ScriptedPicker : public TFromDisplayHost {
 public:
  std::function<void(TDocketPicker&)> act;
  std::vector<std::vector<std::string>> offered;  // the lines of each picker shown
  bool RunDocketPicker(TDocketPicker& picker) override {
    // Copied before the script runs, so the record holds the lines as offered.
    offered.push_back(picker.Lines());
    if (act) act(picker);
    return true;
  }
};

class DocketBoxTest : public test::ContextTest {
 protected:
  void SetUp() override {
    ctx.fs.CreateDirs("C:\\DOCK");
    test::WriteDocketStore(ctx.Native("C:\\DOCK"));
    main = std::make_unique<TMainWindow>(ctx.App(), ProgramFile{"C:\\KORVA\\WINKORVA.EXE", EncodeDate(1998, 3, 12)});
    main->Start({"FROM", "C:\\DOCK", "UNZIP", "BROWSE", "ALL"});
    main->SplashClick();
    main->FromDisplay()->SetHost(&picker);
    main->FromDisplay()->MarkAll();
    main->FromDisplay()->SetItemIndex(0);
    // The click comes after marking and focusing; the ByDocket box is enabled by it.
    main->FromDisplay()->FromListClick();
  }
  void TearDown() override {
    main.reset();
    ContextTest::TearDown();
  }
  SelectionCriteria& Criteria() { return ctx.App().criteria; }
  bool Ticked() { return main->Control(MainControl::ByDocket).checked; }
  std::set<int> Listed() {
    std::set<int> out;
    const SheetItems& items = main->HdrForm()->Items();
    for (int i = 0; i < items.Count(); ++i)
      if (items.Sheet(i)) out.insert(std::stoi(items.Sheet(i)->SheetNoText()));
    return out;
  }
  // Chooses the picker's line that begins with docket.
  static void Choose(TDocketPicker& p, const std::string& docket) {
    // Compares the beginning of the line, since the date follows the docket, so docket must carry
    // the same inner blanks as the line. One that is not offered chooses nothing and reports no
    // failure.
    for (int i = 0; i < static_cast<int>(p.Lines().size()); ++i)
      if (p.Lines()[static_cast<size_t>(i)].find(docket) == 0) p.SetChosen(i, true);
  }

  ScriptedPicker picker;
  std::unique_ptr<TMainWindow> main;
};

TEST_F(DocketBoxTest, TheVolumeListClickEnablesTheBox) {
  EXPECT_TRUE(main->Control(MainControl::ByDocket).enabled);
  EXPECT_FALSE(Ticked());
}

TEST_F(DocketBoxTest, GoListsOnlyTheChosenDocketsSheetsOfEveryMarkedVolume) {
  picker.act = [](TDocketPicker& p) {
    Choose(p, "RP98-  2-000");
    Choose(p, "RP98-  7-000");
    p.GoBtnClick();
  };
  main->SelectorBoxClick(MainControl::ByDocket, true);
  ASSERT_EQ(picker.offered.size(), 1u);
  EXPECT_EQ(picker.offered[0],
            (std::vector<std::string>{"RP98-  1-000        3/1/1998", "RP98-  2-000        4/1/1998",
                                      "RP98-  7-000        5/1/1998"}));
  EXPECT_TRUE(Ticked());
  EXPECT_TRUE(Criteria().DocketSelectionActive);
  EXPECT_EQ(Listed(), (std::set<int>{3, 10, 11}));
}

TEST_F(DocketBoxTest, WhatEachEndOfThePickerLeaves) {
  using Act = std::function<void(TDocketPicker&)>;
  const Act chooseOk = [](TDocketPicker& p) { Choose(p, "RP98-  1-000"); p.OKBtnClick(); };
  const Act noneOk = [](TDocketPicker& p) { p.OKBtnClick(); };
  const Act cancel = [](TDocketPicker& p) { p.CancelBtnClick(); };
  struct Case {
    const char* name;
    Act first;       // the picker of the tick
    Act second;      // the picker of an untick that follows (none: no untick)
    bool ticked;
    size_t selected;  // SelectedDockets afterwards
  };
  // Unticking opens a picker too, and its end decides the box. In the last case the first docket
  // is chosen, then the new picker starts empty and takes another: the box is ticked again with
  // one docket, not two.
  const Case cases[] = {
      {"OK with a docket", chooseOk, nullptr, true, 1},
      {"OK with none", noneOk, nullptr, false, 0},
      {"Cancel right after ticking", cancel, nullptr, false, 0},
      {"untick then Cancel", chooseOk, cancel, false, 0},
      {"untick then OK with none", chooseOk, noneOk, false, 0},
      {"untick then OK with another", chooseOk,
       [](TDocketPicker& p) { Choose(p, "RP98-  7-000"); p.OKBtnClick(); }, true, 1},
  };
  for (const Case& k : cases) {
    // All cases share one window, so each begins with a new click on the volume list and an empty
    // record of offers, which lets the count below speak for this case alone.
    main->FromDisplay()->FromListClick();
    picker.offered.clear();
    picker.act = k.first;
    main->SelectorBoxClick(MainControl::ByDocket, true);
    if (k.second) {
      picker.act = k.second;
      main->SelectorBoxClick(MainControl::ByDocket, false);
    }
    EXPECT_EQ(picker.offered.size(), k.second ? 2u : 1u) << k.name;
    EXPECT_EQ(Ticked(), k.ticked) << k.name;
    EXPECT_EQ(Criteria().DocketSelectionActive, k.ticked) << k.name;
    EXPECT_EQ(Criteria().SelectedDockets.size(), k.selected) << k.name;
  }
}

TEST_F(DocketBoxTest, WithoutAFocusedLineThereIsNoPicker) {
  main->FromDisplay()->SetItemIndex(-1);
  main->SelectorBoxClick(MainControl::ByDocket, true);
  EXPECT_EQ(ctx.prompter.Texts(), std::vector<std::string>{"Select a pipeline company first"});
  EXPECT_TRUE(picker.offered.empty());
  EXPECT_FALSE(Ticked());
  EXPECT_FALSE(Criteria().DocketSelectionActive);
}

TEST(DocketPicker, LayoutShrinksToTheLinesWhenTheyFit) {
  struct Case {
    int lines, clientHeight;
    DocketPickerLayout expected;
  };
  // The list is one line taller than its dockets: 3 lines give (3 + 1) * 15 = 60, from 24 to 84,
  // then a gap of 2 and buttons of 30 end at 116. With 30 lines that sum would be 521, over the
  // 320 allowed, so the buttons end at 320 and the list gets what is left, 264. No lines still
  // leave a list of 15.
  const Case cases[] = {
      {3, 320, {Rect{0, 0, 300, 24}, Rect{0, 24, 288, 84}, Rect{0, 86, 300, 116}, 300, 116}},
      {30, 320, {Rect{0, 0, 300, 24}, Rect{0, 24, 288, 288}, Rect{0, 290, 300, 320}, 300, 320}},
      {0, 320, {Rect{0, 0, 300, 24}, Rect{0, 24, 288, 39}, Rect{0, 41, 300, 71}, 300, 71}},
  };
  for (const Case& k : cases) {
    SelectionCriteria c;
    TDocketPicker p(c);
    std::vector<std::string> keys;
    // Distinct keys, as the picker drops repeats and the list would come out shorter than lines.
    for (int i = 0; i < k.lines; ++i) keys.push_back("D" + std::to_string(100 + i));
    p.AddDockets(keys);
    const DocketPickerLayout l = p.Layout(300, 24, 15, 30, k.clientHeight);
    EXPECT_EQ(l.combo, k.expected.combo) << k.lines;
    EXPECT_EQ(l.list, k.expected.list) << k.lines;
    EXPECT_EQ(l.buttons, k.expected.buttons) << k.lines;
    EXPECT_EQ(l.clientWidth, k.expected.clientWidth) << k.lines;
    EXPECT_EQ(l.clientHeight, k.expected.clientHeight) << k.lines;
  }
}

TEST(DocketPicker, SortsKeysOnceIgnoringCaseAndTheComboChoosesItsLine) {
  SelectionCriteria c;
  c.SelectedDockets = {"old"};
  TDocketPicker p(c);
  EXPECT_TRUE(c.SelectedDockets.empty());
  p.AddDockets({"RP98-7-000", "RP98-1-000"});
  // The first key differs from one already held in case alone: the earlier spelling stays and the
  // line is not doubled.
  p.AddDockets({"rp98-1-000", "CP90-3-000"});
  EXPECT_EQ(p.Lines(), (std::vector<std::string>{"CP90-3-000", "RP98-1-000", "RP98-7-000"}));
  p.DocketComboExit("RP98-7-000");
  EXPECT_TRUE(p.Chosen(2));
  EXPECT_FALSE(p.Chosen(1));
  ASSERT_TRUE(p.OKBtnClick());
  EXPECT_EQ(c.SelectedDockets, std::vector<std::string>{"RP98-7-000"});
  EXPECT_TRUE(c.DocketSelectionActive);
}

}  // namespace
}  // namespace korva

namespace korva {
namespace {

class DisplayHost : public TMainWindowHost {
 public:
  std::vector<bool> statusShown;  // one entry per display shown: its status group shows
  void ShowSelectorDisplay(const TSelectorDisplay& d) override { statusShown.push_back(d.StatusShown()); }
};

class SelectorDisplayTest : public test::ContextTest {
 protected:
  void TearDown() override {
    main.reset();
    ContextTest::TearDown();
  }
  TMainWindow& Start(const std::vector<std::string>& params) {
    ctx.fs.CreateDirs("C:\\DATA");
    test::WriteDesktopStore(ctx.Native("C:\\DATA"));
    // Assigning builds the new window before the old one is destroyed, so a test that starts
    // several resets main first, or two windows would share one ctx.App() for a moment.
    main = std::make_unique<TMainWindow>(ctx.App(), ProgramFile{"C:\\KORVA\\WINKORVA.EXE", EncodeDate(1998, 3, 12)});
    main->SetHost(&host);
    main->Start(params);
    return *main;
  }
  DisplayHost host;
  std::unique_ptr<TMainWindow> main;
};

TEST_F(SelectorDisplayTest, ShowSelectorsShowsANewDisplayEachTime) {
  TMainWindow& m = Start({});
  m.SplashClick();
  m.ShowSelBtnClick();
  m.ShowSelBtnClick();
  EXPECT_EQ(host.statusShown, (std::vector<bool>{false, false}));
}

TEST_F(SelectorDisplayTest, LeavingTheSplashWithGoAndAStatusKeywordShowsTheDisplay) {
  struct Case {
    std::vector<std::string> params;
    std::vector<bool> shown;
  };
  // Both a status keyword and GO are needed: dropping either leaves no display.
  const Case cases[] = {
      {{"FROM", "C:\\DATA", "UNZIP", "BROWSE", "ALL", "CURRENT", "GO"}, {true}},
      {{"FROM", "C:\\DATA", "UNZIP", "BROWSE", "ALL", "CURRENT"}, {}},
      {{"FROM", "C:\\DATA", "UNZIP", "BROWSE", "ALL", "GO"}, {}},
  };
  for (const Case& k : cases) {
    host = DisplayHost();
    main.reset();
    ctx.App().criteria = SelectionCriteria();
    TMainWindow& m = Start(k.params);
    EXPECT_TRUE(host.statusShown.empty());
    m.SplashClick();
    EXPECT_EQ(host.statusShown, k.shown) << k.params.size();
  }
}

}  // namespace
}  // namespace korva

namespace korva {
namespace {

class TestListingTest : public test::ContextTest {
 protected:
  void TearDown() override {
    main.reset();
    ContextTest::TearDown();
  }
  ScriptedDialogs host;
  std::unique_ptr<TMainWindow> main;
};

TEST_F(TestListingTest, TheSelectionAppliesWithThePanelHiddenAndASheetLineShowsItsIssuer) {
  ctx.fs.CreateDirs("C:\\DATA");
  test::WriteDesktopStore(ctx.Native("C:\\DATA"));
  main = std::make_unique<TMainWindow>(ctx.App(), ProgramFile{"C:\\KORVA\\WINKORVA.EXE", EncodeDate(1998, 3, 12)});
  main->SetHost(&host);
  main->Start({"FROM", "C:\\DATA", "UNZIP", "TEST"});
  main->SplashClick();
  host.act = [](TSelectorDialog& d) { d.OKBtnClick(); };  // "Current" as the dialog opens
  main->SelectorBoxClick(MainControl::ByStatus, true);
  main->HideBtnClick();
  ASSERT_FALSE(main->SelectorsShown());
  TFromDisplay& w = *main->FromDisplay();
  THdrForm& form = *main->HdrForm();
  w.MarkAll();
  w.SetItemIndex(0);
  std::vector<std::string> sheetLines;
  // Runs while GoDoIt waits, so it has to be in place before the run. It reads the list as it
  // stands at that moment, and EnoughClick then ends the wait.
  ctx.prompter.OnWait([&] {
    for (int i = 0; i < form.Count(); ++i) {
      if (!form.Items().Line(i).starts_with("1: ")) continue;
      sheetLines.push_back(form.Items().Line(i));
      // Shows one sheet alone, as the check below expects a single message.
      if (sheetLines.size() == 1) {
        form.SetItemIndex(i);
        form.ShowThisSheet();
      }
    }
    w.EnoughClick();
  });
  w.GoDoIt();
  ASSERT_EQ(sheetLines.size(), 2u) << "sheet 3 is Superseded, sheet 4 Deleted";
  EXPECT_NE(sheetLines[0].find("Original Sheet No. 1"), std::string::npos);
  EXPECT_NE(sheetLines[1].find("First Revised Sheet No. 2"), std::string::npos);
  EXPECT_EQ(ctx.prompter.Texts(), std::vector<std::string>{"5: 1"});
}

}  // namespace
}  // namespace korva
