// The desktop as a user meets it, offscreen: the control panel after every mode change, Cascade
// and Tile, the font dialogs, the sheets shown before the Delete sheets question, and the status
// bar's line at the end of a run. Set KORVA_SCREENSHOTS to a directory to keep a picture of each
// mode and arrangement (the screen's size is the offscreen platform's, see its configfile option).
#include <gtest/gtest.h>

#include <QAbstractItemModel>
#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QCheckBox>
#include <QScrollBar>
#include <QFontDialog>
#include <QFrame>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QListView>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <optional>
#include <vector>

#include "copy/FromcodeView.h"
#include "desk/AppContext.h"
#include "gui/DesktopTest.h"
#include "gui/FontChoice.h"
#include "gui/GuiTest.h"
#include "gui/QtCanvas.h"
#include "presentation/BrowserView.h"
#include "selection/GethdrsView.h"
#include "shell/DesktopStore.h"
#include "shell/MainView.h"
#include "store/Sheets.h"

namespace korva {
namespace {

using test::Screenshot;

class DesktopLayoutTest : public test::DesktopTest {
 protected:
  void SetUp() override {
    DesktopTest::SetUp();
    ctx.fs.CreateDirs("C:\\DATA");
    test::WriteDesktopStore(ctx.Native("C:\\DATA"));
  }
  // Started on the fixture store with the splash left.
  TMainWindowView& StartBrowsing(std::vector<std::string> params = {"FROM", "C:\\DATA", "UNZIP", "BROWSE", "ALL", "GO"}) {
    TMainWindowView& w = Start(params);
    w.Engine().LeaveSplash();
    QApplication::processEvents();
    return w;
  }
  // Answers the font dialog once it is up: records the font it starts on and presses OK.
  void AcceptFontDialogWhenUp(std::optional<QFont>& startedOn, int triesLeft = 300) {
    QTimer::singleShot(10, [this, &startedOn, triesLeft] {
      if (auto* dialog = qobject_cast<QFontDialog*>(QApplication::activeModalWidget())) {
        startedOn = dialog->currentFont();
        dialog->accept();
      } else if (triesLeft > 0) {
        AcceptFontDialogWhenUp(startedOn, triesLeft - 1);
      } else {
        ADD_FAILURE() << "the font dialog never showed";
      }
    });
  }
};

// The control panel's groups that show, top to bottom.
std::vector<QRect> VisibleGroups(QFrame* panel) {
  std::vector<QRect> groups;
  for (QWidget* child : panel->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
    if (child->isVisibleTo(panel) && child->height() > 40) groups.push_back(child->geometry());
  std::sort(groups.begin(), groups.end(), [](const QRect& a, const QRect& b) { return a.top() < b.top(); });
  return groups;
}

TEST_F(DesktopLayoutTest, AfterEveryModeChangeThePanelHasNoGapAndLiesInsideTheWindow) {
  TMainWindowView& w = StartBrowsing({"FROM", "C:\\DATA", "UNZIP", "VERTICAL"});
  QFrame* panel = w.ControlPanel();
  // Add New Filing hides the most; Browse after it shows everything again.
  const std::vector<std::pair<int, const char*>> modes = {
      {kModeCopy, "copy"},         {kModeVerify, "verify"}, {kModeScanUpdates, "scan"},
      {kModeDatabase, "database"}, {kModeHtml, "html"},     {kModeAddNewFiling, "add"},
      {kModeBrowse, "browse"}};
  for (const auto& [mode, name] : modes) {
    SCOPED_TRACE(name);
    w.Engine().EnterMode(mode);
    QApplication::processEvents();
    ASSERT_TRUE(panel->isVisible());
    EXPECT_TRUE(w.Mdi()->rect().contains(panel->geometry())) << panel->geometry().x() << "," << panel->geometry().y();
    const std::vector<QRect> groups = VisibleGroups(panel);
    ASSERT_FALSE(groups.empty());
    for (size_t i = 1; i < groups.size(); ++i) EXPECT_LE(groups[i].top() - groups[i - 1].bottom(), 4);
    EXPECT_LE(panel->height() - groups.back().bottom(), 6);
    Screenshot(&w, QString("mode-%1").arg(name));
  }
}

TEST_F(DesktopLayoutTest, TheOtherPanelsBoxesShowTheirWholeText) {
  TMainWindowView& w = StartBrowsing({"FROM", "C:\\DATA", "UNZIP", "VERTICAL"});
  w.Engine().ExtBtnClick();
  QApplication::processEvents();
  for (const MainControl c : {MainControl::XPortrait, MainControl::XLandscape, MainControl::RefYes, MainControl::RefNo}) {
    QCheckBox* box = w.CheckBox(c);
    ASSERT_NE(box, nullptr);
    SCOPED_TRACE(box->text().toStdString());
    EXPECT_TRUE(box->isVisible());
    EXPECT_GE(box->width(), box->sizeHint().width());
    EXPECT_LE(box->geometry().right(), box->parentWidget()->width());
  }
  Screenshot(&w, "other-panel");
}

TEST_F(DesktopLayoutTest, VolumeLinesScrollSidewaysWhenWiderThanTheWindow) {
  ctx.fs.CreateDirs("C:\\MANY");
  test::WriteDesktopStore(ctx.Native("C:\\MANY"), false, test::ManyVolumes(12));
  TMainWindowView& w = StartBrowsing({"FROM", "C:\\MANY", "UNZIP"});
  engine->GuruOn();
  engine->FromDisplay()->ToggleFontSizePanel();
  engine->FromDisplay()->SetFontSize(14);
  QWidget* frame = w.FromDisplayView()->parentWidget();
  frame->resize(500, 400);
  QApplication::processEvents();
  QListView* list = w.FromDisplayView()->List();
  QtMeasureCanvas measure;
  const int lineWidth = engine->FromDisplay()->LineWidth(measure.canvas());
  // Each line is drawn at its full width, and the list scrolls to its end.
  EXPECT_GE(list->visualRect(list->model()->index(0, 0)).width(), lineWidth);
  EXPECT_GE(list->horizontalScrollBar()->maximum() + list->viewport()->width(), lineWidth);
  Screenshot(frame, "volumes-guru-14");
}

TEST_F(DesktopLayoutTest, TheTestListingShowsItsLongLinesWholeUnderTheirCaptions) {
  TMainWindowView& w = Start({"FROM", "C:\\DATA", "UNZIP", "TEST", "ALL", "GO"});
  bool looked = false;
  ctx.prompter.OnWait([&] {
    QApplication::processEvents();
    QListView* list = w.HdrFormView()->List();
    QAbstractItemModel* model = list->model();
    for (int row = 0; row < model->rowCount(); ++row) {
      const QString text = model->index(row, 0).data().toString();
      if (!text.startsWith("6:")) continue;
      looked = true;
      // The docket line is wider than the window: it is laid out whole and the list scrolls.
      EXPECT_GE(list->visualRect(model->index(row, 0)).width(), list->fontMetrics().horizontalAdvance(text));
    }
    engine->FromDisplay()->EnoughClick();
    engine->HdrForm()->GoBtnClick();
  });
  w.Engine().LeaveSplash();
  QApplication::processEvents();
  EXPECT_TRUE(looked);
}

TEST_F(DesktopLayoutTest, TheMainWindowStartsOnTheScreensFreeArea) {
  TMainWindow main(ctx.App(), ProgramFile{"C:\\KORVA\\WINKORVA.EXE", 0});
  TMainWindowView w(main);
  EXPECT_EQ(w.size(), QGuiApplication::primaryScreen()->availableGeometry().size());
}

TEST_F(DesktopLayoutTest, ABackgroundClickNearTheCornerKeepsThePanelInSight) {
  TMainWindowView& w = StartBrowsing();
  QWidget* background = w.Mdi()->viewport();
  QTest::mouseClick(background, Qt::LeftButton, {}, QPoint(5, 5));
  QApplication::processEvents();
  EXPECT_TRUE(w.Mdi()->rect().contains(w.ControlPanel()->geometry()));
}

TEST_F(DesktopLayoutTest, CascadeAndTileLeaveEveryWindowAtLeastItsMinimumAndTileGoesSideBySide) {
  TMainWindowView& w = StartBrowsing();
  engine->EnsureSheetDisplay().ShowNormal();
  QApplication::processEvents();
  auto shown = [&w] {
    std::vector<QMdiSubWindow*> subs;
    for (QMdiSubWindow* sub : w.Mdi()->subWindowList(QMdiArea::CreationOrder))
      if (sub->isVisible() && !sub->isMinimized()) subs.push_back(sub);
    return subs;
  };
  ASSERT_GE(shown().size(), 3u);
  for (const char* arrangement : {"cascade", "tile"}) {
    SCOPED_TRACE(arrangement);
    if (QString(arrangement) == "cascade")
      w.CascadeChildren();
    else
      w.TileChildren();
    QApplication::processEvents();
    for (QMdiSubWindow* sub : shown()) {
      SCOPED_TRACE(sub->windowTitle().toStdString());
      QWidget* view = sub->widget();
      EXPECT_GE(view->width(), std::max(view->minimumWidth(), 200));
      EXPECT_GE(view->height(), std::max(view->minimumHeight(), 150));
    }
    Screenshot(&w, QString("arranged-%1").arg(arrangement));
  }
  // Tiled: one row of columns of the area's full height, left to right.
  const std::vector<QMdiSubWindow*> tiled = shown();
  for (size_t i = 1; i < tiled.size(); ++i) {
    EXPECT_EQ(tiled[i]->y(), tiled[0]->y());
    EXPECT_GT(tiled[i]->x(), tiled[i - 1]->x());
  }
  EXPECT_GE(tiled[0]->height(), w.Mdi()->viewport()->height() - 2);
}

// With the header info window, a print image, "Find in store" and a text report open as well,
// no window ends up below what it needs, a text report keeps its size rather than shrinking to
// a stock one, each window is raised over the one before, and in Tile each keeps a stripe of its
// own with its caption.
TEST_F(DesktopLayoutTest, CascadeAndTileKeepTheInfoImageSearchAndTextWindowsUsable) {
  TMainWindowView& w = StartBrowsing();
  engine->HdrForm()->SetItemIndex(0);
  engine->HdrForm()->ShowThisSheet();
  QApplication::processEvents();
  engine->SheetDisplay()->infobtnClick();
  engine->SheetDisplay()->Preview();  // the viewer minimises; showing the sheet again restores it
  engine->HdrForm()->ShowThisSheet();
  engine->ShowStoreSearch();
  w.ShowTextWindow("History of 1", {"  Rev   0  Effective  filed 10/19/1995  effective 11/1/1995"});
  QApplication::processEvents();
  QMdiSubWindow* report = w.TextWindows().back();
  const QSize reportSize = report->size();
  std::vector<QMdiSubWindow*> subs;
  for (QMdiSubWindow* sub : w.Mdi()->subWindowList(QMdiArea::CreationOrder))
    if (sub->isVisible() && !sub->isMinimized()) subs.push_back(sub);
  ASSERT_GE(subs.size(), 6u);
  for (QMdiSubWindow* sub : subs) {
    SCOPED_TRACE(sub->windowTitle().toStdString());
    EXPECT_GE(sub->width(), sub->minimumSizeHint().width());
    EXPECT_GE(sub->height(), sub->minimumSizeHint().height());
  }
  QMdiSubWindow* viewer = qobject_cast<QMdiSubWindow*>(w.SheetDisplayView()->parentWidget());
  ASSERT_NE(viewer, nullptr);
  for (const char* arrangement : {"cascade", "tile"}) {
    SCOPED_TRACE(arrangement);
    // A window in the middle is the active one: it must not stay above those after it.
    w.Mdi()->setActiveSubWindow(viewer);
    if (QString(arrangement) == "cascade")
      w.CascadeChildren();
    else
      w.TileChildren();
    QApplication::processEvents();
    const auto stack = w.Mdi()->subWindowList(QMdiArea::StackingOrder);
    for (size_t i = 1; i < subs.size(); ++i) EXPECT_GT(stack.indexOf(subs[i]), stack.indexOf(subs[i - 1]));
    if (QString(arrangement) == "cascade") {
      EXPECT_EQ(report->size(), reportSize);
    }
    for (QMdiSubWindow* sub : subs) {
      SCOPED_TRACE(sub->windowTitle().toStdString());
      EXPECT_GE(sub->width(), std::max(sub->minimumSizeHint().width(), 240));
      EXPECT_GE(sub->height(), std::max(sub->minimumSizeHint().height(), 150));
    }
    Screenshot(&w, QString("arranged-all-%1").arg(arrangement));
  }
  // Tiled: the windows overlap, each starting well right of the one before.
  for (size_t i = 1; i < subs.size(); ++i) EXPECT_GE(subs[i]->x() - subs[i - 1]->x(), 40);
}

TEST_F(DesktopLayoutTest, MinimisedWindowsStayClearOfThePanel) {
  TMainWindowView& w = StartBrowsing();
  engine->EnsureSheetDisplay();  // made minimised
  w.HdrFormView()->parentWidget()->showMinimized();
  QApplication::processEvents();
  QApplication::processEvents();
  const QRect panel = w.ControlPanel()->geometry();
  for (QMdiSubWindow* sub : w.Mdi()->subWindowList())
    if (sub->isMinimized()) {
      EXPECT_FALSE(sub->geometry().intersects(panel)) << sub->windowTitle().toStdString();
    }
}

TEST_F(DesktopLayoutTest, FontDialogsStartOnTheFontInUseAndOkUnchangedKeepsIt) {
  TMainWindowView& w = StartBrowsing();
  // The viewer's text box: a fixed-pitch face, which the dialog must start on.
  TSheetDisplayView* viewer = w.SheetDisplayView();
  ASSERT_NE(viewer, nullptr);
  const QFont before = viewer->TextBox()->font();
  EXPECT_TRUE(QFontInfo(before).fixedPitch());
  std::optional<QFont> startedOn;
  AcceptFontDialogWhenUp(startedOn);
  viewer->FontsBtnClick();
  ASSERT_TRUE(startedOn);
  EXPECT_EQ(startedOn->family(), QFontInfo(before).family());
  EXPECT_EQ(QFontInfo(*startedOn).pointSize(), QFontInfo(before).pointSize());
  EXPECT_EQ(viewer->TextBox()->font(), before);

  // The sheet list's Fonts: the engine's font stays exactly as it was.
  const Font listFont = engine->HdrForm()->ListFont();
  startedOn.reset();
  AcceptFontDialogWhenUp(startedOn);
  const std::optional<Font> chosen = ChooseFont(w.HdrFormView(), listFont);
  ASSERT_TRUE(startedOn);
  EXPECT_EQ(startedOn->family(), InstalledFamily(QString::fromStdString(listFont.name)));
  ASSERT_TRUE(chosen);
  EXPECT_EQ(*chosen, listFont);
}

TEST_F(DesktopLayoutTest, DeleteSheetsShowsTheSheetsInFrontBeforeAsking) {
  TMainWindowView& w = StartBrowsing({"FROM", "C:\\DATA", "UNZIP"});
  // Maximised children: the volume window covers the others until the run brings the list up.
  w.FromDisplayView()->parentWidget()->showMaximized();
  QApplication::processEvents();
  ctx.prompter.Expect("Do you wish to delete entire tariff volumes?", Answer::No);
  w.Engine().EnterMode(kModeDeleteVolumes);
  ASSERT_EQ(ctx.App().shell.RunMode, kModeDeleteSheets);
  TFromDisplay& volumes = *engine->FromDisplay();
  volumes.SetMarked(0, true);
  volumes.SetItemIndex(0);
  int rowsShown = -1;
  bool linesDrawn = false;
  bool listInFront = false;
  ctx.prompter.SetAskAction([&](const std::string& text) {
    if (text.rfind("Mark these", 0) != 0) return;
    QApplication::processEvents();
    QListView* list = w.HdrFormView()->List();
    rowsShown = list->model()->rowCount();
    // The lines are drawn, not only counted: the picture of an unselected one holds dark text.
    const QImage picture = list->viewport()->grab().toImage();
    const QRect first = list->visualRect(list->model()->index(1, 0));
    int dark = 0;
    for (int x = first.left(); x < std::min(first.right(), picture.width()); ++x)
      for (int y = first.top(); y <= std::min(first.bottom(), picture.height() - 1); ++y)
        if (qGray(picture.pixel(x, y)) < 80) ++dark;
    linesDrawn = dark > 20;
    listInFront = w.Mdi()->activeSubWindow() == w.HdrFormView()->parentWidget() &&
                  w.HdrFormView()->List()->isVisible();
    Screenshot(&w, "delete-sheets-question");
  });
  ctx.prompter.Expect(MessageKind::Warning, "Mark these 3 sheets Deleted", Buttons::OKCancelAbort, Answer::Cancel);
  QTest::mouseClick(w.Button(MainControl::Go), Qt::LeftButton);
  QApplication::processEvents();
  ctx.prompter.SetAskAction(nullptr);
  EXPECT_EQ(rowsShown, 3);
  EXPECT_TRUE(linesDrawn);
  EXPECT_TRUE(listInFront);
  EXPECT_EQ(w.RunLine()->text(), "Delete sheets: 1 volume, 0 sheets marked Deleted");
}

TEST_F(DesktopLayoutTest, EveryRunEndsWithAStatusLine) {
  TMainWindowView& w = StartBrowsing();
  EXPECT_EQ(w.RunLine()->text(), "Browse: 2 volumes, 5 sheets listed");
  EXPECT_FALSE(w.RunProgressBar()->isVisible());

  // A run whose preparation is refused says so too.
  w.Engine().EnterMode(kModeDatabase);
  ctx.prompter.ExpectFile(std::nullopt);
  engine->FromDisplay()->MarkAll();
  engine->FromDisplay()->SetItemIndex(0);
  QTest::mouseClick(w.Button(MainControl::Go), Qt::LeftButton);
  QApplication::processEvents();
  EXPECT_EQ(w.RunLine()->text(), "Database: nothing done");

  // The progress shows the volume worked on while the run goes.
  QString during;
  bool barShown = false;
  ctx.prompter.SetPumpAction([&] {
    if (during.isEmpty() && engine->Status().running && engine->Status().number > 0) {
      during = w.RunLine()->text();
      barShown = w.RunProgressBar()->isVisible();
    }
  });
  ctx.prompter.ExpectFile(ctx.Native("C:\\DATA") + "/KORVA.TXT");
  QTest::mouseClick(w.Button(MainControl::Go), Qt::LeftButton);
  QApplication::processEvents();
  ctx.prompter.SetPumpAction(nullptr);
  EXPECT_TRUE(during.startsWith("Database: volume 1 of 2: Alpha Pipeline Company")) << during.toStdString();
  EXPECT_TRUE(barShown);
  EXPECT_EQ(w.RunLine()->text().toStdString(),
            "Database: 2 volumes, 5 sheets written, 1 file written in " + ctx.Native("C:\\DATA") + "/KORVA.TXT");

  // Test lists each volume's records and waits for Go: the line counts the sheet lines.
  w.Engine().EnterMode(kModeTest);
  engine->FromDisplay()->MarkAll();
  engine->FromDisplay()->SetItemIndex(0);
  for (int volume = 0; volume < 2; ++volume) ctx.prompter.OnWait([&] { engine->HdrForm()->GoBtnClick(); });
  QTest::mouseClick(w.Button(MainControl::Go), Qt::LeftButton);
  QApplication::processEvents();
  EXPECT_EQ(w.RunLine()->text(), "Test: 2 volumes, 5 sheets listed");
}

}  // namespace
}  // namespace korva
