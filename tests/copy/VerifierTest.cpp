// The Verify run: the verification list of titles that disagree with their headers, the
// window's counter and Save, and the one window a program keeps.
#include <memory>
#include <string>
#include <vector>

#include "copy/Runs.h"
#include "copy/Verifier.h"
#include "export/ExportStore.h"
#include "desk/SheetListPort.h"
#include "store/Headers.h"

namespace korva::test {
namespace {

class VerifierTest : public ContextTest {
 protected:
  // Alpha: titles agree. Beta: sheet 5 is titled as 6, sheet 7 is a revision titled Original.
  void SetUp() override {
    store_.Volume("Alpha", "111").Sheet("1", {"Original Sheet No. 1"});
    auto& b = store_.Volume("Beta", "222");
    b.Sheet("5", {"Original Sheet No. 6"});
    b.Sheet("7", {"Original Sheet No. 7"}).revNo = 1;
    b.Sheet("8", {"First Revised Sheet No. 8"}).revNo = 1;
    store_.Open(ctx);
    volumes_.LoadVolumes(store_.Store());
  }
  RunWindows Windows() { return RunWindows{ctx.App(), volumes_, sheets_}; }

  ExportStore store_;
  TVolumeListBuffer volumes_;
  TSheetListBuffer sheets_;
  bool stop_ = false;
};

TEST_F(VerifierTest, RunListsTheDisagreeingSheetsOfEachVolume) {
  volumes_.MarkAll();
  std::unique_ptr<TverifyW> window;
  VerifyRun run(Windows(), window);
  ASSERT_TRUE(RunCurrentMode(Windows(), run, stop_));

  EXPECT_EQ(window->FlawList,
            (std::vector<std::string>{volumes_.Line(1), "5       :0; Original Sheet No. 6",
                                      "7       :1; Original Sheet No. 7", "*******"}));
  EXPECT_EQ(volumes_.MarkedCount(), 0);  // every verified volume is unmarked
  EXPECT_EQ(window->Caption, volumes_.Line(1));
  EXPECT_TRUE(window->ButtonsVisible);
  EXPECT_EQ(window->Counter, "4 Lines");

  // The window stays, and while it does a Verify run does not start.
  volumes_.MarkAll();
  VerifyRun again(Windows(), window);
  EXPECT_FALSE(RunCurrentMode(Windows(), again, stop_));
  EXPECT_EQ(window->FlawList.size(), 4u);
}

TEST_F(VerifierTest, FullListSaysListOverflowAndTheRunGoesOn) {
  volumes_.MarkAll();
  std::unique_ptr<TverifyW> window;
  VerifyRun run(Windows(), window, [](AppContext& app) {
    auto w = std::make_unique<TverifyW>(app);
    // Room for Beta's line and one failure line, not for the second one and the mark.
    w->FlawList.assign(kMaxSheetListItems - 2, "earlier");
    return w;
  });
  ASSERT_TRUE(RunCurrentMode(Windows(), run, stop_));
  EXPECT_EQ(ctx.prompter.Texts(), std::vector<std::string>{"List overflow"});
  ASSERT_EQ(window->FlawList.size(), kMaxSheetListItems);
  EXPECT_EQ(window->FlawList.back(), "5       :0; Original Sheet No. 6");
  // Alpha agreed and is unmarked; Beta's check answered false and leaves its line marked.
  EXPECT_FALSE(volumes_.Marked(0));
  EXPECT_TRUE(volumes_.Marked(1));
}

TEST_F(VerifierTest, SaveWritesVerifyTxtInTheCurrentDirectory) {
  TverifyW window(ctx.App());
  window.FlawList = {"line one", "*******"};
  ASSERT_TRUE(window.SaveClick());
  EXPECT_EQ(ReadFileBytes(ctx.temp / "work/Verify.Txt"), "line one\r\n*******\r\n");
  EXPECT_EQ(ctx.prompter.Texts(),
            std::vector<std::string>{"Saved in: " + ctx.fs.DirectoryOf(0) + "\\Verify.Txt"});
}

}  // namespace
}  // namespace korva::test
