// The Add New Filing run of the desktop's engine: its set-up (filing window, add layout, TO
// store from the keyword or the TO dialog), the import itself through the open and save dialogs,
// and what the run leaves behind (the filing window gone, GoOnStart cleared, the volume window
// listing the TO store as written), plus the add layout's arithmetic.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "copy/Fromcode.h"
#include "copy/Idverify.h"
#include "import/Addsheet.h"
#include "platform/StoreLock.h"
#include "selection/Gethdrs.h"
#include "shell/AddFiling.h"
#include "desk/AppContext.h"
#include "shell/DesktopStore.h"
#include "shell/Main.h"
#include "store/Cluster.h"
#include "support/TestSupport.h"

namespace korva {
namespace {

using test::AlphaFiling;
using test::StoredVolumeLines;
using test::WriteFiling;

// A host that answers the verifier and the docket question as told and records the filing
// window's life and where the add layout puts the windows.
struct AddHost : TMainWindowHost {
  AnsweringVerifyView verify{AnsweringVerifyView::Mode::Accept};
  FixedDocketAnswer docket{DocketAnswer{"RP98-9-000", "031598"}};
  int created = 0, released = 0, changed = 0;
  std::vector<std::pair<ChildWindow, Rect>> placed;
  std::vector<std::pair<ChildWindow, WindowShow>> shown;
  std::vector<size_t> logSizes;  // the filing window's log size at every change
  std::function<void()> onChange;  // run at every change of the filing window

  Rect ClientRect() const override { return Rect{0, 0, 1000, 700}; }
  void PlaceChild(ChildWindow which, const Rect& r) override { placed.emplace_back(which, r); }
  void ShowChild(ChildWindow which, WindowShow show) override { shown.emplace_back(which, show); }
  void AddSheetsCreated(TAddSheets&) override { ++created; }
  void AddSheetsChanged(TAddSheets& w) override {
    ++changed;
    logSizes.push_back(w.ErrorBox.size());
    if (onChange) onChange();
  }
  void AddSheetsReleased() override { ++released; }
  VerifyDialogView* VerifyDialog() override { return &verify; }
  DocketQuestion* DocketDialog() override { return &docket; }
};

class AddRunTest : public test::ContextTest {
 protected:
  void SetUp() override {
    test::WriteVerifier(ctx, {{"Alpha Pipeline Company", "000012"}});
    ctx.fs.CreateDirs("C:\\IN");
  }
  TMainWindow& Start(const std::vector<std::string>& params, TMainWindowHost* host = nullptr) {
    main = std::make_unique<TMainWindow>(ctx.App(), ProgramFile{"C:\\KORVA\\WINKORVA.EXE", EncodeDate(1998, 3, 12)});
    if (host) main->SetHost(host);
    main->Start(params);
    return *main;
  }
  ShellState& Shell() { return ctx.App().shell; }

  std::unique_ptr<TMainWindow> main;
};

TEST(AddLayoutGeometry, SplitsTheClientAreaBetweenTheThreeWindows) {
  struct Case {
    Rect client;
    int listWidth;
    Rect filing, volumes, sheets;
  };
  const Case cases[] = {
      {{0, 0, 1000, 700}, 300, {0, 0, 500, 175}, {500, 0, 1000, 698}, {0, 177, 304, 700}},
      // Odd sizes round down; the sheet list still reaches the bottom edge.
      {{0, 0, 1001, 703}, 412, {0, 0, 500, 175}, {500, 0, 1000, 701}, {0, 177, 416, 703}},
  };
  for (const Case& c : cases) {
    const AddLayoutRects r = TMainWindow::AddLayoutGeometry(c.client, c.listWidth);
    EXPECT_EQ(r.filing, c.filing);
    EXPECT_EQ(r.volumes, c.volumes);
    EXPECT_EQ(r.sheets, c.sheets);
  }
}

TEST_F(AddRunTest, KeywordsWithGoImportTheFilingOnceTheSplashIsLeft) {
  WriteFiling(ctx, "C:\\IN\\NEW.ASC", AlphaFiling());
  AddHost host;
  ctx.prompter.ExpectFile("C:\\IN\\NEW.ASC");
  TMainWindow& m = Start({"ADDFROM", "C:\\IN", "TO", "C:\\OUT", "GO"}, &host);
  EXPECT_EQ(host.created, 0);  // nothing runs while the splash shows
  std::vector<std::string> listedDuringRun;
  host.onChange = [&] {
    // The longest the list got.
    const SheetItems& items = m.HdrForm()->Items();
    if (items.Count() < static_cast<int>(listedDuringRun.size())) return;
    listedDuringRun.clear();
    for (int i = 0; i < items.Count(); ++i) listedDuringRun.push_back(items.Line(i));
  };
  m.SplashClick();

  ASSERT_EQ(ctx.prompter.FileRequests().size(), 1u);  // no log lines: no save dialog
  const FileDialogRequest& open = ctx.prompter.FileRequests()[0];
  EXPECT_FALSE(open.save);
  EXPECT_EQ(open.initialDir, "C:\\IN\\");
  EXPECT_EQ(open.fileName, "*.?SC");

  int sheets = 0;
  const std::vector<std::string> lines = StoredVolumeLines(ctx.App(), "C:\\OUT\\PRIME", &sheets);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].substr(0, 22), "Alpha Pipeline Company");
  EXPECT_EQ(sheets, 2);

  // After the run: the filing window is gone, the shell holds no TO store, GO is spent, and the
  // volume window lists the TO store as written, from a store object that is still alive.
  EXPECT_EQ(host.created, 1);
  EXPECT_EQ(host.released, 1);
  EXPECT_EQ(m.AddSheets(), nullptr);
  EXPECT_EQ(Shell().ToStore, nullptr);
  EXPECT_FALSE(Shell().GoOnStart);
  TFromDisplay& volumes = *m.FromDisplay();
  ASSERT_EQ(volumes.Count(), 1);
  EXPECT_EQ(volumes.Line(0), lines[0]);
  ASSERT_NE(volumes.ListedStore(), nullptr);
  EXPECT_EQ(volumes.ListedStore()->PrimePath(), "C:\\OUT\\PRIME");
  EXPECT_EQ(volumes.Object(0)->Store, volumes.ListedStore());
  EXPECT_EQ(volumes.Caption(), "C:\\OUT\\PRIME");
  // While the volume was read the sheet list showed its sheets, in the plain style, captioned
  // with the volume; committing the volume emptied it.
  EXPECT_FALSE(m.HdrForm()->Fancy());
  EXPECT_EQ(listedDuringRun, (std::vector<std::string>{"Original Sheet No. 1", "Original Sheet No. 2"}));
  EXPECT_EQ(m.HdrForm()->Caption().substr(0, 22), "Alpha Pipeline Company");
  EXPECT_EQ(m.HdrForm()->Count(), 0);
  EXPECT_EQ(ctx.prompter.Texts(), std::vector<std::string>{});
}

TEST_F(AddRunTest, TheAddLayoutPlacesTheWindowsWhenTheFilingWindowIsMade) {
  WriteFiling(ctx, "C:\\IN\\NEW.ASC", AlphaFiling());
  AddHost host;
  ctx.prompter.ExpectFile("C:\\IN\\NEW.ASC");
  TMainWindow& m = Start({"ADDFROM", "C:\\IN", "TO", "C:\\OUT", "GO"}, &host);
  m.SplashClick();
  // Leaving the splash places nothing (there is no filing window yet); making it does.
  const AddLayoutRects r = TMainWindow::AddLayoutGeometry(host.ClientRect(), m.HdrForm()->ListWidth());
  const std::vector<std::pair<ChildWindow, Rect>> placed = {
      {ChildWindow::AddSheets, r.filing}, {ChildWindow::FromDisplay, r.volumes}, {ChildWindow::HdrForm, r.sheets}};
  EXPECT_EQ(host.placed, placed);
  ASSERT_EQ(host.shown.size(), 1u);
  EXPECT_EQ(host.shown[0], std::make_pair(ChildWindow::AddSheets, WindowShow::Minimized));
}

TEST_F(AddRunTest, TheLogIsShownAsItGrowsAndOfferedForSaving) {
  // A second sheet with the first one's title is a duplicate; the docket question is answered.
  std::vector<std::string> filing = test::OneVolumeFiling(
      "", "000012", "ALPHA PIPELINE COMPANY",
      {{"       1", "ORIGINAL SHEET NO. 1", "TEXT"}, {"       2", "ORIGINAL SHEET NO. 1", "TEXT"}});
  WriteFiling(ctx, "C:\\IN\\DUP.ASC", filing);
  AddHost host;
  ctx.prompter.ExpectFile("C:\\IN\\DUP.ASC").ExpectFile("C:\\IN\\DUP.LOG");
  TMainWindow& m = Start({"ADDFROM", "C:\\IN", "TO", "C:\\OUT", "GO"}, &host);
  m.SplashClick();

  EXPECT_EQ(host.docket.Asked(), std::vector<std::string>{"Alpha Pipeline Company"});
  ASSERT_EQ(ctx.prompter.FileRequests().size(), 2u);
  const FileDialogRequest& save = ctx.prompter.FileRequests()[1];
  EXPECT_TRUE(save.save);
  EXPECT_EQ(save.fileName, "C:\\IN\\DUP.TXT");
  EXPECT_EQ(save.defaultExt, "log");
  EXPECT_TRUE(save.overwritePrompt);
  const std::string log = ctx.Read("C:\\IN\\DUP.LOG");
  EXPECT_NE(log.find("Duplicate Sheet in input: Original Sheet No. 1\r\n"), std::string::npos) << log;
  // The window heard of the log while it grew, not only at the end.
  ASSERT_FALSE(host.logSizes.empty());
  EXPECT_EQ(host.logSizes.front(), 0u);
  EXPECT_GT(host.logSizes.back(), 0u);
  int sheets = 0;
  StoredVolumeLines(ctx.App(), "C:\\OUT\\PRIME", &sheets);
  EXPECT_EQ(sheets, 1);
}

TEST_F(AddRunTest, CancelInTheOpenDialogLeavesTheStoreAsItWas) {
  ctx.fs.CreateDirs("C:\\OUT");
  test::WriteDesktopStore(ctx.Native("C:\\OUT"));
  const std::string prime = ctx.Read("C:\\OUT\\PRIME"), hdr = ctx.Read("C:\\OUT\\TARHDR");
  AddHost host;
  ctx.prompter.ExpectFile(std::nullopt);
  TMainWindow& m = Start({"ADDFROM", "C:\\IN", "TO", "C:\\OUT", "ADD", "GO"}, &host);
  m.SplashClick();
  EXPECT_EQ(ctx.Read("C:\\OUT\\PRIME"), prime);
  EXPECT_EQ(ctx.Read("C:\\OUT\\TARHDR"), hdr);
  EXPECT_EQ(host.released, 1);
  EXPECT_EQ(m.FromDisplay()->Count(), 2);  // the store's volumes stay listed
  EXPECT_TRUE(ctx.prompter.Texts().empty());
}

TEST_F(AddRunTest, ABusyStoreIsSaidAndNoFilingIsAsked) {
  ctx.fs.CreateDirs("C:\\OUT");
  test::WriteDesktopStore(ctx.Native("C:\\OUT"));
  const std::string prime = ctx.Read("C:\\OUT\\PRIME"), hdr = ctx.Read("C:\\OUT\\TARHDR");
  StoreLock other(ctx.fs, "C:\\OUT");
  AddHost host;
  ctx.prompter.Expect(MessageKind::Error, "The store C:\\OUT\\ is busy: " + other.Holder(), Buttons::OK, Answer::OK);
  TMainWindow& m = Start({"ADDFROM", "C:\\IN", "TO", "C:\\OUT", "ADD", "GO"}, &host);
  m.SplashClick();
  EXPECT_TRUE(ctx.prompter.FileRequests().empty());
  EXPECT_EQ(host.released, 1);
  EXPECT_EQ(ctx.Read("C:\\OUT\\PRIME"), prime);
  EXPECT_EQ(ctx.Read("C:\\OUT\\TARHDR"), hdr);
  EXPECT_FALSE(m.Quitting());
}

TEST_F(AddRunTest, ReplaceGivesTheStoreTheFilingOnlyOnceTheRunHasEnded) {
  ctx.fs.CreateDirs("C:\\OUT");
  test::WriteDesktopStore(ctx.Native("C:\\OUT"));  // Alpha and Beta
  const std::string prime = ctx.Read("C:\\OUT\\PRIME");
  WriteFiling(ctx, "C:\\IN\\NEW.ASC", AlphaFiling());
  AddHost host;
  // While the filing is read, the old store is still there as it was; the window hears of the
  // end of the run last.
  std::vector<bool> oldStoreSeen;
  host.onChange = [&] { oldStoreSeen.push_back(ctx.Read("C:\\OUT\\PRIME") == prime); };
  ctx.prompter.ExpectFile("C:\\IN\\NEW.ASC");
  TMainWindow& m = Start({"ADDFROM", "C:\\IN", "TO", "C:\\OUT", "REPLACE", "GO"}, &host);
  m.SplashClick();
  ASSERT_GE(oldStoreSeen.size(), 3u);
  EXPECT_EQ(std::count(oldStoreSeen.begin(), oldStoreSeen.end() - 1, false), 0);
  EXPECT_FALSE(oldStoreSeen.back());
  int sheets = 0;
  const std::vector<std::string> lines = StoredVolumeLines(ctx.App(), "C:\\OUT\\PRIME", &sheets);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].substr(0, 22), "Alpha Pipeline Company");
  EXPECT_EQ(sheets, 2);
  EXPECT_EQ(test::NativeList(ctx.Native("C:\\OUT")),
            (std::vector<std::string>{StoreLock::kFileName, "PRIME", "TARDBF", "TARHDR"}));
}

TEST_F(AddRunTest, WithoutAToDirectoryGoAsksForTheStoreAndCancelReadsNoFiling) {
  AddHost host;
  TMainWindow& m = Start({"ADDFROM", "C:\\IN"}, &host);
  m.SplashClick();
  EXPECT_FALSE(m.Control(MainControl::Go).enabled);
  ctx.prompter.ExpectFile(std::nullopt);  // the TO dialog, cancelled
  m.FromDisplay()->GoDoIt();
  ASSERT_EQ(ctx.prompter.FileRequests().size(), 1u);
  EXPECT_EQ(ctx.prompter.FileRequests()[0].title, TMainWindow::kToDialogTitle);
  EXPECT_EQ(host.created, 1);
  EXPECT_EQ(host.released, 1);
  EXPECT_EQ(m.AddSheets(), nullptr);
}

TEST_F(AddRunTest, TheToDialogsStoreTakesTheFilingAndASecondGoExtendsIt) {
  WriteFiling(ctx, "C:\\IN\\NEW.ASC", AlphaFiling());
  WriteFiling(ctx, "C:\\IN\\MORE.ASC",
              test::OneVolumeFiling("RP98-2-000", "000012", "ALPHA PIPELINE COMPANY",
                                    {{"       1", "ORIGINAL SHEET NO. 1", "AGAIN"},
                                     {"       3", "ORIGINAL SHEET NO. 3", "NEW"}}));
  AddHost host;
  TMainWindow& m = Start({"ADDFROM", "C:\\IN"}, &host);
  m.SplashClick();
  ctx.prompter.ExpectFile("C:\\OUT\\PRIME").ExpectFile("C:\\IN\\NEW.ASC");
  m.FromDisplay()->GoDoIt();
  const std::string where = ctx.Native("C:\\OUT") + "/PRIME";
  EXPECT_EQ(m.Status().line, "Add New Filing: 2 sheets added from C:\\IN\\NEW.ASC, 0 log lines, in " + where);
  ctx.prompter.ExpectFile("C:\\IN\\MORE.ASC").ExpectFile("C:\\IN\\MORE.LOG");
  m.FromDisplay()->GoDoIt();  // the same TO store, opened again without a question
  // The sheet already on disk is logged, not added.
  EXPECT_EQ(m.Status().line.substr(0, 50), "Add New Filing: 1 sheet added from C:\\IN\\MORE.ASC,");

  EXPECT_NE(ctx.Read("C:\\IN\\MORE.LOG").find("Duplicate Sheet on Disk: Original Sheet No. 1"), std::string::npos);
  int sheets = 0;
  const std::vector<std::string> lines = StoredVolumeLines(ctx.App(), "C:\\OUT\\PRIME", &sheets);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(sheets, 3);
  ASSERT_EQ(m.FromDisplay()->Count(), 1);
  EXPECT_EQ(m.FromDisplay()->Line(0), lines[0]);
  EXPECT_EQ(host.created, 2);
  EXPECT_EQ(host.released, 2);
  EXPECT_TRUE(ctx.prompter.Texts().empty());
}

TEST_F(AddRunTest, WithoutWindowsForTheQuestionsUnknownCompaniesAreRejected) {
  // No host: the verifier's question is answered Cancel, so nothing of the company is written.
  WriteFiling(ctx, "C:\\IN\\NEW.ASC",
              test::OneVolumeFiling("RP98-1-000", "000077", "GAMMA STORAGE CO",
                                    {{"       1", "ORIGINAL SHEET NO. 1", "TEXT"}}));
  ctx.prompter.ExpectFile("C:\\IN\\NEW.ASC");
  TMainWindow& m = Start({"ADDFROM", "C:\\IN", "TO", "C:\\OUT", "GO"});
  m.SplashClick();
  EXPECT_TRUE(StoredVolumeLines(ctx.App(), "C:\\OUT\\PRIME").empty());
  EXPECT_EQ(m.FromDisplay()->Count(), 0);
  EXPECT_FALSE(Shell().GoOnStart);
}

}  // namespace
}  // namespace korva
