// Copy runs: volumes copied into a new store and merged into a store that has them (the
// replacement decision, the docket check, false duplicates, sheet number 0), the copy log, split
// stores, Enough!, and copies killed midway.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "copy/CopyHdr.h"
#include "copy/CopyRun.h"
#include "copy/Edoppels.h"
#include "copy/Runs.h"
#include "desk/SheetListPort.h"
#include "platform/StoreLock.h"
#include "platform/TextLines.h"
#include "desk/AppContext.h"
#include "store/Cluster.h"
#include "store/Fields.h"
#include "store/StoreBuilder.h"
#include "store/StoreCheck.h"
#include "store/TextReader.h"
#include "support/TestSupport.h"

namespace korva::test {
namespace {

const uint16_t kFiledA = Packed(1997, 11, 3);
const uint16_t kFiledB = Packed(1998, 1, 5);
const uint16_t kOld = Packed(1998, 1, 10);
const uint16_t kNew = Packed(1998, 2, 20);

// One sheet as a test writes it: its text is its title line and its body lines.
struct TestSheet {
  std::string sheetNo = "1";
  std::string title = "Original Sheet No. 1";
  std::vector<std::string> body = {"Rate schedule FT-1", "Reservation charge   $4.2100"};
  uint16_t filed = kFiledB;
  uint16_t updated = kOld;
  uint8_t status = 3;                   // Effective
  std::string docket = "RP98-1-000";    // "" = no docket record
  uint16_t effective = Packed(1998, 2, 1);  // the docket's effective date
  std::string issuer = "John Doe, President";  // "" = no issuer record
  bool lostText = false;                       // the record points past the stored text
  bool ownDocket = false;  // a docket record of its own, even when an equal one is there
};

struct TestVolume {
  PrimeSpec prime;
  std::string name = "ZELD Gas Tariff";
  std::vector<TestSheet> sheets;
};

TestVolume Volume(const std::string& company, const std::string& code, std::vector<TestSheet> sheets,
                  const std::string& volId = "1") {
  TestVolume v;
  v.prime.companyName = company;
  v.prime.companyCode = code;
  v.prime.volId = volId;
  v.sheets = std::move(sheets);
  return v;
}

// A docket as the docket entries show it.
std::string Dkt(const std::string& docket) {
  DocketSpec d;
  d.docket = docket;
  return DocketText(d.Body());
}

TestSheet Sheet(const std::string& no, const std::string& title) {
  TestSheet s;
  s.sheetNo = no;
  s.title = title;
  s.body = {"Text of " + title, "Rate   $1." + no};
  return s;
}

// Writes a store of either kind into the directory named by dirText: per volume its volume
// record, its issuer and docket records (one per distinct issuer, per distinct docket and
// effective date), its sheets and its end record.
void WriteStore(TestContext& ctx, const std::string& dirText, bool compressed,
                const std::vector<TestVolume>& volumes) {
  StoreBuilder b(compressed);
  for (const auto& v : volumes) {
    std::vector<TextLocation> texts;
    for (const auto& s : v.sheets) {
      std::vector<std::string> lines{s.title};
      lines.insert(lines.end(), s.body.begin(), s.body.end());
      texts.push_back(b.AddText(lines));
    }
    const int32_t first = b.AddVolumeRecord(v.prime.companyCode, v.prime.volId,
                                            std::to_string(v.prime.volRevNo), v.name);
    std::map<std::string, int32_t> issuers;
    // Dockets by docket, effective date and, for a sheet with a docket record of its own, the
    // sheet's index (else -1).
    std::map<std::tuple<std::string, uint16_t, int>, int32_t> dockets;
    auto docketKey = [&](size_t i) {
      const TestSheet& s = v.sheets[i];
      return std::make_tuple(s.docket, s.effective, s.ownDocket ? static_cast<int>(i) : -1);
    };
    for (const auto& s : v.sheets)
      if (!s.issuer.empty() && !issuers.count(s.issuer)) issuers[s.issuer] = b.AddIssuer(s.issuer);
    for (size_t i = 0; i < v.sheets.size(); ++i) {
      const TestSheet& s = v.sheets[i];
      if (s.docket.empty() || dockets.count(docketKey(i))) continue;
      DocketSpec d;
      d.docket = s.docket;
      d.effectiveDate = s.effective;
      dockets[docketKey(i)] = b.AddDocket(d);
    }
    int live = 0;
    std::string low, high;
    for (size_t i = 0; i < v.sheets.size(); ++i) {
      const TestSheet& t = v.sheets[i];
      SheetSpec s;
      s.sheetNo = t.sheetNo;
      s.filingDate = t.filed;
      s.updDate = t.updated;
      s.status = t.status;
      s.issuerRecord = t.issuer.empty() ? -1 : issuers[t.issuer];
      s.docketRecord = t.docket.empty() ? -1 : dockets[docketKey(i)];
      s.SetText(texts[i]);
      if (t.lostText) s.textPos = 1 << 24;
      b.AddSheet(s);
      if (t.status == 5) continue;
      const std::string no = s.Body().SheetNo();
      if (live == 0 || CompareSheetNo(no, low) < 0) low = no;
      if (live == 0 || CompareSheetNo(no, high) > 0) high = no;
      ++live;
    }
    b.AddEnd();
    PrimeSpec p = v.prime;
    p.firstRecord = first;
    p.sheetCount = static_cast<uint16_t>(live);
    if (live > 0) p.lowSheetNo = low, p.highSheetNo = high;
    b.AddPrime(p);
  }
  std::filesystem::create_directories(ctx.Native(dirText));
  b.WriteTo(ctx.Native(dirText));
}

// One sheet as stored.
struct StoredSheet {
  int32_t record = -1;
  SheetBody body;
  std::string title;
  std::vector<std::string> text;
  std::string issuer;
  std::string docket;
  uint16_t effective = 0;
};

// One volume as stored: its line, its entry, the record types of its chain ("V", "I", "D", "S",
// "E", "C") and its sheets in chain order.
struct StoredVolume {
  std::string line;
  PrimeEntry entry;
  std::string chain;
  std::vector<int32_t> records;
  std::vector<StoredSheet> sheets;
  HdrRecord last;  // the chain's last record
};

std::vector<StoredVolume> ReadStore(TestContext& ctx, const std::string& primePath, bool compressed) {
  TFileCluster store(ctx.App(), compressed);
  EXPECT_TRUE(store.Open(primePath, false)) << primePath;
  std::vector<StoredVolume> out;
  TDataBuffer* reader = store.DataBuffer();
  EXPECT_TRUE(store.OpenHdr());
  for (const auto& item : store.VolumeList().Items()) {
    StoredVolume v;
    v.line = item.line;
    v.entry = item.object->Entry;
    TChainWalker walker(store, v.entry.FirstRecord());
    HdrRecord r;
    int32_t n;
    while (walker.Next(r, n)) {
      v.records.push_back(n);
      v.last = r;
      switch (r.Type()) {
        case kVolumeRecordType: v.chain += 'V'; break;
        case kIssuerRecordType: v.chain += 'I'; break;
        case kDocketRecordType: v.chain += 'D'; break;
        case kEndRecordType: v.chain += 'E'; break;
        case kContinuationRecordType: v.chain += 'C'; break;
        case kSheetRecordType: {
          v.chain += 'S';
          StoredSheet s;
          s.record = n;
          s.body = SheetBody::FromRecord(r);
          auto sheet = TSheet::Create(s.body, n, item.object);
          s.title = sheet->TitleLine(reader);
          sheet->ReadText(s.text, reader, ctx.prompter);
          s.issuer = T5Entry::FromFile(store, s.body.IssuerRecord())->Issuer;
          auto docket = T6Entry::FromFile(store, s.body.DocketRecord());
          s.docket = docket->DocketTxt;
          s.effective = docket->Body.EffectiveDate();
          v.sheets.push_back(std::move(s));
          break;
        }
        default: v.chain += '?';
      }
    }
    out.push_back(std::move(v));
  }
  store.CloseHdr();
  return out;
}

// The summary part of a copy log line: its five counters.
std::string SummaryOf(const std::string& logLine) {
  const size_t end = logLine.find(":\",");
  const size_t from = end == std::string::npos ? logLine.find("\",", logLine.find("\",\"") + 3) : end + 1;
  const size_t start = from + 2;
  size_t stop = start;
  for (int commas = 0; stop < logLine.size(); ++stop)
    if (logLine[stop] == ',' && ++commas == 5) break;
  return logLine.substr(start, stop - start);
}

class CopyTest : public ContextTest {
 protected:
  static constexpr const char* kFromDir = "C:\\FROM";
  static constexpr const char* kToDir = "C:\\TO";

  std::string FromPrime() const {
    return std::string(kFromDir) + "\\" + StoreBuilder::PrimeName(fromCompressed);
  }
  std::string ToPrime() const {
    return std::string(kToDir) + "\\" + StoreBuilder::PrimeName(toCompressed);
  }
  void WriteFrom(const std::vector<TestVolume>& v) { WriteStore(ctx, kFromDir, fromCompressed, v); }
  void WriteTo(const std::vector<TestVolume>& v) { WriteStore(ctx, kToDir, toCompressed, v); }

  struct Result {
    std::vector<std::string> log;
    RunSummary summary;  // what the status line says of the run
    std::vector<std::string> report;
    std::vector<CopyFailure> failures;
    std::vector<bool> marked;
  };

  // Copies the marked lines of FROM (every line when marks is empty) into TO, as the Copy mode's
  // run does. An existing TO store is extended without a question unless the test set the shell's
  // flags itself (flagsSet). prepared runs after Prepare.
  Result RunCopy(std::vector<int> marks = {}, std::function<void(CopyRun&)> prepared = nullptr) {
    AppContext& app = ctx.App();
    TFileCluster from(app, fromCompressed);
    EXPECT_TRUE(from.Open(FromPrime(), false));
    TVolumeListBuffer volumes(from);
    for (int i = 0; i < volumes.LineCount(); ++i)
      volumes.SetMarked(i, marks.empty() || std::find(marks.begin(), marks.end(), i) != marks.end());
    auto to = std::make_unique<TFileCluster>(app, toCompressed);
    if (toWorkerThreads > 0) to->SetWorkerThreads(toWorkerThreads);
    app.shell.ToDirectory = std::string(kToDir) + "\\";
    app.shell.ToPath = ToPrime();
    if (app.shell.SplitByCompany) to->SetBaseDirectory(app.shell.ToDirectory);
    if (!flagsSet) app.shell.AddToExisting = true;
    EXPECT_TRUE(to->Open(ToPrime(), true, TakeExistingStore(app.shell)));
    if (!flagsSet) app.shell.AddToExisting = true;
    if (hook) to->BeforePrimeRename = hook;
    if (primeInterval) to->SetPrimeRewriteInterval(*primeInterval);
    app.shell.ToStore = std::move(to);

    TSheetListBuffer sheets;
    RunWindows windows{app, volumes, sheets};
    CopyRun run(windows, ports);
    Result result;
    EXPECT_TRUE(run.Prepare());
    if (prepared) prepared(run);
    stop = false;
    {
      BusyCursor busy(ctx.prompter);
      RunMarkedVolumes(windows, run, stop);
    }
    run.Finish();
    result.log = run.CopyLog;
    result.summary = run.Summary();
    result.report = run.ReportLines();
    result.failures = run.Failures;
    for (int i = 0; i < volumes.LineCount(); ++i) result.marked.push_back(volumes.Marked(i));
    app.shell.ToStore.reset();
    return result;
  }

  // The store check of a store; every fault fails the test.
  bool Sound(const std::string& primePath, bool compressed) {
    TFileCluster store(ctx.App(), compressed);
    EXPECT_TRUE(store.Open(primePath, false));
    const StoreCheckResult r = CheckStore(store);
    for (const auto& f : r.faults) ADD_FAILURE() << primePath << ": " << FaultLine(f);
    return r.Sound();
  }
  bool ToSound() { return Sound(ToPrime(), toCompressed); }
  std::vector<StoreFault> ToFaults() {
    TFileCluster store(ctx.App(), toCompressed);
    EXPECT_TRUE(store.Open(ToPrime(), false));
    return CheckStore(store).faults;
  }
  std::vector<StoredVolume> To() { return ReadStore(ctx, ToPrime(), toCompressed); }
  int32_t HdrRecords() {
    return static_cast<int32_t>(ctx.Read(std::string(kToDir) + "\\" + StoreBuilder::HdrName(toCompressed)).size() /
                                kHdrRecordSize);
  }

  bool fromCompressed = true;
  bool toCompressed = true;
  bool flagsSet = false;
  bool stop = false;
  CopyRunPorts ports;
  std::function<void(const std::string&)> hook;  // BeforePrimeRename of the TO store
  // How long the TO store may hold published volumes back from its PRIME file (unset: as the
  // store does; zero: a rewrite for every volume).
  std::optional<std::chrono::milliseconds> primeInterval;
  int toWorkerThreads = 0;  // threads compressing the TO store's text (0: the default)
};

// ---- copying into a new store ---------------------------------------------------------------

TEST_F(CopyTest, NewStoreGetsEveryVolumeWithItsTextsInEitherKind) {
  // Texts move block by block, so they come through unchanged between the two kinds.
  for (bool compressedFrom : {true, false}) {
    SCOPED_TRACE(compressedFrom ? "compressed to plain" : "plain to compressed");
    std::filesystem::remove_all(ctx.Native(kFromDir));
    std::filesystem::remove_all(ctx.Native(kToDir));
    fromCompressed = compressedFrom;
    toCompressed = !compressedFrom;
    TestSheet a = Sheet("1", "Original Sheet No. 1");
    TestSheet b = Sheet("2", "Original Sheet No. 2");
    b.body.assign(40, std::string(70, 'x'));  // a sheet of several blocks
    TestSheet c = Sheet("3", "Original Sheet No. 3");
    WriteFrom({Volume("Alpha Pipeline Company", "000111", {a, b, c}),
               Volume("Beta Gas Company", "000222", {Sheet("10", "First Revised Sheet No. 10")})});

    const Result r = RunCopy();

    ASSERT_EQ(r.log.size(), 2u);
    // The clock stands still: the copy took no time.
    EXPECT_EQ(r.log[0], "\"Alpha Pipeline Company\",\"" + std::string(23, ' ') +
                            "Original Vol 1:\",3, 0, 0, 3, 3, 00,00,00 ");
    EXPECT_EQ(SummaryOf(r.log[1]), "1, 0, 0, 1, 1");
    EXPECT_EQ(r.marked, (std::vector<bool>{false, false}));
    const auto from = ReadStore(ctx, FromPrime(), fromCompressed);
    const auto to = To();
    ASSERT_EQ(to.size(), 2u);
    // One issuer record and one docket record serve the three sheets.
    EXPECT_EQ(to[0].chain, "VIDSSSE");
    EXPECT_EQ(EndRecord(to[0].last).VolumeStartRef(), 0);
    EXPECT_EQ(to[0].entry.SheetCount(), 3);
    EXPECT_EQ(TrimBoth(to[0].entry.LowSheetNo()), "1");
    EXPECT_EQ(TrimBoth(to[0].entry.HighSheetNo()), "3");
    for (size_t v = 0; v < 2; ++v)
      for (size_t i = 0; i < from[v].sheets.size(); ++i) {
        EXPECT_EQ(to[v].sheets[i].title, from[v].sheets[i].title);
        EXPECT_EQ(to[v].sheets[i].text, from[v].sheets[i].text);
        EXPECT_EQ(to[v].sheets[i].issuer, "John Doe, President");
        EXPECT_EQ(to[v].sheets[i].docket, Dkt("RP98-1-000"));
      }
    EXPECT_EQ(ctx.Read("C:\\TO\\CopyLog.Txt"), r.log[0] + "\r\n" + r.log[1] + "\r\n");
    // What the status line will say: the sheets written, the log, where, and the mode after.
    EXPECT_EQ(r.summary.sheets, 4);
    EXPECT_EQ(r.summary.files, 1);
    EXPECT_EQ(r.summary.note, "back in Browse mode");
    EXPECT_FALSE(r.summary.failed);
    EXPECT_TRUE(ToSound());
  }
}

// Chunks imploded on worker threads: the same store as on one thread, byte for byte, for a new
// store and for merges into an existing one.
TEST_F(CopyTest, WorkerThreadsWriteTheSameStoreAsOneThread) {
  fromCompressed = false;
  toCompressed = true;
  auto sheets = [](int first, int count) {
    std::vector<TestSheet> list;
    for (int n = first; n < first + count; ++n) {
      TestSheet s = Sheet(std::to_string(n), "Original Sheet No. " + std::to_string(n));
      for (int l = 0; l < 12; ++l)
        s.body.push_back("   Reservation " + std::to_string(n * 37 + l) + std::string(size_t(n % 13), ' ') +
                         "per Dth of the Maximum Daily Quantity $" + std::to_string(l * n % 101));
      list.push_back(s);
    }
    return list;
  };
  WriteFrom({Volume("Alpha Pipeline Co", "AAA", sheets(1, 70)), Volume("Beta Gas", "BBB", sheets(1, 50)),
             Volume("Gamma Gas", "CCC", sheets(1, 90))});
  for (bool merge : {false, true}) {
    SCOPED_TRACE(merge ? "merged into an existing store" : "a new store");
    std::vector<std::string> stores[2];
    Result results[2];
    for (int threads : {1, 4}) {
      std::filesystem::remove_all(ctx.Native(kToDir));
      if (merge) WriteTo({Volume("Alpha Pipeline Co", "AAA", sheets(60, 30)), Volume("Gamma Gas", "CCC", sheets(1, 5))});
      toWorkerThreads = threads;
      // With workers a new volume's records are written while the next volume's text goes in;
      // the run's results are those of one thread all the same.
      const Result r = results[threads == 4] = RunCopy();
      EXPECT_TRUE(r.failures.empty());
      EXPECT_TRUE(ToSound());
      for (const char* file : {"ZPRIME", "ZIPHDR", "ZIPDBF"})
        stores[threads == 4].push_back(ctx.Read(std::string(kToDir) + "\\" + file));
    }
    EXPECT_GT(stores[0][2].size(), 10000u) << "several chunks a volume";
    for (size_t i = 0; i < 3; ++i) EXPECT_TRUE(stores[0][i] == stores[1][i]) << "file " << i << " differs";
    EXPECT_EQ(results[1].log, results[0].log);
    EXPECT_EQ(results[1].summary.sheets, results[0].summary.sheets);
    EXPECT_EQ(results[1].marked, (std::vector<bool>{false, false, false}));
  }
}

TEST_F(CopyTest, EqualDocketRecordsOfTheSourceBecomeOneRecord) {
  for (bool merge : {false, true}) {
    SCOPED_TRACE(merge ? "merged" : "new volume");
    std::filesystem::remove_all(ctx.Native(kFromDir));
    std::filesystem::remove_all(ctx.Native(kToDir));
    TestSheet two = Sheet("2", "Original Sheet No. 2");
    two.ownDocket = true;
    TestSheet three = Sheet("3", "Original Sheet No. 3");
    three.docket = "RP98-4-000";
    TestSheet four = Sheet("4", "Original Sheet No. 4");
    four.docket = "RP98-4-000";
    four.ownDocket = true;
    if (merge) WriteTo({Volume("Alpha Pipeline Company", "000111", {Sheet("1", "Original Sheet No. 1")})});
    WriteFrom({Volume("Alpha Pipeline Company", "000111", {Sheet("1", "Original Sheet No. 1"), two, three, four})});
    ASSERT_EQ(ReadStore(ctx, FromPrime(), fromCompressed)[0].chain, "VIDDDDSSSSE");

    RunCopy();

    // A merge reuses the stored record of the first docket and writes the second once.
    const auto to = To();
    EXPECT_EQ(to[0].chain, merge ? "VIDSCDSSSE" : "VIDDSSSSE");
    ASSERT_EQ(to[0].sheets.size(), 4u);
    EXPECT_EQ(to[0].sheets[1].body.DocketRecord(), to[0].sheets[0].body.DocketRecord());
    EXPECT_EQ(to[0].sheets[3].body.DocketRecord(), to[0].sheets[2].body.DocketRecord());
    EXPECT_EQ(to[0].sheets[3].docket, Dkt("RP98-4-000"));
    EXPECT_TRUE(ToSound());
  }
}

TEST_F(CopyTest, VolumeWithoutSheetsWritesNothingAndIsUnmarked) {
  WriteFrom({Volume("Empty Pipeline Company", "000333", {})});
  const Result r = RunCopy();
  EXPECT_TRUE(r.log.empty());
  EXPECT_EQ(r.marked, std::vector<bool>{false});
  EXPECT_EQ(HdrRecords(), 0);
  EXPECT_TRUE(To().empty());
  // The copy log is written all the same, empty.
  EXPECT_EQ(ctx.Read("C:\\TO\\CopyLog.Txt"), "");
}

TEST_F(CopyTest, SheetsOfASelectionOnlyAreCopied) {
  TestSheet pending = Sheet("2", "Original Sheet No. 2");
  pending.status = 4;
  WriteFrom({Volume("Alpha Pipeline Company", "000111", {Sheet("1", "Original Sheet No. 1"), pending})});
  ctx.App().criteria.SelectStatuses(kStatusSetEffective);
  const Result r = RunCopy();
  ASSERT_EQ(r.log.size(), 1u);
  EXPECT_EQ(SummaryOf(r.log[0]), "1, 0, 0, 1, 1");
  EXPECT_EQ(To()[0].chain, "VIDSE");
  EXPECT_TRUE(ToSound());
}

TEST_F(CopyTest, SheetWhoseTextCannotBeReadIsLeftOut) {
  // Its record would point into the new store at whatever lies at the old position.
  for (bool compressed : {true, false}) {
    SCOPED_TRACE(compressed ? "compressed" : "plain");
    std::filesystem::remove_all(ctx.Native(kFromDir));
    std::filesystem::remove_all(ctx.Native(kToDir));
    fromCompressed = compressed;
    TestSheet lost = Sheet("2", "Original Sheet No. 2");
    lost.lostText = true;
    WriteFrom({Volume("Alpha Pipeline Company", "000111", {Sheet("1", "Original Sheet No. 1"), lost,
                                                             Sheet("3", "Original Sheet No. 3")})});
    std::vector<std::string> shown;
    ports.showFailures = [&shown](const std::vector<std::string>& lines) { shown = lines; };
    const Result r = RunCopy();
    ASSERT_EQ(r.log.size(), 1u);
    EXPECT_EQ(SummaryOf(r.log[0]), "3, 0, 0, 2, 2");
    const auto to = To();
    ASSERT_EQ(to[0].sheets.size(), 2u);
    EXPECT_EQ(to[0].sheets[1].title, "Original Sheet No. 3");
    EXPECT_EQ(to[0].entry.SheetCount(), 2);
    EXPECT_TRUE(ToSound());
    // The sheet left out is named with why, the volume stays marked, and the run's end shows it.
    ASSERT_EQ(r.failures.size(), 1u);
    EXPECT_EQ(r.failures[0].sheet, "sheet 2 revision 0 (HDR record 4)");
    const std::string why = compressed ? "cannot be read from the FROM store's text file"
                                       : "Empty Buffer: its text at block 16777216 lies past the end";
    EXPECT_NE(r.failures[0].reason.find(why), std::string::npos) << r.failures[0].reason;
    EXPECT_EQ(r.marked, std::vector<bool>{true});
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].rfind("Alpha Pipeline Company", 0), 0u);
    EXPECT_NE(shown[0].find(" Vol 1:"), std::string::npos) << shown[0];
    EXPECT_NE(shown[0].find(": sheet 2 revision 0 (HDR record 4) not copied: "), std::string::npos)
        << shown[0];
  }
}

// ---- merging into a volume the store has ----------------------------------------------------

TEST_F(CopyTest, MergeAppendsOneSegmentReachedFromTheOldEnd) {
  const TestSheet one = Sheet("1", "Original Sheet No. 1");
  const TestSheet two = Sheet("2", "Original Sheet No. 2");
  TestSheet three = Sheet("3", "Original Sheet No. 3");
  three.docket = "RP98-7-000";
  // Beta's chain comes first in the file, so Alpha's volume record is record 5.
  WriteTo({Volume("Beta Gas Company", "000222", {one}), Volume("Alpha Pipeline Company", "000111", {one, two})});
  WriteFrom({Volume("Alpha Pipeline Company", "000111", {one, two, three})});
  const std::string oldHdr = ctx.Read("C:\\TO\\ZIPHDR");

  const Result r = RunCopy();

  ASSERT_EQ(r.log.size(), 1u);
  EXPECT_EQ(SummaryOf(r.log[0]), "3, 2, 0, 1, 3");
  const auto to = To();
  ASSERT_EQ(to.size(), 2u);
  // The issuer and the first docket are reused; the segment holds the new docket, the new sheet
  // and an end record pointing back at the volume record.
  EXPECT_EQ(to[0].chain, "VIDSSCDSE");
  EXPECT_EQ(to[0].records, (std::vector<int32_t>{5, 6, 7, 8, 9, 10, 11, 12, 13}));
  EXPECT_EQ(EndRecord(to[0].last).VolumeStartRef(), 5);
  EXPECT_EQ(to[0].sheets[2].title, "Original Sheet No. 3");
  EXPECT_EQ(to[0].sheets[2].docket, Dkt("RP98-7-000"));
  EXPECT_EQ(to[0].sheets[2].text, ReadStore(ctx, FromPrime(), true)[0].sheets[2].text);
  EXPECT_EQ(to[0].entry.SheetCount(), 3);
  EXPECT_EQ(TrimBoth(to[0].entry.HighSheetNo()), "3");
  // Records 0..9 are as they were; the old end record became the continuation.
  const std::string hdr = ctx.Read("C:\\TO\\ZIPHDR");
  EXPECT_EQ(hdr.substr(0, 10 * kHdrRecordSize), oldHdr.substr(0, 10 * kHdrRecordSize));
  EXPECT_EQ(static_cast<uint8_t>(hdr[10 * kHdrRecordSize]), kContinuationRecordType);
  EXPECT_TRUE(ToSound());
}

TEST_F(CopyTest, MergeOfAVolumeWhoseSheetsAreAllThereAppendsNothing) {
  const std::vector<TestSheet> sheets = {Sheet("1", "Original Sheet No. 1"), Sheet("2", "Original Sheet No. 2")};
  WriteTo({Volume("Alpha Pipeline Company", "000111", sheets)});
  WriteFrom({Volume("Alpha Pipeline Company", "000111", sheets)});
  const std::string oldHdr = ctx.Read("C:\\TO\\ZIPHDR");
  const Result r = RunCopy();
  ASSERT_EQ(r.log.size(), 1u);
  EXPECT_EQ(SummaryOf(r.log[0]), "2, 2, 0, 0, 0");
  EXPECT_EQ(ctx.Read("C:\\TO\\ZIPHDR"), oldHdr);
  EXPECT_EQ(To()[0].chain, "VIDSSE");
  EXPECT_TRUE(ToSound());
}

// The replacement decision for one stored sheet and one copied sheet of the same identifier.
TEST_F(CopyTest, ReplacementDecision) {
  enum Outcome { kReplaced, kLeft, kFalseDuplicate, kAppended };
  struct Row {
    const char* what;
    std::string sheetNo;
    uint8_t oldStatus;
    uint16_t oldUpdated;
    uint8_t newStatus;
    uint16_t newUpdated;
    uint16_t newFiled;
    Outcome outcome;
  };
  const Row rows[] = {
      {"newer update", "5", 3, kOld, 3, kNew, kFiledB, kReplaced},
      {"lower status", "5", 3, kOld, 2, kOld, kFiledB, kReplaced},
      {"pending never replaces", "5", 3, kOld, 4, kNew, kFiledB, kLeft},
      {"older update", "5", 3, kNew, 3, kOld, kFiledB, kLeft},
      {"other filing date", "5", 3, kOld, 3, kNew, kFiledA, kFalseDuplicate},
      {"stored sheet deleted", "5", 5, kOld, 3, kOld, kFiledB, kAppended},
      {"sheet 0: status plays no part", "0", 3, kNew, 4, kOld, kFiledB, kReplaced},
      {"sheet 0: other filing date", "0", 3, kOld, 3, kNew, kFiledA, kLeft},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    std::filesystem::remove_all(ctx.Native(kFromDir));
    std::filesystem::remove_all(ctx.Native(kToDir));
    TestSheet o = Sheet(row.sheetNo, "First Revised Sheet No. " + row.sheetNo);
    o.status = row.oldStatus;
    o.updated = row.oldUpdated;
    TestSheet n = o;
    n.status = row.newStatus;
    n.updated = row.newUpdated;
    n.filed = row.newFiled;
    n.body = {"New text"};
    WriteTo({Volume("Alpha Pipeline Company", "000111", {o})});
    WriteFrom({Volume("Alpha Pipeline Company", "000111", {n})});
    const StoredSheet old = To()[0].sheets[0];

    const Result r = RunCopy();

    const auto to = To();
    ASSERT_EQ(r.log.size(), 1u);
    const StoredSheet& now = to[0].sheets[0];
    switch (row.outcome) {
      case kReplaced:
        EXPECT_EQ(SummaryOf(r.log[0]), "1, 1, 1, 0, 0");
        EXPECT_EQ(to[0].chain, "VIDSE");
        EXPECT_EQ(now.body.Status(), row.newStatus);
        EXPECT_EQ(now.body.UpdDate(), TodayPacked(ctx.clock));
        EXPECT_EQ(now.text, old.text);  // the stored text stays
        break;
      case kLeft:
      case kFalseDuplicate:
        EXPECT_EQ(SummaryOf(r.log[0]), "1, 1, 0, 0, 0");
        EXPECT_EQ(to[0].chain, "VIDSE");
        EXPECT_EQ(now.body.bytes, old.body.bytes);
        break;
      case kAppended:
        EXPECT_EQ(SummaryOf(r.log[0]), "1, 0, 0, 1, 1");
        EXPECT_EQ(to[0].chain, "VIDSCSE");
        EXPECT_EQ(to[0].sheets[1].text[1], "New text");
        EXPECT_EQ(to[0].entry.SheetCount(), 1);
        break;
    }
    EXPECT_EQ(!r.report.empty(), row.outcome == kFalseDuplicate);
    EXPECT_TRUE(ToSound());
  }
}

// The docket check of a replacement: the stored sheet's docket record against the copied sheet's
// docket.
TEST_F(CopyTest, DocketCheckOfAReplacement) {
  struct Row {
    const char* what;
    std::string newDocket;
    bool oldHasDocket;
    std::string question;  // "" = none
    Answer answer;
    bool replaced;
    int appendedRecords;
    std::string docketAfter;
  };
  const std::string id = "First Revised Sheet No. 5";
  const Row rows[] = {
      {"same docket text: its record takes the new dates", "RP98-1-000", true, "", Answer::OK, true, 0, "RP98-1-000"},
      {"other docket, OK: a new docket record", "RP98-2-000", true,
       "Sheet " + id + "\rdoes not match dockets", Answer::OK, true, 1, "RP98-2-000"},
      {"other docket, Abort: the merge stops, nothing is appended", "RP98-2-000", true,
       "Sheet " + id + "\rdoes not match dockets", Answer::Abort, false, 0, "RP98-1-000"},
      {"no docket record, OK", "RP98-1-000", false, "Old Sheet " + id + "is missing its type 6 record",
       Answer::OK, false, 0, "Docket missing"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    std::filesystem::remove_all(ctx.Native(kFromDir));
    std::filesystem::remove_all(ctx.Native(kToDir));
    TestSheet o = Sheet("5", id);
    if (!row.oldHasDocket) o.docket.clear();
    TestSheet n = Sheet("5", id);
    n.updated = kNew;
    n.docket = row.newDocket;
    n.effective = Packed(1998, 3, 1);  // the docket data differ in any case
    TestSheet extra = Sheet("6", "Original Sheet No. 6");
    extra.docket = row.newDocket;
    extra.effective = n.effective;
    WriteTo({Volume("Alpha Pipeline Company", "000111", {o})});
    WriteFrom({Volume("Alpha Pipeline Company", "000111", {n, extra})});
    const int32_t records = HdrRecords();
    if (!row.question.empty())
      ctx.prompter.Expect(MessageKind::Warning, row.question, Buttons::OK | Buttons::Abort, row.answer);

    const Result r = RunCopy();

    const auto to = To();
    const StoredSheet& now = to[0].sheets[0];
    EXPECT_EQ(now.body.UpdDate() == TodayPacked(ctx.clock), row.replaced);
    EXPECT_EQ(now.docket, row.docketAfter == kDocketMissing ? row.docketAfter : Dkt(row.docketAfter));
    if (row.answer == Answer::Abort) {
      EXPECT_EQ(HdrRecords(), records);
      EXPECT_EQ(SummaryOf(r.log[0]), "2, 1, 0, 0, 0");
    } else {
      EXPECT_EQ(to[0].sheets.size(), 2u);
      EXPECT_EQ(to[0].sheets[1].title, "Original Sheet No. 6");
      EXPECT_EQ(to[0].sheets[1].docket, Dkt(row.newDocket));
    }
    if (row.replaced && row.appendedRecords == 0) {
      EXPECT_EQ(now.effective, Packed(1998, 3, 1));
    }
    EXPECT_TRUE(ToSound());
  }
}

// A replacement takes the stored sheet's issuer record only when it names the copied sheet's
// issuer: the issuer entry is shared by every copied sheet, and the sheets appended after the
// replacement must keep their own issuer.
TEST_F(CopyTest, ReplacementKeepsTheIssuerOfTheCopiedSheets) {
  struct Row {
    const char* what;
    std::string oldIssuer;  // "" = no issuer record
    std::string newIssuer;
    int appended;           // HDR records the merge appends
    std::string replacedIssuer, appendedIssuer;
  };
  const std::string john = "John Doe, President", jane = "Jane Roe, Secretary";
  const Row rows[] = {
      {"same issuer: its record is reused", john, john, 2, john, john},
      {"stored sheet without issuer: the copied one is written", "", john, 3, john, john},
      {"another issuer: the copied one is written", jane, john, 3, john, john},
      {"copied sheets without issuer: the replaced one keeps the stored issuer", jane, "", 3, jane,
       kIssuerMissing},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    std::filesystem::remove_all(ctx.Native(kFromDir));
    std::filesystem::remove_all(ctx.Native(kToDir));
    TestSheet o = Sheet("5", "First Revised Sheet No. 5");
    o.issuer = row.oldIssuer;
    TestSheet n = Sheet("5", "First Revised Sheet No. 5");
    n.updated = kNew;
    n.issuer = row.newIssuer;
    TestSheet added = Sheet("6", "Original Sheet No. 6");
    added.issuer = row.newIssuer;
    WriteTo({Volume("Alpha Pipeline Company", "000111", {o})});
    WriteFrom({Volume("Alpha Pipeline Company", "000111", {n, added})});
    const int32_t records = HdrRecords();

    const Result r = RunCopy();

    ASSERT_EQ(r.log.size(), 1u);
    EXPECT_EQ(SummaryOf(r.log[0]), "2, 1, 1, 1, 2");
    EXPECT_EQ(HdrRecords(), records + row.appended);
    const auto to = To();
    ASSERT_EQ(to[0].sheets.size(), 2u);
    EXPECT_EQ(to[0].sheets[0].body.UpdDate(), TodayPacked(ctx.clock));
    EXPECT_EQ(to[0].sheets[0].issuer, row.replacedIssuer);
    EXPECT_EQ(to[0].sheets[1].issuer, row.appendedIssuer);
    EXPECT_TRUE(ToSound());
  }
}

TEST_F(CopyTest, SheetNumberZeroIsReplacedByTheSheetOfItsFilingDateWhichIsThenNotAppended) {
  // The header list puts the later filing first: the one filed on the stored sheet's date is the
  // second of the group.
  TestSheet o = Sheet("0", "Preliminary Statement");
  o.filed = kFiledA;
  TestSheet late = Sheet("0", "Preliminary Statement");
  late.filed = kFiledB;
  late.body = {"Filed late"};
  late.docket = "RP98-3-000";
  TestSheet early = Sheet("0", "Preliminary Statement");
  early.filed = kFiledA;
  early.body = {"Filed early"};
  early.updated = kNew;
  WriteTo({Volume("Alpha Pipeline Company", "000111", {o})});
  WriteFrom({Volume("Alpha Pipeline Company", "000111", {late, early})});

  const Result r = RunCopy();

  ASSERT_EQ(r.log.size(), 1u);
  EXPECT_EQ(SummaryOf(r.log[0]), "2, 1, 1, 1, 2");
  const auto to = To();
  ASSERT_EQ(to[0].sheets.size(), 2u);
  // The stored sheet took the early filing's facts and kept its text; the late filing was
  // appended with its own text.
  EXPECT_EQ(to[0].sheets[0].body.FilingDate(), kFiledA);
  EXPECT_EQ(to[0].sheets[0].body.UpdDate(), TodayPacked(ctx.clock));
  EXPECT_EQ(to[0].sheets[1].body.FilingDate(), kFiledB);
  EXPECT_EQ(to[0].sheets[1].text[1], "Filed late");
  EXPECT_EQ(to[0].sheets[1].docket, Dkt("RP98-3-000"));
  EXPECT_TRUE(ToSound());
}

TEST_F(CopyTest, FalseDuplicatesAreReportedPerVolumeWithEachDocketOnce) {
  auto refused = [](const std::string& no) {
    TestSheet s = Sheet(no, "Original Sheet No. " + no);
    s.filed = kFiledA;
    s.docket = "RP97-9-000";
    return s;
  };
  WriteTo({Volume("Alpha Pipeline Company", "000111", {Sheet("1", "Original Sheet No. 1"), Sheet("2", "Original Sheet No. 2")}),
           Volume("Beta Gas Company", "000222", {Sheet("1", "Original Sheet No. 1")})});
  WriteFrom({Volume("Alpha Pipeline Company", "000111", {refused("1"), refused("2")}),
             Volume("Beta Gas Company", "000222", {refused("1")})});

  const Result r = RunCopy();

  const std::string usedIn = std::string(30, ' ') + "already used in : " + Dkt("RP98-1-000");
  const std::string ordinal = "Original Vol 1:";
  EXPECT_EQ(r.report, (std::vector<std::string>{
                          TCopyErrors::kTitle,
                          "",
                          PadRight("Alpha Pipeline Company", 46) + ordinal,
                          "  in Docket: " + Dkt("RP97-9-000"),
                          "      sheet:  Original Sheet No. 1",
                          usedIn,
                          "      sheet:  Original Sheet No. 2",
                          usedIn,
                          "",
                          PadRight("Beta Gas Company", 46) + ordinal,
                          "      sheet:  Original Sheet No. 1",
                          usedIn,
                      }));
  EXPECT_TRUE(ToSound());
}

TEST_F(CopyTest, FullReportAsksAndAbortStopsTheMerge) {
  TestSheet dup = Sheet("1", "Original Sheet No. 1");
  dup.filed = kFiledA;
  WriteTo({Volume("Alpha Pipeline Company", "000111", {Sheet("1", "Original Sheet No. 1")})});
  WriteFrom({Volume("Alpha Pipeline Company", "000111", {dup, Sheet("2", "Original Sheet No. 2")})});
  const int32_t records = HdrRecords();
  for (Answer answer : {Answer::Abort, Answer::Ignore}) {
    SCOPED_TRACE(AnswerName(answer));
    ctx.prompter.Expect(MessageKind::Error, "Original Sheet No. 1 is a doppelganger, error recording it",
                        Buttons::Abort | Buttons::Ignore, answer);
    const Result r = RunCopy({}, [](CopyRun& run) { run.Report()->MaxLines = 0; });
    ASSERT_EQ(r.log.size(), 1u);
    // Abort: sheet 2 is not appended. Ignore: it is.
    EXPECT_EQ(HdrRecords(), answer == Answer::Abort ? records : records + 2);
    EXPECT_TRUE(ToSound());
  }
}

// ---- damaged FROM and TO stores ----------------------------------------------------------------

// Rewrites the sheet record at record n of the HDR file hdrPath (a path text) through edit.
void EditSheetRecord(TestContext& ctx, const std::string& hdrPath, int32_t n,
                     const std::function<void(SheetBody&)>& edit) {
  std::string hdr = ctx.Read(hdrPath);
  HdrRecord r;
  std::copy_n(hdr.begin() + n * kHdrRecordSize, kHdrRecordSize, r.bytes.begin());
  SheetBody body = SheetBody::FromRecord(r);
  edit(body);
  const HdrRecord edited = body.ToRecord();
  hdr.replace(static_cast<size_t>(n) * kHdrRecordSize, kHdrRecordSize,
              std::string(edited.bytes.begin(), edited.bytes.end()));
  ctx.Write(hdrPath, hdr);
}

TEST_F(CopyTest, DamagedStoresCopyWhatCanBeReadAndNameTheRest) {
  // The FROM store: Alpha with sheets 1, 2, 3 (records 0 volume, 1 issuer, 2 docket, 3..5
  // sheets, 6 end), then Beta with one sheet (records 7..10), all text in one chunk. The TO
  // store, when a row has one: Alpha with sheet 1. Each row damages one of them; the copy takes
  // what it can, names what it leaves out, and goes on with the next volume.
  const std::string fromHdr = "C:\\FROM\\ZIPHDR";
  const std::string toHdr = "C:\\TO\\ZIPHDR";
  struct Failure {
    std::string volume;  // the start of the volume line
    std::string sheet;   // part of the sheet's name; "" for the volume itself
    std::string reason;  // part of the reason
    bool inPart = false;
  };
  struct Row {
    const char* name;
    bool withTo;                            // the TO store holds Alpha already
    std::function<void(TestContext&)> damage;  // after both stores are written
    // Alpha's sheets in the TO store afterwards; none: not looked at (a TO chain that runs to
    // the end of the file reads on into whatever the run appended after it).
    std::optional<std::vector<std::string>> alpha;
    std::vector<std::string> beta;          // Beta's
    std::vector<Failure> failures;          // in order
    std::vector<bool> marked;               // afterwards: a volume not copied whole stays marked
    bool toAlphaUntouched = false;          // the TO store's records are as they were
  };
  auto sheetRecord = [&](int32_t n, std::function<void(SheetBody&)> edit) {
    return [=](TestContext& t) { EditSheetRecord(t, fromHdr, n, edit); };
  };
  using Titles = std::vector<std::string>;
  const Titles all = {"Original Sheet No. 1", "Original Sheet No. 2",
                                        "Original Sheet No. 3"};
  const Titles one = {all[0]};
  const std::vector<Row> rows = {
      {"sound", false, [](TestContext&) {}, all, one, {}, {false, false}},
      {"text position 2^31-1", false, sheetRecord(4, [](SheetBody& b) { b.SetTextPos(INT32_MAX); }),
       Titles{all[0], all[2]}, one,
       {{"Alpha", "sheet 2 revision 0 (HDR record 4)", "cannot be read"}}, {true, false}},
      {"no blocks", false, sheetRecord(5, [](SheetBody& b) { b.SetBlockCount(0); }),
       Titles{all[0], all[1]}, one,
       {{"Alpha", "sheet 3 revision 0 (HDR record 5)", "its block count is 0"}}, {true, false}},
      {"block index outside the chunk", false,
       sheetRecord(3, [](SheetBody& b) { b.SetBlockIndex(200); }), Titles{all[1], all[2]}, one,
       {{"Alpha", "sheet 1 revision 0 (HDR record 3)", "chunk at byte 0, block 200"}}, {true, false}},
      {"chunk whose data ends early", false,
       [](TestContext& t) {
         // The one chunk keeps half its data, its length word saying so: the data check fails.
         std::string dbf = t.Read("C:\\FROM\\ZIPDBF");
         const size_t half = (dbf.size() - 2) / 2;
         dbf.resize(2 + half);
         dbf[0] = static_cast<char>((half + 2) & 0xFF);
         dbf[1] = static_cast<char>((half + 2) >> 8);
         t.Write("C:\\FROM\\ZIPDBF", dbf);
       },
       Titles{}, Titles{},
       {{"Alpha", "sheet 1 revision 0", "Zip data check failed"},
        {"Alpha", "sheet 2 revision 0", "Zip data check failed"},
        {"Alpha", "sheet 3 revision 0", "Zip data check failed"},
        {"Beta", "sheet 1 revision 0 (HDR record 10)", "Zip data check failed"}},
       {true, true}},
      {"FROM chain without its end record", false,
       [&](TestContext& t) {
         std::string hdr = t.Read(fromHdr);
         hdr.resize(hdr.size() - kHdrRecordSize);  // Beta's end record, the last of the file
         t.Write(fromHdr, hdr);
       },
       all, one, {{"Beta", "", "without an end record; the 1 sheets read before it were copied", true}},
       {false, true}},
      {"FROM chain that loops", false,
       [&](TestContext& t) {
         // Alpha's end record turns into a continuation back to its volume record.
         std::string hdr = t.Read(fromHdr);
         ContinuationRecord c;
         c.SetContinueAt(0);
         hdr.replace(6 * kHdrRecordSize, kHdrRecordSize, std::string(c.bytes.begin(), c.bytes.end()));
         t.Write(fromHdr, hdr);
       },
       Titles{}, one, {{"Alpha", "", "chain loops back"}}, {true, false}},
      {"TO chain without its end record", true,
       [&](TestContext& t) {
         // The end record becomes a copy of the sheet record before it: the chain runs to the
         // end of the file. The merge has sheets 2 and 3 to append and nowhere to link them.
         std::string hdr = t.Read(toHdr);
         const std::string last = hdr.substr(hdr.size() - 2 * kHdrRecordSize, kHdrRecordSize);
         hdr.replace(hdr.size() - kHdrRecordSize, kHdrRecordSize, last);
         t.Write(toHdr, hdr);
       },
       std::nullopt, one, {{"Alpha", "", "Bad continuation in Hdr file"}}, {true, false}, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    std::filesystem::remove_all(ctx.Native(kFromDir));
    std::filesystem::remove_all(ctx.Native(kToDir));
    WriteFrom({Volume("Alpha Pipeline Company", "000111",
                      {Sheet("1", all[0]), Sheet("2", all[1]), Sheet("3", all[2])}),
               Volume("Beta Gas Company", "000222", {Sheet("1", all[0])})});
    if (row.withTo) WriteTo({Volume("Alpha Pipeline Company", "000111", {Sheet("1", all[0])})});
    row.damage(ctx);
    const std::string toBefore = row.withTo ? ctx.Read(toHdr) : std::string();

    const Result r = RunCopy();

    std::vector<std::string> alpha, beta;
    for (const auto& v : To())
      for (const auto& sheet : v.sheets) (v.line.rfind("Alpha", 0) == 0 ? alpha : beta).push_back(sheet.title);
    if (row.alpha) {
      EXPECT_EQ(alpha, *row.alpha);
    }
    EXPECT_EQ(beta, row.beta);
    ASSERT_EQ(r.failures.size(), row.failures.size());
    for (size_t i = 0; i < row.failures.size(); ++i) {
      SCOPED_TRACE(i);
      const CopyFailure& f = r.failures[i];
      EXPECT_EQ(f.line.rfind(row.failures[i].volume, 0), 0u) << f.line;
      EXPECT_EQ(f.sheet.empty(), row.failures[i].sheet.empty()) << f.sheet;
      EXPECT_NE(f.sheet.find(row.failures[i].sheet), std::string::npos) << f.sheet;
      EXPECT_NE(f.reason.find(row.failures[i].reason), std::string::npos) << f.reason;
      EXPECT_EQ(f.inPart, row.failures[i].inPart);
    }
    EXPECT_EQ(r.marked, row.marked);
    // The run goes on past every failure, and the copy log is written.
    EXPECT_TRUE(NativeExists(ctx.Native("C:\\TO\\CopyLog.Txt")));
    if (row.toAlphaUntouched) {
      EXPECT_EQ(ctx.Read(toHdr).substr(0, toBefore.size()), toBefore);
    } else {
      EXPECT_TRUE(ToSound());
    }
  }
}

// ---- the most sheets a volume holds ----------------------------------------------------------

// One volume of Alpha with sheets numbered from..to, each titled after its number, in the
// directory named by dirText.
void WriteNumbered(TestContext& ctx, const std::string& dirText, bool compressed, int from, int to) {
  StoreBuilder b(compressed);
  std::vector<SheetSpec> sheets;
  for (int n = from; n <= to; ++n) {
    SheetSpec s;
    s.sheetNo = PadLeft(std::to_string(n), 8);
    s.filingDate = kFiledB;
    s.SetText(b.AddText({"Original Sheet No. " + std::to_string(n)}));
    sheets.push_back(s);
  }
  PrimeSpec p;
  p.companyName = "Alpha Pipeline Company";
  p.companyCode = "000111";
  b.AddSimpleVolume(p, "ZELD Gas Tariff", sheets);
  std::filesystem::create_directories(ctx.Native(dirText));
  b.WriteTo(ctx.Native(dirText));
}

TEST_F(CopyTest, AVolumeTakesAtMost32767Sheets) {
  // The count of a volume is a signed 16-bit number: the copy takes the sheets that fit and names
  // each of the others.
  struct Row {
    const char* name;
    int toSheets;             // sheets 1..toSheets in the TO store's Alpha (0: no Alpha there)
    int fromSheets;           // sheets 1..fromSheets in the FROM store's Alpha
    int stored;               // Alpha's sheets in the TO store afterwards
    std::vector<int> refused;  // the sheet numbers named as not copied
  };
  const Row rows[] = {
      {"new volume of 32,767", 0, 32767, 32767, {}},
      {"new volume of 32,768", 0, 32768, 32767, {32768}},
      {"merge that fills the volume", 32766, 32767, 32767, {}},
      {"merge past the end", 32766, 32768, 32767, {32768}},
      {"merge into a full volume", 32767, 32769, 32767, {32768, 32769}},
  };
  fromCompressed = toCompressed = false;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    std::filesystem::remove_all(ctx.Native(kFromDir));
    std::filesystem::remove_all(ctx.Native(kToDir));
    WriteNumbered(ctx, kFromDir, false, 1, row.fromSheets);
    if (row.toSheets > 0) WriteNumbered(ctx, kToDir, false, 1, row.toSheets);

    const Result r = RunCopy();

    std::vector<int> refused;
    for (const auto& f : r.failures) {
      EXPECT_NE(f.reason.find("the volume holds 32767 sheets, the most a volume can hold"), std::string::npos)
          << f.reason;
      refused.push_back(std::stoi(f.sheet.substr(6)));  // "sheet N revision ..."
    }
    // In the order of the header list, where numbers past 32767 share one group.
    std::sort(refused.begin(), refused.end());
    EXPECT_EQ(refused, row.refused);
    EXPECT_EQ(r.marked, std::vector<bool>{!row.refused.empty()});
    ASSERT_EQ(r.log.size(), 1u);
    TFileCluster store(ctx.App(), false);
    ASSERT_TRUE(store.Open(ToPrime(), false));
    ASSERT_EQ(store.VolumeList().Count(), 1u);
    EXPECT_EQ(static_cast<int16_t>(store.VolumeList().Object(0)->Entry.SheetCount()), row.stored);
    const StoreCheckResult check = CheckStore(store);
    EXPECT_TRUE(check.Sound());
    EXPECT_EQ(check.sheets, row.stored);
  }
}

// ---- the run ------------------------------------------------------------------------------------

TEST(CopyLogTest, LineAndElapsedTime) {
  // Characters 47..61: the ordinal word, " Vol " and the volume number (and its ":" when the
  // number has one character).
  const std::string line =
      PadRight("Alpha Pipeline Company", 46) + "   First Vol 2A:     3 Sheets, 1-9       ";
  EXPECT_EQ(CopyLogLine(line, "12, 0, 0, 12, 12", "00,01,07 "),
            "\"Alpha Pipeline Company\",\"" + std::string(26, ' ') +
                "First Vol 2A\",12, 0, 0, 12, 12, 00,01,07 ");

  struct Row {
    TimeOfDay start, end;
    const char* text;
  };
  const Row rows[] = {
      {{10, 20, 30}, {10, 21, 37}, "00,01,07 "},
      {{10, 0, 0}, {10, 0, 0}, "00,00,00 "},
      {{23, 59, 50}, {0, 0, 5}, "00,00,15 "},   // past midnight
      {{8, 0, 0}, {9, 2, 3}, "1:02:03 A"},      // an hour or more keeps the clock's own form
  };
  for (const Row& r : rows) EXPECT_EQ(ElapsedText(r.start, r.end), r.text);
}

TEST_F(CopyTest, EnoughStopsAfterTheVolumeBeingCopied) {
  WriteFrom({Volume("Alpha Pipeline Company", "000111", {Sheet("1", "Original Sheet No. 1")}),
             Volume("Beta Gas Company", "000222", {Sheet("1", "Original Sheet No. 1")}),
             Volume("Gamma Transmission", "000333", {Sheet("1", "Original Sheet No. 1")})});
  ctx.prompter.SetPumpAction([this] { stop = true; });  // pressed while the first volume copies
  const Result r = RunCopy();
  ctx.prompter.SetPumpAction(nullptr);
  ASSERT_EQ(r.log.size(), 1u);
  EXPECT_EQ(r.marked, (std::vector<bool>{false, true, true}));
  EXPECT_EQ(To().size(), 1u);
  EXPECT_EQ(ctx.Read("C:\\TO\\CopyLog.Txt"), r.log[0] + "\r\n");
  EXPECT_EQ(ctx.App().shell.RunMode, kModeBrowse);
}

TEST_F(CopyTest, SplitStoresOneStorePerCompany) {
  // A store left from an earlier run of company 000111 is replaced by the first of its volumes;
  // the second goes into the same store without a question and without deleting the first.
  WriteStore(ctx, "C:\\TO\\000111", true, {Volume("Old Alpha Company", "000111", {Sheet("1", "Original Sheet No. 1")})});
  std::filesystem::rename(ctx.Native("C:\\TO\\000111\\ZPRIME"), ctx.Native("C:\\TO\\000111\\PRIME"));
  WriteFrom({Volume("Alpha Pipeline Company", "000111", {Sheet("1", "Original Sheet No. 1")}),
             Volume("Alpha Pipeline Company", "000111", {Sheet("2", "Original Sheet No. 2")}, "2"),
             Volume("Beta Gas Company", "000222", {Sheet("1", "Original Sheet No. 1")})});
  ctx.App().shell.SplitByCompany = true;
  flagsSet = true;  // neither ADD nor REPLACE: the run replaces the split stores

  const Result r = RunCopy();

  ASSERT_EQ(r.log.size(), 3u);
  EXPECT_TRUE(r.failures.empty());
  const auto alpha = ReadStore(ctx, "C:\\TO\\000111\\PRIME", true);
  ASSERT_EQ(alpha.size(), 2u);
  EXPECT_EQ(VolumeKey(alpha[0].line), PadRight("Alpha Pipeline Company", 46) + "Original Vol 1");
  EXPECT_EQ(VolumeKey(alpha[1].line), PadRight("Alpha Pipeline Company", 46) + "Original Vol 2");
  const auto beta = ReadStore(ctx, "C:\\TO\\000222\\PRIME", true);
  ASSERT_EQ(beta.size(), 1u);
  EXPECT_EQ(beta[0].sheets[0].title, "Original Sheet No. 1");
  EXPECT_TRUE(Sound("C:\\TO\\000111\\PRIME", true));
  EXPECT_TRUE(Sound("C:\\TO\\000222\\PRIME", true));
  EXPECT_TRUE(NativeExists(ctx.Native("C:\\TO\\CopyLog.Txt")));
}

// Every file under a native directory (lock files left out) with its bytes, by relative path.
std::map<std::string, std::string> FilesUnder(const std::string& nativeDir) {
  std::map<std::string, std::string> files;
  for (const auto& e : std::filesystem::recursive_directory_iterator(nativeDir)) {
    const std::string rel = std::filesystem::relative(e.path(), nativeDir).string();
    if (e.path().filename() == StoreLock::kFileName) continue;
    files[rel] = e.is_regular_file() ? ReadFileBytes(e.path().string()) : std::string("<dir>");
  }
  return files;
}

TEST_F(CopyTest, AReplacedStoreStaysAsItWasUntilTheCopyEndsWell) {
  WriteTo({Volume("Old Alpha Company", "000111",
                  {Sheet("1", "Original Sheet No. 1"), Sheet("2", "Original Sheet No. 2"), Sheet("3", "Original Sheet No. 3")})});
  WriteFrom({Volume("Alpha Pipeline Company", "000111", {Sheet("1", "Original Sheet No. 1")}),
             Volume("Beta Gas Company", "000222", {Sheet("1", "Original Sheet No. 1")})});
  const auto before = FilesUnder(ctx.Native(kToDir));

  // The disk fills while the second volume goes in: that volume fails, the run says the store
  // was not replaced, and the old store is there byte for byte, with nothing of the new one
  // beside it (only the run's log).
  primeInterval = std::chrono::milliseconds(0);  // the PRIME file is written for every volume
  flagsSet = true;
  ctx.App().shell.ReplaceExisting = true;
  int rewrites = 0;
  hook = [&](const std::string&) {
    if (++rewrites == 2) throw EInOutError(EInOutError::kDiskFull, "Disk full");
  };
  const Result failed = RunCopy();
  ctx.App().shell.ToStore.reset();
  ASSERT_FALSE(failed.failures.empty());
  EXPECT_NE(failed.failures.back().reason.find("the store was not replaced"), std::string::npos);
  auto files = FilesUnder(ctx.Native(kToDir));
  files.erase("CopyLog.Txt");
  EXPECT_EQ(files, before);
  EXPECT_TRUE(ToSound());

  // A copy that ends well puts the new store in the old one's place.
  hook = nullptr;
  ctx.App().shell.ReplaceExisting = true;
  const Result r = RunCopy();
  ASSERT_EQ(r.log.size(), 2u);
  const auto after = To();
  ASSERT_EQ(after.size(), 2u);
  EXPECT_EQ(after[0].line.substr(0, 5), "Alpha");
  EXPECT_EQ(after[1].line.substr(0, 4), "Beta");
  EXPECT_TRUE(ToSound());
  std::vector<std::string> names;
  for (const auto& [name, bytes] : FilesUnder(ctx.Native(kToDir))) names.push_back(name);
  EXPECT_EQ(names, (std::vector<std::string>{"CopyLog.Txt", "ZIPDBF", "ZIPHDR", "ZPRIME"}));
}

TEST_F(CopyTest, ABusyStoreIsNotWritten) {
  WriteTo({Volume("Old Alpha Company", "000111", {Sheet("1", "Original Sheet No. 1")})});
  WriteFrom({Volume("Alpha Pipeline Company", "000111", {Sheet("1", "Original Sheet No. 1")}),
             Volume("Beta Gas Company", "000222", {Sheet("1", "Original Sheet No. 1")})});
  const auto before = FilesUnder(ctx.Native(kToDir));

  // Another writer holds the TO store: the run does not start and says who holds it.
  {
    StoreLock other(ctx.fs, kToDir);
    AppContext& app = ctx.App();
    TFileCluster from(app, fromCompressed);
    ASSERT_TRUE(from.Open(FromPrime(), false));
    TVolumeListBuffer volumes(from);
    volumes.MarkAll();
    app.shell.ToDirectory = std::string(kToDir) + "\\";
    app.shell.ToStore = std::make_unique<TFileCluster>(app, toCompressed);
    ASSERT_TRUE(app.shell.ToStore->Open(ToPrime(), true, ExistingStore::Replace));
    TSheetListBuffer sheets;
    RunWindows windows{app, volumes, sheets};
    CopyRun run(windows);
    bool stopRun = false;
    ctx.prompter.Expect(MessageKind::Error, "The store C:\\TO\\ is busy: " + other.Holder(), Buttons::OK, Answer::OK);
    EXPECT_FALSE(RunCurrentMode(windows, run, stopRun));
    EXPECT_TRUE(run.StoreBusy());
    EXPECT_EQ(volumes.MarkedCount(), 2);
    app.shell.ToStore.reset();
  }
  EXPECT_EQ(FilesUnder(ctx.Native(kToDir)), before);

  // Split by company: a company's store that another writer holds gets none of its volumes, the
  // others are copied.
  std::filesystem::create_directories(ctx.Native("C:\\TO\\000222"));
  StoreLock other(ctx.fs, "C:\\TO\\000222");
  ctx.App().shell.SplitByCompany = true;
  ctx.prompter.Expect(MessageKind::Error, "The store C:\\TO\\000222\\ is busy: " + other.Holder(), Buttons::OK,
                      Answer::OK);
  const Result r = RunCopy();
  ASSERT_EQ(r.failures.size(), 1u);
  EXPECT_TRUE(r.failures[0].busy);
  EXPECT_EQ(r.failures[0].line.substr(0, 4), "Beta");
  EXPECT_EQ(r.marked, (std::vector<bool>{false, true}));
  EXPECT_EQ(ReadStore(ctx, "C:\\TO\\000111\\PRIME", true).size(), 1u);
  EXPECT_FALSE(NativeExists(ctx.Native("C:\\TO\\000222\\PRIME")));
}

TEST_F(CopyTest, CompanyCodeThatIsNoSafeDirectoryNameIsNotCopied) {
  for (const char* code : {"..\\..", "a/b/c", "..", "ab\tcd"}) {
    SCOPED_TRACE(code);
    std::filesystem::remove_all(ctx.Native("C:\\"));
    std::filesystem::create_directories(ctx.Native("C:\\"));
    WriteFrom({Volume("Alpha Pipeline Company", code, {Sheet("1", "Original Sheet No. 1")})});
    ctx.App().shell.SplitByCompany = true;
    const Result r = RunCopy();
    EXPECT_TRUE(r.log.empty());
    ASSERT_EQ(r.failures.size(), 1u);
    EXPECT_EQ(r.marked, std::vector<bool>{true});
    // Nothing but the base store, its lock file and the copy log under C:\TO, nothing next to it.
    EXPECT_EQ(NativeList(ctx.Native("C:\\")), (std::vector<std::string>{"FROM", "TO"}));
    EXPECT_EQ(NativeList(ctx.Native("C:\\TO")),
              (std::vector<std::string>{"CopyLog.Txt", "KORVA.LCK", "ZIPDBF", "ZIPHDR", "ZPRIME"}));
  }
}

TEST_F(CopyTest, ProgressShowsTheVolumeAndEverySheet) {
  struct Recorder : TCopyProgress {
    std::vector<std::string> seen;
    void ArrangeForCopy() override { seen.push_back("arrange"); }
    void SetCaption(const std::string& c) override { seen.push_back("caption " + c); }
    void ShowCopyMode(const std::string& t) override { seen.push_back("mode " + t); }
    void ShowSheetName(const std::string& id) override { seen.push_back("sheet " + id); }
    void ShowCount(const std::string& t) override { seen.push_back("count " + t); }
  } recorder;
  SheetItems items;
  ports.progress = &recorder;
  ports.sheetItems = &items;
  WriteFrom({Volume("Alpha Pipeline Company", "000111", {Sheet("1", "Original Sheet No. 1"), Sheet("2", "Original Sheet No. 2")})});
  RunCopy();
  EXPECT_EQ(recorder.seen, (std::vector<std::string>{
                               "arrange", "mode Adding", "caption Alpha Pipeline Company: ZELD Gas Tariff",
                               "sheet Original Sheet No. 1", "count 1 Sheets", "sheet Original Sheet No. 2",
                               "count 2 Sheets"}));
  EXPECT_TRUE(items.Empty());  // cleared once the sheet records are written
}

// ---- copies killed midway ---------------------------------------------------------------------

// A copy killed at any moment leaves the TO store readable: the volumes it held are as they were
// or merged whole, and a new volume is there whole or not at all. Copying again afterwards gives
// the store a clean copy gives, sound.
TEST_F(CopyTest, CopyKilledAtAnyPointLeavesTheStoreSound) {
  const std::vector<TestSheet> old = {Sheet("1", "Original Sheet No. 1"), Sheet("2", "Original Sheet No. 2")};
  std::vector<TestSheet> more = old;
  TestSheet big = Sheet("3", "Original Sheet No. 3");
  big.body.assign(300, std::string(60, 'y'));  // more blocks than one chunk holds with the rest
  more.push_back(big);
  more.push_back(Sheet("4", "Original Sheet No. 4"));
  WriteTo({Volume("Alpha Pipeline Company", "000111", old)});
  WriteFrom({Volume("Alpha Pipeline Company", "000111", more),
             Volume("Beta Gas Company", "000222", {Sheet("1", "Original Sheet No. 1"), Sheet("2", "Original Sheet No. 2")})});
  const std::vector<std::string> files = {"ZPRIME", "ZIPHDR", "ZIPDBF"};
  std::map<std::string, std::string> pristine;
  for (const auto& f : files) pristine[f] = ctx.Read(std::string("C:\\TO\\") + f);
  const std::string oldHdr = pristine["ZIPHDR"];
  auto restore = [&] {
    std::filesystem::remove_all(ctx.Native(kToDir));
    for (const auto& f : files) ctx.Write(std::string("C:\\TO\\") + f, pristine[f]);
  };

  // The PRIME file written for every volume, and once at the end of the run.
  const struct {
    std::chrono::milliseconds interval;
    int renames;
  } rewriting[] = {{std::chrono::milliseconds(0), 2}, {std::chrono::hours(1), 1}};
  for (const auto& mode : rewriting) {
    SCOPED_TRACE("PRIME rewrite interval " + std::to_string(mode.interval.count()) + " ms");
    primeInterval = mode.interval;
    restore();
    // A clean run, counting the points where the copy lets messages run and rewrites PRIME.
    int pumps = 0, renames = 0;
    ctx.prompter.SetPumpAction([&] { ++pumps; });
    hook = [&](const std::string&) { ++renames; };
    RunCopy();
    const auto clean = To();
    ASSERT_GE(pumps, 10);
    ASSERT_EQ(renames, mode.renames);

    struct Point {
      bool rename;  // kill just before the n-th PRIME rename, else at the n-th pump
      int n;
    };
    std::vector<Point> points;
    for (int n = 1; n <= pumps; ++n) points.push_back({false, n});
    for (int n = 1; n <= renames; ++n) points.push_back({true, n});
    for (const Point& point : points) {
      SCOPED_TRACE((point.rename ? "rename " : "pump ") + std::to_string(point.n));
      restore();
      int seen = 0;
      ctx.prompter.SetPumpAction([&] {
        if (!point.rename && ++seen == point.n) raise(SIGKILL);
      });
      hook = [&](const std::string&) {
        if (point.rename && ++seen == point.n) raise(SIGKILL);
      };
      fflush(nullptr);
      const pid_t child = fork();
      ASSERT_GE(child, 0);
      if (child == 0) {
        RunCopy();
        _exit(0);
      }
      int status = 0;
      ASSERT_EQ(waitpid(child, &status, 0), child);
      ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the copy was not killed";

      ctx.prompter.SetPumpAction(nullptr);
      hook = nullptr;
      // Killed between the continuation of a merge and the PRIME rewrite, the volume's SheetCount
      // is short of the sheets its chain reaches and the rewrite's new file is left beside the
      // PRIME file; nothing else is ever found. A rewrite held back to the end of the run widens
      // that window to every point after the merge.
      const bool heldBack = mode.interval.count() > 0;
      for (const auto& f : ToFaults())
        EXPECT_TRUE((point.rename || heldBack) && (f.text.rfind("SheetCount is ", 0) == 0 ||
                                     f.text.rfind("temporary PRIME file ", 0) == 0))
            << FaultLine(f);
      const auto after = To();
      ASSERT_GE(after.size(), 1u);
      // The old sheets are where they were, unchanged, and readable.
      const std::string hdr = ctx.Read("C:\\TO\\ZIPHDR");
      EXPECT_EQ(hdr.substr(0, 5 * kHdrRecordSize), oldHdr.substr(0, 5 * kHdrRecordSize));
      for (size_t i = 0; i < old.size(); ++i) EXPECT_EQ(after[0].sheets[i].title, old[i].title);
      EXPECT_TRUE(after[0].chain == "VIDSSE" || after[0].sheets.size() == 4) << after[0].chain;

      // Copying again completes what the killed copy began.
      RunCopy();
      EXPECT_TRUE(ToSound());
      const auto again = To();
      ASSERT_EQ(again.size(), clean.size());
      for (size_t v = 0; v < clean.size(); ++v) {
        ASSERT_EQ(again[v].sheets.size(), clean[v].sheets.size());
        for (size_t i = 0; i < clean[v].sheets.size(); ++i) {
          EXPECT_EQ(again[v].sheets[i].title, clean[v].sheets[i].title);
          EXPECT_EQ(again[v].sheets[i].text, clean[v].sheets[i].text);
        }
      }
    }
  }
}

}  // namespace
}  // namespace korva::test
