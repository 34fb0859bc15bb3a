// The volume window's engine half: the list with its marks and total, the SpeedBox, what a line
// draws, and Go with the runs of its modes and its faults. The loop Go drives is tested with
// the loop's cases in RunLoopTest.
#include "copy/Fromcode.h"
#include "shell/Main.h"

#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "copy/CopyRun.h"
#include "copy/Verifier.h"
#include "editing/Predit.h"
#include "platform/Errors.h"
#include "platform/RecordingCanvas.h"
#include "platform/StoreLock.h"
#include "selection/Whenunit.h"
#include "selection/Gethdrs.h"
#include "desk/AppContext.h"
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

// "Update Codes": the store-entry editor follows the focused line; after an update in guru mode
// the list is read again, and again on every resize.
TEST_F(FromcodeTest, UpdateCodesShowsTheFocusedVolumeAndReloadsAfterAnUpdate) {
  struct Host : TFromDisplayHost {
    int shown = 0;
    void ShowPrimeEditor(TPrimeEditor&) override { ++shown; }
  } host;
  TFromDisplay& w = Open();
  w.SetHost(&host);
  w.SetItemIndex(1);
  w.UpdCodesPopup();
  ASSERT_NE(w.PrimeEditor(), nullptr);
  TPrimeEditor& editor = *w.PrimeEditor();
  EXPECT_EQ(host.shown, 1);
  EXPECT_EQ(editor.CompanyName, w.LineAt(1).object->Entry.CompanyName());
  EXPECT_FALSE(editor.UpdateEnabled());

  ctx.App().shell.GuruMode = true;
  w.SetItemIndex(0);
  w.UpdCodesPopup();
  EXPECT_EQ(w.PrimeEditor(), &editor);  // made once
  EXPECT_EQ(editor.CompanyName, w.LineAt(0).object->Entry.CompanyName());
  ASSERT_TRUE(editor.UpdateEnabled());
  editor.CompanyName = "Aardvark Gas Co";
  ctx.prompter.Expect(TPrimeEditor::kRisk, Answer::OK);
  EXPECT_TRUE(editor.OKBtnClick());
  EXPECT_TRUE(w.ReloadOnResize());
  EXPECT_EQ(w.LineAt(0).text.substr(0, 15), "Aardvark Gas Co");
  const int reads = w.ListedStore()->PrimeReads();
  w.FormResize();
  EXPECT_GT(w.ListedStore()->PrimeReads(), reads);
  w.SetHost(nullptr);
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

TEST_F(FromcodeTest, SpeedBoxFollowsAClickAndMarksTheLineItNames) {
  TFromDisplay& w = Open(test::ManyVolumes(12));
  ASSERT_TRUE(w.SpeedBoxVisible());
  EXPECT_EQ(w.SpeedBoxItems()[3], w.LineAt(3).text.substr(0, 62));
  EXPECT_EQ(w.SpeedBoxIndex(), -1);

  w.HelpBtnClick();
  w.SpeedBoxClick();  // a click in the box hides the help
  EXPECT_FALSE(w.HelpPanelVisible());

  w.SetItemIndex(4);
  w.FromListClick();
  EXPECT_EQ(w.SpeedBoxIndex(), 4);

  w.SpeedBoxPick(9);  // leaving the box or Enter
  EXPECT_TRUE(w.Marked(9));
  EXPECT_EQ(w.MarkedCount(), 1);
  EXPECT_EQ(w.ItemIndex(), 9);
  EXPECT_EQ(w.TopIndex(), 9);
  for (int none : {-1, 12}) w.SpeedBoxPick(none);  // no item, or one past the list: nothing
  EXPECT_EQ(w.MarkedCount(), 1);

  w.ClearBtnClick();  // "Unselect"
  EXPECT_EQ(w.MarkedCount(), 0);
  EXPECT_EQ(w.TotalText(), "0 Sheets, out of 12");
}

TEST_F(FromcodeTest, FontSizePanelSetsTheListFontWithinItsRange) {
  TFromDisplay& w = Open();
  EXPECT_EQ(w.FontSize(), 10);
  w.ToggleFontSizePanel();  // the main window's FontSize command
  EXPECT_TRUE(w.FontSizePanelVisible());
  for (auto [typed, size] : {std::pair{14, 14}, {7, 8}, {30, 24}}) {
    SCOPED_TRACE(typed);
    w.SetFontSize(typed);
    EXPECT_EQ(w.FontSize(), size);
    EXPECT_EQ(w.ListFont().size, size);
    EXPECT_FALSE(w.FontSizePanelVisible());
  }
  // The company name is bold only above size 9.
  for (auto [size, bold] : {std::pair{9, false}, {10, true}}) {
    w.SetFontSize(size);
    RecordingCanvas canvas;
    w.DrawItem(canvas, 0, Rect{0, 0, 600, 13}, false, 200);
    ASSERT_FALSE(canvas.Texts().empty());
    EXPECT_EQ(bool(canvas.Texts()[0].font.style & kFontBold), bold);
    EXPECT_EQ(canvas.Texts()[0].font.size, size);
  }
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

TEST_F(FromcodeTest, ANameTooLongForItsColumnIsCutShortNotDrawnUnderTheNext) {
  std::vector<test::DesktopVolume> volumes = test::DesktopVolumes();
  volumes[0].company = "Kansas Raverorovo Transmission Company L.L.C.";  // 45 characters
  TFromDisplay& w = Open(volumes);
  RecordingCanvas canvas;
  canvas.SetTextMetrics(6, 13);
  for (int line = 0; line < 2; ++line) {
    canvas.Clear();
    w.DrawItem(canvas, line, Rect{0, 0, 800, 13}, false, 200);
    const auto texts = canvas.Texts();
    ASSERT_GE(texts.size(), 3u);
    // The name ends a blank before the volume designation starts.
    EXPECT_LE(texts[0].rect.right, texts[1].x - 6) << texts[0].text;
    if (texts[0].text.starts_with("Kansas")) {
      EXPECT_EQ(texts[0].text.back(), '\x85');
      EXPECT_GE(texts[0].text.size(), 40u);  // only what cannot fit goes
    } else {
      EXPECT_EQ(texts[0].text, "Beta Gas Transmission");  // a short name stays whole
    }
  }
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

TEST_F(FromcodeTest, GoWithoutAMarkedLineRunsNothing) {
  TFromDisplay& w = Open();
  w.GoDoIt();
  EXPECT_EQ(ctx.prompter.Texts(), std::vector<std::string>{TFromDisplay::kNoneSelected});
  EXPECT_EQ(Sheets().Count(), 0);
}

TEST_F(FromcodeTest, AModeWithoutItsRunSaysSo) {
  TFromDisplay& w = Open();
  w.MarkAll();
  ctx.App().shell.RunMode = kModeHtml;  // no print-to-file dialog without a window: no HTML run
  w.GoDoIt();
  EXPECT_EQ(ctx.prompter.Texts(), std::vector<std::string>{TMainWindow::kNoModeChosen});
}

TEST_F(FromcodeTest, AnUnexpectedErrorInARunEndsTheProgramAfterOneMessage) {
  struct Failing : ModeRun {
    bool Prepare() override { return true; }
    VolumeStep DoVolume(int, const std::string&, const std::shared_ptr<PrimeObject>&) override {
      throw std::logic_error("broken");
    }
    void Finish() override {}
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

TEST_F(FromcodeTest, DeleteVolumesRemovesTheMarkedLinesOrListsTheFileAgain) {
  struct Case {
    const char* name;
    std::vector<int> marked;
    bool primeWriteFails;
    std::vector<std::string> left;  // the list's lines after the run (their first 10 characters)
    size_t inFile;                  // volumes in the PRIME file after the run
  };
  const Case cases[] = {
      {"adjacent marked lines are removed", {0, 1}, false, {"Company 03"}, 1},
      // The file still holds all three volumes, and so does the list, unmarked.
      {"a PRIME file that cannot be rewritten lists the store's volumes again", {0, 2}, true,
       {"Company 01", "Company 02", "Company 03"}, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TFromDisplay& w = Open(test::ManyVolumes(3));
    ctx.App().shell.RunMode = kModeDeleteVolumes;
    if (c.primeWriteFails)
      ctx.App().shell.FromStore->BeforePrimeRename = [](const std::string&) {
        throw EInOutError(EInOutError::kDiskFull, "Disk full");
      };
    for (int i : c.marked) w.SetMarked(i, true);
    const size_t said = ctx.prompter.Texts().size();
    ctx.prompter.Expect("Press OK to delete marked company tariff volumes", Answer::OK);
    w.GoDoIt();
    std::vector<std::string> left;
    for (int i = 0; i < w.Count(); ++i) left.push_back(w.LineAt(i).text.substr(0, 10));
    EXPECT_EQ(left, c.left);
    EXPECT_EQ(w.MarkedCount(), 0);
    const std::vector<std::string> texts = ctx.prompter.Texts();
    EXPECT_EQ(std::vector<std::string>(texts.begin() + static_cast<long>(said) + 1, texts.end()),
              c.primeWriteFails ? std::vector<std::string>{"Disk full"} : std::vector<std::string>{});
    TFileCluster reread(ctx.App(), false);
    ASSERT_TRUE(reread.Open("C:\\DATA\\PRIME", false));
    EXPECT_EQ(reread.VolumeList().Count(), c.inFile);
    EXPECT_FALSE(main->Quitting());
    main.reset();
  }
}

TEST_F(FromcodeTest, DeleteSheetsAfterDeleteVolumesLowersTheStoredCount) {
  // Deleting volumes rewrites the PRIME file, which gives the store new volume objects; the
  // sheets deleted next still lower their volume's count, and the window shows it.
  TFromDisplay& w = Open();
  ctx.App().shell.RunMode = kModeDeleteVolumes;
  w.SetMarked(1, true);  // Beta
  ctx.prompter.Expect("Press OK to delete marked company tariff volumes", Answer::OK);
  w.GoDoIt();
  ASSERT_EQ(w.Count(), 1);
  EXPECT_EQ(w.TotalText(), "0 Sheets, out of 3");

  ctx.App().shell.RunMode = kModeDeleteSheets;
  w.SetMarked(0, true);
  ctx.prompter.Expect("Mark these 3 sheets Deleted", Answer::OK);
  w.GoDoIt();
  TFileCluster reread(ctx.App(), false);
  ASSERT_TRUE(reread.Open("C:\\DATA\\PRIME", false));
  ASSERT_EQ(reread.VolumeList().Count(), 1u);
  EXPECT_EQ(reread.VolumeList().Object(0)->Entry.SheetCount(), 0);
  // Listed again from the files, the line keeps its mark.
  ASSERT_EQ(w.Count(), 1);
  EXPECT_TRUE(w.Marked(0));
  EXPECT_EQ(w.TotalText(), "0 Sheets, out of 0");
  EXPECT_NE(w.LineAt(0).object, nullptr);
  EXPECT_EQ(w.LineAt(0).object->Entry.SheetCount(), 0);
}

TEST_F(FromcodeTest, AWritingRunOnABusyStoreSaysWhoHoldsItAndWritesNothing) {
  TFromDisplay& w = Open();
  const std::string prime = ctx.Read("C:\\DATA\\PRIME"), hdr = ctx.Read("C:\\DATA\\TARHDR");
  StoreLock other(ctx.fs, "C:\\DATA");
  const std::string busy = "The store C:\\DATA\\ is busy: " + other.Holder();
  for (int mode : {kModeDeleteSheets, kModeDeleteVolumes}) {
    SCOPED_TRACE(mode);
    ctx.App().shell.RunMode = mode;
    w.MarkAll();
    if (mode == kModeDeleteVolumes)
      ctx.prompter.Expect("Press OK to delete marked company tariff volumes", Answer::OK);
    ctx.prompter.Expect(MessageKind::Error, busy, Buttons::OK, Answer::OK);
    w.GoDoIt();
    EXPECT_TRUE(ctx.prompter.ScriptDone());
    EXPECT_EQ(w.Count(), 2);
    EXPECT_EQ(w.MarkedCount(), 2);
    EXPECT_FALSE(main->Quitting());
  }
  EXPECT_EQ(ctx.Read("C:\\DATA\\PRIME"), prime);
  EXPECT_EQ(ctx.Read("C:\\DATA\\TARHDR"), hdr);
}

TEST_F(FromcodeTest, ALockFileThatCannotBeUsedIsSaidAndTheRunDoesNotStart) {
  TFromDisplay& w = Open();
  const std::string lockFile = ctx.Native("C:\\DATA") + "/" + StoreLock::kFileName;
  ASSERT_EQ(::symlink("/nowhere", lockFile.c_str()), 0);
  ctx.App().shell.RunMode = kModeDeleteSheets;
  w.MarkAll();
  w.GoDoIt();
  ASSERT_EQ(ctx.prompter.Texts().size(), 1u);
  EXPECT_EQ(ctx.prompter.Texts()[0], "Cannot lock the store: C:\\DATA\\KORVA.LCK is a symbolic link (I/O error 5)");
  EXPECT_FALSE(main->Quitting());
  EXPECT_EQ(w.MarkedCount(), 2);
}

// Records the plain text windows the runs show.
struct TextHost : TMainWindowHost {
  std::vector<std::pair<std::string, std::vector<std::string>>> windows;
  void ShowTextWindow(const std::string& caption, const std::vector<std::string>& lines) override {
    windows.emplace_back(caption, lines);
  }
};

TEST_F(FromcodeTest, TestModeListsEachVolumesRecordsAndWaitsForGo) {
  // One volume with an issuer that no sheet refers to, so "Eliminate" has a line to remove.
  ctx.fs.CreateDirs("C:\\DATA");
  {
    test::StoreBuilder b(false);
    const int32_t first = b.AddVolumeRecord("000012", "1", "0", "ZELD Gas Tariff");
    const int32_t used = b.AddIssuer("jane doe, vice president");
    b.AddIssuer("john roe, treasurer");
    const int32_t docket = b.AddDocket(test::DocketSpec{});
    test::SheetSpec rec;
    rec.sheetNo = "       1";
    rec.status = 3;
    rec.issuerRecord = used;
    rec.docketRecord = docket;
    rec.SetText(b.AddText({"Original Sheet No. 1", "Text"}));
    b.AddSheet(rec);
    b.AddEnd(first);
    test::PrimeSpec p;
    p.companyName = "Alpha Pipeline Company";
    p.companyCode = "000012";
    p.firstRecord = first;
    p.sheetCount = 1;
    b.AddPrime(p);
    b.WriteTo(ctx.Native("C:\\DATA"));
  }
  main = std::make_unique<TMainWindow>(ctx.App(), ProgramFile{});
  main->Start({"FROM", "C:\\DATA", "UNZIP"});
  main->EnterMode(kModeTest);
  TFromDisplay& w = *main->FromDisplay();
  THdrForm& form = Sheets();
  form.FormActivate();  // the arrangement for the mode comes with the window's activation
  EXPECT_TRUE(form.Visible(HdrControl::GoBtn));
  EXPECT_TRUE(form.Visible(HdrControl::AbbrevBtn));
  w.MarkAll();
  w.SetItemIndex(0);

  std::vector<std::string> seen;
  ctx.prompter.OnWait([&] {
    EXPECT_TRUE(form.WaitingForGo());
    for (int i = 0; i < form.Count(); ++i) seen.push_back(form.Items().Line(i));
    EXPECT_EQ(form.CountText(), "1 Sheets");
    EXPECT_EQ(form.Caption(), w.Line(0));
    EXPECT_FALSE(form.Visible(HdrControl::MultiBtn));
    form.AbbrevBtnClick();
    ASSERT_EQ(form.Count(), static_cast<int>(seen.size()) - 1);
    for (int i = 0; i < form.Count(); ++i) EXPECT_NE(form.Items().Line(i), seen[2]);
    form.FormActivate();  // activating the window while the listing waits keeps the listing
    EXPECT_EQ(form.Count(), static_cast<int>(seen.size()) - 1);
    EXPECT_TRUE(form.Items().Sheet(3) != nullptr);  // the sheet line keeps its sheet
    form.GoBtnClick();
  });
  w.GoDoIt();

  ASSERT_EQ(seen.size(), 6u);
  EXPECT_EQ(seen[0].substr(0, 9), "0:0 00001");
  EXPECT_EQ(seen[1].substr(0, 3), "5:*");  // referred to by the sheet
  EXPECT_EQ(seen[2].substr(0, 3), "5: ");  // not referred to: "Eliminate" removes it
  EXPECT_EQ(seen[3].substr(0, 3), "6:*");
  EXPECT_EQ(seen[4].substr(0, 3), "1: ");
  EXPECT_EQ(seen[5].substr(0, 3), "8: ");
  EXPECT_FALSE(w.Marked(0));       // listed to its end
  EXPECT_EQ(form.Count(), 0);      // the finish empties the list
  EXPECT_FALSE(form.WaitingForGo());
}

TEST_F(FromcodeTest, EnoughEndsTheTestListingsWaitAndTheRun) {
  TFromDisplay& w = Open();
  main->EnterMode(kModeTest);
  w.MarkAll();
  w.SetItemIndex(0);
  ctx.prompter.OnWait([&] { w.EnoughClick(); });
  w.GoDoIt();
  EXPECT_FALSE(w.Marked(0));
  EXPECT_TRUE(w.Marked(1));  // not reached
}

TEST_F(FromcodeTest, VerifyShowsItsFailureLinesInATextWindowOnce) {
  TextHost host;
  TFromDisplay& w = Open();
  main->SetHost(&host);
  main->EnterMode(kModeVerify);
  w.MarkAll();
  w.SetItemIndex(0);
  w.GoDoIt();
  ASSERT_EQ(host.windows.size(), 1u);
  EXPECT_EQ(host.windows[0].first, TverifyW::kCaption);
  EXPECT_EQ(host.windows[0].second, std::vector<std::string>{"0 Lines"});  // every title agrees
  EXPECT_EQ(w.MarkedCount(), 0);  // verified volumes are unmarked
  ASSERT_NE(w.Verifier(), nullptr);

  w.MarkAll();
  w.GoDoIt();  // the verification window exists: a second run does not start
  EXPECT_EQ(host.windows.size(), 1u);
  EXPECT_EQ(w.MarkedCount(), 2);
}

TEST_F(FromcodeTest, ScanMarksEveryLineAndShowsItsScanLines) {
  TextHost host;
  TFromDisplay& w = Open();
  main->SetHost(&host);
  main->EnterMode(kModeScanUpdates);
  w.GoDoIt();  // no selection needed; fewer than 3 marked lines mark them all
  ASSERT_EQ(host.windows.size(), 1u);
  EXPECT_EQ(host.windows[0].first, TTimeScanner::kCaption);
  ASSERT_EQ(host.windows[0].second.size(), 2u);
  EXPECT_EQ(host.windows[0].second[0].substr(0, 7), "000012 ");
  EXPECT_EQ(host.windows[0].second[1].substr(0, 7), "000034 ");
}

TEST_F(FromcodeTest, CopyCopiesTheMarkedVolumesAndReturnsToBrowse) {
  ctx.fs.CreateDirs("C:\\OUT");
  TFromDisplay& w = Open();
  main->ParseCommandLine({"TO", "C:\\OUT\\", "unzip", "COPY"});
  main->LeaveSplash();  // the TO store opens when work starts
  ASSERT_EQ(ctx.App().shell.RunMode, kModeCopy);
  ASSERT_NE(ctx.App().shell.ToStore, nullptr);
  w.MarkAll();
  w.SetItemIndex(0);
  w.GoDoIt();
  EXPECT_EQ(w.MarkedCount(), 0);  // copied volumes are unmarked
  EXPECT_EQ(ctx.App().shell.RunMode, kModeBrowse);
  EXPECT_TRUE(ctx.fs.FileExists("C:\\OUT\\CopyLog.Txt"));
  TFileCluster copied(ctx.App(), false);
  ASSERT_TRUE(copied.Open("C:\\OUT\\PRIME", false));
  EXPECT_EQ(copied.VolumeList().Count(), 2u);
}

TEST_F(FromcodeTest, CopyShowsWhatItLeftOutAtItsEndAndGoesOn) {
  struct Row {
    const char* name;
    std::function<void(test::TestContext&)> damage;  // after both stores are written
    const char* said;                           // in every line of the failures window
    int failures;
    int marked;                                 // lines still marked afterwards
  };
  const Row rows[] = {
      // The FROM store's text file is empty: every sheet the selectors take (not Alpha's
      // Deleted sheet 4) is named, and neither volume is unmarked.
      {"FROM text lost", [](test::TestContext& t) { std::filesystem::resize_file(t.Native("C:\\DATA\\TARDBF"), 0); },
       " not copied: Empty Buffer: ", 5, 2},
      // Beta's chain in the TO store runs into the end of the file: Beta cannot take its sheet
      // 11 and fails alone, where the error used to end the program.
      {"TO chain without its end", [](test::TestContext& t) {
         const std::string hdr = t.Native("C:\\OUT\\TARHDR");
         std::filesystem::resize_file(hdr, std::filesystem::file_size(hdr) - kHdrRecordSize);
       },
       ": not copied: Bad continuation in Hdr file", 1, 1},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    main.reset();
    std::filesystem::remove_all(ctx.Native("C:\\OUT"));
    std::filesystem::remove_all(ctx.Native("C:\\DATA"));
    ctx.fs.CreateDirs("C:\\OUT");
    auto stored = test::DesktopVolumes();
    stored[1].sheets.pop_back();
    test::WriteDesktopStore(ctx.Native("C:\\OUT"), false, stored);
    TextHost host;
    TFromDisplay& w = Open();
    main->SetHost(&host);
    row.damage(ctx);
    main->ParseCommandLine({"TO", "C:\\OUT\\", "unzip", "ADD", "COPY"});
    main->LeaveSplash();
    w.MarkAll();
    w.SetItemIndex(0);
    w.GoDoIt();
    EXPECT_FALSE(main->Quitting());
    EXPECT_EQ(ctx.App().shell.RunMode, kModeBrowse);
    EXPECT_TRUE(ctx.fs.FileExists("C:\\OUT\\CopyLog.Txt"));
    EXPECT_EQ(w.MarkedCount(), row.marked);
    ASSERT_EQ(host.windows.size(), 1u);
    EXPECT_EQ(host.windows[0].first, kCopyFailuresCaption);
    EXPECT_EQ(static_cast<int>(host.windows[0].second.size()), row.failures);
    for (const auto& line : host.windows[0].second) EXPECT_NE(line.find(row.said), std::string::npos) << line;
  }
}

TEST_F(FromcodeTest, ListTextEndsEveryLineWithCrLf) {
  TFromDisplay& w = Open();
  EXPECT_EQ(w.ListText(), w.LineAt(0).text + "\r\n" + w.LineAt(1).text + "\r\n");
}

}  // namespace
}  // namespace korva
