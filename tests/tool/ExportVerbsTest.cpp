// korvatool's run verbs on a small store: verify, export-db, export-html, print-to-file, scan,
// delete-volumes and delete-sheets, with their exit codes and the questions they answer.

#include <cstdio>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "export/ExportStore.h"
#include "platform/TextLines.h"
#include "tool/ToolRun.h"

namespace korva::test {
namespace {

ToolRun Tool(const std::vector<std::string>& args) { return RunToolWords(args); }

class ExportVerbsTest : public ::testing::Test {
 protected:
  // Alpha (AAA): sheet 1 Effective, sheet 2 Pending and titled as sheet 3; Beta (BBB): one sheet,
  // updated in 1997.
  void SetUp() override {
    auto& a = store_.Volume("Alpha", "AAA");
    a.dockets.push_back(DocketSpec{});
    a.Sheet("1", {"Original Sheet No. 1", "", "alpha"}).updDate = Packed(1998, 3, 1);
    auto& two = a.Sheet("2", {"Original Sheet No. 3", "", "wrong title"});
    two.status = 4;
    two.docket = 0;
    store_.Volume("Beta", "BBB").Sheet("1", {"Original Sheet No. 1"}).updDate = Packed(1997, 1, 1);
    store_.Open(ctx_);
  }
  std::string Store() { return ctx_.Native(ExportStore::kDir); }
  std::string Out(const std::string& name) { return ctx_.temp / name; }

  TestContext ctx_;
  ExportStore store_;
};

TEST_F(ExportVerbsTest, VerifyPrintsTheFailuresAndExitsOne) {
  const ToolRun r = Tool({"verify", Store()});
  EXPECT_EQ(r.exitCode, 1);
  const std::vector<std::string> lines = SplitLines(r.out);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0].substr(0, 5), "Alpha");
  EXPECT_EQ(lines[1], "2       :0; Original Sheet No. 3");
  EXPECT_EQ(lines[2], "*******");

  // Through the selectors only the sound sheet is left.
  const ToolRun effective = Tool({"verify", Store(), "--status", "Effective"});
  EXPECT_EQ(effective.exitCode, 0);
  EXPECT_EQ(effective.out, "");
}

TEST_F(ExportVerbsTest, ExportsWriteTheirFiles) {
  ASSERT_EQ(Tool({"export-db", Store(), Out("db.txt")}).exitCode, 0);
  EXPECT_EQ(SplitLines(ReadFileBytes(Out("db.txt"))).size(), 3u);
  ASSERT_EQ(Tool({"export-db", Store(), Out("one.txt"), "--volume", "1"}).exitCode, 0);
  EXPECT_EQ(ReadFileBytes(Out("one.txt")).substr(0, 8), "\"Beta\",\"");
  // A file that cannot be written whole is a failure, not a success.
  if (NativeExists("/dev/full")) {
    EXPECT_EQ(Tool({"export-db", Store(), "/dev/full"}).exitCode, 4);
  }

  const ToolRun printed = Tool({"print-to-file", Store(), Out("prn"), "--status", "Pending"});
  EXPECT_EQ(printed.exitCode, 0);
  EXPECT_EQ(printed.out, "1 Sheets printed\n");
  EXPECT_EQ(NativeList(Out("prn")), std::vector<std::string>{"AAA.PRN"});

  ASSERT_EQ(Tool({"export-html", Store(), Out("web")}).exitCode, 0);
  EXPECT_EQ(NativeList(Out("web")),
            (std::vector<std::string>{"AAA.HTM", "AAA0.HTM", "BBB.HTM", "BBB0.HTM", "KAA0.HTM",
                                      "KBB0.HTM", "tariffs.htm"}));
  // A second run meets its files: the question needs --add or --replace.
  EXPECT_EQ(Tool({"export-html", Store(), Out("web")}).exitCode, 3);
  EXPECT_EQ(Tool({"export-html", Store(), Out("web"), "--replace"}).exitCode, 0);
  EXPECT_EQ(Tool({"export-html", Store(), Out("web"), "--replace", "--add"}).exitCode, 2);
}

// Two companies of one code that are not next to each other in the volume list: the run goes on
// in the files it wrote itself and finishes without a question.
TEST(ExportVerbsSharedCodeTest, CompanyCodeMetTwiceFinishesTheRun) {
  TestContext ctx;
  ExportStore store;
  store.Volume("Alpha", "000310").Sheet("1", {"Original Sheet No. 1"});
  store.Volume("Beta", "000222").Sheet("1", {"Original Sheet No. 1"});
  store.Volume("Gamma", "000310").Sheet("1", {"Original Sheet No. 1"});
  store.Open(ctx);
  const std::string dir = ctx.Native(ExportStore::kDir);
  const ToolRun html = Tool({"export-html", dir, ctx.temp / "web"});
  EXPECT_EQ(html.exitCode, 0);
  const std::string master = ReadFileBytes(ctx.temp / "web/tariffs.htm");
  EXPECT_EQ(master.substr(master.size() - 24), "</UL>\r\n</BODY> </HTML>\r\n");
  const ToolRun prn = Tool({"print-to-file", dir, ctx.temp / "prn"});
  EXPECT_EQ(prn.exitCode, 0);
  EXPECT_EQ(prn.out, "3 Sheets printed\n");
  EXPECT_EQ(NativeList(ctx.temp / "prn"), (std::vector<std::string>{"000222.PRN", "000310.PRN"}));
  const std::string shared = ReadFileBytes(ctx.temp / "prn/000310.PRN");
  EXPECT_TRUE(shared.rfind("Alpha", 0) == 0 && shared.find("Gamma") != std::string::npos) << shared;
}

TEST_F(ExportVerbsTest, ScanListsAndWritesTheBatchFile) {
  const ToolRun r = Tool({"scan", Store(), "--since", "2/1/1998", "--batch", Out("ZIPPEM.Bat")});
  EXPECT_EQ(r.exitCode, 0);
  const std::vector<std::string> lines = SplitLines(r.out);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].substr(0, 12), "AAA    Alpha");
  EXPECT_EQ(lines[0].substr(lines[0].size() - 9), " 3/1/1998");
  EXPECT_EQ(ReadFileBytes(Out("ZIPPEM.Bat")), "call Razevi \"AAA\" \"Alpha\"\r\n");

  EXPECT_EQ(Tool({"scan", Store(), "--since", "2/30/1998"}).exitCode, 2);
  EXPECT_EQ(Tool({"scan", Store()}).exitCode, 2);
}

TEST_F(ExportVerbsTest, DeletionsAskAndLeaveASoundStore) {
  const std::string prime = ReadFileBytes(Store() + "/PRIME");
  EXPECT_EQ(Tool({"delete-volumes", Store(), "--volume", "1"}).exitCode, 3);
  EXPECT_EQ(ReadFileBytes(Store() + "/PRIME"), prime);

  const ToolRun sheets = Tool({"delete-sheets", Store(), "--volume", "0", "--status", "Pending", "--yes"});
  EXPECT_EQ(sheets.exitCode, 0);
  EXPECT_EQ(sheets.out, "1 sheets marked Deleted\n");

  const ToolRun volumes = Tool({"delete-volumes", Store(), "--volume", "1", "--yes"});
  EXPECT_EQ(volumes.exitCode, 0);
  EXPECT_EQ(volumes.out, "1 volumes deleted\n");
  EXPECT_EQ(ReadFileBytes(Store() + "/PRIME").size(), 91u);

  EXPECT_EQ(Tool({"check", Store()}).exitCode, 0);
  EXPECT_EQ(Tool({"delete-volumes", Store(), "--volume", "5", "--yes"}).exitCode, 2);
}

}  // namespace
}  // namespace korva::test
