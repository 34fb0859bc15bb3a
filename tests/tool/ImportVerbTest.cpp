// korvatool import, run as a program.

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "store/StoreBuilder.h"
#include "support/TestSupport.h"
#include "tool/ToolRun.h"

namespace korva::test {
namespace {

// Runs the import verb of korvatool on filings built in memory and judges each run by its exit
// code, its output, its log and the store it leaves. Filing lays out fixed-column records with
// Col, Put saves them under the fixture's temp directory, and Tool runs the program there. Later
// runs of a test reuse the store paths and files of earlier ones, so the order within a test
// matters. The resulting stores are then read back through the volumes, sheets and check verbs.
std::string Col(const std::string& text, size_t width) {
  // Longer text is cut, shorter text is filled with blanks: "000099" at width 6 stays as it is,
  // "1" at width 8 gains seven blanks. A field of another width would shift the columns after it.
  std::string s = text.substr(0, std::min(text.size(), width));
  s.resize(width, ' ');
  return s;
}

// A filing of one company with one volume and the given sheet titles (each with a text line).
std::string Filing(const std::string& docket, const std::string& company, const std::vector<std::string>& titles) {
  std::string f = "TF00" + Col(docket, 20) + "031596\r\n";
  f += "TF01" + Col("000099", 6) + "031596" + company + "\r\n";
  f += "TF02   1  0ZELD GAS TARIFF VOLUME NO. 1\r\n";
  f += "TF06031596" + std::string(26, ' ') + "040196\r\n";
  int n = 0;
  for (const auto& t : titles) {
    // The record's number comes from the position in the list, not from the title, so a title can
    // disagree with it.
    f += "TF03" + Col(std::to_string(++n), 8) + "  0 0 3P106" + t + "\r\n";
    f += "   text of " + t + "\r\n";
  }
  return f;
}

class ImportVerbTest : public ::testing::Test {
 protected:
  ToolRun Tool(const std::string& args) { return RunTool(args, temp.Path()); }
  // The path comes back already quoted for a command line, so it does not suit calls that open the
  // file.
  std::string Put(const std::string& name, const std::string& bytes) {
    WriteFileBytes(temp / name, bytes);
    return Quote(temp / name);
  }
  TempDir temp;
};

TEST_F(ImportVerbTest, ImportsIntoADirectoryAndExtendsItsStoreLater) {
  // The two records are numbered 1 and 2 but share a title, so the duplicate reported below is
  // found by title.
  const std::string first = Put("one.asc", Filing("RP96-1-000", "ALPHA PIPELINE CO",
                                                  {"ORIGINAL SHEET NO. 1", "ORIGINAL SHEET NO. 1"}));
  const std::string store = Quote(temp / "store");
  ToolRun r = Tool("import " + first + " " + store + " --unknown accept");
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_NE(r.out.find("   Duplicate Sheet in input: Original Sheet No. 1\n"), std::string::npos) << r.out;
  EXPECT_TRUE(NativeExists(temp / "store/PRIME"));
  EXPECT_TRUE(NativeExists(temp / "store/TARDBF"));

  // Sheet 1 is already in the store under another docket and counts as a duplicate; only sheet 2
  // is added, which gives the two sheets expected below.
  const std::string second = Put("two.asc", Filing("RP96-2-000", "ALPHA PIPELINE CO",
                                                   {"ORIGINAL SHEET NO. 1", "ORIGINAL SHEET NO. 2"}));
  r = Tool("import " + second + " " + store + " --unknown accept");
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_NE(r.out.find("Duplicate Sheet on Disk: Original Sheet No. 1"), std::string::npos) << r.out;
  r = Tool("volumes " + store);
  EXPECT_NE(r.out.find("     2 Sheets, 1-2"), std::string::npos) << r.out;
  EXPECT_EQ(Tool("check " + store).exitCode, 0);
}

TEST_F(ImportVerbTest, AnswersTheQuestionsFromItsOptions) {
  // A verifier that knows the company under a longer name, and a filing without docket.
  StoreBuilder verifier(true);
  PrimeSpec p;
  p.companyName = "NORTHERN PLAINS GAS TRANSMISSION";
  p.companyCode = "000001";
  verifier.AddPrime(p);
  std::filesystem::create_directories(temp / "verifier");
  verifier.WriteTo(temp / "verifier");
  // An empty docket becomes 20 blanks, which leaves the docket for --docket to supply.
  const std::string filing = Put("f.asc", Filing("", "NORTHERN PLAINS GAS PIPELINE", {"ORIGINAL SHEET NO. 1"}));
  const std::string store = Quote(temp / "z/ZPRIME");
  const std::string logFile = temp / "errors.log";

  // The filing date is read as month, day, year: 070197 is listed as 7/1/1997. The code 000001
  // must replace the filing's own 000099.
  ToolRun r = Tool("import " + filing + " " + store + " --verifier " + Quote(temp / "verifier") +
                   " --near-match yes --docket RP97-5-000 --filing-date 070197 --log " + Quote(logFile));
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.out, "");
  EXPECT_TRUE(NativeExists(temp / "z/ZIPDBF")) << "a ZPRIME target makes a compressed store";
  r = Tool("volumes --guru " + store);
  EXPECT_NE(r.out.find("; 000001"), std::string::npos) << "the verifier's code: " << r.out;
  r = Tool("sheets --long " + store);
  EXPECT_NE(r.out.find("RP97-  5-000"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("7/1/1997"), std::string::npos) << r.out;
  EXPECT_EQ(Tool("check " + store).exitCode, 0);

  // A log is written with CR LF line ends.
  const std::string bad = Put("bad.asc", Filing("RP96-1-000", "ALPHA PIPELINE CO", {"ORIGINAL SHEET NO. 7"}) +
                                             "TF0X\r\n");
  // The only title says sheet 7 while its record says 1, and an unknown TF0X record follows; the
  // mismatch is logged and the run still exits 0.
  r = Tool("import " + bad + " " + Quote(temp / "other") + " --unknown accept --log " + Quote(logFile));
  EXPECT_EQ(r.exitCode, 0) << r.err;
  const std::string log = ReadFileBytes(logFile);
  EXPECT_NE(log.find("\r\nOriginal Sheet No. 7\r\n1 does not match Original Sheet No. 7\r\n"), std::string::npos) << log;
  EXPECT_EQ(log.substr(log.size() - 2), "\r\n");
}

TEST_F(ImportVerbTest, ExitCodesTellWhatWentWrong) {
  const std::string filing = Put("f.asc", Filing("RP96-1-000", "ALPHA PIPELINE CO", {"ORIGINAL SHEET NO. 1"}));
  const std::string store = Quote(temp / "store");
  ToolRun r = Tool("import " + Quote(temp / "missing.asc") + " " + store + " --unknown accept");
  EXPECT_EQ(r.exitCode, 4);
  EXPECT_NE(r.err.find("missing.asc not found, try again"), std::string::npos) << r.err;

  WriteFileBytes(temp / "plainfile", "x");
  // A regular file stands where a parent directory is needed, so the store directory cannot be
  // created.
  r = Tool("import " + filing + " " + Quote(temp / "plainfile/sub") + " --unknown accept");
  EXPECT_EQ(r.exitCode, 4) << r.err;

  r = Tool("import " + filing + " " + store);
  EXPECT_EQ(r.exitCode, 3) << "an unknown company and no --unknown";
  EXPECT_NE(r.err.find("Alpha Pipeline Co"), std::string::npos) << r.err;

  EXPECT_EQ(Tool("import " + filing + " " + store + " --unknown maybe").exitCode, 2);
  EXPECT_EQ(Tool("import " + filing + " " + store + " --docket X").exitCode, 2);

  // Rejecting the company is an answer, unlike the missing option above, so the run exits 0
  // instead of 3.
  r = Tool("import " + filing + " " + store + " --unknown reject");
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(Tool("check " + store).exitCode, 0);

  // The 32,768th sheet of a volume is refused: named in the log, counted, and no success.
  std::vector<std::string> titles;
  // One title more than the limit: 1 to 32767 fit, and number 32768 is the single sheet refused.
  for (int n = 1; n <= 32768; ++n) titles.push_back("ORIGINAL SHEET NO. " + std::to_string(n));
  const std::string full = Put("full.asc", Filing("RP96-2-000", "ALPHA PIPELINE CO", titles));
  r = Tool("import " + full + " " + Quote(temp / "full") + " --unknown accept");
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(r.err.find("korvatool import: 1 sheets refused: a volume holds at most 32767 sheets\n"),
            std::string::npos)
      << r.err;
  EXPECT_NE(r.out.find("   Volume holds 32,767 sheets, refused: Original Sheet No. 32768\n"), std::string::npos);
  // Exit code 1 does not mean that nothing was written: the sheets below the limit are kept in a
  // store that passes the check.
  r = Tool("check " + Quote(temp / "full"));
  EXPECT_EQ(r.exitCode, 0) << r.out;
  EXPECT_NE(r.out.find("32767 sheets"), std::string::npos) << r.out;
}

}  // namespace
}  // namespace korva::test
