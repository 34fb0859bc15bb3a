// The runs over marked volumes of the modes Database, HTML, Scan Updates, Delete volumes and
// Delete sheets, driven through the loop over the marked lines (whose own cases are in
// RunLoopTest), and the archive batch file.
#include <memory>
#include <string>
#include <vector>

#include "copy/Runs.h"
#include "editing/Delvol.h"
#include "export/ExportStore.h"
#include "export/Fileprnt.h"
#include "desk/SheetListPort.h"
#include "export/HtmlSite.h"
#include "platform/Errors.h"
#include "platform/TextLines.h"
#include "selection/Whenunit.h"
#include "store/Headers.h"
#include "store/StoreCheck.h"

namespace korva::test {
namespace {

class RunsTest : public ContextTest {
 protected:
  // Four volumes, listed as Alpha (111, two sheets), Beta (222, a name full of command
  // characters), Delta (444, no sheets), Gamma (333).
  void Build() {
    auto& a = store_.Volume("Alpha", "111");
    a.Sheet("1", {"Original Sheet No. 1"}).updDate = Packed(1998, 2, 1);
    a.Sheet("2", {"Original Sheet No. 2"}).updDate = Packed(1998, 3, 1);
    store_.Volume("Beta & \"Co\" | %PATH% ^(x)!", "222").Sheet("1", {"Original Sheet No. 1"}).updDate = Packed(1997, 1, 1);
    store_.Volume("Gamma", "333").Sheet("1", {"Original Sheet No. 1"}).updDate = Packed(1998, 1, 10);
    store_.Volume("Delta", "444");
    store_.Open(ctx);
    volumes_.LoadVolumes(store_.Store());
  }
  RunWindows Windows() { return RunWindows{ctx.App(), volumes_, sheets_}; }
  // The line index of a company in the volume list.
  int IndexOf(const std::string& company) {
    for (int i = 0; i < volumes_.LineCount(); ++i)
      if (volumes_.Line(i).compare(0, company.size(), company) == 0) return i;
    return -1;
  }
  void Mark(std::initializer_list<const char*> companies) {
    for (const char* c : companies) volumes_.SetMarked(IndexOf(c), true);
  }
  // The statuses of a volume's sheets as stored, in list order.
  std::vector<int> StoredStatuses(const std::string& company) {
    TFileCluster store(ctx.App(), false);
    EXPECT_TRUE(store.Open(store_.PrimePath(), false));
    for (size_t i = 0; i < store.VolumeList().Count(); ++i)
      if (store.VolumeList().Line(i).compare(0, company.size(), company) == 0) store.SetCurrentIndex(int(i));
    THdrList list(store.CurrentVolume(), ctx.App().criteria);
    ctx.App().criteria.StatusSet = 0x7F;
    ctx.App().criteria.StatusSelectionActive = true;
    list.Load();
    ctx.App().criteria.StatusSelectionActive = false;
    std::vector<int> out;
    for (const auto& s : list.Sheets()) out.push_back(s->Body.Status());
    return out;
  }
  bool StoreSound() {
    TFileCluster store(ctx.App(), false);
    EXPECT_TRUE(store.Open(store_.PrimePath(), false));
    const StoreCheckResult r = CheckStore(store);
    for (const auto& f : r.faults) ADD_FAILURE() << FaultLine(f);
    return r.Sound();
  }

  ExportStore store_;
  TVolumeListBuffer volumes_;
  TSheetListBuffer sheets_;
  bool stop_ = false;
};

TEST_F(RunsTest, DeleteVolumesRemovesAdjacentMarkedLines) {
  Build();
  Mark({"Beta", "Delta"});
  ctx.prompter.Expect(MessageKind::Warning, kDeleteVolumesQuestion, Buttons::OKCancel, Answer::OK);
  DeleteVolumesRun run(Windows());
  ASSERT_TRUE(RunCurrentMode(Windows(), run, stop_));

  EXPECT_EQ(run.Removed, 2);
  EXPECT_EQ(ctx.prompter.Texts().size(), 1u);  // no "Ran out of list at "
  TFileCluster reread(ctx.App(), false);
  ASSERT_TRUE(reread.Open(store_.PrimePath(), false));
  ASSERT_EQ(reread.VolumeList().Count(), 2u);
  EXPECT_EQ(reread.VolumeList().Line(0).substr(0, 5), "Alpha");
  EXPECT_EQ(reread.VolumeList().Line(1).substr(0, 5), "Gamma");
  EXPECT_TRUE(StoreSound());

  // A PRIME file that cannot be rewritten stays as it was, and the run says why.
  volumes_.LoadVolumes(store_.Store());
  volumes_.SetMarked(0, true);
  store_.Store().BeforePrimeRename = [](const std::string&) {
    throw EInOutError(EInOutError::kDiskFull, "Disk full");
  };
  const std::string prime = ctx.Read(store_.PrimePath());
  ctx.prompter.Expect(kDeleteVolumesQuestion, Answer::OK);
  DeleteVolumesRun failing(Windows());
  ASSERT_TRUE(RunCurrentMode(Windows(), failing, stop_));
  EXPECT_EQ(failing.Removed, 0);
  EXPECT_EQ(ctx.prompter.Texts().back(), "Disk full");
  EXPECT_EQ(ctx.Read(store_.PrimePath()), prime);
  EXPECT_TRUE(StoreSound());

  // Cancel deletes nothing.
  volumes_.LoadVolumes(reread);
  volumes_.MarkAll();
  ctx.prompter.Expect(kDeleteVolumesQuestion, Answer::Cancel);
  DeleteVolumesRun cancelled(Windows());
  EXPECT_FALSE(RunCurrentMode(Windows(), cancelled, stop_));
  EXPECT_EQ(volumes_.LineCount(), 2);
}

TEST_F(RunsTest, DeleteVolumesKeepsWhatAnotherWriterChangedAfterTheListWasRead) {
  Build();
  Mark({"Beta"});
  // Another writer raises Gamma's count after the lines were listed.
  {
    TFileCluster other(ctx.App(), false);
    ASSERT_TRUE(other.Open(store_.PrimePath(), true, ExistingStore::Add));
    TStoreWriting writing(other);
    for (size_t i = 0; i < other.VolumeList().Count(); ++i)
      if (other.VolumeList().Line(i).rfind("Gamma", 0) == 0) other.SetCurrentIndex(int(i));
    other.AdjustSheetCount(5);
    writing.Commit();
  }
  ctx.prompter.Expect(kDeleteVolumesQuestion, Answer::OK);
  DeleteVolumesRun run(Windows());
  ASSERT_TRUE(RunCurrentMode(Windows(), run, stop_));
  EXPECT_EQ(run.Removed, 1);

  TFileCluster reread(ctx.App(), false);
  ASSERT_TRUE(reread.Open(store_.PrimePath(), false));
  std::vector<std::pair<std::string, int>> volumes;
  for (const auto& item : reread.VolumeList().Items())
    volumes.emplace_back(item.line.substr(0, 5), item.object->Entry.SheetCount());
  EXPECT_EQ(volumes, (std::vector<std::pair<std::string, int>>{{"Alpha", 2}, {"Delta", 0}, {"Gamma", 6}}));
}

TEST_F(RunsTest, DeleteSheetsAsksPerVolumeUntilAbort) {
  Build();
  volumes_.MarkAll();
  ctx.prompter.Expect(MessageKind::Warning, "Mark these 2 sheets Deleted", Buttons::OKCancelAbort, Answer::OK);
  ctx.prompter.Expect("Mark these 1 sheets Deleted", Answer::Cancel);  // Beta
  ctx.prompter.Expect("Mark these 1 sheets Deleted", Answer::Abort);   // Delta has none: Gamma
  DeleteSheetsRun run(Windows());
  ASSERT_TRUE(RunCurrentMode(Windows(), run, stop_));

  EXPECT_EQ(run.Marked, 2);
  EXPECT_EQ(StoredStatuses("Alpha"), (std::vector<int>{5, 5}));
  EXPECT_EQ(StoredStatuses("Beta"), (std::vector<int>{3}));
  EXPECT_EQ(StoredStatuses("Gamma"), (std::vector<int>{3}));
  TFileCluster reread(ctx.App(), false);
  ASSERT_TRUE(reread.Open(store_.PrimePath(), false));
  EXPECT_EQ(reread.VolumeList().Object(0)->Entry.SheetCount(), 0);
  EXPECT_TRUE(StoreSound());
}

TEST_F(RunsTest, DatabaseRunWritesOneLinePerSelectedSheet) {
  Build();
  ctx.App().shell.FromDirectory = "C:\\STORE\\";
  Mark({"Alpha", "Beta"});
  ctx.prompter.ExpectFile(std::string("C:\\OUT.TXT"));
  DatabaseRun run(Windows());
  ASSERT_TRUE(RunCurrentMode(Windows(), run, stop_));

  const FileDialogRequest& request = ctx.prompter.FileRequests().at(0);
  EXPECT_TRUE(request.save);
  EXPECT_EQ(request.title, "Save delimited file as:");
  EXPECT_EQ(request.initialDir, "C:\\STORE\\");
  EXPECT_EQ(request.fileName, "KORVA.TXT");
  const std::string text = ctx.Read("C:\\OUT.TXT");
  EXPECT_EQ(text.substr(0, 40), "\"Alpha\",\"Original Vol 1\",\"2/1/1998\",\"1  ");
  EXPECT_EQ(SplitLines(text).size(), 3u);
  EXPECT_EQ(ctx.prompter.Texts(), std::vector<std::string>{"Saved to file C:\\OUT.TXT"});
  // The sheet list shows the last volume exported.
  EXPECT_EQ(sheets_.Items().Count(), 1);

  // Cancelling the dialog starts nothing.
  ctx.prompter.ExpectFile(std::nullopt);
  DatabaseRun cancelled(Windows());
  EXPECT_FALSE(RunCurrentMode(Windows(), cancelled, stop_));
}

TEST_F(RunsTest, DatabaseRunOnAFullDiskIsNotReportedAsSaved) {
  if (!NativeExists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  Build();
  volumes_.MarkAll();
  ctx.prompter.ExpectFile(std::string("/dev/full"));
  DatabaseRun run(Windows());
  ASSERT_TRUE(RunCurrentMode(Windows(), run, stop_));
  EXPECT_TRUE(run.Failed());
  ASSERT_EQ(ctx.prompter.Texts().size(), 1u);
  EXPECT_EQ(ctx.prompter.Texts()[0].rfind("Saved to file ", 0), std::string::npos) << ctx.prompter.Texts()[0];
}

// Within a volume the fields its sheets share (dates, statuses, docket fields) are made once:
// every line is still that sheet's own, with dockets taking turns, sheets without a docket
// record and more distinct dates than are kept.
TEST_F(RunsTest, DatabaseRunLinesAreEachSheetsOwn) {
  auto& v = store_.Volume("Omega \"Gas\"", "555");
  for (int d = 0; d < 3; ++d) {
    DocketSpec docket;
    docket.docket = "RP9" + std::to_string(d) + "-1-00" + std::to_string(d);
    docket.effectiveDate = Packed(1990 + d, 2, 1);
    docket.orderDate = d == 1 ? 0 : Packed(1990 + d, 1, 3);
    v.dockets.push_back(docket);
  }
  for (int i = 0; i < 45; ++i) {
    auto& s = v.Sheet(std::to_string(i + 1), {"Original Sheet No. " + std::to_string(i + 1)});
    s.docket = i % 5 == 4 ? -1 : i % 3;
    s.status = uint8_t(i % 7);
    s.refund = uint8_t(i % 2);
    s.updDate = Packed(1991, 1 + i % 12, 1 + i % 28);
    s.filingDate = Packed(1990, 1 + i % 3, 2);
  }
  store_.Open(ctx);
  volumes_.LoadVolumes(store_.Store());
  volumes_.MarkAll();
  ctx.App().criteria.StatusSet = 0x7F;
  ctx.App().criteria.StatusSelectionActive = true;
  ctx.prompter.ExpectFile(std::string("C:\\OUT.TXT"));
  DatabaseRun run(Windows());
  ASSERT_TRUE(RunCurrentMode(Windows(), run, stop_));

  ASSERT_EQ(sheets_.Items().Count(), 45);
  std::string expected;
  for (const auto& item : sheets_.Items().Items())
    expected += DelimitedLine(volumes_.Line(0), item.line, *item.sheet, ctx.intl) + "\r\n";
  EXPECT_EQ(ctx.Read("C:\\OUT.TXT"), expected);
}

// A compressed store of four volumes whose texts lie in another order than the volume list's,
// two sheets a chunk and chunks shared by neighbouring volumes, for the runs with chunks exploded
// ahead.
class ExplodeAheadTest : public ContextTest {
 protected:
  // Chunks asked for, none handed over.
  struct Recorder : TExplodedChunks {
    std::vector<int64_t> asked;
    bool Take(int64_t offset, uint8_t*, size_t*) override {
      asked.push_back(offset);
      return false;
    }
  };
  void Build() {
    for (const char* company : {"Zeta", "Alpha", "Mid", "Beta"}) {
      auto& v = store_.Volume(company, std::string(company).substr(0, 3) + "001");
      for (int i = 5; i >= 1; --i) {
        std::vector<std::string> text = {"Original Sheet No. " + std::to_string(i)};
        for (int k = 0; k < 45; ++k)
          text.push_back(std::string(company) + " " + std::to_string(i) + std::string(190, char('a' + k % 26)));
        v.Sheet(std::to_string(i), text).status = uint8_t(i % 2 ? 3 : 4);
      }
    }
    store_.Open(ctx);
    volumes_.LoadVolumes(store_.Store());
    volumes_.MarkAll();
  }
  // The delimited file of a Database run over every volume.
  std::string Export() {
    ctx.prompter.ExpectFile(std::string("C:\\OUT.TXT"));
    DatabaseRun run(RunWindows{ctx.App(), volumes_, sheets_});
    EXPECT_TRUE(RunCurrentMode(RunWindows{ctx.App(), volumes_, sheets_}, run, stop_));
    EXPECT_FALSE(run.Failed());
    return ctx.Read("C:\\OUT.TXT");
  }
  std::vector<std::shared_ptr<PrimeObject>> Volumes() {
    std::vector<std::shared_ptr<PrimeObject>> v;
    for (int i = 0; i < volumes_.LineCount(); ++i) v.push_back(volumes_.Object(i));
    return v;
  }

  ExportStore store_{true};
  TVolumeListBuffer volumes_;
  TSheetListBuffer sheets_;
  bool stop_ = false;
};

// The chunks the workers are given are those the run asks for, in that order; with workers the
// run writes what it writes without them, and with one thread none are made.
TEST_F(ExplodeAheadTest, WorkersExplodeTheChunksTheRunReadsInItsOrder) {
  Build();
  TFileCluster& store = store_.Store();
  store.SetWorkerThreads(1);
  Recorder recorder;
  store.SetExplodedChunks(&recorder);
  const std::string alone = Export();
  store.SetExplodedChunks(nullptr);
  ASSERT_EQ(SplitLines(alone).size(), 20u);
  ASSERT_GE(recorder.asked.size(), 10u);
  std::vector<int64_t> predicted;
  {
    FileModeScope readOnly(ctx.fs, FileMode::ReadOnlyShared);
    ASSERT_TRUE(store.OpenHdr());
    predicted = TitleChunksOf(store, Volumes(), ctx.App().criteria);
    store.CloseHdr();
  }
  EXPECT_EQ(predicted, recorder.asked);

  EXPECT_FALSE(TExplodeAhead(store, Volumes(), ctx.App().criteria).Running());
  store.SetWorkerThreads(3);
  EXPECT_TRUE(TExplodeAhead(store, Volumes(), ctx.App().criteria).Running());
  // Too few chunks to be worth the workers.
  EXPECT_FALSE(TExplodeAhead(store, {volumes_.Object(0)}, ctx.App().criteria).Running());
  EXPECT_EQ(Export(), alone);
}

// The print-to-file dialog, recording what it was shown.
class RecordingDialog : public TFilePrintDialogPort {
 public:
  TFilePrintDialogResult result;
  std::vector<TFilePrintDialogSetup> shown;
  TFilePrintDialogResult ShowModal(const TFilePrintDialogSetup& setup) override {
    shown.push_back(setup);
    return result;
  }
};

TEST_F(RunsTest, HtmlDialogStep) {
  Build();
  ctx.fs.CreateDirs("C:\\HTML");
  ctx.App().shell.ReplaceExisting = true;  // each prepared run opens tariffs.htm again
  struct Case {
    std::vector<const char*> marked;
    bool ok, allVols;
    bool noVolsVisible, allVolsTicked, starts;
    int markedAfter;
  };
  const std::vector<Case> cases = {
      {{}, true, true, true, true, true, 4},               // none marked: box shown and ticked
      {{"Beta"}, false, true, true, false, false, 4},      // cancelled: all marked all the same
      {{"Beta"}, true, false, true, false, true, 1},       // box shown, unticked and left so
      {{"Alpha", "Beta"}, true, true, false, false, true, 2},  // box hidden: its tick counts not
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.marked.size());
    volumes_.UnmarkAll();
    for (const char* m : c.marked) volumes_.SetMarked(IndexOf(m), true);
    ctx.App().shell.HtmlOutDirectory = "C:\\WEB\\";
    RecordingDialog dialog;
    dialog.result.ok = c.ok;
    dialog.result.directory = "C:\\HTML\\";
    dialog.result.allVols = c.allVols;
    HtmlRun run(Windows(), dialog);
    EXPECT_EQ(run.Prepare(), c.starts);
    const TFilePrintDialogSetup& setup = dialog.shown.at(0);
    EXPECT_EQ(setup.startDirectory, "C:\\WEB");
    EXPECT_FALSE(setup.noSheetsBoxVisible);
    EXPECT_EQ(setup.noVolsBoxVisible, c.noVolsVisible);
    EXPECT_EQ(setup.allVolsTicked, c.allVolsTicked);
    EXPECT_EQ(volumes_.MarkedCount(), c.markedAfter);
    EXPECT_EQ(ctx.App().shell.HtmlOutDirectory, c.ok ? "C:\\HTML" : "C:\\WEB");
    EXPECT_EQ(run.HtmlWriter() != nullptr, c.starts);
  }
}

TEST_F(RunsTest, HtmlRunWritesTheMarkedVolumes) {
  Build();
  ctx.fs.CreateDirs("C:\\HTML");
  Mark({"Alpha", "Gamma"});
  RecordingDialog dialog;
  dialog.result.ok = true;
  dialog.result.directory = "C:\\HTML";
  THTMLDockets dockets;
  HtmlRun run(Windows(), dialog, &dockets);
  ASSERT_TRUE(RunCurrentMode(Windows(), run, stop_));
  EXPECT_EQ(NativeList(ctx.Native("C:\\HTML")),
            (std::vector<std::string>{"111.HTM", "1110.HTM", "333.HTM", "3330.HTM", "K110.HTM",
                                      "K330.HTM", "tariffs.htm"}));
  EXPECT_FALSE(dockets.Visible);
}

TEST_F(RunsTest, HtmlRunSaysFileFailuresInsteadOfFailing) {
  Build();
  ctx.fs.CreateDirs("C:\\HTML");
  Mark({"Alpha", "Gamma"});
  RecordingDialog dialog;
  dialog.result.ok = true;
  dialog.result.directory = "C:\\HTML";

  // Cancel on "tariffs.htm" written before: the run does not start.
  ctx.Write("C:\\HTML\\tariffs.htm", "old\r\n");
  ctx.prompter.Expect("Add to existing file", Answer::Cancel);
  HtmlRun cancelled(Windows(), dialog);
  EXPECT_FALSE(RunCurrentMode(Windows(), cancelled, stop_));
  EXPECT_EQ(ctx.prompter.Texts().size(), 2u);  // the question and the I/O error
  EXPECT_EQ(ctx.Read("C:\\HTML\\tariffs.htm"), "old\r\n");

  // Cancel on Alpha's company page: the run ends after Alpha and the master page is ended.
  ctx.Write("C:\\HTML\\111.HTM", "old\r\n");
  ctx.prompter.Expect("Add to existing file", Answer::No);      // tariffs.htm
  ctx.prompter.Expect("Add to existing file", Answer::Cancel);  // 111.HTM
  HtmlRun run(Windows(), dialog);
  ASSERT_TRUE(RunCurrentMode(Windows(), run, stop_));
  EXPECT_TRUE(run.Failed());
  const std::string master = ctx.Read("C:\\HTML\\tariffs.htm");
  EXPECT_EQ(master.substr(master.size() - 24), "</UL>\r\n</BODY> </HTML>\r\n");
  EXPECT_EQ(master.find("333.HTM"), std::string::npos);  // Gamma was not reached
  EXPECT_EQ(ctx.Read("C:\\HTML\\111.HTM"), "old\r\n");
  EXPECT_TRUE(ctx.prompter.ScriptDone());
}

class FixedPicker : public TDatePickerPort {
 public:
  std::optional<std::string> answer;
  std::vector<std::string> proposed;
  std::optional<std::string> PickDate(const std::string& p) override {
    proposed.push_back(p);
    return answer;
  }
};

TEST_F(RunsTest, ScanRunMarksAllListsAndStops) {
  Build();
  Mark({"Alpha", "Beta"});
  FixedPicker picker;
  picker.answer = "1/1/1998";
  std::unique_ptr<TTimeScanner> scanner;
  ScanRun run(Windows(), scanner, picker);
  ASSERT_TRUE(RunCurrentMode(Windows(), run, stop_));

  EXPECT_EQ(volumes_.MarkedCount(), 4);  // fewer than 3 were marked
  EXPECT_EQ(picker.proposed, std::vector<std::string>{"2/13/1998"});
  ASSERT_EQ(scanner->ShowList.size(), 2u);  // Alpha and Gamma; Beta is older, Delta empty
  EXPECT_EQ(scanner->ShowList[0], "111    " + volumes_.Line(0).substr(0, 61) + " 3/1/1998");
  EXPECT_EQ(scanner->ShowList[1].substr(0, 7), "333    ");
  EXPECT_TRUE(scanner->SaveEnabled);

  // "Copy to Main" writes the archive batch file and marks the companies' volumes.
  ctx.App().shell.FromDirectory = "C:\\STORE\\";
  ctx.prompter.ExpectFile(std::string("C:\\ZIPPEM.BAT"));
  scanner->FlaggemClick();
  EXPECT_EQ(ctx.Read("C:\\ZIPPEM.BAT"),
            "call Razevi \"111\" \"Alpha\"\r\ncall Razevi \"333\" \"Gamma\"\r\n");
  EXPECT_EQ(ctx.prompter.FileRequests().at(0).title, "save pkzip bat file as:");
  EXPECT_EQ(ctx.prompter.FileRequests().at(0).fileName, "ZIPPEM.Bat");
  EXPECT_EQ(ctx.prompter.Texts(), std::vector<std::string>{"Saved to C:\\ZIPPEM.BAT"});
  EXPECT_EQ(volumes_.MarkedCount(), 2);

  // "Stop" ends every later run of this scanner before its first volume; the list is kept.
  scanner->QuitBtnClick();
  ScanRun again(Windows(), scanner, picker);
  ASSERT_TRUE(RunCurrentMode(Windows(), again, stop_));
  EXPECT_EQ(scanner->ShowList.size(), 2u);
}

// A code with nothing left once the characters a batch file cannot carry are out (a blank code
// too) gives no line and no mark; writing the file says so.
TEST_F(RunsTest, ArchiveBatchLinesQuoteAndRunNothing) {
  Build();
  volumes_.Object(IndexOf("Delta"))->Entry.SetCompanyCode("%&|\x1b");
  volumes_.MarkAll();
  std::vector<std::string> leftOut;
  const std::vector<std::string> lines =
      ArchiveBatchLines(volumes_, {"222   ", "999   ", "1&1", "%&|\x1b", "      "}, &leftOut);
  EXPECT_EQ(lines, (std::vector<std::string>{"call Razevi \"222\" \"Beta  Co  PATH x\"",
                                             "call Razevi \"999\" \"\"",
                                             "call Razevi \"11\" \"\""}));
  EXPECT_EQ(leftOut, (std::vector<std::string>{"%&|\x1b", "      "}));
  EXPECT_EQ(volumes_.MarkedCount(), 1);
  EXPECT_TRUE(volumes_.Marked(IndexOf("Beta")));

  ctx.prompter.ExpectFile(std::string("C:\\ZIPPEM.BAT"));
  ASSERT_TRUE(WriteArchiveBatch(ctx.App(), volumes_, {"%&|\x1b", "222   "}));
  EXPECT_EQ(ctx.Read("C:\\ZIPPEM.BAT"), "call Razevi \"222\" \"Beta  Co  PATH x\"\r\n");
  EXPECT_EQ(ctx.prompter.Texts(),
            (std::vector<std::string>{
                "Company code \"%&|\\x1b\" is left out of the batch file: none of its characters can stand there",
                "Saved to C:\\ZIPPEM.BAT"}));
}

}  // namespace
}  // namespace korva::test
