// Symbolic links in the output directory of a run are never written through: a link under the
// name of a file the run creates or extends (an HTML page, a .PRN file, the delimited file, the
// copy log) or of a company's split store directory is refused with a message naming it, and what
// the link points to stays as it was.

#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "export/ExportStore.h"
#include "tool/ToolRun.h"

namespace korva::test {
namespace {

TEST(OutputLinksTest, LinksInOutputDirectoriesAreRefused) {
  TestContext ctx;
  ExportStore store;
  store.Volume("Alpha", "AAA").Sheet("1", {"Original Sheet No. 1", "", "alpha"});
  store.Volume("Beta", "BBB").Sheet("1", {"Original Sheet No. 1", "", "beta"});
  store.Open(ctx);
  const std::string from = ctx.Native(ExportStore::kDir);

  enum class Target { File, Directory, Nothing };
  const struct {
    const char* verb;  // the verb and its options; OUT stands for the output directory
    const char* link;  // the entry of OUT that is a link
    Target target;
  } cases[] = {
      {"export-html STORE OUT", "tariffs.htm", Target::File},
      {"export-html STORE OUT --replace", "tariffs.htm", Target::File},
      {"export-html STORE OUT", "tariffs.htm", Target::Directory},
      {"export-html STORE OUT --replace", "BBB.HTM", Target::File},
      {"export-html STORE OUT", "AAA0.HTM", Target::Nothing},
      {"print-to-file STORE OUT", "AAA.PRN", Target::File},
      {"print-to-file STORE OUT --add", "BBB.PRN", Target::File},
      {"print-to-file STORE OUT --replace", "AAA.PRN", Target::Directory},
      {"print-to-file STORE OUT", "BBB.PRN", Target::Nothing},
      {"export-db STORE OUT/db.csv", "db.csv", Target::File},
      {"export-db STORE OUT/db.csv", "db.csv", Target::Nothing},
      {"copy STORE OUT --split", "AAA", Target::Directory},
      {"copy STORE OUT --split --replace", "BBB", Target::Directory},
      {"copy STORE OUT", "CopyLog.Txt", Target::File},
  };
  int n = 0;
  for (const auto& c : cases) {
    std::string words = c.verb;
    SCOPED_TRACE(words + ": " + c.link);
    const std::string run = ctx.temp / ("run" + std::to_string(n++));
    const std::string out = run + "/out";
    const std::string elsewhere = run + "/elsewhere";
    std::filesystem::create_directories(out);
    std::filesystem::create_directories(elsewhere);
    WriteFileBytes(elsewhere + "/victim", "kept\r\n");
    const std::string pointee = c.target == Target::File        ? elsewhere + "/victim"
                                : c.target == Target::Directory ? elsewhere
                                                                : elsewhere + "/missing";
    ASSERT_EQ(::symlink(pointee.c_str(), (out + "/" + c.link).c_str()), 0);

    std::string args;
    for (size_t at = 0; at < words.size();) {
      const size_t end = std::min(words.find(' ', at), words.size());
      std::string word = words.substr(at, end - at);
      if (word == "STORE") word = from;
      if (word.rfind("OUT", 0) == 0) word = out + word.substr(3);
      args += " " + Quote(word);
      at = end + 1;
    }
    const ToolRun r = RunTool(args, run);
    EXPECT_NE(r.exitCode, 0);
    EXPECT_NE(r.err.find(std::string(c.link) + ": it is a symbolic link"), std::string::npos) << r.err;
    EXPECT_EQ(NativeList(elsewhere), std::vector<std::string>{"victim"});
    EXPECT_EQ(ReadFileBytes(elsewhere + "/victim"), "kept\r\n");
  }
}

}  // namespace
}  // namespace korva::test
