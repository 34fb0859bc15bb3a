// An import of many volumes keeps the store's volume list in memory: it reads the PRIME file once
// when it opens the store and once under the writer lock, and writes it whole in one write at the
// end (and while it runs at most once a PrimeRewriteInterval). A run killed before that write
// leaves its new volumes unreachable and the extended ones short of their new sheets, which
// check reports and repair mends.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <map>
#include <string>
#include <vector>

#include "ImportHarness.h"
#include "store/Cluster.h"
#include "store/StoreCheck.h"
#include "store/StoreRepair.h"

namespace korva::test {
namespace {

// A filing of one volume for each of the companies first..last, two sheets each, numbered
// sheet and sheet + 1.
Lines Companies(int first, int last, int sheet = 1) {
  Lines f = {TF00("RP98-1-000", "031596")};
  for (int c = first; c <= last; ++c) {
    const std::string no = std::to_string(c);
    f.push_back(TF01(std::string(6 - no.size(), '0') + no, "COMPANY " + no + " GAS CO"));
    f.push_back(TF02("   1", "  0", "ZELD GAS TARIFF ORIGINAL VOLUME NO. 1"));
    f.push_back(TF05("JOHN Q. PUBLIC, VICE PRESIDENT"));
    f.push_back(TF06("031596", "      ", "", "040196"));
    for (const std::string& s : {std::to_string(sheet), std::to_string(sheet + 1)}) {
      f.push_back(TF03(std::string(8 - s.size(), ' ') + s, "  0", "ORIGINAL SHEET NO. " + s));
      f.push_back("Rate schedule " + no + " " + s);
    }
  }
  return f;
}

class ManyVolumesTest : public ImportTest {
 protected:
  // Imports the filing into the store in storeDir with the given PRIME rewrite interval; answers
  // the times the store read its PRIME file.
  int ImportWith(const Lines& filing, bool compressed, std::chrono::milliseconds interval) {
    std::string bytes;
    for (const auto& l : filing) bytes += l + "\r\n";
    ctx.Write(kFilingPath, bytes);
    AppContext& app = ctx.App();
    auto store = std::make_unique<TFileCluster>(app, compressed);
    store->SetPrimeRewriteInterval(interval);
    TFileCluster* kept = store.get();
    app.shell.AddToExisting = true;
    EXPECT_TRUE(store->Open(Prime(compressed), true, ExistingStore::Add));
    SheetItems sheetList;
    AnsweringVerifyView view(unknown);
    FixedDocketAnswer docket(docketAnswer);
    TAddSheets window(app, sheetList, view, docket, TVerifyDlg::kDefaultVerifierDir);
    int reads = -1;
    window.OnShowVolumes = [&](TFileCluster& s) {
      if (&s == kept) reads = s.PrimeReads();
    };
    EXPECT_TRUE(window.ImportFiling(std::move(store), kFilingPath));
    return reads;
  }
  std::string Prime(bool compressed) const { return storeDir + (compressed ? "ZPRIME" : "PRIME"); }
  std::vector<StoreFault> Faults(bool compressed) {
    TFileCluster store(ctx.App(), compressed);
    EXPECT_TRUE(store.Open(Prime(compressed), false));
    return CheckStore(store).faults;
  }
};

TEST_F(ManyVolumesTest, AnImportOfManyVolumesReadsThePrimeFileTwiceAndWritesItOnceAtTheEnd) {
  for (const bool compressed : {false, true}) {
    SCOPED_TRACE(compressed ? "compressed" : "plain");
    // Twenty stored companies, then a filing that extends them and adds forty more.
    storeDir = compressed ? "L:\\MANYZ\\" : "L:\\MANY\\";
    ImportWith(Companies(1, 20), compressed, std::chrono::hours(1));
    int primeWrites = 0, primeRenames = 0;
    ctx.fs.FaultSeam = [&](const FileOperation& op) {
      const bool prime = op.pathText.find(compressed ? "ZPRIME" : "PRIME") != std::string::npos;
      if (prime && op.kind == FileOperation::kWrite) ++primeWrites;
      if (prime && op.kind == FileOperation::kRename) ++primeRenames;
      return FileFault{};
    };
    const Lines filing = Companies(1, 60, 3);
    // Seen at the last volume set up: the reads of Open and of BeginWriting, none per volume.
    EXPECT_EQ(ImportWith(filing, compressed, std::chrono::hours(1)), 2);
    ctx.fs.FaultSeam = nullptr;
    EXPECT_EQ(primeRenames, 1);
    EXPECT_EQ(primeWrites, 1) << "the PRIME file is written in one write";
    ExpectSound(compressed);
    const auto volumes = Volumes(compressed);
    ASSERT_EQ(volumes.size(), 60u);
    for (const auto& v : volumes) {
      const size_t expected = v.entry.CompanyCode() <= "000020" ? 4u : 2u;
      EXPECT_EQ(v.sheets.size(), expected) << v.line;
      EXPECT_EQ(v.entry.SheetCount(), expected) << v.line;
    }

    // Written at every volume, the store is the same byte for byte.
    const std::string heldBack = ctx.Read(Prime(compressed));
    storeDir = compressed ? "L:\\EACHZ\\" : "L:\\EACH\\";
    ImportWith(Companies(1, 20), compressed, std::chrono::milliseconds(0));
    ImportWith(filing, compressed, std::chrono::milliseconds(0));
    EXPECT_EQ(ctx.Read(Prime(compressed)), heldBack);
  }
}

// The records and texts of a run's segments are flushed to disk together, once before the PRIME
// write that names them, and the links of extended volumes are written after that flush and
// flushed before the PRIME file. Whatever the interval, no PRIME file is renamed into place while
// an HDR or DBF write is not yet on disk.
TEST_F(ManyVolumesTest, EveryPrimeWriteFindsTheRecordsAndTextsItNamesOnDisk) {
  struct Case {
    bool compressed;
    std::chrono::milliseconds interval;
  };
  const Case cases[] = {{false, std::chrono::hours(1)},
                        {true, std::chrono::hours(1)},
                        {false, std::chrono::milliseconds(0)},
                        {true, std::chrono::milliseconds(0)}};
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.compressed ? "compressed" : "plain") + ", interval " +
                 std::to_string(c.interval.count()) + " ms");
    storeDir = "L:\\SYNC" + std::to_string(n++) + "\\";
    ImportWith(Companies(1, 20), c.compressed, c.interval);
    std::map<std::string, bool> unflushed;  // "HDR" / "DBF": written since the last flush
    std::map<std::string, int> flushes;
    int renames = 0;
    ctx.fs.FaultSeam = [&](const FileOperation& op) {
      for (const char* kind : {"HDR", "DBF"}) {
        if (op.pathText.find(kind) == std::string::npos) continue;
        if (op.kind == FileOperation::kWrite) unflushed[kind] = true;
        if (op.kind == FileOperation::kSync) unflushed[kind] = false, ++flushes[kind];
      }
      if (op.kind == FileOperation::kRename && op.pathText.find("PRIME") != std::string::npos) {
        ++renames;
        EXPECT_FALSE(unflushed["HDR"]) << "PRIME write " << renames << " names records not on disk";
        EXPECT_FALSE(unflushed["DBF"]) << "PRIME write " << renames << " names texts not on disk";
      }
      return FileFault{};
    };
    // Forty new volumes only: with the PRIME file written at the end, one flush of each file.
    ImportWith(Companies(21, 60), c.compressed, c.interval);
    if (c.interval > std::chrono::seconds(1)) {
      EXPECT_EQ(renames, 1);
      EXPECT_EQ(flushes["HDR"], 1);
      EXPECT_EQ(flushes["DBF"], 1);
    }
    // Twenty volumes extended and twenty more new ones: the links wait for the PRIME write too,
    // written after the segments' flush and flushed themselves before the PRIME file.
    // A second filing in the run extends ten of them again, from the links held in memory.
    flushes.clear();
    renames = 0;
    Lines twice = Companies(1, 40, 3);
    for (auto& l : Companies(1, 10, 5)) twice.push_back(std::move(l));
    ImportWith(twice, c.compressed, c.interval);
    ctx.fs.FaultSeam = nullptr;
    if (c.interval > std::chrono::seconds(1)) {
      EXPECT_EQ(renames, 1);
      EXPECT_EQ(flushes["HDR"], 2);
      EXPECT_EQ(flushes["DBF"], 1);
    }
    ExpectSound(c.compressed);
    const auto volumes = Volumes(c.compressed);
    ASSERT_EQ(volumes.size(), 60u);
    for (const auto& v : volumes) {
      const size_t expected = v.entry.CompanyCode() <= "000010" ? 6u : v.entry.CompanyCode() <= "000040" ? 4u : 2u;
      EXPECT_EQ(v.entry.SheetCount(), expected) << v.line;
      EXPECT_EQ(v.sheets.size(), expected) << v.line;
    }
  }
}

TEST_F(ManyVolumesTest, AKillBeforeThePrimeRewriteLeavesShortCountsThatRepairMends) {
  const bool compressed = false;
  storeDir = "L:\\KILLED\\";
  ImportWith(Companies(1, 10), compressed, std::chrono::hours(1));
  const std::string oldPrime = ctx.Read(Prime(compressed));

  // Every volume of the run is linked or written when the run is killed just before its PRIME
  // file is renamed into place.
  fflush(nullptr);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ctx.fs.FaultSeam = [&](const FileOperation& op) {
      if (op.kind == FileOperation::kRename && op.pathText.find("PRIME") != std::string::npos) raise(SIGKILL);
      return FileFault{};
    };
    ImportWith(Companies(1, 30, 3), compressed, std::chrono::hours(1));
    _exit(0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the run was not killed";

  // The PRIME file is the old one: the twenty new volumes are unreachable records, each of the
  // ten extended volumes reads its four sheets and counts two, and the new file is left beside.
  EXPECT_EQ(ctx.Read(Prime(compressed)), oldPrime);
  const auto read = Volumes(compressed);
  ASSERT_EQ(read.size(), 10u);
  for (const auto& v : read) {
    EXPECT_EQ(v.sheets.size(), 4u) << v.line;
    EXPECT_EQ(v.entry.SheetCount(), 2u) << v.line;
  }
  int shortCounts = 0;
  for (const auto& f : Faults(compressed)) {
    const bool count = f.text.rfind("SheetCount is ", 0) == 0;
    shortCounts += count;
    EXPECT_TRUE(count || f.text.rfind("temporary PRIME file ", 0) == 0) << FaultLine(f);
  }
  EXPECT_EQ(shortCounts, 10);

  // Repair recounts them; the check then finds nothing.
  {
    TFileCluster store(ctx.App(), compressed);
    ASSERT_TRUE(store.Open(Prime(compressed), false));
    const StoreRepairResult repaired = RepairStore(store);
    EXPECT_TRUE(repaired.failure.empty()) << repaired.failure;
  }
  for (const auto& f : Faults(compressed)) ADD_FAILURE() << "after repair: " << FaultLine(f);
  for (const auto& v : Volumes(compressed)) EXPECT_EQ(v.entry.SheetCount(), 4u) << v.line;
}

}  // namespace
}  // namespace korva::test
