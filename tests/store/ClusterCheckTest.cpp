// The integrity check of a whole store, on a sound store and on one damage at a time.
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "desk/AppContext.h"
#include "store/Cluster.h"
#include "store/StoreBuilder.h"
#include "store/StoreCheck.h"
#include "support/TestSupport.h"

namespace korva::test {
namespace {

// Two sheets in one volume: 0 volume, 1 issuer, 2 docket, 3 sheet 1, 4 sheet 2, 5 end. Sheet 2's
// text takes two blocks.
StoreBuilder SoundStore(bool compressed) {
  // Records are numbered in the order they are added, and the damage cases address them by number,
  // so moving or inserting an Add call below shifts the targets of those cases.
  StoreBuilder b(compressed);
  TextLocation t1 = b.AddText({"Original Sheet No. 1", "Rates"});
  // The first two lines alone come to 20 + 250 = 270 characters, more than a 256-byte block holds.
  // Sheet 1 thus has block 0 and sheet 2 blocks 1 and 2, the 3 blocks that the expected texts
  // name.
  TextLocation t2 = b.AddText({"Original Sheet No. 2", std::string(250, 'x'), "Terms"});
  b.AddVolumeRecord("000001", "1", "0", "ZELD Gas Tariff");
  int32_t issuer = b.AddIssuer("J. Smith, President");
  int32_t docket = b.AddDocket(DocketSpec{});
  SheetSpec s1, s2;
  s1.sheetNo = "       1";
  s1.SetText(t1);
  s1.issuerRecord = issuer;
  s1.docketRecord = docket;
  s2.sheetNo = "       2";
  s2.SetText(t2);
  // Sheet 2 names no issuer, so the sound store also shows that the check accepts a sheet without
  // one.
  s2.docketRecord = docket;
  b.AddSheet(s1);
  b.AddSheet(s2);
  b.AddEnd();
  PrimeSpec p;
  p.firstRecord = 0;
  // Count and bounds must agree with the sheets added above, as the check compares them with what
  // it finds in the chain.
  p.sheetCount = 2;
  p.lowSheetNo = "       1";
  p.highSheetNo = "       2";
  b.AddPrime(p);
  return b;
}

class ClusterCheckTest : public ContextTest {
 protected:
  StoreCheckResult Check(StoreBuilder& b) {
    // A new directory for every call, C:\S0, C:\S1 and so on, keeps the files of one case out of
    // the next when a test loops.
    const std::string dir = "C:\\S" + std::to_string(n_++);
    std::filesystem::create_directories(ctx.Native(dir));
    b.WriteTo(ctx.Native(dir));
    TFileCluster store(ctx.App(), b.Compressed());
    // Set before Open, which builds the volume lines. Guru lines end in the company code, so two
    // entries that differ only in their code still get different lines.
    store.SetGuruLines(true);
    // A damaged store has to open as well, since finding the damage is left to CheckStore.
    // ASSERT_TRUE cannot be used here because the function returns a value.
    EXPECT_TRUE(store.Open(dir + "\\" + StoreBuilder::PrimeName(b.Compressed()), false));
    return CheckStore(store);
  }
  int n_ = 0;
};

TEST_F(ClusterCheckTest, SoundStoresPass) {
  for (bool compressed : {false, true}) {
    SCOPED_TRACE(compressed ? "compressed" : "plain");
    StoreBuilder b = SoundStore(compressed);
    StoreCheckResult r = Check(b);
    for (const auto& f : r.faults) ADD_FAILURE() << FaultLine(f);
    EXPECT_EQ(r.volumes, 1);
    EXPECT_EQ(r.sheets, 2);
    EXPECT_EQ(r.records, 6);
    // The texts of both sheets share one chunk in a compressed store; a plain store has no chunks.
    EXPECT_EQ(r.chunks, compressed ? 1 : 0);
  }
}

TEST_F(ClusterCheckTest, EachDamageIsReportedWithItsRecord) {
  struct Case {
    const char* name;
    bool compressed;
    std::function<void(StoreBuilder&)> damage;
    // It is -1 where the fault lies in a PRIME entry or a DBF chunk and not in an HDR record.
    int32_t record;  // of the first fault
    std::string text;  // part of the first fault's text
  };
  // Record 5 is the end record, so turning it into a continuation tests where a chain may lead: to
  // 1 it walks 1 to 5 again and loops, 40 is far outside, and 6 equals the record count, one past
  // the last record.
  const Case cases[] = {
      {"entry points at a sheet", false, [](StoreBuilder& b) { b.Prime(0).SetFirstRecord(3); }, 3,
       "FirstRecord is a record of type 1"},
      {"entry past the end", false, [](StoreBuilder& b) { b.Prime(0).SetFirstRecord(6); }, -1,
       "FirstRecord 6 is outside"},
      {"chain loops", false, [](StoreBuilder& b) { b.Record(5) = ContinuationRecord::FromEnd(b.Record(5), 1); },
       5, "loops"},
      {"continuation past the end", false,
       [](StoreBuilder& b) { b.Record(5) = ContinuationRecord::FromEnd(b.Record(5), 40); }, 5, "outside the HDR file"},
      {"continuation to the end of the file", false,
       [](StoreBuilder& b) { b.Record(5) = ContinuationRecord::FromEnd(b.Record(5), 6); }, 5,
       "continuation points to record 6, the end of the HDR file: the chain has no end record"},
      {"no end record before the end of the file", false, [](StoreBuilder& b) { b.Record(5).SetType(4); }, 5,
       "the chain ends at the end of the HDR file without an end record"},
      {"company name length byte", false, [](StoreBuilder& b) { b.Prime(0).bytes[PrimeEntry::kCompanyName] = 46; },
       -1, "the company name's length byte is 46, above 45"},
      {"status above 6", false,
       [](StoreBuilder& b) {
         SheetBody s = SheetBody::FromRecord(b.Record(3));
         // The lowest value above the valid range 0..6.
         s.SetStatus(7);
         b.Record(3) = s.ToRecord();
       },
       3, "status 7 is not a status code 0..6"},
      {"issuer pointer past the end", false,
       [](StoreBuilder& b) {
         SheetBody s = SheetBody::FromRecord(b.Record(3));
         s.SetIssuerRecord(99);
         b.Record(3) = s.ToRecord();
       },
       3, "issuer record 99 is outside"},
      {"docket pointer at an issuer", false,
       [](StoreBuilder& b) {
         SheetBody s = SheetBody::FromRecord(b.Record(4));
         // Record 1 exists but is the issuer, so a range check alone would let this pointer
         // through.
         s.SetDocketRecord(1);
         b.Record(4) = s.ToRecord();
       },
       4, "docket record 1 is of type 5, not 6"},
      {"block count zero", false,
       [](StoreBuilder& b) {
         SheetBody s = SheetBody::FromRecord(b.Record(3));
         s.SetBlockCount(0);
         b.Record(3) = s.ToRecord();
       },
       3, "BlockCount 0"},
      {"block count too small", false,
       [](StoreBuilder& b) {
         SheetBody s = SheetBody::FromRecord(b.Record(4));
         // The text needs two blocks, so its end is not found within the first.
         s.SetBlockCount(1);
         b.Record(4) = s.ToRecord();
       },
       4, "text runs past its 1 blocks"},
      {"text past the file", false,
       [](StoreBuilder& b) {
         SheetBody s = SheetBody::FromRecord(b.Record(4));
         // In a plain store TextPos counts blocks. Two blocks from 2 on would be 2 and 3, but the
         // file ends with block 2.
         s.SetTextPos(2);
         b.Record(4) = s.ToRecord();
       },
       4, "lie outside the DBF file of 3 blocks"},
      {"end marker gone", false, [](StoreBuilder& b) { b.Dbf()[255] = ' '; }, 3, "end marker missing"},
      {"sheet count", false, [](StoreBuilder& b) { b.Prime(0).SetSheetCount(3); }, -1,
       "SheetCount is 3 but the chain holds 2"},
      {"deleted sheet still counted", false,
       [](StoreBuilder& b) {
         SheetBody s = SheetBody::FromRecord(b.Record(4));
         // A sheet with status 5 stays in the chain but is not counted, which leaves 1 against the
         // entry's 2.
         s.SetStatus(5);
         b.Record(4) = s.ToRecord();
       },
       -1, "SheetCount is 2 but the chain holds 1"},
      {"low bound no sheet", false, [](StoreBuilder& b) { b.Prime(0).SetLowSheetNo("      9A"); }, -1,
       "LowSheetNo \"9A\" is not"},
      {"end record lost", false, [](StoreBuilder& b) {
         b.Record(5) = VolumeRecord();
         // The second entry makes record 5 the start of a volume of its own, so the first volume's
         // chain runs straight into the next volume.
         b.AddPrimeEntry(b.Prime(0));
         b.Prime(1).SetFirstRecord(5);
         b.Prime(1).SetCompanyCode("000002");
       },
       5, "a volume record inside the chain"},
      {"unknown record type", false, [](StoreBuilder& b) { b.Record(2).SetType(0xEE); }, 2,
       "record of unknown type 238"},
      {"chunk length past the file", true, [](StoreBuilder& b) { b.EndChunk(); b.Dbf()[1] = 0x7F; }, -1,
       "DBF chunk at byte 0 has length"},
      {"text not at a chunk", true,
       [](StoreBuilder& b) {
         SheetBody s = SheetBody::FromRecord(b.Record(3));
         // In a compressed store TextPos is the byte where a chunk starts. The only chunk starts
         // at 0, so 1 falls inside it.
         s.SetTextPos(1);
         b.Record(3) = s.ToRecord();
       },
       3, "TextPos 1 is not the start of a DBF chunk"},
      {"blocks past the chunk", true,
       [](StoreBuilder& b) {
         SheetBody s = SheetBody::FromRecord(b.Record(4));
         // BlockIndex counts blocks within the chunk. Sheet 2's two blocks would be 2 and 3, past
         // the chunk's last block, 2.
         s.SetBlockIndex(2);
         b.Record(4) = s.ToRecord();
       },
       4, "lie outside the DBF chunk at byte 0 of 3 blocks"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    StoreBuilder b = SoundStore(c.compressed);
    c.damage(b);
    StoreCheckResult r = Check(b);
    // Stops the test before faults[0] is read from an empty list; the remaining cases are then not
    // run.
    ASSERT_FALSE(r.faults.empty());
    // Only the first fault is compared, as one damage may lead to further ones. The order in which
    // CheckStore reports faults therefore matters here.
    EXPECT_EQ(r.faults[0].record, c.record);
    EXPECT_NE(r.faults[0].text.find(c.text), std::string::npos) << FaultLine(r.faults[0]);
  }
}

TEST_F(ClusterCheckTest, ATemporaryPrimeFileLeftBesideTheStoreIsReported) {
  StoreBuilder b = SoundStore(true);
  std::filesystem::create_directories(ctx.Native("C:\\S"));
  b.WriteTo(ctx.Native("C:\\S"));
  // The store itself is sound, so this file alone must account for the single fault expected
  // below.
  ctx.Write("C:\\S\\.ZPRIME.new-Ab12Cd", "half a rewrite");
  TFileCluster store(ctx.App(), true);
  // Opening for input must leave the temporary file in place, or the check would have nothing to
  // report.
  ASSERT_TRUE(store.Open("C:\\S\\ZPRIME", false));
  StoreCheckResult r = CheckStore(store);
  ASSERT_EQ(r.faults.size(), 1u);
  EXPECT_EQ(FaultLine(r.faults[0]),
            "temporary PRIME file C:\\S\\.ZPRIME.new-Ab12Cd is left from a rewrite that did not finish");
}

}  // namespace
}  // namespace korva::test
