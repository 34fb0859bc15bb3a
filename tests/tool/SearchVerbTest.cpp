// korvatool search: its hit lines and exit codes, with the index in the cache directory, with a
// named index file and without an index.
#include <algorithm>
#include <filesystem>
#include <utility>
#include <vector>
#include <string>

#include <gtest/gtest.h>

#include "store/StoreBuilder.h"
#include "support/TestSupport.h"
#include "tool/ToolRun.h"

namespace korva::test {
namespace {

// Runs korvatool's search verb on a store in a temporary directory and compares its hit lines with
// and without a word index. The cache directory is redirected into the same temporary directory,
// so an index written by one search is there for the next and the user's own cache is not touched.
// Two tests search the store that SetUp builds record by record; the last makes its own through
// the import verb, since it checks that an existing index follows a changed store.
class SearchVerbTest : public ::testing::Test {
 protected:
  void SetUp() override {
    StoreBuilder b;
    // AddText returns the location that SetText puts into a sheet, so the texts are added before
    // the sheets that use them.
    auto one = b.AddText({"Original Sheet No. 1", "CORPORATE RATE", "nothing"});
    auto two = b.AddText({"Original Sheet No. 2", "Firm", "transportation rate"});
    b.AddVolumeRecord("000001", "1", "0", "Tariff A");
    SheetSpec s1;
    s1.SetText(one);
    b.AddSheet(s1);
    SheetSpec s2;
    // The sheet number is right-aligned in eight columns.
    s2.sheetNo = "       2";
    s2.SetText(two);
    b.AddSheet(s2);
    b.AddEnd();
    PrimeSpec alpha;
    alpha.companyName = "Alpha Pipeline";
    // Record 0 is the volume record added above; the chain runs from there through the two sheets
    // to the end record.
    alpha.firstRecord = 0;
    b.AddPrime(alpha);
    std::filesystem::create_directories(dir_.Path() + "/store");
    b.WriteTo(dir_.Path() + "/store");
  }
  ToolRun Search(const std::string& options) {
    // The options go into the shell command as they are, so a caller quotes a query of several
    // words itself. RunTool is not used because it has no way to set the cache directory.
    return RunCommand("env -u KORVA_DRIVES XDG_CACHE_HOME=" + Quote(dir_.Path() + "/cache") + " " +
                          Quote(KORVATOOL_PATH) + " search " + Quote(dir_.Path() + "/store") + " " + options +
                          " 2>" + Quote(dir_.Path() + "/stderr.txt"),
                      dir_.Path() + "/stderr.txt");
  }
  TempDir dir_;
};

TEST_F(SearchVerbTest, PrintsOneLinePerHitWithAndWithoutTheIndex) {
  const ToolRun indexed = Search("rate");
  EXPECT_EQ(indexed.exitCode, 0) << indexed.err;
  // The volume label is taken from the output itself and then expected on both lines, so the test
  // fixes the company name in it but not its whole layout.
  const std::string volume = indexed.out.substr(0, indexed.out.find('\t'));
  EXPECT_NE(volume.find("Alpha Pipeline"), std::string::npos);
  EXPECT_EQ(indexed.out, volume + "\tOriginal Sheet No. 1\t2\tCORPORATE RATE\n" + volume +
                             "\tOriginal Sheet No. 2\t3\ttransportation rate\n");
  // The index went to the cache directory, one file for the store.
  size_t files = 0;
  for (const auto& e : std::filesystem::directory_iterator(dir_.Path() + "/cache/winkorva"))
    files += e.path().extension() == ".words";
  EXPECT_EQ(files, 1u);

  EXPECT_EQ(Search("rate --no-index").out, indexed.out);
  EXPECT_EQ(Search("rate --index " + Quote(dir_.Path() + "/other.words")).out, indexed.out);
  EXPECT_TRUE(std::filesystem::exists(dir_.Path() + "/other.words"));

  const ToolRun across = Search("'firm transportation' --volume 0");
  EXPECT_EQ(across.out, volume + "\tOriginal Sheet No. 2\t2\tFirm\n");
}

TEST_F(SearchVerbTest, ExitsOneWithoutHitsAndTwoOnAWrongCommandLine) {
  // "pipeline" occurs in the company name but in no sheet's text, and "corpo" is only the
  // beginning of a word; neither counts as a hit.
  for (const char* options : {"pipeline", "corpo", "'' --no-index"}) {
    SCOPED_TRACE(options);
    const ToolRun r = Search(options);
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.out, "");
  }
  // The store has volume 0 alone, so 5 is out of range; the two index options below contradict
  // each other. Both are usage errors, unlike a search that finds nothing.
  EXPECT_EQ(Search("rate --volume 5").exitCode, 2);
  EXPECT_EQ(Search("rate --no-index --index x").exitCode, 2);
}

// Cuts or pads text to exactly width characters, as Col("1", 8) gives "1" and seven blanks. The
// fields of a filing line follow each other without separators, so a field of another length would
// shift those after it.
std::string Col(const std::string& text, size_t width) {
  std::string s = text.substr(0, std::min(text.size(), width));
  s.resize(width, ' ');
  return s;
}

// A filing of one company with one volume: each sheet a title and one text line.
std::string Filing(const std::string& code, const std::string& company,
                   const std::vector<std::pair<std::string, std::string>>& sheets) {
  std::string f = "TF00" + Col("RP96-1-000", 20) + "031596\r\n";
  f += "TF01" + Col(code, 6) + "031596" + company + "\r\n";
  f += "TF02   1  0ZELD GAS TARIFF VOLUME NO. 1\r\n";
  f += "TF06031596" + std::string(26, ' ') + "040196\r\n";
  int n = 0;
  for (const auto& [title, text] : sheets) {
    // Numbering restarts at 1 in each filing and does not look at the title: the sheet titled "NO.
    // 2" in b2.asc carries number 1.
    f += "TF03" + Col(std::to_string(++n), 8) + "  0 0 3P106" + title + "\r\n";
    f += text + "\r\n";
  }
  return f;
}

// The index follows imports: a volume an import extends gets its new sheets found, through the
// index as without it.
TEST_F(SearchVerbTest, TheIndexFollowsAnImportIntoTheStore) {
  const std::string store = dir_.Path() + "/imported";
  auto import = [&](const std::string& name, const std::string& filing) {
    WriteFileBytes(dir_.Path() + "/" + name, filing);
    const ToolRun r = RunTool("import " + Quote(dir_.Path() + "/" + name) + " " + Quote(store) + " --unknown accept",
                              dir_.Path());
    // A failed ASSERT_EQ returns from the lambda only; the test itself goes on with the next
    // statement.
    ASSERT_EQ(r.exitCode, 0) << r.err;
  };
  import("a.asc", Filing("000011", "ALPHA PIPELINE CO", {{"ORIGINAL SHEET NO. 1", "firm storage service"}}));
  import("b.asc", Filing("000022", "BETA GAS CO", {{"ORIGINAL SHEET NO. 1", "interruptible transportation"}}));
  // Does what Search does, but on the imported store, with the same cache directory for each call.
  auto search = [&](const std::string& options) {
    return RunCommand("env -u KORVA_DRIVES XDG_CACHE_HOME=" + Quote(dir_.Path() + "/cache") + " " +
                          Quote(KORVATOOL_PATH) + " search " + Quote(store) + " " + options + " 2>" +
                          Quote(dir_.Path() + "/stderr.txt"),
                      dir_.Path() + "/stderr.txt");
  };
  // Both words are in the store, but in sheets of different companies, so there is no hit yet.
  // This search has to come before the next import: it leaves an index of the old state, without
  // which the search after the import would prove nothing about following.
  EXPECT_EQ(search("'interruptible storage'").exitCode, 1);
  import("b2.asc", Filing("000022", "BETA GAS CO", {{"ORIGINAL SHEET NO. 2", "Interruptible Storage Service"}}));
  const ToolRun indexed = search("'interruptible storage'");
  EXPECT_EQ(indexed.exitCode, 0) << indexed.err;
  // The filing gives the company and title in capitals; they come back in mixed case.
  EXPECT_NE(indexed.out.find("Beta Gas Co"), std::string::npos) << indexed.out;
  EXPECT_NE(indexed.out.find("\tOriginal Sheet No. 2\t3\tInterruptible Storage Service\n"), std::string::npos)
      << indexed.out;  // the import stores a line of blanks under the title
  EXPECT_EQ(search("'interruptible storage' --no-index").out, indexed.out);
}

}  // namespace
}  // namespace korva::test
