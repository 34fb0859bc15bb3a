// The scanner window on Qt: an MDI child, maximised, that lists the scan lines as the volumes
// are scanned with the current line following the last one; Save writes the list, "Copy to
// Main" the archive batch file of the volume list, "Stop" ends the run before its next volume
// and "Quit" releases the window, also in the middle of a run, so that the next run makes a new
// one. Set KORVA_SCREENSHOTS to a directory to keep a picture of the window there.
#include <gtest/gtest.h>

#include <QAbstractItemModel>
#include <QApplication>
#include <QListView>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTest>

#include <cstdlib>
#include <memory>
#include <optional>

#include "copy/Runs.h"
#include "export/ExportStore.h"
#include "desk/SheetListPort.h"
#include "selection/WhenunitView.h"
#include "gui/GuiTest.h"

namespace korva::test {
namespace {

class FixedPicker : public TDatePickerPort {
 public:
  std::optional<std::string> answer;
  std::optional<std::string> PickDate(const std::string&) override { return answer; }
};

class WhenunitViewTest : public ContextTest {
 protected:
  // Alpha (111) and Gamma (333) updated in 1998, Beta (222) in 1997, Delta (444) has no sheets.
  void SetUp() override {
    EnsureApplication();
    auto& a = store_.Volume("Alpha", "111");
    a.Sheet("1", {"Original Sheet No. 1"}).updDate = Packed(1998, 2, 1);
    a.Sheet("2", {"Original Sheet No. 2"}).updDate = Packed(1998, 3, 1);
    store_.Volume("Beta", "222").Sheet("1", {"Original Sheet No. 1"}).updDate = Packed(1997, 1, 1);
    store_.Volume("Gamma", "333").Sheet("1", {"Original Sheet No. 1"}).updDate = Packed(1998, 1, 10);
    store_.Volume("Delta", "444");
    store_.Open(ctx);
    volumes_.LoadVolumes(store_.Store());
    mdi_ = std::make_unique<QMdiArea>();
    mdi_->resize(900, 600);
    mdi_->show();
  }
  RunWindows Windows() { return RunWindows{ctx.App(), volumes_, sheets_}; }
  // One Scan Updates run, its scanner made as the desktop makes it; Go runs again.
  void Run() {
    ScanRun run(Windows(), scanner_, picker_, [this](AppContext& app, TDatePickerPort& picker) {
      auto made = std::make_unique<TTimeScannerView>(app, picker, mdi_.get());
      made->OnGo = [this] { Run(); };
      return made;
    });
    RunCurrentMode(Windows(), run, stop_);
    QApplication::processEvents();
  }
  TTimeScannerForm* Form() { return scanner_ ? static_cast<TTimeScannerView*>(scanner_.get())->Form() : nullptr; }
  static QStringList Rows(QListView* list) {
    QStringList rows;
    for (int i = 0; i < list->model()->rowCount(); ++i) rows << list->model()->index(i, 0).data().toString();
    return rows;
  }
  // Deletes the windows that were released.
  static void Settle() {
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QApplication::processEvents();
  }

  std::unique_ptr<QMdiArea> mdi_;  // the desktop's MDI area
  ExportStore store_;
  TVolumeListBuffer volumes_;
  TSheetListBuffer sheets_;
  FixedPicker picker_;
  std::unique_ptr<TTimeScanner> scanner_;
  bool stop_ = false;
};

TEST_F(WhenunitViewTest, ListsTheLinesAsTheyComeThenSavesAndCopiesToMain) {
  picker_.answer = "1/1/1998";
  std::vector<std::pair<int, int>> seen;  // rows and current row at each pump
  ctx.prompter.SetPumpAction([&] {
    if (TTimeScannerForm* f = Form()) {
      seen.emplace_back(f->ShowList()->model()->rowCount(), f->ShowList()->currentIndex().row());
      EXPECT_FALSE(f->SaveBtn()->isEnabled());  // until the scan has finished
      EXPECT_FALSE(f->CloseBtn()->isEnabled());
    }
  });
  Run();
  ctx.prompter.SetPumpAction(nullptr);

  TTimeScannerForm* f = Form();
  ASSERT_NE(f, nullptr);
  auto* sub = qobject_cast<QMdiSubWindow*>(f->parentWidget());
  ASSERT_NE(sub, nullptr);
  EXPECT_TRUE(sub->isMaximized());
  EXPECT_EQ(f->windowTitle(), "Date Last Updated");
  // The lines appear volume by volume, the newest the current one.
  ASSERT_FALSE(seen.empty());
  EXPECT_EQ(seen.front(), std::make_pair(1, 0));
  EXPECT_EQ(seen.back(), std::make_pair(2, 1));
  QListView* list = f->ShowList();
  EXPECT_EQ(Rows(list), (QStringList{QString::fromStdString(scanner_->ShowList[0]),
                                     QString::fromStdString(scanner_->ShowList[1])}));
  EXPECT_EQ(list->currentIndex().row(), 1);
  EXPECT_EQ(list->visualRect(list->model()->index(0, 0)).height(), 14);
  EXPECT_EQ(list->model()->index(0, 0).data(Qt::FontRole).value<QFont>().family(), "Courier New");
  // The buttons after the scan, above the list; "Copy to Main" says what it does.
  EXPECT_TRUE(f->SaveBtn()->isEnabled());
  EXPECT_TRUE(f->CloseBtn()->isEnabled());
  EXPECT_TRUE(f->FlagBtn()->isEnabled());
  EXPECT_TRUE(f->QuitBtn()->isVisible());
  EXPECT_EQ(f->FlagBtn()->toolTip(), "Flag all recently changed volumes on Prime list");
  EXPECT_LT(f->SaveBtn()->geometry().bottom(), list->y());
  EXPECT_LE(list->geometry().bottom(), f->height() - 1);
  Screenshot(mdi_.get(), "scanner");

  ctx.prompter.ExpectFile(std::string("C:\\SCAN.TXT"));
  QTest::mouseClick(f->SaveBtn(), Qt::LeftButton);
  EXPECT_EQ(ctx.Read("C:\\SCAN.TXT"), scanner_->ShowList[0] + "\r\n" + scanner_->ShowList[1] + "\r\n");
  EXPECT_EQ(ctx.prompter.FileRequests().back().filter, "*.txt|*.txt");

  ctx.prompter.ExpectFile(std::string("C:\\ZIPPEM.BAT"));
  QTest::mouseClick(f->FlagBtn(), Qt::LeftButton);
  EXPECT_EQ(ctx.Read("C:\\ZIPPEM.BAT"), "call Razevi \"111\" \"Alpha\"\r\ncall Razevi \"333\" \"Gamma\"\r\n");
  EXPECT_EQ(ctx.prompter.Texts(), std::vector<std::string>{"Saved to C:\\ZIPPEM.BAT"});
  EXPECT_EQ(volumes_.MarkedCount(), 2);  // the two companies' volumes
}

TEST_F(WhenunitViewTest, StopEndsTheRunBeforeTheNextVolumeAndEveryLaterOne) {
  // No date chosen: every volume would be listed. "Stop" is pressed after the first volume.
  volumes_.MarkAll();
  ctx.prompter.SetPumpAction([&] {
    if (TTimeScannerForm* f = Form(); f && !scanner_->StopFlag) QTest::mouseClick(f->QuitBtn(), Qt::LeftButton);
  });
  Run();
  ctx.prompter.SetPumpAction(nullptr);
  ASSERT_NE(Form(), nullptr);
  EXPECT_EQ(Form()->ShowList()->model()->rowCount(), 1);

  // "Go" starts the run again; the stop flag stays set for this window, so it ends at once.
  QTest::mouseClick(Form()->GoBtn(), Qt::LeftButton);
  EXPECT_EQ(Form()->ShowList()->model()->rowCount(), 1);
}

TEST_F(WhenunitViewTest, QuitReleasesTheWindowAndTheNextRunMakesANewOne) {
  Run();
  ASSERT_NE(Form(), nullptr);
  EXPECT_EQ(Form()->ShowList()->model()->rowCount(), 4);
  QPointer<QWidget> first = Form()->parentWidget();

  // A second run appends to the same window; "Quit" pressed in its middle ends it.
  ctx.prompter.SetPumpAction([&] {
    if (TTimeScannerForm* f = Form(); f && f->ShowList()->model()->rowCount() == 5)
      QTest::mouseClick(f->CloseBtn(), Qt::LeftButton);
  });
  Run();
  ctx.prompter.SetPumpAction(nullptr);
  EXPECT_EQ(scanner_, nullptr);
  Settle();
  EXPECT_TRUE(first.isNull());
  EXPECT_TRUE(mdi_->subWindowList().isEmpty());

  // The next run makes a new window with only its own lines.
  Run();
  ASSERT_NE(Form(), nullptr);
  EXPECT_EQ(Form()->ShowList()->model()->rowCount(), 4);
  EXPECT_EQ(mdi_->subWindowList().size(), 1);

  // "Quit" after the run.
  QTest::mouseClick(Form()->CloseBtn(), Qt::LeftButton);
  EXPECT_EQ(scanner_, nullptr);
  Settle();
  EXPECT_TRUE(mdi_->subWindowList().isEmpty());
}

TEST_F(WhenunitViewTest, TheFramesCloseBoxMinimisesTheWindow) {
  Run();
  auto* sub = qobject_cast<QMdiSubWindow*>(Form()->parentWidget());
  ASSERT_NE(sub, nullptr);
  sub->close();
  QApplication::processEvents();
  EXPECT_NE(scanner_, nullptr);
  EXPECT_TRUE(sub->isMinimized());
}

}  // namespace
}  // namespace korva::test
