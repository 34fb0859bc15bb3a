// korvatool's sheet verbs on a small store: sheets, text and records.

#include <cstdio>
#include <string>

#include <gtest/gtest.h>

#include "store/StoreBuilder.h"
#include "support/TestSupport.h"
#include "tool/ToolRun.h"

namespace korva::test {
namespace {

// Runs korvatool's sheets, text and records verbs on a two-volume store and compares exit codes
// and exact output. SetUp fixes the record numbers by the order in which it adds records, and the
// tests use those numbers in options and expected lines, so a record put in earlier shifts them.
// Most tests keep to volume 0, because volume 1 is built with a broken chain. Tool passes each
// word as one quoted argument, so values with blanks need no quoting; standard error is dropped.
ToolRun Tool(const std::vector<std::string>& args) { return RunToolWords(args); }

class SheetVerbsTest : public ::testing::Test {
 protected:
  // Volume 0 (Alpha): an issuer and a docket before two sheets, an issuer no sheet uses. Volume 1
  // (Beta): one sheet, and a chain that runs into the end of the file.
  void SetUp() override {
    StoreBuilder b;
    // The title is stored in lower case but expected as "Original Sheet No. 1", so the verbs
    // capitalise it on output; the body line is printed unchanged.
    auto one = b.AddText({"original sheet no. 1", "first body line"});
    auto two = b.AddText({"Original Sheet No. 2"});
    auto beta = b.AddText({"Original Sheet No. 1", "beta"});
    DocketSpec d;
    // This date is what the --effective and --docket cases test against. The docket number RP95-
    // 12-000 expected in the output is the default of DocketSpec.
    d.effectiveDate = Packed(1995, 3, 1);

    b.AddVolumeRecord("000001", "1", "0", "Tariff A");  // 0
    b.AddIssuer("ann lee");                             // 1
    b.AddDocket(d);                                     // 2
    b.AddIssuer("unused person");                       // 3
    SheetSpec s1;
    s1.SetText(one);
    // Issuer and docket are referred to by record number, so these values must agree with the
    // order of the Add calls above.
    s1.issuerRecord = 1;
    s1.docketRecord = 2;
    b.AddSheet(s1);  // 4
    // The copy keeps issuer 1 and docket 2, so both sheets share them and differ in number, status
    // and text.
    SheetSpec s2 = s1;
    s2.sheetNo = "       2";
    s2.status = 0;  // Superseded
    s2.SetText(two);
    b.AddSheet(s2);  // 5
    b.AddEnd();      // 6
    PrimeSpec alpha;
    alpha.companyName = "Alpha Pipeline";
    alpha.firstRecord = 0;
    b.AddPrime(alpha);

    // Both volumes share one run of record numbers, so Beta starts at 7 and not at 0.
    const int32_t betaFirst = b.AddVolumeRecord("000002", "1", "0", "Tariff B");  // 7
    SheetSpec s3;
    s3.SetText(beta);
    b.AddSheet(s3);  // 8, and no end record
    PrimeSpec betaEntry;
    betaEntry.companyName = "Beta Pipeline";
    betaEntry.companyCode = "000002";
    betaEntry.firstRecord = betaFirst;
    b.AddPrime(betaEntry);
    b.WriteTo(dir_.Path());
  }
  std::string Store() const { return dir_.Path(); }

  TempDir dir_;
};

TEST_F(SheetVerbsTest, SheetsListsTitleLinesThroughTheSelectors) {
  ToolRun all = Tool({"sheets", Store(), "--volume", "0"});
  EXPECT_EQ(all.exitCode, 0);
  EXPECT_EQ(all.out, "Original Sheet No. 1\nOriginal Sheet No. 2\n");

  ToolRun superseded = Tool({"sheets", Store(), "--volume", "0", "--status", "superseded"});
  EXPECT_EQ(superseded.out, "Original Sheet No. 2\n");

  ToolRun range = Tool({"sheets", Store(), "--volume", "0", "--sheets", "2.."});
  EXPECT_EQ(range.out, "Original Sheet No. 2\n");

  // The docket's date, 3/1/1995, lies before the open range. An empty selection is still a success
  // with exit code 0.
  ToolRun dated = Tool({"sheets", Store(), "--volume", "0", "--effective", "1/1/1996.."});
  EXPECT_EQ(dated.exitCode, 0);
  EXPECT_EQ(dated.out, "");

  // The line starts with the record number, 4, and the sheet number in its eight columns; dates
  // that are not set print as "Not supplied". --current leaves out the superseded sheet 5.
  ToolRun longForm = Tool({"sheets", Store(), "--volume", "0", "--long", "--current"});
  EXPECT_EQ(longForm.out,
            "4\t       1\t0\t0\tEffective\t3\tNot supplied\tNot supplied\tRP95- 12-000\t3/1/1995\t"
            "Original Sheet No. 1\n");
}

TEST_F(SheetVerbsTest, SelectorOptionsSetTheCriteria) {
  // Both sheets of volume 0 are portrait rate sheets (type 3), not subject to refund, filed and
  // updated on no date, docket effective 3/1/1995.
  const std::string both = "Original Sheet No. 1\nOriginal Sheet No. 2\n";
  // Values of one kind add up: --portrait with --landscape admits both orientations, --landscape
  // alone drops these portrait sheets. Range ends are included, so 2/1/1995..3/1/1995 still takes
  // 3/1/1995. A sheet filed on no date is selected as if filed on 1/1/1950. --docket compares
  // number and effective date together, so a date one day off matches nothing.
  struct Case {
    std::vector<std::string> options;
    std::string out;
  } cases[] = {
      {{"--landscape"}, ""},
      {{"--portrait", "--landscape"}, both},
      {{"--refund", "yes"}, ""},
      {{"--refund", "no"}, both},
      {{"--type", "4,5"}, ""},
      {{"--type", "3"}, both},
      {{"--sheets", "..1"}, "Original Sheet No. 1\n"},
      {{"--effective", "2/1/1995..3/1/1995"}, both},
      {{"--filed", "1/1/1950..1/1/1950"}, both},
      {{"--docket", "RP95- 12-000        3/1/1995"}, both},
      {{"--docket", "RP95- 12-000        3/2/1995"}, ""},
  };
  for (const auto& c : cases) {
    std::vector<std::string> args = {"sheets", Store(), "--volume", "0"};
    args.insert(args.end(), c.options.begin(), c.options.end());
    ToolRun r = Tool(args);
    EXPECT_EQ(r.exitCode, 0) << c.options[0];
    EXPECT_EQ(r.out, c.out) << c.options[0] << " " << c.options.back();
  }
}

TEST_F(SheetVerbsTest, SheetsOfEveryVolumeReportsTheDamagedOne) {
  // The sheet of the damaged volume is still listed, as the third line; the exit code tells of the
  // damage.
  ToolRun r = Tool({"sheets", Store()});
  EXPECT_EQ(r.exitCode, 1) << "volume 1's chain has no end record";
  EXPECT_EQ(r.out, "Original Sheet No. 1\nOriginal Sheet No. 2\nOriginal Sheet No. 1\n");
}

TEST_F(SheetVerbsTest, UsageAndOpenErrors) {
  // Volumes 0 and 1 exist, so 2 is the first number out of range. Values that cannot be understood
  // give 2 as well, while a store that cannot be opened gives 4.
  EXPECT_EQ(Tool({"sheets", Store(), "--volume", "2"}).exitCode, 2);
  EXPECT_EQ(Tool({"sheets", Store(), "--status", "Lost"}).exitCode, 2);
  EXPECT_EQ(Tool({"sheets", Store(), "--filed", "13/45/1995.."}).exitCode, 2);
  EXPECT_EQ(Tool({"sheets", Store(), "--sheets", "-x..5"}).exitCode, 2);
  EXPECT_EQ(Tool({"sheets", dir_ / "nothing"}).exitCode, 4);
}

TEST_F(SheetVerbsTest, TextPrintsTheSheetsLines) {
  // Record 4 is the first sheet of volume 0. The calls below are well formed but name a record
  // that is no sheet of the given volume, hence exit code 1 and not 2.
  ToolRun r = Tool({"text", Store(), "--volume", "0", "--record", "4"});
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(r.out, "Original Sheet No. 1\nfirst body line\n");
  EXPECT_EQ(Tool({"text", Store(), "--volume", "0", "--record", "2"}).exitCode, 1) << "a docket record";
  EXPECT_EQ(Tool({"text", Store(), "--volume", "1", "--record", "4"}).exitCode, 1) << "another volume";
}

TEST_F(SheetVerbsTest, RecordsListsTheChain) {
  // In a sheet's line, 5:1 and 6:2 point to issuer record 1 and docket record 2. The asterisk
  // marks records that a sheet refers to: issuer 1 has it, the unused issuer 3 does not.
  ToolRun r = Tool({"records", Store(), "--volume", "0"});
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(r.out,
            "0:0 000001 Tariff A\n"
            "5:*1 Ann Lee\n"
            "6:*2 RP95- 12-000       Not supplied Not supplied 3/1/1995 Not supplied  \n"
            "5: 3 Unused Person\n"
            "1: 4 0 0 1 5:1 6:2 Original Sheet No. 1\n"
            "1: 5 1 0 1 5:1 6:2 Original Sheet No. 2\n"
            "8: 6\n");

  // Together the options leave out superseded sheet 5 and unused issuer 3. Issuer 1 and docket 2
  // stay because sheet 4 still refers to them, and the remaining records keep their numbers.
  ToolRun eliminated = Tool({"records", Store(), "--volume", "0", "--eliminate", "--current"});
  EXPECT_EQ(eliminated.out,
            "0:0 000001 Tariff A\n"
            "5:*1 Ann Lee\n"
            "6:*2 RP95- 12-000       Not supplied Not supplied 3/1/1995 Not supplied  \n"
            "1: 4 0 0 1 5:1 6:2 Original Sheet No. 1\n"
            "8: 6\n");
}

}  // namespace
}  // namespace korva::test
