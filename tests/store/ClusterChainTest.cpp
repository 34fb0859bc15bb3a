// The store object's HDR records: record access, publishing segments, walking volumes.
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/Dates.h"
#include "desk/AppContext.h"
#include "store/Cluster.h"
#include "store/Fields.h"
#include "store/StoreBuilder.h"
#include "support/TestSupport.h"

namespace korva::test {
namespace {

class ClusterChainTest : public ContextTest {
 protected:
  // Writes the builder's store to C:\S and opens it (output stores keep what is there).
  TFileCluster& Open(StoreBuilder& b, bool forOutput = false) {
    // Passes when the directory is there already, so a test can open several stores in turn.
    // WriteTo then replaces the files, which is why the loops that open for output close the HDR
    // file at the end of each round.
    std::filesystem::create_directories(ctx.Native("C:\\S"));
    b.WriteTo(ctx.Native("C:\\S"));
    ctx.App().shell.AddToExisting = true;
    store_ = std::make_unique<TFileCluster>(ctx.App(), false);
    // EXPECT and not ASSERT, because ASSERT returns without a value and cannot stand in a function
    // that returns a reference.
    EXPECT_TRUE(store_->Open("C:\\S\\PRIME", forOutput, TakeExistingStore(ctx.App().shell)));
    return *store_;
  }
  // Takes the record from the file on disk, past the store and what it has read ahead, so it shows
  // what was really written. Record n starts at byte n * kHdrRecordSize; n has to lie inside the
  // file, as nothing here checks it.
  HdrRecord Stored(int32_t n) {
    std::string bytes = ctx.Read("C:\\S\\TARHDR");
    HdrRecord r;
    std::copy_n(bytes.begin() + std::ptrdiff_t(n) * kHdrRecordSize, kHdrRecordSize, r.bytes.begin());
    return r;
  }
  std::unique_ptr<TFileCluster> store_;
};

// Records what the walk handed over, one "<type letter><record number>" per call.
class Recorder : public TVolumeConsumer {
 public:
  void Volume(const HdrRecord&, int32_t n) override { Note("V", n); }
  // Notes the sheet before answering, so the one that stops the walk is still in calls. With
  // stopAt at -1 no record number matches and the walk runs on.
  bool Sheet(const HdrBody&, int32_t n) override {
    Note("S", n);
    return n != stopAt;
  }
  void Issuer(const HdrBody&, int32_t n) override { Note("I", n); }
  void Docket(const HdrBody&, int32_t n) override { Note("D", n); }
  void End(const HdrRecord&, int32_t n) override { Note("E", n); }
  void Continuation(const HdrRecord&, int32_t n) override { Note("C", n); }
  void Other(const HdrRecord&, int32_t n) override { Note("O", n); }
  void Damaged(const std::string& reason, int32_t n) override {
    Note("!", n);
    damage = reason;
  }
  void Note(const char* what, int32_t n) { calls += (calls.empty() ? "" : " ") + std::string(what) + std::to_string(n); }
  std::string calls, damage;
  int32_t stopAt = -1;
};

TEST_F(ClusterChainTest, RecordNumbersOutsideTheFileRaiseReadPastEnd) {
  StoreBuilder b;
  b.AddSimpleVolume(PrimeSpec{}, "T", {});  // records 0 and 1
  TFileCluster& s = Open(b, true);
  ASSERT_TRUE(s.ReopenHdrForWrite());
  HdrRecord r;
  // The store holds two records, 0 and 1. Reading needs a number below the count; writing and
  // seeking also take the count itself, the place where the next record goes, so they fail first
  // at 3.
  const std::vector<std::pair<const char*, std::function<void()>>> ops = {
      {"read -1", [&] { s.ReadRecordAt(-1, r); }},
      {"read at count", [&] { s.ReadRecordAt(2, r); }},
      {"write past count", [&] { s.WriteRecordAt(r, 3); }},
      {"seek past count", [&] { s.SeekRecord(3); }},
  };
  for (const auto& [name, op] : ops) {
    SCOPED_TRACE(name);
    try {
      op();
      ADD_FAILURE() << "no error";
    } catch (const EInOutError& e) {
      EXPECT_EQ(e.Code(), EInOutError::kReadPastEnd);
    }
  }
  s.SeekRecord(2);
  EXPECT_TRUE(s.AtEnd());
  EXPECT_EQ(s.ReadNext(r), 2);  // nothing read at the end: the answer is the record count
  EXPECT_EQ(s.WriteRecordHere(IssuerRecord()), 2);
  EXPECT_EQ(s.AppendRecord(IssuerRecord()), 3);
  EXPECT_EQ(s.RecordCount(), 4);
}

// Records read one after another are read ahead: a write through the store, in place or at the
// end, must be what the next read of that record gives, and the count follows the appends.
TEST_F(ClusterChainTest, ReadsSeeTheStoresOwnWrites) {
  StoreBuilder b;
  b.AddSimpleVolume(PrimeSpec{}, "T", {});  // records 0 and 1
  TFileCluster& s = Open(b, true);
  ASSERT_TRUE(s.ReopenHdrForWrite());
  auto issuer = [](const std::string& name) {
    IssuerRecord r;
    r.SetIssuer(name);
    return r;
  };
  for (const char* name : {"A", "B", "C"}) s.AppendRecord(issuer(name));  // records 2 to 4
  HdrRecord r;
  s.ReadRecordAt(1, r);
  s.ReadRecordAt(2, r);  // the records after it are read ahead with it
  EXPECT_EQ(IssuerRecord(r).Issuer(), "A");
  // Record 3 was read ahead as "B" by the reads above. The write has to reach that copy too or
  // drop it, else the next read would give the old name.
  s.WriteRecordAt(issuer("B2"), 3);
  s.ReadRecordAt(3, r);
  EXPECT_EQ(IssuerRecord(r).Issuer(), "B2");
  s.ReadRecordAt(4, r);
  EXPECT_EQ(IssuerRecord(r).Issuer(), "C");
  EXPECT_EQ(s.AppendRecord(issuer("D")), 5);
  s.ReadRecordAt(5, r);
  EXPECT_EQ(IssuerRecord(r).Issuer(), "D");
  EXPECT_EQ(s.RecordCount(), 6);
  // Several records appended in one write: numbered on from the count, read back in order.
  s.ReadRecordAt(0, r);
  s.ReadRecordAt(1, r);  // read ahead up to the end
  // The reads just before have run up to the old end at 6, so a stale end or buffer would hide the
  // new records. E, F and G become 6, 7 and 8, and the position moves to 9.
  EXPECT_EQ(s.AppendRecords({issuer("E"), issuer("F"), issuer("G")}), 6);
  EXPECT_EQ(s.Position(), 9);
  EXPECT_EQ(s.AppendRecords({}), 9) << "nothing to append: the count";
  for (int32_t n : {6, 7, 8}) {
    s.ReadRecordAt(n, r);
    EXPECT_EQ(IssuerRecord(r).Issuer(), std::string(1, char('E' + n - 6))) << n;
  }
  EXPECT_EQ(s.RecordCount(), 9);
  // Reopened so that the count has to come from the file again; the last two checks read the file
  // itself.
  s.CloseHdr();
  ASSERT_TRUE(s.OpenHdr());
  EXPECT_EQ(s.RecordCount(), 9);
  EXPECT_EQ(IssuerRecord(Stored(3)).Issuer(), "B2");
  EXPECT_EQ(IssuerRecord(Stored(8)).Issuer(), "G");
}

TEST_F(ClusterChainTest, PublishSegmentTurnsTheChainEndIntoAContinuationToTheSegment) {
  struct Case {
    const char* name;
    uint8_t type;           // type of record 1, the chain end handed over
    int32_t segmentStart;   // handed over; the segment really starts at record 2
    bool throws;
  };
  // Records 0 to 3 exist and the chain ends at 1. A segment has to start after the chain end and
  // inside the file, so 1 and 4 are refused, and so is a sheet record in the chain end's place.
  for (const Case& c : {Case{"end record", kEndRecordType, 2, false},
                        Case{"continuation record", kContinuationRecordType, 2, false},
                        Case{"sheet record", kSheetRecordType, 2, true},
                        Case{"segment before the chain end", kEndRecordType, 1, true},
                        Case{"segment past the file", kEndRecordType, 4, true}}) {
    SCOPED_TRACE(c.name);
    StoreBuilder b;
    b.AddVolumeRecord("000001", "1", "0", "T");
    HdrRecord end = EndRecord();
    end.SetType(c.type);
    // Gives the bytes after the first five recognisable values, so the comparison at the end shows
    // that publishing changes the type and the target alone.
    for (int i = 5; i < kHdrRecordSize; ++i) end.bytes[size_t(i)] = uint8_t(i);
    b.AddRecord(end);
    b.AddTyped(3);  // the segment: records 2 and 3
    b.AddEnd();
    TFileCluster& s = Open(b, true);
    const std::string before = ctx.Read("C:\\S\\TARHDR");
    if (c.throws) {
      EXPECT_THROW(s.PublishSegment(1, c.segmentStart, false), EBadContinuation);
      EXPECT_EQ(ctx.Read("C:\\S\\TARHDR"), before) << "nothing is written";
    } else {
      s.PublishSegment(1, c.segmentStart, false);
      HdrRecord now = Stored(1);
      EXPECT_EQ(now.Type(), kContinuationRecordType);
      EXPECT_EQ(ContinuationRecord(now).ContinueAt(), 2);
      EXPECT_TRUE(std::equal(now.bytes.begin() + 5, now.bytes.end(), end.bytes.begin() + 5));
    }
    s.CloseHdr();
  }
}

TEST_F(ClusterChainTest, APublicationThatFailsPutsTheOldChainEndBack) {
  // The PRIME rewrite fails, or the continuation's write itself: the chain stays as it was.
  for (bool atRename : {true, false}) {
    SCOPED_TRACE(atRename ? "PRIME rewrite" : "continuation");
    StoreBuilder b;
    b.AddSimpleVolume(PrimeSpec{}, "T", {});  // volume record 0, end record 1
    b.AddTyped(3);                            // the segment: records 2 and 3
    b.AddEnd();
    TFileCluster& s = Open(b, true);
    const std::string hdr = ctx.Read("C:\\S\\TARHDR");
    const std::string prime = ctx.Read("C:\\S\\PRIME");
    int writes = 0;
    // Fails one step: the first write, which is the continuation, or the rename in the PRIME
    // rewrite. Other writes go through, so that after a failed rename the store can write the old
    // chain end back.
    ctx.fs.FaultSeam = [&](const FileOperation& op) {
      if (op.kind == FileOperation::kWrite && ++writes == 1 && !atRename) return FileFault{EIO, 0};
      if (op.kind == FileOperation::kRename && atRename) return FileFault{EIO, 0};
      return FileFault{};
    };
    EXPECT_THROW(s.PublishSegment(1, 2, true), EInOutError);
    // Taken out before the files are read, and before the locals it captures by reference go out
    // of scope.
    ctx.fs.FaultSeam = nullptr;
    EXPECT_EQ(ctx.Read("C:\\S\\TARHDR"), hdr);
    EXPECT_EQ(ctx.Read("C:\\S\\PRIME"), prime);
    s.CloseHdr();
  }
}

TEST_F(ClusterChainTest, WalkFollowsContinuationsAcrossOtherRecords) {
  StoreBuilder b;
  b.AddVolumeRecord("000001", "1", "0", "T");  // 0
  b.AddSheet(SheetSpec{});                     // 1
  b.AddContinuation(5);                        // 2
  b.AddSheet(SheetSpec{});                     // 3 another volume's records
  b.AddEnd();                                  // 4
  b.AddIssuer("J. Smith, President");          // 5
  b.AddDocket(DocketSpec{});                   // 6
  b.AddSheet(SheetSpec{});                     // 7
  b.AddTyped(3);                               // 8
  b.AddEnd();                                  // 9
  b.AddSheet(SheetSpec{});                     // 10 after the end: not the volume's
  PrimeSpec p;
  p.firstRecord = 0;
  b.AddPrime(p);
  TFileCluster& s = Open(b);
  const auto& entry = *s.VolumeList().Object(0);

  // The continuation itself is handed over and then the walk jumps to 5. Records 3 and 4 are
  // skipped though 4 is an end record, and 10 lies after the volume's own end.
  Recorder all;
  EXPECT_TRUE(s.WalkVolume(entry, all));
  EXPECT_EQ(all.calls, "V0 S1 C2 I5 D6 S7 O8 E9");

  Recorder stopped;
  stopped.stopAt = 7;
  // A consumer that stops the walk is no failure: the answer is still true, unlike for a damaged
  // chain, and both files are closed again.
  EXPECT_TRUE(s.WalkVolume(entry, stopped));
  EXPECT_EQ(stopped.calls, "V0 S1 C2 I5 D6 S7");
  EXPECT_FALSE(s.HdrOpen());
  EXPECT_FALSE(s.DataOpen());
}

TEST_F(ClusterChainTest, WalkStopsOnDamagedChains) {
  struct Case {
    const char* name;
    int32_t firstRecord;
    int32_t continueAt;  // record 2's target
    std::string calls;
  };
  // The file has records 0 to 2. A bad target is reported under the number of the continuation
  // that holds it, before a record is handed over twice: for the loop back to 1 that is !2 after
  // one S1. A bad first record is reported under its own number, with no call before it.
  const Case cases[] = {
      {"loop", 0, 1, "V0 S1 C2 !2"},
      {"continuation past the end", 0, 99, "V0 S1 C2 !2"},
      {"negative continuation", 0, -5, "V0 S1 C2 !2"},
      {"volume record past the end", 3, 0, "!3"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    StoreBuilder b;
    b.AddVolumeRecord("000001", "1", "0", "T");
    b.AddSheet(SheetSpec{});
    b.AddContinuation(c.continueAt);
    PrimeSpec p;
    p.firstRecord = c.firstRecord;
    b.AddPrime(p);
    TFileCluster& s = Open(b);
    Recorder r;
    EXPECT_FALSE(s.WalkVolume(*s.VolumeList().Object(0), r));
    EXPECT_EQ(r.calls, c.calls);
    EXPECT_FALSE(r.damage.empty());
  }
}

TEST_F(ClusterChainTest, FindVolumeRecordRejectsAnEntryThatIsNoVolume) {
  StoreBuilder b;
  b.AddSheet(SheetSpec{});
  b.AddVolumeRecord("000001", "1", "0", "T");
  PrimeSpec p;
  p.firstRecord = 0;
  b.AddPrime(p);
  p.firstRecord = 1;
  p.companyName = "Zeta";
  b.AddPrime(p);
  TFileCluster& s = Open(b);
  HdrRecord r;
  // The good entry goes first, so the -1 that follows comes from the entry and not from a store
  // that cannot be read. Entry 0 points at a sheet record.
  s.SetCurrentIndex(1);
  EXPECT_EQ(s.FindVolumeRecord(r), 1);
  EXPECT_EQ(r.Type(), kVolumeRecordType);
  s.SetCurrentIndex(0);
  EXPECT_EQ(s.FindVolumeRecord(r), -1);
  EXPECT_EQ(ctx.prompter.Texts().back(), "Bad PRIME file entry. Can't find Volume record");
  EXPECT_FALSE(s.HdrOpen());
}

TEST_F(ClusterChainTest, VolumeDocketsAndLatestUpdate) {
  DocketSpec d1, d2, d3;
  d1.docket = "RP95-12-000";
  d1.effectiveDate = Packed(1995, 3, 1);
  d2.docket = "rp95-12-000";  // the same line ignoring case
  d2.effectiveDate = Packed(1995, 3, 1);
  d3.docket = "TM96-1-000";
  d3.effectiveDate = Packed(1996, 1, 1);
  SheetSpec s1, s2;
  s1.updDate = Packed(1997, 5, 2);
  s1.docketRecord = 5;  // ahead of the sheet, after the chain's end
  s2.updDate = Packed(2001, 1, 1);
  s2.status = 5;  // deleted sheets count as updates too

  StoreBuilder b;
  b.AddVolumeRecord("000001", "1", "0", "T");  // 0
  b.AddDocket(d1);                             // 1
  b.AddDocket(d2);                             // 2
  b.AddSheet(s1);                              // 3
  b.AddEnd();                                  // 4
  b.AddDocket(d3);                             // 5
  b.AddVolumeRecord("000002", "1", "0", "U");  // 6
  b.AddSheet(s2);                              // 7
  b.AddEnd();                                  // 8
  b.AddVolumeRecord("000003", "1", "0", "W");  // 9: no sheets
  b.AddEnd();                                  // 10
  for (int32_t first : {0, 6, 9}) {
    PrimeSpec p;
    // The names Co0, Co6 and Co9 sort in the order of their records, so objects 0 to 2 are the
    // volumes at 0, 6 and 9.
    p.companyName = "Co" + std::to_string(first);
    p.firstRecord = first;
    b.AddPrime(p);
  }
  TFileCluster& s = Open(b);
  ASSERT_EQ(s.VolumeList().Count(), 3u);
  const auto& v1 = *s.VolumeList().Object(0);
  // The line of d2 equals that of d1 but for case and is left out. d3 lies behind the chain's end
  // at 4 and is found through the sheet's docketRecord.
  EXPECT_EQ(s.VolumeDockets(v1), (std::vector<std::string>{DocketLine(d1.Body(), ctx.intl),
                                                           DocketLine(d3.Body(), ctx.intl)}));
  EXPECT_EQ(s.LatestUpdate(v1), EncodeDate(1997, 5, 2));
  EXPECT_EQ(s.LatestUpdate(*s.VolumeList().Object(1)), EncodeDate(2001, 1, 1));
  EXPECT_EQ(s.LatestUpdate(*s.VolumeList().Object(2)), EncodeDate(1950, 1, 1));
}

}  // namespace
}  // namespace korva::test
