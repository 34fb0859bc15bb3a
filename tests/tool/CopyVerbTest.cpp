// korvatool copy, run as a program.

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "store/StoreBuilder.h"
#include "support/TestSupport.h"
#include "tool/ToolRun.h"

namespace korva::test {
namespace {

// One sheet to be written. The defaults give sheets the same filing date, update date and docket,
// so a test changes just the fields whose effect it checks.
struct ToolSheet {
  std::string sheetNo;
  std::string title;
  uint16_t filed = Packed(1998, 1, 5);
  uint16_t updated = Packed(1998, 1, 10);
  std::string docket = "RP98-1-000";
};

// A volume needs at least one sheet, listed from lowest to highest number, because WriteStore
// takes the low and high sheet numbers from the first and last entries.
struct ToolVolume {
  std::string company;
  std::string code;
  std::vector<ToolSheet> sheets;
};

// A compressed store in dir: per volume its volume record, one docket record per docket, the
// sheets and the end record.
void WriteStore(const std::string& dir, const std::vector<ToolVolume>& volumes) {
  StoreBuilder b(true);
  for (const auto& v : volumes) {
    // Runs parallel to v.sheets: texts[i] locates the title and body of sheet i and is picked up
    // again when the sheet records are added.
    std::vector<TextLocation> texts;
    for (const auto& s : v.sheets) texts.push_back(b.AddText({s.title, "Text of " + s.title}));
    PrimeSpec p;
    p.companyName = v.company;
    p.companyCode = v.code;
    p.firstRecord = b.AddVolumeRecord(v.code, "1", "0", "ZELD Gas Tariff");
    // Pairs each distinct docket with the record number AddDocket returned, which the sheets need
    // later. Both sheets of kAlpha share RP98-1-000 and so get one docket record; two different
    // dockets give two.
    std::vector<std::pair<std::string, int32_t>> dockets;
    for (const auto& s : v.sheets) {
      bool have = false;
      for (const auto& d : dockets) have = have || d.first == s.docket;
      if (have) continue;
      DocketSpec d;
      d.docket = s.docket;
      dockets.push_back({s.docket, b.AddDocket(d)});
    }
    for (size_t i = 0; i < v.sheets.size(); ++i) {
      SheetSpec s;
      s.sheetNo = v.sheets[i].sheetNo;
      s.filingDate = v.sheets[i].filed;
      s.updDate = v.sheets[i].updated;
      for (const auto& d : dockets)
        if (d.first == v.sheets[i].docket) s.docketRecord = d.second;
      s.SetText(texts[i]);
      b.AddSheet(s);
    }
    b.AddEnd();
    p.sheetCount = static_cast<uint16_t>(v.sheets.size());
    p.lowSheetNo = v.sheets.front().sheetNo;
    p.highSheetNo = v.sheets.back().sheetNo;
    b.AddPrime(p);
  }
  // Clears what an earlier store or copy left in dir, such as a DupLogs.txt that could otherwise
  // satisfy the checks of the next round.
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  b.WriteTo(dir);
}

class CopyVerbTest : public ::testing::Test {
 protected:
  ToolRun Tool(const std::string& args) { return RunTool(args, temp.Path()); }
  // From and To are quoted for the command line; direct file checks build the bare path from temp
  // instead.
  std::string From() const { return Quote(temp / "from"); }
  std::string To() const { return Quote(temp / "to"); }
  TempDir temp;
};

const ToolVolume kAlpha{"Alpha Pipeline Company", "000111",
                        {{"1", "Original Sheet No. 1"}, {"2", "Original Sheet No. 2"}}};
const ToolVolume kBeta{"Beta Gas Company", "000222", {{"1", "Original Sheet No. 1"}}};

TEST_F(CopyVerbTest, CopiesIntoANewDirectoryAndMergesOnlyWhenTold) {
  WriteStore(temp / "from", {kAlpha, kBeta});

  ToolRun r = Tool("copy " + From() + " " + To());
  ASSERT_EQ(r.exitCode, 0) << r.err;
  // The company name and its padding fill 45 columns: 22 characters plus 23 spaces here, 16 plus
  // 29 for Beta.
  const std::string alpha = "\"Alpha Pipeline Company\",\"" + std::string(23, ' ') + "Original Vol 1:\",";
  const std::string beta = "\"Beta Gas Company\",\"" + std::string(29, ' ') + "Original Vol 1:\",";
  // The 13 extra characters are the length of "2, 0, 0, 2, 2"; whatever follows on the line is not
  // compared.
  ASSERT_EQ(r.out.substr(0, alpha.size() + 13), alpha + "2, 0, 0, 2, 2");
  EXPECT_NE(r.out.find("\n" + beta + "1, 0, 0, 1, 1, "), std::string::npos) << r.out;
  EXPECT_TRUE(NativeExists(temp / "to/ZPRIME"));
  const std::string log = ReadFileBytes(temp / "to/CopyLog.Txt");
  EXPECT_EQ(log.substr(0, alpha.size()), alpha);
  EXPECT_NE(log.find(" \r\n\"Beta"), std::string::npos);
  EXPECT_EQ(Tool("check " + To()).exitCode, 0);

  // An existing store is not touched without --add or --replace.
  r = Tool("copy " + From() + " " + To());
  EXPECT_EQ(r.exitCode, 3);
  EXPECT_NE(r.err.find("Add to existing file"), std::string::npos) << r.err;

  // Adding the same two sheets again turns the second number from 0 to 2 and the fourth and fifth
  // from 2 to 0. Identical sheets are not false duplicates, so no DupLogs.txt appears.
  r = Tool("copy " + From() + " " + To() + " --add");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_NE(r.out.find(alpha + "2, 2, 0, 0, 0, "), std::string::npos) << r.out;
  EXPECT_FALSE(NativeExists(temp / "to/DupLogs.txt"));
  EXPECT_EQ(Tool("check " + To()).exitCode, 0);

  // Volumes count from 0, so --volume 1 picks Beta alone, and the replaced store no longer lists
  // Alpha.
  r = Tool("copy " + From() + " " + To() + " --replace --volume 1");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.out.find("Alpha"), std::string::npos) << r.out;
  EXPECT_NE(Tool("volumes " + To()).out.find("Beta Gas Company"), std::string::npos);
  EXPECT_EQ(Tool("volumes " + To()).out.find("Alpha"), std::string::npos);
}

TEST_F(CopyVerbTest, SplitStoresAreReadBackAsCompressedStores) {
  WriteStore(temp / "from", {kAlpha, kBeta});
  ToolRun r = Tool("copy " + From() + " " + To() + " --split");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  // Each company's store is named PRIME but holds the compressed files.
  for (const char* code : {"000111", "000222"}) {
    const std::string dir = temp / ("to/" + std::string(code));
    const std::string store = Quote(dir);
    ASSERT_TRUE(NativeExists(dir + "/ZIPHDR")) << code;
    EXPECT_EQ(Tool("check " + store).exitCode, 0) << code;
    // Position 0 requires the listing to begin with this title, not merely to contain it.
    EXPECT_EQ(Tool("sheets " + store + " --volume 0").out.find("Original Sheet No. 1"), 0u) << code;
  }
}

TEST_F(CopyVerbTest, UsageErrors) {
  WriteStore(temp / "from", {kAlpha});
  // Wrong arguments give exit code 2, including a volume number beyond the store's single volume;
  // a source directory that does not exist gives 4 below.
  for (const std::string& args : {"copy " + From(), "copy " + From() + " " + To() + " --volume 3",
                                  "copy " + From() + " " + To() + " --add --replace",
                                  "copy " + From() + " " + To() + " --dockets maybe"})
    EXPECT_EQ(Tool(args).exitCode, 2) << args;
  EXPECT_EQ(Tool("copy " + Quote(temp / "nothing") + " " + To()).exitCode, 4);
}

TEST_F(CopyVerbTest, DocketQuestionsAndFalseDuplicates) {
  // The TO store holds sheets 1 and 2; the FROM store's sheet 1 was filed on another date (a
  // false duplicate), its sheet 2 is newer but under another docket.
  const ToolVolume stored{"Alpha Pipeline Company", "000111",
                          {{"1", "Original Sheet No. 1"}, {"2", "Original Sheet No. 2"}}};
  // Sheet 1 keeps its update date, but its filing date moves from 5 January 1998 to 1 June 1997.
  // Sheet 2 keeps its filing date, and its update date moves from 10 January to 1 February 1998.
  ToolVolume copied = stored;
  copied.sheets[0].filed = Packed(1997, 6, 1);
  copied.sheets[0].docket = "RP97-5-000";
  copied.sheets[1].updated = Packed(1998, 2, 1);
  copied.sheets[1].docket = "RP98-9-000";
  WriteStore(temp / "from", {copied});

  WriteStore(temp / "to", {stored});
  // With no --dockets answer on the command line, the docket mismatch ends the run with exit code
  // 3.
  ToolRun r = Tool("copy " + From() + " " + To() + " --add");
  EXPECT_EQ(r.exitCode, 3);
  EXPECT_NE(r.err.find("does not match dockets"), std::string::npos) << r.err;

  for (const char* answer : {"abort", "ok"}) {
    SCOPED_TRACE(answer);
    WriteStore(temp / "to", {stored});
    r = Tool("copy " + From() + " " + To() + " --add --dockets " + answer);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const bool ok = std::string(answer) == "ok";
    // Only the third number depends on the answer: 1 after ok, 0 after abort. Sheet 1 is logged as
    // a false duplicate either way.
    EXPECT_NE(r.out.find(ok ? "2, 2, 1, 0, 0, " : "2, 2, 0, 0, 0, "), std::string::npos) << r.out;
    const std::string dup = ReadFileBytes(temp / "to/DupLogs.txt");
    EXPECT_EQ(dup.substr(0, 50), "The following tariff sheets are false duplicates\r\n");
    EXPECT_NE(dup.find("      sheet:  Original Sheet No. 1\r\n"), std::string::npos) << dup;
    EXPECT_EQ(Tool("check " + To()).exitCode, 0);
  }
}

}  // namespace
}  // namespace korva::test
