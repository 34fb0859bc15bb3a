// What the loop over the marked volumes tells the desktop: the start with the volumes to work
// on, each volume before its work, and one line at the end saying what the run did, also when
// Enough! stopped it or its preparation refused. And the end line itself, field by field.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "copy/Runs.h"
#include "desk/AppContext.h"
#include "desk/Desk.h"
#include "desk/SheetListPort.h"
#include "export/Fileprnt.h"
#include "shell/DesktopStore.h"
#include "store/Cluster.h"
#include "support/TestSupport.h"

namespace korva {
namespace {

// Flattens the three callbacks into one list of strings, so a single comparison of said checks
// their order, number and text together.
struct Recorder : RunProgress {
  void RunStarted(const std::string& mode, int volumes) override {
    said.push_back("start " + mode + " " + std::to_string(volumes));
  }
  void VolumeStarted(int number, const std::string& line) override {
    // The first ten characters are exactly a name such as "Company 01"; the rest of the volume's
    // line stays out of the expectations.
    said.push_back(std::to_string(number) + " " + line.substr(0, 10));
  }
  void RunEnded(const std::string& summary) override { said.push_back("end " + summary); }
  std::vector<std::string> said;
};

// A run that lists nothing, and presses Enough! during the volume named by enoughAt (from 1).
struct CountingRun : ModeRun {
  // stop must be the same variable that is handed to RunCurrentMode, and must outlive the run: it
  // is held by reference, so setting it here is how the loop learns of Enough!.
  CountingRun(bool prepares, int enoughAt, bool& stop) : prepares(prepares), enoughAt(enoughAt), stop(stop) {}
  bool Prepare() override { return prepares; }
  VolumeStep DoVolume(int, const std::string&, const std::shared_ptr<PrimeObject>&) override {
    // done is raised before the comparison, so the first volume counts as 1 and an enoughAt of 0
    // never stops the run.
    if (++done == enoughAt) stop = true;
    return VolumeStep::Next;
  }
  void Finish() override {}
  std::string Name() const override { return "Count"; }
  RunSummary Summary() const override {
    RunSummary s;
    // Two sheets per volume worked on makes the end line depend on how far the loop got: 3 volumes
    // give 6 sheets, a stop after the first gives 2.
    s.sheets = done * 2;
    s.sheetsDone = "counted";
    return s;
  }
  bool prepares;
  int enoughAt;
  bool& stop;
  int done = 0;
};

TEST(RunProgressTest, TheLoopReportsItsStartEachVolumeAndItsEnd) {
  struct Case {
    const char* name;
    bool prepares;
    int enoughAt;
    std::vector<std::string> said;
  };
  const std::vector<Case> cases = {
      {"a whole run", true, 0,
       {"start Count 3", "1 Company 01", "2 Company 02", "3 Company 04", "end Count: 3 volumes, 6 sheets counted"}},
      {"Enough! after the first volume", true, 1,
       {"start Count 3", "1 Company 01", "end Count stopped after 1 of 3 volumes, 2 sheets counted"}},
      {"a refused preparation", false, 0, {"end Count: nothing done"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::TestContext ctx;
    ctx.fs.CreateDirs("C:\\DATA");
    test::WriteDesktopStore(ctx.Native("C:\\DATA"), false, test::ManyVolumes(4));
    TFileCluster store(ctx.App(), false);
    ASSERT_TRUE(store.Open("C:\\DATA\\PRIME", false));
    TVolumeListBuffer volumes(store);
    for (int i : {0, 1, 3}) volumes.SetMarked(i, true);
    TSheetListBuffer sheets;
    Recorder progress;
    bool stop = false;
    CountingRun run(c.prepares, c.enoughAt, stop);
    // The result is not checked because one case refuses its preparation; what counts is that even
    // then an end line is reported, with no start before it.
    RunCurrentMode(RunWindows{ctx.App(), volumes, sheets, &progress}, run, stop);
    EXPECT_EQ(progress.said, c.said);
  }
}

TEST(RunProgressTest, AnHtmlRunsLineCountsTheSheetsAndPagesWritten) {
  test::TestContext ctx;
  ctx.fs.CreateDirs("C:\\DATA");
  ctx.fs.CreateDirs("C:\\HTML");
  test::WriteDesktopStore(ctx.Native("C:\\DATA"));
  TFileCluster store(ctx.App(), false);
  ASSERT_TRUE(store.Open("C:\\DATA\\PRIME", false));
  TVolumeListBuffer volumes(store);
  volumes.MarkAll();
  TSheetListBuffer sheets;
  Recorder progress;
  bool stop = false;
  FixedDirectoryDialog dialog("C:\\HTML");
  HtmlRun run(RunWindows{ctx.App(), volumes, sheets, &progress}, dialog);
  ASSERT_TRUE(RunCurrentMode(RunWindows{ctx.App(), volumes, sheets, &progress}, run, stop));
  // The expected file count is taken from the directory after the run, so the test holds the end
  // line to what is really on disk rather than to a fixed number.
  const int pages = static_cast<int>(test::NativeList(ctx.Native("C:\\HTML")).size());
  EXPECT_EQ(progress.said.back(), "end HTML: 2 volumes, 5 sheets written, " + std::to_string(pages) +
                                      " files written in " + ctx.Native("C:\\HTML"));
}

TEST(RunProgressTest, TheEndLineSaysVolumesSheetsFilesAndWhere) {
  test::TestContext ctx;
  ctx.fs.CreateDirs("C:\\OUT");
  const std::string out = ctx.Native("C:\\OUT");
  struct Case {
    // Filled by position: volumes to work on, volumes worked on, whether the run was stopped. {5,
    // 1, true} reads "stopped after 1 of 5 volumes".
    RunTally tally;
    RunSummary summary;
    std::string line;
  };
  RunSummary copied;
  copied.sheets = 412;
  copied.sheetsDone = "copied";
  copied.files = 1;
  // The drive path comes out as the native directory with its closing separator kept, hence out +
  // "/" in the expected line.
  copied.where = "C:\\OUT\\";
  copied.note = "back in Browse mode";
  RunSummary one;
  one.sheets = 1;
  one.sheetsDone = "marked Deleted";
  RunSummary failed;
  // An explicit 0 is still printed as "0 files written", while a summary that leaves files unset,
  // like the one above, says nothing about files.
  failed.files = 0;
  failed.where = "/srv/elsewhere";
  failed.failed = true;
  const std::vector<Case> cases = {
      {{3, 3, false}, copied, "Copy: 3 volumes, 412 sheets copied, 1 file written in " + out + "/; back in Browse mode"},
      {{5, 1, true}, one, "Copy stopped after 1 of 5 volumes, 1 sheet marked Deleted"},
      {{1, 1, false}, failed, "Copy: 1 volume, 0 files written in /srv/elsewhere; not finished: see the message shown"},
      {{0, 0, false}, RunSummary{}, "Copy: 0 volumes"},
  };
  for (const Case& c : cases) EXPECT_EQ(RunEndLine("Copy", c.tally, c.summary, &ctx.fs), c.line);
}

}  // namespace
}  // namespace korva
