// The selector dialogs on the desktop, offscreen: ticking a "Select Sheets" box shows its dialog
// modally; its buttons narrow the sheet list, and a value it cannot use keeps it open.
// Set KORVA_SCREENSHOTS to a directory to keep a picture of each dialog there.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QGroupBox>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <functional>
#include <set>
#include <string>

#include "gui/DesktopTest.h"
#include "gui/GuiTest.h"
#include "selection/Gethdrs.h"
#include "selection/DockpickView.h"
#include "selection/SelsheetView.h"
#include "selection/SetdatesView.h"
#include "selection/SetstatsView.h"
#include "selection/SettypesView.h"
#include "selection/ShowselsView.h"
#include "shell/DesktopStore.h"
#include "shell/DocketStore.h"
#include "copy/Fromcode.h"
#include "store/Sheets.h"

namespace korva {
namespace {

using test::Screenshot;

// Runs act on the dialog of type V once it is the active modal window; fails the test (and
// closes whatever is modal) when none comes within about three seconds.
template <class V>
void WhenDialog(std::function<void(V&)> act, int triesLeft = 300) {
  // Must be called before the click that opens the dialog, because that click returns only when
  // the dialog has closed; the timer then fires inside the dialog's event loop. Each retry is a
  // new 10 ms timer, so 300 of them make the three seconds without nesting calls, and the action
  // is moved along from one to the next.
  QTimer::singleShot(10, [act = std::move(act), triesLeft]() mutable {
    // A modal window of another type counts as not there yet, so polling goes on until the right
    // one comes.
    if (auto* v = qobject_cast<V*>(QApplication::activeModalWidget())) {
      act(*v);
    } else if (triesLeft > 0) {
      WhenDialog<V>(std::move(act), triesLeft - 1);
    } else {
      ADD_FAILURE() << "the dialog never became modal";
      // Closing the dialog lets the blocked click return, so the test ends with a failure and does
      // not hang.
      if (auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget())) d->reject();
    }
  });
}

// Starts each test with the fixture store open and its sheets listed. A test first queues its
// dialog action with WhenDialog, then calls Tick, which returns once the dialog has closed, and
// last compares Listed with the sheets expected.
class SelectorDialogsViewTest : public test::DesktopTest {
 protected:
  void SetUp() override {
    DesktopTest::SetUp();
    ctx.fs.CreateDirs("C:\\DATA");
    test::WriteDesktopStore(ctx.Native("C:\\DATA"));
    Start({"FROM", "C:\\DATA", "UNZIP", "BROWSE", "ALL"});
    engine->SplashClick();
    QApplication::processEvents();
  }
  std::set<int> Listed() {
    std::set<int> out;
    // Rows without a sheet are skipped. The numbers go into a set, so the order of the list and a
    // number that occurs twice do not show in the result.
    const SheetItems& items = engine->HdrForm()->Items();
    for (int i = 0; i < items.Count(); ++i)
      if (items.Sheet(i)) out.insert(std::stoi(items.Sheet(i)->SheetNoText()));
    return out;
  }
  void Tick(MainControl box) {
    // The same call unticks a box that is already ticked, and then no dialog opens.
    view->CheckBox(box)->click();
    QApplication::processEvents();
  }
};

TEST_F(SelectorDialogsViewTest, ByStatusCurrentGoListsTheCurrentSheets) {
  // Starts as true so that the check after Tick also fails when the dialog action never ran.
  bool deletedShown = true;
  WhenDialog<TStatusDlgView>([&](TStatusDlgView& d) {
    EXPECT_EQ(d.windowTitle(), "Status Dialog");
    deletedShown = d.Box(TStatusDlg::Deleted)->isVisible();
    // Each preset is pressed over the result of the one before, and the list checked at the end
    // comes from the last, Current.
    d.ClearButton()->click();
    EXPECT_FALSE(d.Box(TStatusDlg::Effective)->isChecked());
    d.ArchiveButton()->click();
    EXPECT_TRUE(d.Box(TStatusDlg::Withdrawn)->isChecked());
    d.CurrentButton()->click();
    Screenshot(d, "status-dialog");
    d.GoButton()->click();
  });
  Tick(MainControl::ByStatus);
  EXPECT_FALSE(deletedShown);
  EXPECT_TRUE(view->CheckBox(MainControl::ByStatus)->isChecked());
  EXPECT_EQ(Listed(), (std::set<int>{1, 2, 10, 11})) << "Effective, Pending and Suspended";
  EXPECT_TRUE(ctx.prompter.Texts().empty());
}

TEST_F(SelectorDialogsViewTest, ByDateKeepsTheDialogForABadDate) {
  bool stayedOpen = false;
  WhenDialog<TbyDatesDlgView>([&](TbyDatesDlgView& d) {
    EXPECT_EQ(d.windowTitle(), "Select Sheets by Date");
    // February has no 30th day, so OK must report the text and leave the dialog open.
    d.Edit(TbyDatesDlg::FilingFrom)->setText("2/30/1996");
    Screenshot(d, "dates-dialog");
    d.OKButton()->click();
    stayedOpen = d.isVisible();
    // "..." is the field's unset value. The bad date has to go, or the next Go would be refused
    // for it again.
    d.Edit(TbyDatesDlg::FilingFrom)->setText("...");
    d.Edit(TbyDatesDlg::EffectiveFrom)->setText("3/1/1998");
    d.GoButton()->click();
  });
  Tick(MainControl::ByDate);
  EXPECT_TRUE(stayedOpen);
  EXPECT_EQ(ctx.prompter.Texts(), std::vector<std::string>{"2/30/1996 is not a valid date"});
  EXPECT_TRUE(view->CheckBox(MainControl::ByDate)->isChecked());
  EXPECT_EQ(Listed().size(), 5u) << "every docket of the fixture takes effect on 3/1/1998";

  // One day past the date shared by the dockets: the lower bound is inclusive, so 3/1 keeps all
  // five sheets and 3/2 keeps none. The action is queued before the box is unticked and goes on
  // polling until the second Tick opens the dialog.
  WhenDialog<TbyDatesDlgView>([](TbyDatesDlgView& d) {
    d.Edit(TbyDatesDlg::EffectiveFrom)->setText("3/2/1998");
    d.GoButton()->click();
  });
  Tick(MainControl::ByDate);  // unticks: no dialog
  Tick(MainControl::ByDate);
  EXPECT_TRUE(Listed().empty());
}

TEST_F(SelectorDialogsViewTest, ByTypeGoAndCancel) {
  WhenDialog<TbyTypeDlgView>([](TbyTypeDlgView& d) {
    EXPECT_EQ(d.windowTitle(), "Sheet Type (Text ID field)");
    EXPECT_EQ(d.Box(3)->text().toStdString(), "Rate Sheet");
    d.Box(3)->click();
    Screenshot(d, "type-dialog");
    d.GoButton()->click();
  });
  Tick(MainControl::ByType);
  EXPECT_EQ(Listed(), std::set<int>{2});

  Tick(MainControl::ByType);  // unticks
  // Cancelling must leave no trace: the box goes back to unticked and the criteria stay inactive.
  WhenDialog<TbyTypeDlgView>([](TbyTypeDlgView& d) { d.reject(); });  // the close box
  Tick(MainControl::ByType);
  EXPECT_FALSE(view->CheckBox(MainControl::ByType)->isChecked());
  EXPECT_FALSE(ctx.App().criteria.TypeSelectionActive);
}

TEST_F(SelectorDialogsViewTest, BySheetNoRefusesABadBoundThenGoes) {
  bool stayedOpen = false;
  WhenDialog<TPickSheetnoView>([&](TPickSheetnoView& d) {
    // The bracketed dots are the unset bounds, shown until a number is typed.
    EXPECT_EQ(d.FromEdit()->text(), "[...");
    EXPECT_EQ(d.ToEdit()->text(), "...]");
    EXPECT_EQ(d.FromEdit()->maxLength(), 8);
    d.FromEdit()->setText("99999");
    d.OKButton()->click();
    stayedOpen = d.isVisible();
    // Both bounds are inclusive and compared as numbers: 2 to 10 gives 2, 3 and 10, while as text
    // "10" would sort before "2".
    d.FromEdit()->setText("2");
    d.ToEdit()->setText("10");
    Screenshot(d, "sheetno-dialog");
    d.GoButton()->click();
  });
  Tick(MainControl::BySheet);
  EXPECT_TRUE(stayedOpen);
  EXPECT_EQ(ctx.prompter.Texts(), std::vector<std::string>{"Can't use these values, try again"});
  EXPECT_EQ(Listed(), (std::set<int>{2, 3, 10}));
}

TEST_F(SelectorDialogsViewTest, ByDocketOffersTheDocketsOfBothMarkedVolumesAndListsTheChosenOnes) {
  // Replaces the store opened by SetUp with one that has several dockets. ALL is not given here,
  // so the volumes are marked by hand below.
  ctx.fs.CreateDirs("C:\\DOCK");
  test::WriteDocketStore(ctx.Native("C:\\DOCK"));
  Start({"FROM", "C:\\DOCK", "UNZIP", "BROWSE"});
  engine->SplashClick();
  TFromDisplay& volumes = *engine->FromDisplay();
  volumes.MarkAll();
  // Both volumes stay marked while the second is clicked, so the picker has to gather dockets from
  // the marked ones and not just from the current line.
  volumes.SetItemIndex(1);
  volumes.FromListClick();
  QApplication::processEvents();
  ASSERT_TRUE(view->CheckBox(MainControl::ByDocket)->isEnabled());
  QStringList offered;
  WhenDialog<TDocketPickerView>([&](TDocketPickerView& d) {
    EXPECT_EQ(d.windowTitle(), "Available dockets");
    for (int i = 0; i < d.List()->count(); ++i) offered << d.List()->item(i)->text();
    d.List()->item(1)->setSelected(true);
    d.Combo()->setCurrentIndex(2);
    // Qt emits activated only for a user's choice, not for setCurrentIndex, so the test sends it
    // itself. The choice must add to the selection: rows 1 and 2 are then both selected.
    emit d.Combo()->activated(2);
    EXPECT_TRUE(d.List()->item(2)->isSelected());
    EXPECT_TRUE(d.List()->item(1)->isSelected());
    Screenshot(d, "docket-picker");
    d.GoButton()->click();
  });
  Tick(MainControl::ByDocket);
  EXPECT_EQ(offered, (QStringList{"RP98-  1-000        3/1/1998", "RP98-  2-000        4/1/1998",
                                  "RP98-  7-000        5/1/1998"}));
  EXPECT_TRUE(view->CheckBox(MainControl::ByDocket)->isChecked());
  // The sheets of the two chosen dockets, RP98-2 and RP98-7; those of RP98-1 are left out.
  EXPECT_EQ(Listed(), (std::set<int>{3, 10, 11}));
}

// The selector displays open now, oldest first.
std::vector<TSelectorDisplayView*> Displays() {
  std::vector<TSelectorDisplayView*> out;
  // A closed window can remain among the top-level widgets until it is deleted, so only visible
  // ones count.
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* d = qobject_cast<TSelectorDisplayView*>(w); d && d->isVisible()) out.push_back(d);
  return out;
}

TEST_F(SelectorDialogsViewTest, ShowSelectorsShowsTheGroupsInForceInANewWindowEachTime) {
  // OK without a change is enough to put the status group in force.
  WhenDialog<TStatusDlgView>([](TStatusDlgView& d) { d.OKButton()->click(); });
  Tick(MainControl::ByStatus);
  WhenDialog<TbyDatesDlgView>([](TbyDatesDlgView& d) {
    d.Edit(TbyDatesDlg::EffectiveTo)->setText("12/31/1999");
    d.OKButton()->click();
  });
  Tick(MainControl::ByDate);
  view->Button(MainControl::ShowSelBtn)->click();
  view->Button(MainControl::ShowSelBtn)->click();
  QApplication::processEvents();
  const std::vector<TSelectorDisplayView*> shown = Displays();
  ASSERT_EQ(shown.size(), 2u);
  TSelectorDisplayView* d = shown.back();
  EXPECT_EQ(d->windowTitle(), "Select Sheets by:");
  QStringList groups;
  for (QGroupBox* g : d->findChildren<QGroupBox*>()) groups << g->objectName();
  // Only the two selectors that were ticked have a group; the others are left out.
  EXPECT_EQ(groups, (QStringList{"Dates", "Status"}));
  QStringList dates;
  for (QLineEdit* e : d->findChildren<QGroupBox*>("Dates").front()->findChildren<QLineEdit*>()) {
    // The display only reports the criteria, so its fields cannot be edited.
    EXPECT_FALSE(e->isEnabled());
    dates << e->text();
  }
  // Eight date fields in order; only the fourth, EffectiveTo, was filled in, and the rest show the
  // unset value.
  EXPECT_EQ(dates, (QStringList{"...", "...", "...", "12/31/1999", "...", "...", "...", "..."}));
  Screenshot(d, "selector-display");
  // Displays searches the whole application, so a window left open here could be counted by a
  // later test.
  for (TSelectorDisplayView* w : shown) w->close();
  QApplication::processEvents();
  EXPECT_TRUE(Displays().empty());
}

TEST_F(SelectorDialogsViewTest, GoWithAStatusKeywordShowsTheDisplayWhenTheSplashIsLeft) {
  Start({"FROM", "C:\\DATA", "UNZIP", "BROWSE", "ALL", "CURRENT", "GO"});
  // GO on the command line waits for the splash: nothing is shown until the click below.
  EXPECT_TRUE(Displays().empty());
  QTest::mouseClick(view->Splash(), Qt::LeftButton);
  QApplication::processEvents();
  const std::vector<TSelectorDisplayView*> shown = Displays();
  ASSERT_EQ(shown.size(), 1u);
  QStringList groups;
  for (QGroupBox* g : shown[0]->findChildren<QGroupBox*>()) groups << g->objectName();
  EXPECT_EQ(groups, QStringList{"Status"});
  // The CURRENT keyword gives the same sheets as the Current button of the status dialog.
  EXPECT_EQ(Listed(), (std::set<int>{1, 2, 10, 11}));
  shown[0]->close();
  QApplication::processEvents();
}

}  // namespace
}  // namespace korva
