// The volume window's engine half: the list with its marks and total, the SpeedBox, what a line
// draws, and Go's loop over the marked volumes with Enough!, faults and the Delete volumes run.
#include "copy/Fromcode.h"

#include <gtest/gtest.h>

#include "platform/RecordingCanvas.h"
#include "selection/Gethdrs.h"
#include "shell/AppContext.h"
#include "shell/DesktopStore.h"
#include "store/Cluster.h"
#include "support/TestSupport.h"

namespace korva {
namespace {

class FromcodeTest : public test::ContextTest {
 protected:
  // The main window started on a plain store of volumes in C:\DATA.
  TFromDisplay& Open(const std::vector<test::DesktopVolume>& volumes = test::DesktopVolumes()) {
    ctx.fs.CreateDirs("C:\\DATA");
    test::WriteDesktopStore(ctx.Native("C:\\DATA"), false, volumes);
    main = std::make_unique<TMainWindow>(ctx.App(), ProgramFile{});
    main->Start({"FROM", "C:\\DATA", "UNZIP"});
    return *main->FromDisplay();
  }
  THdrForm& Sheets() { return *main->HdrForm(); }

  std::unique_ptr<TMainWindow> main;
};

TEST_F(FromcodeTest, TotalCountsTheMarkedSheets) {
  TFromDisplay& w = Open();
  ASSERT_EQ(w.Count(), 2);
  EXPECT_EQ(w.TotalText(), "0 Sheets, out of 5");
  w.SetMarked(0, true);
  EXPECT_EQ(w.TotalText(), "3 Sheets, out of 5");
  w.MarkCompanyNumber(34);
  EXPECT_EQ(w.TotalText(), "5 Sheets, out of 5");
  w.UnmarkAll();
  w.MarkCompanyNumber(99);
  EXPECT_EQ(w.MarkedCount(), 0);
}

TEST_F(FromcodeTest, SpeedBoxShowsForMoreThanTenLines) {
  for (int n : {10, 11}) {
    SCOPED_TRACE(n);
    test::TestContext fresh;
    fresh.fs.CreateDirs("C:\\DATA");
    test::WriteDesktopStore(fresh.Native("C:\\DATA"), false, test::ManyVolumes(n));
    TMainWindow m(fresh.App(), ProgramFile{});
    m.Start({"FROM", "C:\\DATA", "UNZIP"});
    EXPECT_EQ(m.FromDisplay()->SpeedBoxVisible(), n > 10);
    EXPECT_EQ(m.FromDisplay()->SpeedBoxItems().size(), n > 10 ? size_t(n) : 0u);
  }
  EXPECT_EQ(TFromDisplay::SpeedBoxText(std::string(60, 'x')).size(), 50u);
}

TEST_F(FromcodeTest, ALineDrawsItsColumnsWhereTheSamplesEnd) {
  TFromDisplay& w = Open();
  RecordingCanvas canvas;
  canvas.SetTextMetrics(6, 13);
  w.DrawItem(canvas, 0, Rect{0, 26, 600, 39}, true, 200);

  ASSERT_FALSE(canvas.Calls().empty());
  EXPECT_EQ(canvas.Calls()[0].op, RecordingCanvas::Op::FillRect);
  EXPECT_EQ(canvas.Calls()[0].brush.color, colors::kAqua);
  const auto texts = canvas.Texts();
  ASSERT_EQ(texts.size(), 3u);  // no company code outside guru mode
  const int x0 = 2, nameColumn = x0 + 46 * 6;
  EXPECT_EQ(texts[0].x, x0);
  EXPECT_EQ(texts[0].y, 26);
  EXPECT_EQ(texts[0].text.substr(0, 22), "Alpha Pipeline Company");
  EXPECT_TRUE(texts[0].font.style & kFontBold);
  EXPECT_EQ(texts[1].text, "Original Vol 1:");
  EXPECT_EQ(texts[1].rect.right, nameColumn + 13 * 6);  // ends where "Original Rev." ends
  EXPECT_FALSE(texts[1].font.style & kFontBold);
  EXPECT_EQ(texts[2].text.substr(0, 16), "     3 Sheets, 1");
  EXPECT_EQ(texts[2].rect.right, nameColumn + 35 * 6);

  canvas.Clear();
  w.SetFontSize(9);  // the company name is bold only above size 9
  w.DrawItem(canvas, 1, Rect{0, 0, 600, 13}, false, 200);
  EXPECT_EQ(canvas.Calls()[0].brush.color, colors::kWhite);
  EXPECT_FALSE(canvas.Texts()[0].font.style & kFontBold);

  canvas.Clear();
  w.DrawItem(canvas, 1, Rect{0, 300, 600, 313}, false, 200);  // below the list
  w.DrawItem(canvas, 5, Rect{0, 0, 600, 13}, false, 200);     // no such line
  EXPECT_TRUE(canvas.Calls().empty());
}

TEST_F(FromcodeTest, GoLoadsTheMarkedVolumesIntoTheSheetList) {
  TFromDisplay& w = Open();
  w.MarkAll();
  w.GoDoIt();
  EXPECT_EQ(Sheets().Count(), 5);  // the Deleted sheet is not listed
  EXPECT_EQ(Sheets().CountText(), "5 Sheets");
  EXPECT_EQ(Sheets().VolumeNames(), (std::vector<std::string>{"ZELD Gas Tariff", "Second Revised Volume No. 1"}));
  EXPECT_FALSE(w.Running());
  EXPECT_FALSE(w.EnoughVisible());

  w.UnmarkAll();
  w.SetMarked(1, true);
  w.GoDoIt();
  EXPECT_EQ(Sheets().Count(), 2);  // the list is emptied first
  EXPECT_EQ(Sheets().ItemIndex(), 0);
}

TEST_F(FromcodeTest, EnoughStopsTheRunAfterTheCurrentVolume) {
  TFromDisplay& w = Open();
  w.MarkAll();
  ctx.prompter.SetPumpAction([&] {
    if (w.Running() && Sheets().Count() > 0) Sheets().EnoughClick();
  });
  w.GoDoIt();
  EXPECT_EQ(Sheets().Count(), 3);  // Alpha only
  EXPECT_TRUE(w.StopRun());
}

TEST_F(FromcodeTest, GoWithoutAMarkedLineRunsNothing) {
  TFromDisplay& w = Open();
  w.GoDoIt();
  EXPECT_EQ(ctx.prompter.Texts(), std::vector<std::string>{TFromDisplay::kNoneSelected});
  EXPECT_EQ(Sheets().Count(), 0);
}

TEST_F(FromcodeTest, AModeWithoutItsRunSaysSo) {
  TFromDisplay& w = Open();
  w.MarkAll();
  ctx.App().shell.RunMode = kModeCopy;
  w.GoDoIt();
  EXPECT_EQ(ctx.prompter.Texts(), std::vector<std::string>{TMainWindow::kNoModeChosen});
}

TEST_F(FromcodeTest, AnUnexpectedErrorInARunEndsTheProgramAfterOneMessage) {
  struct Failing : TModeRun {
    bool Prepare(TFromDisplay&) override { return true; }
    VolumeOutcome PerVolume(TFromDisplay&, int) override { throw std::logic_error("broken"); }
    void Finish(TFromDisplay&) override {}
  };
  struct Host : TMainWindowHost {
    int quits = 0;
    void PostQuit() override { ++quits; }
  } host;
  TFromDisplay& w = Open();
  main->SetHost(&host);
  w.SetModeRun(kModeBrowse, std::make_unique<Failing>());
  w.MarkAll();
  w.GoDoIt();
  EXPECT_EQ(ctx.prompter.Texts(), std::vector<std::string>{TFromDisplay::kFault});
  EXPECT_TRUE(main->Quitting());
  EXPECT_TRUE(w.FaultReported());
  EXPECT_FALSE(w.Running());
  EXPECT_EQ(host.quits, 1);
}

TEST_F(FromcodeTest, DeleteVolumesRemovesAdjacentMarkedLines) {
  TFromDisplay& w = Open(test::ManyVolumes(3));
  ctx.App().shell.RunMode = kModeDeleteVolumes;
  w.SetMarked(0, true);
  w.SetMarked(1, true);
  ctx.prompter.Expect("Press OK to delete marked company tariff volumes", Answer::OK);
  w.GoDoIt();
  ASSERT_EQ(w.Count(), 1);
  EXPECT_EQ(w.LineAt(0).text.substr(0, 10), "Company 03");
  TFileCluster reread(ctx.App(), false);
  ASSERT_TRUE(reread.Open("C:\\DATA\\PRIME", false));
  EXPECT_EQ(reread.VolumeList().Count(), 1u);
}

TEST_F(FromcodeTest, ListTextEndsEveryLineWithCrLf) {
  TFromDisplay& w = Open();
  EXPECT_EQ(w.ListText(), w.LineAt(0).text + "\r\n" + w.LineAt(1).text + "\r\n");
}

}  // namespace
}  // namespace korva
