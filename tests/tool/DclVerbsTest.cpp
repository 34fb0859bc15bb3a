// korvatool implode and explode, run as a program on files.

#include <cstdio>
#include <cstdlib>
#include <string>

#include "support/TestSupport.h"
#include "tool/ToolRun.h"

namespace korva::test {
namespace {

// Runs round trips, damaged input and faulty command lines through the real program and judges
// them by exit code, error text and the bytes left on disk. Commands go through Tool, which runs
// them in the fixture's temporary directory, and file names through Path, which quotes a name
// inside it. Each test gets its own fixture, so it writes its inputs first and cannot rely on
// files from another test.
class DclVerbsTest : public ::testing::Test {
 protected:
  ToolRun Tool(const std::string& args) { return RunTool(args, temp.Path()); }
  std::string Path(const std::string& name) { return Quote(temp / name); }
  TempDir temp;
};

TEST_F(DclVerbsTest, ImplodeThenExplodeGivesTheFileBack) {
  const std::string plain = ReadFileBytes(TestFixture("dcl/long-stream-ascii-4096.txt"));
  WriteFileBytes(temp / "in.txt", plain);
  for (const std::string options : {"", "--binary --dict 1024", "--dict=2048"}) {
    SCOPED_TRACE(options);
    ASSERT_EQ(Tool("implode " + options + " " + Path("in.txt") + " " + Path("z.pk")).exitCode, 0);
    const std::string packed = ReadFileBytes(temp / "z.pk");
    EXPECT_LT(packed.size(), plain.size() / 2);
    // The first byte of the stream records the mode: 0 for the pass with --binary, 1 for the other
    // two.
    EXPECT_EQ(packed[0], options.find("--binary") == std::string::npos ? 1 : 0);
    ASSERT_EQ(Tool("explode " + Path("z.pk") + " " + Path("out.txt")).exitCode, 0);
    EXPECT_TRUE(ReadFileBytes(temp / "out.txt") == plain);
  }
  // Streams written elsewhere, in the other mode and dictionary sizes.
  ASSERT_EQ(Tool("explode " + Quote(TestFixture("dcl/sheets-binary-1024.pk")) + " " +
                 Path("s.txt")).exitCode,
            0);
  EXPECT_TRUE(ReadFileBytes(temp / "s.txt") ==
              ReadFileBytes(TestFixture("dcl/sheets-binary-1024.txt")));
}

TEST_F(DclVerbsTest, DamagedStreamFailsAndLeavesOutAsItWas) {
  std::string packed = ReadFileBytes(TestFixture("dcl/sheets-ascii-4096.pk"));
  WriteFileBytes(temp / "cut.pk", packed.substr(0, packed.size() / 2));
  WriteFileBytes(temp / "plain.pk", "just some text\r\n");
  // The output exists beforehand, so a failed explode that truncated, replaced or removed it would
  // show.
  WriteFileBytes(temp / "out.txt", "keep me");
  for (const char* in : {"cut.pk", "plain.pk"}) {
    SCOPED_TRACE(in);
    ToolRun r = Tool("explode " + Path(in) + " " + Path("out.txt"));
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find(in), std::string::npos) << r.err;
    EXPECT_EQ(ReadFileBytes(temp / "out.txt"), "keep me");
  }
  // The other three are cut.pk, plain.pk and out.txt.
  EXPECT_EQ(NativeList(temp.Path()).size(), 4u);  // no temporary file left behind (+ stderr.txt)
}

TEST_F(DclVerbsTest, ExitCodesForFilesAndUsage) {
  WriteFileBytes(temp / "in.txt", "text");
  struct Case {
    std::string args;
    int exitCode;
  };
  // A path that cannot be opened, for reading or writing, gives 4; a missing argument or a refused
  // --dict value gives 2.
  const Case cases[] = {
      {"explode " + Path("missing.pk") + " " + Path("out"), 4},
      {"implode " + Path("in.txt") + " " + Path("no/such/dir/out"), 4},
      {"implode " + Path("in.txt"), 2},
      {"explode", 2},
      {"implode --dict 1000 " + Path("in.txt") + " " + Path("out"), 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    ToolRun r = Tool(c.args);
    EXPECT_EQ(r.exitCode, c.exitCode) << r.err;
    EXPECT_FALSE(r.err.empty());
  }
  EXPECT_FALSE(NativeExists(temp / "out"));
}

}  // namespace
}  // namespace korva::test
