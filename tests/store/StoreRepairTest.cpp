// Repairing a store: each damage a stopped writer leaves, mended so that the check finds nothing;
// what cannot be proved wrong stays as it is.
#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <map>
#include <functional>
#include <string>
#include <vector>

#include "desk/AppContext.h"
#include "platform/Errors.h"
#include "store/Cluster.h"
#include "store/StoreBuilder.h"
#include "store/StoreCheck.h"
#include "store/StoreRepair.h"
#include "support/TestSupport.h"

namespace korva::test {
namespace {

// Two volumes of two sheets: A at records 0 (volume) 1 2 (sheets) 3 (end), B at 4 5 6 7.
StoreBuilder TwoVolumes(bool compressed) {
  // The records are laid out in the order of the AddSimpleVolume calls, and the tests below
  // address them by number, so adding a sheet or a volume here shifts the record numbers in their
  // damage and in the change lines they expect.
  StoreBuilder b(compressed);
  const char* names[] = {"VOLUME A", "VOLUME B"};
  for (int v = 0; v < 2; ++v) {
    std::vector<SheetSpec> sheets;
    for (int s = 1; s <= 2; ++s) {
      SheetSpec sheet;
      // Sheet numbers are right-aligned in eight characters, seven blanks and one digit here; the
      // low and high numbers of the PRIME entry below are written the same way.
      sheet.sheetNo = "       " + std::to_string(s);
      sheet.SetText(b.AddText({"Original Sheet No. " + std::to_string(s), names[v]}));
      sheets.push_back(sheet);
    }
    PrimeSpec p;
    p.companyCode = "00000" + std::to_string(v + 1);
    p.companyName = v == 0 ? "Alpha Pipeline Company" : "Beta Gas Company";
    p.sheetCount = 2;
    p.lowSheetNo = "       1";
    p.highSheetNo = "       2";
    b.AddSimpleVolume(p, names[v], sheets);
  }
  return b;
}

// Each Write puts a store into a new directory, and Faults and Repair then work on the one written
// last. Both open the store anew from its files, so a check after a repair sees what is on disk
// and not what the repairing object still held.
class StoreRepairTest : public ContextTest {
 protected:
  std::string Dir() const { return "C:\\S" + std::to_string(n_); }
  std::string Prime(bool compressed) const { return Dir() + "\\" + StoreBuilder::PrimeName(compressed); }
  void Write(StoreBuilder& b) {
    // Raised before Dir() is used, so the first store goes to C:\S1 and no case finds files left
    // by the one before it. Dir() and Prime() name a written store only after the first Write.
    ++n_;
    std::filesystem::create_directories(ctx.Native(Dir()));
    b.WriteTo(ctx.Native(Dir()));
  }
  std::vector<std::string> Faults(bool compressed) {
    TFileCluster store(ctx.App(), compressed);
    // This helper returns a value, so a failed open can be recorded with EXPECT but cannot end the
    // test with ASSERT.
    EXPECT_TRUE(store.Open(Prime(compressed), false));
    std::vector<std::string> lines;
    for (const auto& f : CheckStore(store).faults) lines.push_back(FaultLine(f));
    return lines;
  }
  StoreRepairResult Repair(bool compressed) {
    TFileCluster store(ctx.App(), compressed);
    store.SetGuruLines(true);
    EXPECT_TRUE(store.Open(Prime(compressed), false));
    return RepairStore(store);
  }
  int n_ = 0;
};

TEST_F(StoreRepairTest, EachDamageOfAStoppedWriterIsMendedAndTheCheckFindsNothing) {
  struct Case {
    const char* name;
    bool compressed;
    std::function<void(StoreBuilder&)> damage;                       // to the store as built
    std::function<void(TestContext&, const std::string& dir)> files;  // to its files afterwards
    std::vector<std::string> changes;  // how each change line ends (after the volume line)
  };
  // Turns the end record at one place into a continuation to another. The new record is made from
  // the one already there, so the place given must hold an end record, such as 3 or 7 in the store
  // as built.
  auto continuation = [](StoreBuilder& b, int32_t at, int32_t to) {
    b.Record(at) = ContinuationRecord::FromEnd(b.Record(at), to);
  };
  // The built store has records 0 to 7, so a continuation to 8 points exactly at the end of the
  // HDR file, 40 lies well outside it, and 4 is the volume record of B.
  const Case cases[] = {
      {"continuation to the end of the file (an import stopped after extending the chain)", false,
       [&](StoreBuilder& b) { continuation(b, 3, 8); },
       nullptr,
       {"record 3: end record restored in place of a continuation to record 8, the end of the HDR file"}},
      {"and the count already raised", false,
       [&](StoreBuilder& b) {
         // Two damages at once: the repair has to restore the end record and also set the count,
         // and the change lines are expected in that order.
         continuation(b, 3, 8);
         b.Prime(0).SetSheetCount(31);
       },
       nullptr,
       {"record 3: end record restored in place of a continuation to record 8, the end of the HDR file",
        "SheetCount 31 set to 2, the sheets of its chain not marked Deleted"}},
      {"continuation past the file", false, [&](StoreBuilder& b) { continuation(b, 3, 40); },
       nullptr,
       {"record 3: end record restored in place of a continuation to record 40, outside the HDR file"}},
      {"continuation into the next volume's record (a volume added after the stop)", false,
       [&](StoreBuilder& b) { continuation(b, 3, 4); },
       nullptr,
       {"record 3: end record restored in place of a continuation to record 4, a volume record"}},
      {"a later segment's continuation to the end", false,
       [&](StoreBuilder& b) {
         // Record 8 exists once the sheet below is added, so this continuation is sound and must
         // stay. The damage is the one at record 9, which points to 10 when the file ends after 9.
         // The count of 3 agrees with the sheets at 1, 2 and 8, so no count change is expected.
         continuation(b, 3, 8);  // A's first segment goes on at record 8
         SheetSpec s;
         s.sheetNo = "       3";
         s.SetText(b.AddText({"Original Sheet No. 3", "more"}));
         b.AddSheet(s);            // 8
         b.AddContinuation(10);    // 9: its end made a continuation to the end of the file
         b.Prime(0).SetSheetCount(3);
       },
       nullptr,
       {"record 9: end record restored in place of a continuation to record 10, the end of the HDR file"}},
      {"a new volume's chain without its end record", false,
       [](StoreBuilder& b) {
         SheetSpec s;
         s.sheetNo = "       1";
         s.SetText(b.AddText({"Original Sheet No. 1", "C"}));
         // The volume record becomes record 8 and its sheet record 9. Nothing closes the chain, so
         // the repair has to append the end record as record 10.
         const int32_t v = b.AddVolumeRecord("000003", "1", "0", "VOLUME C");
         b.AddSheet(s);
         PrimeSpec p;
         p.companyCode = "000003";
         p.companyName = "Gamma Company";
         // The PRIME entry is added by hand here, without AddSimpleVolume, so it has to be told
         // where its chain begins.
         p.firstRecord = v;
         p.sheetCount = 1;
         p.lowSheetNo = p.highSheetNo = "       1";
         b.AddPrime(p);
       },
       nullptr,
       {"record 10: end record appended: the chain ran to the end of the HDR file without one"}},
      {"sheet count ahead of the chain (PRIME written before the records)", true,
       [](StoreBuilder& b) { b.Prime(1).SetSheetCount(31); },
       nullptr,
       {"SheetCount 31 set to 2, the sheets of its chain not marked Deleted"}},
      {"a Deleted sheet still counted", false,
       [](StoreBuilder& b) {
         // Record 6 is the second sheet of B. It stays in the chain but no longer counts, so the
         // stored count of 2 has to become 1.
         SheetBody s = SheetBody::FromRecord(b.Record(6));
         s.SetStatus(5);
         b.Record(6) = s.ToRecord();
       },
       nullptr,
       {"SheetCount 2 set to 1, the sheets of its chain not marked Deleted"}},
      {"temporary PRIME file", true,
       nullptr, [](TestContext& c, const std::string& dir) { c.Write(dir + "\\.ZPRIME.new-x1Y2z3", "half"); },
       {"\\.ZPRIME.new-x1Y2z3 removed"}},
      {"partial HDR record at the end", false,
       nullptr,
       [](TestContext& c, const std::string& dir) {
         c.Write(dir + "\\TARHDR", c.Read(dir + "\\TARHDR") + std::string(20, 'h'));
       },
       {"the partial record at the end of the HDR file removed"}},
      {"DBF chunk cut short at the end", true,
       nullptr,
       [](TestContext& c, const std::string& dir) {
         // The two bytes in front are a length word, low byte first: 0x0140, or 320 bytes, of
         // which the file holds just 9.
         c.Write(dir + "\\ZIPDBF", c.Read(dir + "\\ZIPDBF") + std::string("\x40\x01partial", 9));
       },
       {"cut short at the end of the file, removed"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StoreBuilder b = TwoVolumes(c.compressed);
    // An empty function marks a step the case does not need. Damage to records is done in the
    // builder before the store is written; damage to files has to wait until they exist.
    if (c.damage) c.damage(b);
    Write(b);
    if (c.files) c.files(ctx, Dir());
    // Without this a damage that the check overlooks would pass as mended.
    EXPECT_FALSE(Faults(c.compressed).empty()) << "the damage is seen";
    const StoreRepairResult r = Repair(c.compressed);
    EXPECT_EQ(r.failure, "");
    // The loop below indexes both lists together, so a differing count must end the test here.
    ASSERT_EQ(r.changes.size(), c.changes.size());
    for (size_t i = 0; i < c.changes.size(); ++i) {
      const std::string& got = r.changes[i];
      const std::string& want = c.changes[i];
      // Only the end of each line is compared, because its beginning names the volume or the path.
      // The sizes are compared first: the subtraction is unsigned and would wrap round if the line
      // were shorter than the text wanted.
      EXPECT_TRUE(got.size() >= want.size() && got.compare(got.size() - want.size(), want.size(), want) == 0) << got;
    }
    for (const auto& f : Faults(c.compressed)) ADD_FAILURE() << "after the repair: " << f;
    // The repair must settle in one pass; a change reported here would mean that it undoes or
    // repeats its own work.
    EXPECT_TRUE(Repair(c.compressed).changes.empty()) << "a second repair finds nothing to do";
  }
}

TEST_F(StoreRepairTest, WhatCannotBeProvedWrongStaysAsItIs) {
  struct Case {
    const char* name;
    std::function<void(StoreBuilder&)> damage;
  };
  // The damage is done to record 3, the end of A's chain. Sent back to record 1, the chain goes
  // round through 1, 2 and 3. Sent to record 5, it takes in B's sheets 5 and 6 and B's end record
  // 7.
  const Case cases[] = {
      {"a sound store", [](StoreBuilder&) {}},
      {"a chain that loops", [](StoreBuilder& b) { b.Record(3) = ContinuationRecord::FromEnd(b.Record(3), 1); }},
      {"a chain that runs into the next volume in file order", [](StoreBuilder& b) { b.Record(3).SetType(4); }},
      {"two chains that share a segment",
       [](StoreBuilder& b) { b.Record(3) = ContinuationRecord::FromEnd(b.Record(3), 5); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StoreBuilder b = TwoVolumes(false);
    // In the first two cases B's chain is its own and the count goes from 7 to 2. In the other two
    // A's chain reaches into B's records, so the count must stay at 7 although it looks wrong.
    b.Prime(1).SetSheetCount(7);  // a count that only a sound, unshared chain could mend
    c.damage(b);
    Write(b);
    std::vector<std::string> files;
    // The bytes are taken before the repair, to be compared with those after it. The list of names
    // further down must keep this order, since the two are matched by index.
    for (const char* f : {"PRIME", "TARHDR", "TARDBF"}) files.push_back(ctx.Read(Dir() + "\\" + f));
    const std::vector<std::string> before = Faults(false);
    const StoreRepairResult r = Repair(false);
    // The branch is chosen by the text of the case name, so renaming one of these cases also means
    // changing it here.
    if (std::string(c.name) == "a sound store" || std::string(c.name) == "a chain that loops") {
      // Volume B's own chain is sound: its count is mended, nothing else.
      ASSERT_EQ(r.changes.size(), 1u);
      EXPECT_NE(r.changes[0].find("SheetCount 7 set to 2"), std::string::npos) << r.changes[0];
      continue;
    }
    // The message is evaluated only when the expectation fails, so the first element is not
    // touched while the list is empty.
    EXPECT_TRUE(r.changes.empty()) << r.changes[0];
    const char* names[] = {"PRIME", "TARHDR", "TARDBF"};
    for (size_t i = 0; i < files.size(); ++i) EXPECT_EQ(ctx.Read(Dir() + "\\" + names[i]), files[i]) << names[i];
    EXPECT_EQ(Faults(false), before);
  }
}

// A replacement stopped while its files were swapped in: finished when its new store was complete
// (the READY mark), removed otherwise; the store's files are then those of one store.
TEST_F(StoreRepairTest, AReplacementStoppedMidwayIsFinishedWhenCompleteAndRemovedOtherwise) {
  struct Case {
    const char* name;
    bool ready;    // the new store was complete: the swap had begun
    int swapped;   // files already renamed over the old ones (text, header, PRIME)
  };
  const Case cases[] = {
      {"stopped after the text file", true, 1},
      {"stopped after the header file", true, 2},
      {"stopped after the PRIME file", true, 3},
      {"stopped while the new store was built", false, 0},
  };
  // The order is that of the swap, since a case renames the first files of this list: with 2
  // swapped, the store has the new TARDBF and TARHDR beside the old PRIME.
  const char* files[] = {"TARDBF", "TARHDR", "PRIME"};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StoreBuilder old = TwoVolumes(false);
    Write(old);
    StoreBuilder fresh(false);
    SheetSpec sheet;
    sheet.sheetNo = "       9";
    sheet.SetText(fresh.AddText({"Original Sheet No. 9", "NEW"}));
    PrimeSpec p;
    p.companyCode = "000009";
    p.companyName = "Gamma Gas Company";
    p.sheetCount = 1;
    p.lowSheetNo = p.highSheetNo = "       9";
    fresh.AddSimpleVolume(p, "VOLUME C", {sheet});
    const std::string store = ctx.Native(Dir());
    // The new store is built in a directory inside the store's own, known by its prefix; the
    // ending is arbitrary.
    const std::string build = store + "/" + TFileCluster::kReplacementDirPrefix + "ab12CD";
    std::filesystem::create_directories(build);
    fresh.WriteTo(build);
    // Read before the renames below, which move files out of the build directory. A complete
    // replacement must end with the new bytes in all three files, an incomplete one with the old
    // bytes.
    std::map<std::string, std::string> expected;
    for (const char* f : files) expected[f] = ReadFileBytes((c.ready ? build : store) + "/" + f);
    // The mark is an empty file: its presence tells the repair that the new store was complete.
    if (c.ready) WriteFileBytes(build + "/" + TFileCluster::kReplacementReadyName, "");
    for (int i = 0; i < c.swapped; ++i)
      std::filesystem::rename(build + "/" + files[i], store + "/" + files[i]);

    const std::vector<std::string> before = Faults(false);
    EXPECT_TRUE(std::any_of(before.begin(), before.end(), [](const std::string& f) {
      return f.find("replacement of the store") != std::string::npos;
    }));
    const StoreRepairResult r = Repair(false);
    EXPECT_EQ(r.failure, "");
    ASSERT_FALSE(r.changes.empty());
    EXPECT_NE(r.changes[0].find(c.ready ? "is finished" : "is removed"), std::string::npos) << r.changes[0];
    for (const char* f : files) EXPECT_EQ(ReadFileBytes(store + "/" + f), expected[f]) << f;
    EXPECT_FALSE(std::filesystem::exists(build));
    EXPECT_EQ(Faults(false), std::vector<std::string>{});
  }
}

// The swap marks the new store complete before its first rename: a swap that fails midway leaves
// the mark, and the repair finishes it.
TEST_F(StoreRepairTest, ASwapThatFailsMidwayIsFinishedByTheRepair) {
  StoreBuilder old = TwoVolumes(false);
  Write(old);
  {
    TFileCluster store(ctx.App(), false);
    ASSERT_TRUE(store.Open(Prime(false), true, ExistingStore::Replace));
    TStoreWriting writing(store);
    int renames = 0;
    // The count goes up for renames alone, as the kind is tested first. The first rename succeeds
    // and the second fails with EIO, which leaves the swap half done.
    ctx.fs.FaultSeam = [&](const FileOperation& op) {
      return op.kind == FileOperation::kRename && ++renames == 2 ? FileFault{EIO, 0} : FileFault{};
    };
    EXPECT_THROW(writing.Commit(), EInOutError);
    // The function refers to the local counter, so it must be taken out before this block ends;
    // the repair also needs its renames to succeed.
    ctx.fs.FaultSeam = nullptr;
  }
  EXPECT_FALSE(Faults(false).empty());
  const StoreRepairResult r = Repair(false);
  EXPECT_EQ(r.failure, "");
  EXPECT_EQ(Faults(false), std::vector<std::string>{});
  TFileCluster store(ctx.App(), false);
  ASSERT_TRUE(store.Open(Prime(false), false));
  // The old store had two volumes, so a count of 2 would mean that it had been kept or put back.
  EXPECT_EQ(store.VolumeList().Count(), 0u);  // the replacement, an empty store, is in place
}

}  // namespace
}  // namespace korva::test
