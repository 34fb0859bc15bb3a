// korvatool edit and set-entry, run as a program: the supersession step answered (or not) on the
// command line, options that the form would not read, guru only for the store-entry editor; the
// store check after each write.
#include <string>

#include "export/ExportStore.h"
#include "tool/ToolRun.h"

namespace korva::test {
namespace {

class EditVerbsTest : public ContextTest {
 protected:
  void SetUp() override {
    ExportVolume& v = store.Volume("Alpha Pipeline Co", "000111");
    v.DocketsNamed({"RP95-12-000", "RP98-1-000"});
    v.Sheet("10", {"Original Sheet No. 10"}).docket = 0;
    ExportSheet& n = v.Sheet("10", {"First Revised Sheet No. 10"});
    n.docket = 1;
    n.revNo = 1;
    n.status = 4;
    store.Open(ctx);
    dir = ctx.Native(ExportStore::kDir);
  }
  ToolRun Tool(const std::string& args) { return RunTool(args, ctx.temp.Path()); }
  std::string Hdr() { return ctx.Read("C:\\STORE\\TARHDR"); }
  void ExpectSound() {
    const ToolRun check = Tool("check " + Quote(dir));
    EXPECT_EQ(check.exitCode, 0) << check.out << check.err;
  }

  ExportStore store;
  std::string dir;
};

TEST_F(EditVerbsTest, MakingPendingSheetsEffectiveAsksAboutTheOlderOnes) {
  const std::string before = Hdr();
  ToolRun r = Tool("edit " + Quote(dir) + " --volume 0 --sheets 10..10 --status Effective");
  EXPECT_EQ(r.exitCode, 3) << r.err;
  EXPECT_NE(r.err.find("--supersede"), std::string::npos) << r.err;
  EXPECT_EQ(Hdr(), before);

  r = Tool("edit " + Quote(dir) + " --volume 0 --current --type 3 --status Effective --supersede yes");
  // --type here is the new sheet type; the selectors that remain pick both sheets, and the one
  // of the other docket record is left out.
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_NE(r.out.find("left out (another docket)"), std::string::npos) << r.out;
  ExpectSound();
}

TEST_F(EditVerbsTest, SupersedeYesSupersedesTheOlderSheet) {
  ToolRun r = Tool("edit " + Quote(dir) + " --volume 0 --sheets 10..10 --docket RP98-1-000 --status Effective --supersede yes");
  // The first sheet listed is the newest revision (RP98-1-000); the older one is of another
  // docket record and is left out of the edit, then offered to the supersession editor.
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_NE(r.out.find("superseded: record"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("status Pending -> Effective"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("1 sheet changed"), std::string::npos) << r.out;
  const ToolRun sheets = Tool("sheets " + Quote(dir) + " --volume 0 --long");
  EXPECT_EQ(sheets.exitCode, 0);
  ExpectSound();
}

// Both versions of sheet 10 pending: the original of 1995 and its revision of 1998.
class EditVerbsOrderTest : public EditVerbsTest {
 protected:
  void SetUp() override {
    ExportVolume& v = store.Volume("Alpha Pipeline Co", "000111");
    DocketSpec a;
    a.docket = "RP95-12-000";
    a.effectiveDate = Packed(1995, 4, 1);
    DocketSpec b;
    b.docket = "RP98-1-000";
    b.effectiveDate = Packed(1998, 5, 1);
    v.dockets = {a, b};
    ExportSheet& o = v.Sheet("10", {"Original Sheet No. 10"});
    o.docket = 0;
    o.status = 4;
    ExportSheet& n = v.Sheet("10", {"First Revised Sheet No. 10"});
    n.docket = 1;
    n.revNo = 1;
    n.status = 4;
    store.Open(ctx);
    dir = ctx.Native(ExportStore::kDir);
  }
  std::string Statuses() {
    const ToolRun r = Tool("sheets " + Quote(dir) + " --volume 0 --long");
    std::string out;
    for (size_t at = 0; at < r.out.size();) {
      const size_t end = r.out.find('\n', at);
      const std::string line = r.out.substr(at, end - at);
      for (const char* s : {"Pending", "Effective", "Superseded"})
        if (line.find(std::string("\t") + s + "\t") != std::string::npos) out += std::string(out.empty() ? "" : ",") + s;
      if (end == std::string::npos) break;
      at = end + 1;
    }
    return out;
  }
};

// --supersede yes retires only earlier versions: making the original effective keeps the pending
// revision as it is; making the revision effective then supersedes the original.
TEST_F(EditVerbsOrderTest, SupersedeYesRetiresOnlyEarlierVersions) {
  ToolRun r = Tool("edit " + Quote(dir) + " --volume 0 --of-effective 1/1/1995..12/31/1995 --status Effective --supersede yes");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_NE(r.out.find("kept (a later version): record"), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("superseded: record"), std::string::npos) << r.out;
  // The list names the revision first, then the original.
  EXPECT_EQ(Statuses(), "Pending,Effective");
  r = Tool("edit " + Quote(dir) + " --volume 0 --of-status Pending --status Effective --supersede yes");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_NE(r.out.find("superseded: record"), std::string::npos) << r.out;
  EXPECT_EQ(Statuses(), "Effective,Superseded");
  ExpectSound();
}

TEST_F(EditVerbsTest, SelectorsOfTheSameNamesAsNewFactsTakeOf) {
  // Only the pending sheet: --of-status selects, --status is the new fact.
  const ToolRun r = Tool("edit " + Quote(dir) + " --volume 0 --of-status Pending --status Withdrawn");
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_NE(r.out.find("status Pending -> Withdrawn"), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("left out"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("1 sheet changed"), std::string::npos) << r.out;
  ExpectSound();
}

TEST_F(EditVerbsTest, OptionsTheFormWouldNotRead) {
  const std::string before = Hdr();
  struct Case {
    const char* options;
    const char* message;
  };
  const Case cases[] = {
      {"--effective 4/1/1998", "read only with an order type"},
      {"--cite 61x", "You need only type numbers into Cite"},
      {"--filing-date 13/40/1998", "not a valid date"},
      {"--status Approved", "not a status name"},
      {"", "at least one new fact"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.options);
    const ToolRun r = Tool("edit " + Quote(dir) + " --volume 0 " + c.options);
    EXPECT_EQ(r.exitCode, 2) << r.err;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
  }
  EXPECT_EQ(Hdr(), before);
}

TEST_F(EditVerbsTest, SetEntryNeedsGuruAndPadsWhatItStores) {
  const std::string prime = ctx.Read(store.PrimePath());
  ToolRun r = Tool("set-entry " + Quote(dir) + " --volume 0 --code ABC");
  EXPECT_EQ(r.exitCode, 2);
  EXPECT_EQ(ctx.Read(store.PrimePath()), prime);
  r = Tool("set-entry " + Quote(dir) + " --volume 0 --guru --code ABC --vol-rev 1");
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_NE(r.out.find("volume record: code 'ABC   ', volume '1   ', revision '  1'"), std::string::npos) << r.out;
  const ToolRun volumes = Tool("volumes " + Quote(dir) + " --guru");
  EXPECT_NE(volumes.out.find("ABC"), std::string::npos) << volumes.out;
  ExpectSound();
}

}  // namespace
}  // namespace korva::test
