// The exit codes of every korvatool verb over small damaged stores: a verb that met damage never
// reports success (0) nor a question without an answer (3), and a file that cannot be opened is 4.

#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "store/Compression.h"
#include "store/Fields.h"
#include "store/StoreBuilder.h"
#include "support/TestSupport.h"
#include "tool/ToolRun.h"

namespace korva::test {
namespace {

std::string Col(const std::string& text, size_t width) {
  std::string s = text.substr(0, std::min(text.size(), width));
  s.resize(width, ' ');
  return s;
}

// A filing of one more sheet for Beta's volume.
std::string BetaFiling() {
  std::string f = "TF00" + Col("RP98-7-000", 20) + "031598\r\n";
  f += "TF01" + Col("000099", 6) + "031598BETA GAS CO\r\n";
  f += "TF02   1  0ZELD GAS TARIFF VOLUME NO. 1\r\n";
  f += "TF06031598" + std::string(26, ' ') + "040198\r\n";
  f += "TF03" + Col("3", 8) + "  0 0 3P106ORIGINAL SHEET NO. 3\r\n";
  f += "   text of sheet 3\r\n";
  return f;
}

// The store of every row before its damage: Alpha (records 0 volume, 1 and 2 sheets 1 and 2, 3
// end) and Beta (4 volume, 5 sheet 1, 6 end), each sheet's text its title and a line.
StoreBuilder TwoVolumes(bool compressed) {
  StoreBuilder b(compressed);
  auto sheet = [&b](const std::string& no, const std::string& title) {
    SheetSpec s;
    s.sheetNo = PadLeft(no, 8);
    s.filingDate = Packed(1998, 1, 5);
    s.SetText(b.AddText({title, "Rate schedule FT-1"}));
    return s;
  };
  const SheetSpec a1 = sheet("1", "Original Sheet No. 1");
  const SheetSpec a2 = sheet("2", "Original Sheet No. 2");
  const SheetSpec b1 = sheet("1", "Original Sheet No. 1");
  PrimeSpec alpha;
  alpha.companyName = "ALPHA PIPELINE CO";
  alpha.companyCode = "000011";
  b.AddSimpleVolume(alpha, "ZELD GAS TARIFF VOLUME NO. 1", {a1, a2});
  PrimeSpec beta;
  beta.companyName = "BETA GAS CO";
  beta.companyCode = "000099";
  b.AddSimpleVolume(beta, "ZELD GAS TARIFF VOLUME NO. 1", {b1});
  return b;
}

// Replaces record n of the HDR bytes.
void PutRecord(std::vector<uint8_t>& hdr, int32_t n, const HdrRecord& r) {
  std::copy(r.bytes.begin(), r.bytes.end(), hdr.begin() + n * kHdrRecordSize);
}

SheetBody SheetAt(const std::vector<uint8_t>& hdr, int32_t n) {
  HdrRecord r;
  std::copy_n(hdr.begin() + n * kHdrRecordSize, kHdrRecordSize, r.bytes.begin());
  return SheetBody::FromRecord(r);
}

// One damaged store: its kind and what is done to its files after they are written (dir is the
// store's native directory).
struct Damage {
  const char* name;
  bool compressed;
  std::function<void(const std::string& dir)> apply;
};

std::string FileIn(const std::string& dir, const std::string& name) { return dir + "/" + name; }

const std::vector<Damage>& Damages() {
  static const std::vector<Damage> damages = {
      {"sound", false, [](const std::string&) {}},
      {"DBF cut after Alpha's first sheet", false,
       [](const std::string& dir) {
         const std::string dbf = FileIn(dir, "TARDBF");
         std::filesystem::resize_file(dbf, kBlockSize);
       }},
      {"text position 2^31-1", false,
       [](const std::string& dir) {
         auto hdr = StoreBuilder::ReadFile(FileIn(dir, "TARHDR"));
         SheetBody s = SheetAt(hdr, 2);
         s.SetTextPos(INT32_MAX);
         PutRecord(hdr, 2, s.ToRecord());
         StoreBuilder::WriteFile(FileIn(dir, "TARHDR"), hdr);
       }},
      {"Beta's chain without its end record", false,
       [](const std::string& dir) {
         auto hdr = StoreBuilder::ReadFile(FileIn(dir, "TARHDR"));
         hdr.resize(hdr.size() - kHdrRecordSize);
         StoreBuilder::WriteFile(FileIn(dir, "TARHDR"), hdr);
       }},
      {"no volume record where the entries point", false,
       [](const std::string& dir) {
         auto prime = StoreBuilder::ReadFile(FileIn(dir, "PRIME"));
         for (size_t i = 0; i * kPrimeRecordSize < prime.size(); ++i) {
           PrimeEntry e;
           std::copy_n(prime.begin() + i * kPrimeRecordSize, kPrimeRecordSize, e.bytes.begin());
           e.SetFirstRecord(e.FirstRecord() + 1);  // the first sheet record of each volume
           std::copy(e.bytes.begin(), e.bytes.end(), prime.begin() + i * kPrimeRecordSize);
         }
         StoreBuilder::WriteFile(FileIn(dir, "PRIME"), prime);
       }},
      {"a chunk that will not decompress", true,
       [](const std::string& dir) {
         // The literal mode byte of the one chunk is neither 0 nor 1.
         auto dbf = StoreBuilder::ReadFile(FileIn(dir, "ZIPDBF"));
         dbf[kChunkLengthBytes] = 7;
         StoreBuilder::WriteFile(FileIn(dir, "ZIPDBF"), dbf);
       }},
      {"no HDR file", false, [](const std::string& dir) { std::filesystem::remove(FileIn(dir, "TARHDR")); }},
  };
  return damages;
}

class DamagedStoresTest : public ::testing::Test {
 protected:
  // A fresh copy of the damaged store in dir.
  std::string Make(const Damage& d, const std::string& name) {
    const std::string dir = temp / name;
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    StoreBuilder b = TwoVolumes(d.compressed);
    b.WriteTo(dir);
    d.apply(dir);
    return dir;
  }
  TempDir temp;
};

TEST_F(DamagedStoresTest, EveryVerbExitsWithWhatItMet) {
  WriteFileBytes(temp / "beta.asc", BetaFiling());
  // Each verb's command line; STORE stands for the store, OUT for a fresh output path.
  struct Verb {
    const char* name;
    std::string args;
  };
  const std::vector<Verb> verbs = {
      {"volumes", "volumes STORE"},
      {"sheets", "sheets STORE"},
      {"text", "text STORE --volume 0 --record 2"},
      {"records", "records STORE --volume 0"},
      {"check", "check STORE"},
      {"copy", "copy STORE OUT"},
      {"verify", "verify STORE"},
      {"export-db", "export-db STORE OUT"},
      {"export-html", "export-html STORE OUT"},
      {"print-to-file", "print-to-file STORE OUT --add"},
      {"scan", "scan STORE --since 1/1/1990"},
      {"delete-volumes", "delete-volumes STORE --volume 0 --yes"},
      {"delete-sheets", "delete-sheets STORE --volume 0 --yes"},
      {"import", "import " + Quote(temp / "beta.asc") + " STORE --unknown accept"},
      {"search", "search STORE 'rate schedule' --no-index"},
      {"search --index", "search STORE 'rate schedule' --index OUT"},
  };
  // Expected exit codes, one character per verb in the order above; "-" is not compared. A verb
  // exits 0 on a damaged store only when it reads nothing the damage lies in: the volume list
  // (volumes, delete-volumes) reads no chain, scan reads no text, Alpha's own text and records
  // are sound when only Beta's chain is cut, and the import extends Beta, which is sound when
  // only Alpha's sheet 2 points past the text.
  const std::vector<std::string> expected = {
      "0000000000000000",  // sound
      "0111111111001111",  // DBF cut
      "0111111111001011",  // text position
      // The store check does not look for a chain that runs into the end of the file.
      "0100-11111100111",  // Beta's chain
      "0111111111101111",  // no volume record
      "0111111111001111",  // chunk
      "4444444444444444",  // no HDR file
  };
  ASSERT_EQ(expected.size(), Damages().size());
  for (size_t row = 0; row < Damages().size(); ++row) {
    const Damage& d = Damages()[row];
    std::string got;
    for (const Verb& v : verbs) {
      const std::string store = Make(d, "store");
      const std::string out = temp / "out";
      std::filesystem::remove_all(out);
      std::string args = v.args;
      args.replace(args.find("STORE"), 5, Quote(store));
      if (const size_t at = args.find("OUT"); at != std::string::npos) args.replace(at, 3, Quote(out));
      const ToolRun r = RunTool(args, temp.Path());
      got += std::to_string(r.exitCode);
      EXPECT_TRUE(r.exitCode != 3 || row == 0) << d.name << ": " << v.name << "\n" << r.err;
    }
    for (size_t i = 0; i < verbs.size(); ++i)
      if (expected[row][i] == '-') got[i] = '-';
    EXPECT_EQ(got, expected[row]) << d.name;
  }
}

TEST_F(DamagedStoresTest, StoreThatCannotBeWrittenIsAFileNotOpened) {
  // Read-only files in a read-only directory; the superuser writes them all the same, so it runs
  // korvatool as nobody.
  std::string runner;
  if (::geteuid() == 0) {
    if (::access("/usr/bin/setpriv", X_OK) != 0) GTEST_SKIP() << "needs setpriv to drop root";
    runner = "/usr/bin/setpriv --reuid=65534 --regid=65534 --clear-groups";
  }
  const std::string store = Make(Damages()[0], "store");
  for (const auto& entry : std::filesystem::directory_iterator(store))
    ::chmod(entry.path().c_str(), 0444);
  ::chmod(store.c_str(), 0555);
  ::chmod(temp.Path().c_str(), 0755);

  ToolRun r = RunTool("delete-sheets " + Quote(store) + " --volume 0 --yes", temp.Path(), runner);
  EXPECT_EQ(r.exitCode, 4) << r.out << r.err;
  EXPECT_EQ(r.out, "0 sheets marked Deleted\n");
  // A writer first takes the store's lock, whose file cannot be made in a read-only directory:
  // the message names it, and nothing is written.
  EXPECT_NE(r.err.find("Cannot lock the store: "), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("KORVA.LCK"), std::string::npos) << r.err;
  // Reading it is no failure.
  EXPECT_EQ(RunTool("sheets " + Quote(store), temp.Path(), runner).exitCode, 0);
  ::chmod(store.c_str(), 0755);
}

TEST_F(DamagedStoresTest, FailuresAreNamed) {
  // What each damaged store makes korvatool say on its error stream, beside the exit code.
  struct Row {
    size_t damage;     // index in Damages()
    std::string args;  // STORE stands for the store
    std::vector<std::string> said;
  };
  const std::vector<Row> rows = {
      {6, "volumes STORE", {"Error in reading Prime file\n", "korvatool: Cannot open ", "TARHDR: file not found"}},
      {5, "text STORE --volume 0 --record 2",
       {"UNZIP returned error code 2: the compressed sheet text in the DBF file is damaged and "
        "cannot be decompressed; the sheets stored there are not read\n",
        "File seek failed for this sheet\n"}},
      // A verb that would have said it is done says why it does not.
      {2, "print-to-file STORE OUT --add",
       {"File seek failed for this sheet\n",
        "korvatool print-to-file: 2 failures reported above: the store is damaged or could not be "
        "read or written\n"}},
      {3, "export-html STORE OUT",
       {"korvatool export-html: BETA GAS CO" + std::string(35, ' ') +
        "Original Vol 1: the chain ends at the end of the HDR file without an end record\n"}},
      {1, "sheets STORE --volume 0",
       {"korvatool sheets: ALPHA PIPELINE CO" + std::string(29, ' ') +
        "Original Vol 1: sheet 2 revision 0 (HDR record 2): its text cannot be read: Empty Buffer\n"}},
      {4, "verify STORE", {}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.args);
    const std::string store = Make(Damages()[row.damage], "store");
    std::string args = row.args;
    args.replace(args.find("STORE"), 5, Quote(store));
    if (const size_t at = args.find("OUT"); at != std::string::npos) args.replace(at, 3, Quote(temp / "out"));
    const ToolRun r = RunTool(args, temp.Path());
    EXPECT_NE(r.exitCode, 0);
    for (const auto& text : row.said) EXPECT_NE(r.err.find(text), std::string::npos) << r.err;
    if (row.args.rfind("verify", 0) == 0) {
      // The verification list names each volume that cannot be read, with why.
      EXPECT_NE(r.out.find("Bad PRIME file entry. Can't find Volume record\n"), std::string::npos) << r.out;
    }
  }
}

}  // namespace
}  // namespace korva::test
