// The desktop application offscreen: start-up with a command line on a fixture store, the sheet
// list filled by the GO run, a double click showing the viewer, paging, and wrong command lines.
// Set KORVA_SCREENSHOTS to a directory to keep a picture of each window there.
#include <gtest/gtest.h>

#include <QAbstractItemModel>
#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QListWidget>
#include <QListView>
#include <QMouseEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <cstdlib>

#include "copy/FromcodeView.h"
#include "presentation/BrowserView.h"
#include "selection/GethdrsView.h"
#include "desk/AppContext.h"
#include "shell/DesktopStore.h"
#include "shell/DotargetView.h"
#include "shell/MainView.h"
#include "store/Sheets.h"
#include "support/TestSupport.h"
#include "gui/DesktopTest.h"
#include "gui/GuiTest.h"

// Fontconfig keeps a cache for the life of the process that the leak checker reports at exit.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig\n"; }

namespace korva {
namespace {

using test::EnsureApplication;
using test::Screenshot;


// Fixture that writes a store to C:\DATA before each test but starts no window, so that a test
// picks its own command line with Start. Until then view and engine are null. Tests drive the
// windows with Qt mouse events or call the engine directly, let processEvents deliver what is
// pending, and then compare the widgets with the engine and with what ctx.prompter recorded.
class DesktopViewTest : public test::DesktopTest {
 protected:
  void SetUp() override {
    DesktopTest::SetUp();
    ctx.fs.CreateDirs("C:\\DATA");
    // The writer gets the native path of the directory, while the command lines name the same
    // directory as C:\DATA.
    test::WriteDesktopStore(ctx.Native("C:\\DATA"));
  }
  // Valid only after Start. The list belongs to the current view, so fetch it again after another
  // Start instead of keeping the pointer.
  QListView* SheetList() { return view->HdrFormView()->List(); }
  void DoubleClickSheet(int row) {
    QListView* list = SheetList();
    // visualRect answers in viewport coordinates, which is why the clicks go to list->viewport()
    // and not to the list itself. The row has to be scrolled into view for the point to hit it.
    const QPoint at = list->visualRect(list->model()->index(row, 0)).center();
    // A double click is a press and release followed by the double-click event.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
    QApplication::processEvents();
  }

};

// The store holds two volumes and five sheets: three sheets in the first volume, which leaves two
// for the second. The splash stays up after Start, so the lists are checked only after the click
// that leaves it.
TEST_F(DesktopViewTest, FromBrowseAllGoListsTheSheetsOnceTheSplashIsLeft) {
  TMainWindowView& w = Start({"FROM", "C:\\DATA", "UNZIP", "BROWSE", "ALL", "GO"});
  EXPECT_TRUE(w.Splash()->isVisible());
  Screenshot(&w, "splash");
  QTest::mouseClick(w.Splash(), Qt::LeftButton);
  QApplication::processEvents();
  EXPECT_FALSE(w.Splash()->isVisible());
  EXPECT_TRUE(w.ControlPanel()->isVisible());
  EXPECT_EQ(w.FromDisplayView()->List()->model()->rowCount(), 2);
  ASSERT_EQ(SheetList()->model()->rowCount(), 5);
  EXPECT_EQ(SheetList()->model()->index(0, 0).data().toString(), "Original Sheet No. 1");
  // The caption names the current sheet, the first of the volume listed last, once its line is
  // drawn.
  const THdrForm& form = *engine->HdrForm();
  // The index is used to fetch a sheet on the next line, so a list without a current line has to
  // end the test here.
  ASSERT_GE(form.ItemIndex(), 0);
  EXPECT_EQ(w.HdrFormView()->windowTitle().toStdString(), form.Items().Sheet(form.ItemIndex())->DisplayName());
  EXPECT_EQ(w.FromDisplayView()->windowTitle(), "C:\\DATA\\  Tariff Volumes");
  EXPECT_TRUE(ctx.prompter.Texts().empty());
  Screenshot(&w, "main");
  Screenshot(w.FromDisplayView(), "volumes");
  Screenshot(w.HdrFormView(), "sheets");
}

// The top of row 1 is the lower edge of row 0, so its shift measures how much one line has grown.
// Size 18 gives a font of 24 pixels (18 points at 96 pixels to the inch), and a line that was 12
// high moves the next one down by 24 - 12 = 12.
TEST_F(DesktopViewTest, ListFontsChangeTheHeightOfTheLinesAtOnce) {
  TMainWindowView& w = Start({"FROM", "C:\\DATA", "UNZIP", "BROWSE", "ALL", "GO"});
  QTest::mouseClick(w.Splash(), Qt::LeftButton);
  QApplication::processEvents();
  QListView* sheets = SheetList();
  ASSERT_GT(sheets->model()->rowCount(), 1);
  const int before = sheets->visualRect(sheets->model()->index(1, 0)).top();
  ASSERT_TRUE(engine->HdrForm()->FontsItemClick(Font{"Courier New", 18}));
  QApplication::processEvents();
  EXPECT_EQ(sheets->visualRect(sheets->model()->index(1, 0)).top(), before + (24 - 12));
  EXPECT_EQ(sheets->font().pixelSize(), 24);

  QListView* volumes = w.FromDisplayView()->List();
  const int volumeRow = volumes->visualRect(volumes->model()->index(1, 0)).top();
  engine->FromDisplay()->ToggleFontSizePanel();
  engine->FromDisplay()->SetFontSize(20);
  QApplication::processEvents();
  // Only growth is checked for the volume list, with no exact height.
  EXPECT_GT(volumes->visualRect(volumes->model()->index(1, 0)).top(), volumeRow);
  Screenshot(&w, "fonts");
}

TEST_F(DesktopViewTest, DraggingThePanelShowsItsFrameAndTheDropMovesIt) {
  TMainWindowView& w = Start({"FROM", "C:\\DATA", "UNZIP"});
  QTest::mouseClick(w.Splash(), Qt::LeftButton);
  QApplication::processEvents();
  QFrame* panel = w.ControlPanel();
  const QPoint start = panel->pos();
  QTest::mousePress(panel, Qt::LeftButton, {}, QPoint(3, 3));
  // A move event has no button of its own: NoButton says that none changed, LeftButton that one is
  // held down, which is what makes this a drag. The global position is mapped from the same local
  // point so that the two agree.
  QMouseEvent move(QEvent::MouseMove, QPointF(3, -150), panel->mapToGlobal(QPointF(3, -150)), Qt::NoButton,
                   Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(panel, &move);
  QApplication::processEvents();
  EXPECT_TRUE(w.DragLayer()->isVisible());
  EXPECT_EQ(panel->pos(), start);  // the frame moves, not the panel
  EXPECT_FALSE(engine->FromDisplay() && w.FromDisplayView()->parentWidget()->isEnabled());
  Screenshot(&w, "drag");
  QTest::mouseRelease(panel, Qt::LeftButton, {}, QPoint(3, -150));
  QApplication::processEvents();
  EXPECT_FALSE(w.DragLayer()->isVisible());
  // The volume window is disabled only while the drag lasts; the drop has to enable it again.
  EXPECT_TRUE(w.FromDisplayView()->parentWidget()->isEnabled());
  // The panel stays put during the drag, so press and release are measured from the same origin: 3
  // to 3 across and 3 down to -150, a move of 0 and -153.
  EXPECT_EQ(panel->pos(), start + QPoint(0, -150 - 3));
}

TEST_F(DesktopViewTest, TestModeListsRecordsAndItsGoButtonMovesOnToTheNextVolume) {
  TMainWindowView& w = Start({"FROM", "C:\\DATA", "UNZIP", "TEST", "ALL", "GO"});
  std::vector<QString> captions;
  for (int volume = 0; volume < 2; ++volume) {
    // One callback is queued for each of the two volumes, before the splash is left, because the
    // run stops to wait after listing a volume and nothing else would press Go.
    ctx.prompter.OnWait([&] {
      // The wait comes in the middle of the run, so pending events are handled first to bring the
      // caption and the list up to date.
      QApplication::processEvents();
      THdrFormView* sheets = w.HdrFormView();
      captions.push_back(sheets->windowTitle());
      QAbstractItemModel* model = SheetList()->model();
      EXPECT_EQ(model->index(0, 0).data().toString().left(2), "0:");
      EXPECT_EQ(model->index(model->rowCount() - 1, 0).data().toString().left(2), "8:");
      QPushButton* go = nullptr;
      // findChildren also returns hidden buttons, so the text alone is not enough to find the one
      // the user could press.
      for (QPushButton* b : sheets->findChildren<QPushButton*>())
        if (b->text() == "Go" && b->isVisible()) go = b;
      // Inside a lambda an ASSERT returns from the lambda only; the test body goes on, and its own
      // checks follow after the run.
      ASSERT_NE(go, nullptr);
      if (captions.size() == 1) Screenshot(sheets, "test-listing");
      QTest::mouseClick(go, Qt::LeftButton);
    });
  }
  // Leaving the splash through the engine has the same effect as the click and lets the GO run
  // proceed, with the queued callbacks answering its waits.
  w.Engine().LeaveSplash();
  QApplication::processEvents();
  ASSERT_EQ(captions.size(), 2u);
  EXPECT_TRUE(captions[0].startsWith("Alpha Pipeline Company"));
  EXPECT_TRUE(captions[1].startsWith("Beta Gas Transmission"));
  EXPECT_EQ(w.Engine().FromDisplay()->MarkedCount(), 0);
  EXPECT_TRUE(ctx.prompter.Texts().empty());
}

TEST_F(DesktopViewTest, VerifyShowsItsReportInAPlainTextWindow) {
  TMainWindowView& w = Start({"FROM", "C:\\DATA", "UNZIP", "VERIFY", "ALL", "GO"});
  w.Engine().LeaveSplash();
  QApplication::processEvents();
  // The size is asserted before element 0 is used. The report window comes up even when there is
  // nothing to list, and its text is then just the line count.
  ASSERT_EQ(w.TextWindows().size(), 1u);
  auto* text = qobject_cast<QPlainTextEdit*>(w.TextWindows()[0]->widget());
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(text->windowTitle(), "Verification failures");
  EXPECT_EQ(text->toPlainText(), "0 Lines");
  EXPECT_EQ(w.RunLine()->text(), "Verify: 2 volumes; 0 disagreements listed");
  Screenshot(w.TextWindows()[0], "verify-report");
}

// Rows 3 and 4 are sheets 10 and 11, the end of the list. The first Down goes from 10 to 11 and
// leaves the button enabled; only the second finds no further sheet, disables the button and keeps
// sheet 11. The list's current row follows the viewer to 4.
TEST_F(DesktopViewTest, DoubleClickShowsTheViewerAndDownStopsOnTheLastSheet) {
  TMainWindowView& w = Start({"FROM", "C:\\DATA", "UNZIP", "BROWSE", "ALL", "GO"});
  w.Engine().LeaveSplash();
  QApplication::processEvents();
  DoubleClickSheet(0);
  TSheetDisplayView* viewer = w.SheetDisplayView();
  ASSERT_NE(viewer, nullptr);
  EXPECT_FALSE(viewer->parentWidget()->isMinimized());
  EXPECT_EQ(viewer->windowTitle(), "Original Sheet No. 1");
  EXPECT_EQ(viewer->TextBox()->toPlainText(), "TABLE OF CONTENTS\nRate Schedules ..... 5");
  Screenshot(viewer, "viewer");

  // The viewer pointer from the first double click is used again: a second one changes the sheet
  // in the same window.
  DoubleClickSheet(3);
  EXPECT_EQ(viewer->windowTitle(), "Original Sheet No. 10");
  QTest::mouseClick(viewer->DownButton(), Qt::LeftButton);
  EXPECT_EQ(viewer->windowTitle(), "Original Sheet No. 11");
  EXPECT_TRUE(viewer->DownButton()->isEnabled());
  QTest::mouseClick(viewer->DownButton(), Qt::LeftButton);
  EXPECT_FALSE(viewer->DownButton()->isEnabled());
  EXPECT_EQ(viewer->windowTitle(), "Original Sheet No. 11");
  EXPECT_EQ(SheetList()->currentIndex().row(), 4);
}

TEST_F(DesktopViewTest, WrongCommandLinesGiveTheirMessagesAndNoCrash) {
  // The messages are compared as a whole and in order, so an extra message fails a case as surely
  // as a missing one.
  struct Case {
    std::vector<std::string> params;
    std::vector<std::string> messages;
  };
  const Case cases[] = {
      {{"NONSENSE", "--x", "FROM"}, {"Can't find \\ZPrime"}},
      {{"FROM", "C:\\NOWHERE", "ID", "12"}, {"Can't find C:\\NOWHERE\\ZPrime"}},
      {{"FROM", "C:\\DATA", "UNZIP", "ID", "12,zz", "GO"}, {"'zz' is not a valid integer value"}},
      {{"TO"}, {}},
  };
  for (const Case& c : cases) {
    // Adds the command line to a failure's output, since the checks below are shared by the cases.
    SCOPED_TRACE(::testing::PrintToString(c.params));
    // One context serves all the cases while Start replaces only the window, so the recorded
    // messages and the FromOpened state of the case before have to be cleared first.
    ctx.prompter.ClearRecord();
    ctx.App().shell.FromOpened = false;
    TMainWindowView& w = Start(c.params);
    w.Engine().LeaveSplash();
    QApplication::processEvents();
    EXPECT_EQ(ctx.prompter.Texts(), c.messages);
    EXPECT_NE(w.FromDisplayView(), nullptr);
    EXPECT_EQ(SheetList()->model()->rowCount(), 0);
  }
}

TEST_F(DesktopViewTest, QuitEndsTheRunOfTheWindows) {
  TMainWindowView& w = Start({"FROM", "C:\\DATA", "UNZIP", "BROWSE", "ALL", "GO"});
  w.Engine().LeaveSplash();
  QApplication::processEvents();
  QTest::mouseClick(w.Button(MainControl::Quit), Qt::LeftButton);
  // The quit is only posted: the fixture still owns the window, so its emptied lists can be read
  // afterwards.
  EXPECT_TRUE(w.QuitPosted());
  EXPECT_EQ(SheetList()->model()->rowCount(), 0);
  EXPECT_EQ(w.FromDisplayView()->List()->model()->rowCount(), 0);
}

TEST_F(DesktopViewTest, ShowTargetListsTheToStoresVolumesInItsWindow) {
  ctx.fs.CreateDirs("C:\\OUT");
  // The target store must exist before Start, whose command line names it. It gets three volumes
  // against the two of C:\DATA, so the count shows which store was listed.
  test::WriteDesktopStore(ctx.Native("C:\\OUT"), false, test::ManyVolumes(3));
  TMainWindowView& w = Start({"FROM", "C:\\DATA", "UNZIP", "COPY", "TO", "C:\\OUT\\", "unzip", "ADD"});
  w.Engine().LeaveSplash();
  QApplication::processEvents();
  QPushButton* show = w.Button(MainControl::ShowTarget);
  ASSERT_TRUE(show->isVisible());
  ASSERT_TRUE(show->isEnabled());
  // Filled in by the timer's callback, because the target window is gone by the time the click on
  // ShowTarget returns.
  QString title;
  QStringList lines;
  bool italic = false;
  // The window is modal: look at it once it shows, then close it with its button.
  QTimer::singleShot(0, [&] {
    auto* target = qobject_cast<TShowTargetView*>(QApplication::activeModalWidget());
    ASSERT_NE(target, nullptr);
    title = target->windowTitle();
    for (int i = 0; i < target->List()->count(); ++i) lines << target->List()->item(i)->text();
    italic = target->List()->font().italic();
    Screenshot(target, "target-list");
    QTest::mouseClick(target->CloseButton(), Qt::LeftButton);
  });
  // This click returns only after the modal window has closed, so the callback has to be scheduled
  // before it.
  QTest::mouseClick(show, Qt::LeftButton);
  EXPECT_EQ(title, "C:\\OUT\\");
  ASSERT_EQ(lines.size(), 3);
  EXPECT_TRUE(lines[0].startsWith("Company 01"));
  EXPECT_TRUE(italic);
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
  EXPECT_TRUE(ctx.prompter.Texts().empty());
}

TEST_F(DesktopViewTest, MultiSelectPicksSeveralSheetsAndDeletingSheetsAsksFirst) {
  TMainWindowView& w = Start({"FROM", "C:\\DATA", "UNZIP", "BROWSE", "ALL", "GO"});
  w.Engine().LeaveSplash();
  QApplication::processEvents();
  THdrForm& form = *engine->HdrForm();
  QPushButton* multi = nullptr;
  for (QPushButton* b : w.HdrFormView()->findChildren<QPushButton*>())
    if (b->text() == "go Multi") multi = b;
  ASSERT_NE(multi, nullptr);
  QTest::mouseClick(multi, Qt::LeftButton);
  QApplication::processEvents();
  ASSERT_TRUE(form.MultiSelect());
  QListView* list = SheetList();
  // Control adds a row to the selection where a plain click would replace it, so rows 0, 2 and 4
  // end up selected together.
  for (int row : {0, 2, 4})
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::ControlModifier,
                      list->visualRect(list->model()->index(row, 0)).center());
  QApplication::processEvents();
  EXPECT_EQ(form.SelectedCount(), 3);
  EXPECT_TRUE(form.Selected(2));
  EXPECT_FALSE(form.Selected(1));
  Screenshot(w.HdrFormView(), "multi-select");

  // Delete sheets from the first volume: Cancel marks nothing, OK marks its three sheets Deleted.
  ctx.prompter.Expect("Do you wish to delete entire tariff volumes?", Answer::No);
  // The answer No to deleting entire volumes turns the mode into deleting sheets, so the question
  // has to be expected before the mode is entered.
  w.Engine().EnterMode(kModeDeleteVolumes);
  ASSERT_EQ(ctx.App().shell.RunMode, kModeDeleteSheets);
  TFromDisplay& volumes = *engine->FromDisplay();
  // Cancel goes first, so that its count of 0 is taken while no sheet has been marked yet.
  for (Answer answer : {Answer::Cancel, Answer::OK}) {
    volumes.UnmarkAll();
    volumes.SetMarked(0, true);
    volumes.SetItemIndex(0);
    ctx.prompter.Expect(MessageKind::Warning, "Mark these 3 sheets Deleted", Buttons::OKCancelAbort, answer);
    QTest::mouseClick(w.Button(MainControl::Go), Qt::LeftButton);
    QApplication::processEvents();
    // The list now holds just the first volume's three sheets in place of the five browsed before.
    ASSERT_EQ(list->model()->rowCount(), 3);
    const int deleted = answer == Answer::OK ? 3 : 0;
    int marked = 0;
    // The comparison with 5, the Deleted status, adds 1 for a sheet that has it and 0 otherwise.
    for (int i = 0; i < 3; ++i) marked += form.Items().Sheet(i)->Body.Status() == 5;
    EXPECT_EQ(marked, deleted);
  }
}

}  // namespace
}  // namespace korva
