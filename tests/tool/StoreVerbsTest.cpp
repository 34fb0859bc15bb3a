// korvatool volumes, check and repair, run as a program on small stores.

#include <cstdio>
#include <filesystem>
#include <string>

#include "store/StoreBuilder.h"
#include "support/TestSupport.h"
#include "tool/ToolRun.h"

namespace korva::test {
namespace {

// Runs korvatool's volumes, check and repair verbs on stores that a StoreBuilder holds in memory
// and Put writes to a directory under temp. Damage is made by changing the builder's records and
// writing them out under another name, so a store written earlier stays as it was. The repair test
// works in sequence on one directory, check, repair, check, repair, and each step relies on what
// the one before left on disk.
class StoreVerbsTest : public ::testing::Test {
 protected:
  // The arguments go to the shell as one string, so callers quote paths themselves. Standard error
  // is kept, which the test of missing stores reads.
  ToolRun Tool(const std::string& args) { return RunTool(args, temp.Path()); }
  std::string Put(StoreBuilder& b, const std::string& name) {
    std::filesystem::create_directories(temp / name);
    b.WriteTo(temp / name);
    return temp / name;
  }
  TempDir temp;
};

StoreBuilder TwoVolumes() {
  StoreBuilder b;
  PrimeSpec p;
  // The name is stored in a DOS code page, where byte A4 is an n with tilde. The hex escape ends
  // before "ia" because i is not a hex digit.
  p.companyName = "Compa\xA4ia de Gas";
  p.companyCode = "000042";
  b.AddSimpleVolume(p, "ZELD Gas Tariff", {});
  p.companyName = "Acme Gas";
  p.companyCode = "000007";
  // Revision 2 is printed as "Second"; the volume above, which leaves the field alone, is printed
  // as "Original".
  p.volRevNo = 2;
  b.AddSimpleVolume(p, "ZELD Gas Tariff", {});
  return b;
}

TEST_F(StoreVerbsTest, VolumesListsLinesInEachForm) {
  StoreBuilder b = TwoVolumes();
  const std::string dir = Put(b, "store");
  const std::string tail = ":     0 Sheets, -         ";
  // The name fills 46 columns: 8 + 38 here, 15 + 31 below, where the two UTF-8 bytes of the
  // accented letter count as one character. The revision is right-aligned in eight, hence two more
  // blanks before "Second". Acme is added last but listed first, as the verb sorts by name.
  const std::string acme = "Acme Gas" + std::string(38, ' ') + "  Second Vol 1" + tail;
  const std::string compania = "Compa\xC3\xB1ia de Gas" + std::string(31, ' ') + "Original Vol 1" + tail;

  ToolRun plain = Tool("volumes " + Quote(dir));
  EXPECT_EQ(plain.exitCode, 0) << plain.err;
  EXPECT_EQ(plain.out, acme + "\n" + compania + "\n");

  // The argument may be the PRIME file itself instead of its directory. --guru adds the company
  // code to each line.
  ToolRun guru = Tool("volumes --guru " + Quote(dir + "/PRIME"));
  EXPECT_EQ(guru.out, acme + "; 000007\n" + compania + "; 000042\n");

  // --raw leaves out the step to UTF-8 but not the conversion from the stored code page: A4 comes
  // out as the Windows-1252 byte F1.
  ToolRun raw = Tool("volumes --raw " + Quote(dir));
  EXPECT_NE(raw.out.find("Compa\xF1ia"), std::string::npos);
}

TEST_F(StoreVerbsTest, DirectoryPrefersZprime) {
  StoreBuilder plain = TwoVolumes();
  const std::string dir = Put(plain, "both");
  // A builder made with true writes the ZPRIME form, here into the directory that already holds a
  // PRIME. Had the plain store been read, the output would start with "Acme Gas".
  StoreBuilder zipped(true);
  PrimeSpec p;
  p.companyName = "Zipped Gas";
  zipped.AddSimpleVolume(p, "T", {});
  zipped.WriteTo(dir);
  ToolRun r = Tool("volumes " + Quote(dir));
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.out.substr(0, 10), "Zipped Gas");
}

TEST_F(StoreVerbsTest, UsageAndMissingStores) {
  EXPECT_EQ(Tool("volumes").exitCode, 2);
  EXPECT_EQ(Tool("check a b").exitCode, 2);
  ToolRun missing = Tool("volumes " + Quote(temp / "nothing"));
  EXPECT_EQ(missing.exitCode, 4);
  EXPECT_NE(missing.err.find("no PRIME or ZPRIME file"), std::string::npos);
  // A directory that exists but holds no store gives the same exit code as one that does not
  // exist.
  std::filesystem::create_directories(temp / "empty");
  EXPECT_EQ(Tool("check " + Quote(temp / "empty")).exitCode, 4);
}

TEST_F(StoreVerbsTest, CheckReportsSoundAndDamagedStores) {
  StoreBuilder b;
  TextLocation t = b.AddText({"Original Sheet No. 1", "Rates"});
  SheetSpec s;
  s.SetText(t);
  PrimeSpec p;
  p.companyName = "Acme Gas";
  p.companyCode = "000007";
  b.AddSimpleVolume(p, "ZELD Gas Tariff", {s});  // records 0 volume, 1 sheet, 2 end
  const std::string sound = Put(b, "sound");
  ToolRun ok = Tool("check " + Quote(sound));
  EXPECT_EQ(ok.exitCode, 0) << ok.out << ok.err;
  EXPECT_EQ(ok.out, "No damage found: 1 volumes, 1 sheets, 3 chain records checked\n");

  SheetBody body = SheetBody::FromRecord(b.Record(1));
  // The highest record is 2, so 50 points outside the file. The change is made on a decoded copy,
  // which has to be put back into the builder to take effect.
  body.SetDocketRecord(50);
  b.Record(1) = body.ToRecord();
  b.Prime(0).SetSheetCount(4);
  const std::string damaged = Put(b, "damaged");
  ToolRun bad = Tool("check " + Quote(damaged));
  EXPECT_EQ(bad.exitCode, 1);
  // The volume line shows the count from PRIME, 4, not the one sheet the chain holds.
  const std::string line = "Acme Gas" + std::string(38, ' ') + "Original Vol 1:     4 Sheets, 1-1       ; 000007";
  EXPECT_EQ(bad.out, line + ": record 1: docket record 50 is outside the HDR file\n" + line +
                         ": SheetCount is 4 but the chain holds 1 sheets not marked Deleted\n"
                         "2 faults found in 1 volumes, 1 sheets, 3 chain records\n");
}

TEST_F(StoreVerbsTest, RepairMendsWhatAStoppedWriterLeftAndSaysWhatRemains) {
  StoreBuilder b;
  SheetSpec s;
  s.SetText(b.AddText({"Original Sheet No. 1", "Rates"}));
  PrimeSpec p;
  p.companyName = "Acme Gas";
  p.companyCode = "000007";
  b.AddSimpleVolume(p, "ZELD Gas Tariff", {s});  // records 0 volume, 1 sheet, 2 end
  // Records 0 to 2 exist, so the link to 3 points just past the last one, where the next record
  // would have been added.
  b.Record(2) = ContinuationRecord::FromEnd(b.Record(2), 3);  // an import stopped after the link
  b.Prime(0).SetSheetCount(4);                               // and after its PRIME rewrite
  const std::string dir = Put(b, "crashed");
  EXPECT_EQ(Tool("check " + Quote(dir)).exitCode, 1);
  ToolRun r = Tool("repair " + Quote(dir));
  EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
  // Both repair messages carry the volume line with the old count 4, even the one that reports
  // setting it to 1.
  const std::string line = "Acme Gas" + std::string(38, ' ') + "Original Vol 1:     4 Sheets, 1-1       ; 000007";
  EXPECT_EQ(r.out, line + ": record 2: end record restored in place of a continuation to record 3, the end of the HDR file\n" +
                       line + ": SheetCount 4 set to 1, the sheets of its chain not marked Deleted\n"
                              "2 changes; no damage found\n");
  EXPECT_EQ(Tool("check " + Quote(dir)).exitCode, 0);
  // A second run must find nothing to change, which shows that the first one wrote its repairs to
  // disk.
  ToolRun again = Tool("repair " + Quote(dir));
  EXPECT_EQ(again.exitCode, 0);
  EXPECT_EQ(again.out, "0 changes; no damage found\n");

  // A pointer no writer's stop explains stays, and is said.
  SheetBody body = SheetBody::FromRecord(b.Record(1));
  // Repair changed only the files, so the builder still holds the two earlier faults. The new
  // store has three: two are mended and this pointer remains.
  body.SetDocketRecord(50);
  b.Record(1) = body.ToRecord();
  const std::string other = Put(b, "damaged");
  ToolRun left = Tool("repair " + Quote(other));
  EXPECT_EQ(left.exitCode, 1);
  // The first 60 characters are the 46 columns of the name and "Original Vol 1". The sheet count
  // comes after them and is cut off, since repair changes it from 4 to 1.
  EXPECT_NE(left.out.find("not mended: " + line.substr(0, 60)), std::string::npos) << left.out;
  EXPECT_NE(left.out.find("docket record 50 is outside the HDR file\n"), std::string::npos) << left.out;
  EXPECT_NE(left.out.find("2 changes; 1 fault remains\n"), std::string::npos) << left.out;
  EXPECT_NE(Tool("repair --help").out.find("repair STORE"), std::string::npos);
}

}  // namespace
}  // namespace korva::test
