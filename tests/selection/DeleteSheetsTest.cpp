// Marking the listed sheets of a volume Deleted: the question and its three answers, the
// records written back, and the volume's sheet count.
#include <string>
#include <vector>

#include "export/ExportStore.h"
#include "platform/Errors.h"
#include "selection/DeleteSheets.h"
#include "desk/SelectionCriteria.h"
#include "store/Headers.h"
#include "store/StoreCheck.h"

namespace korva::test {
namespace {

// Marks the sheets of a one-volume store Deleted and then checks the result on disk. ExportStore
// writes and opens the store, Load() lists its sheets, the scripted prompter answers the question,
// and MarkSheetsDeleted() writes the records. The checks open the store a second time through a
// new TFileCluster, so they see what was stored and not what memory holds.
class DeleteSheetsTest : public ContextTest {
 protected:
  // One volume: an Effective sheet, a sheet already Deleted and a Pending one.
  void SetUp() override {
    auto& v = store_.Volume("Alpha", "111");
    v.Sheet("1", {"Original Sheet No. 1"});
    v.Sheet("2", {"Original Sheet No. 2"}).status = 5;
    v.Sheet("3", {"Original Sheet No. 3"}).status = 4;
    store_.Open(ctx).SetCurrentIndex(0);
    // Every status passes, Deleted included.
    ctx.App().criteria.SelectStatuses(0x7F);
  }
  // The list is local, but the sheet pointers it returns stay valid after it is gone.
  std::vector<SheetPtr> Load(TFileCluster& store) {
    store.SetCurrentIndex(0);
    THdrList list(store.CurrentVolume(), ctx.App().criteria);
    list.Load();
    return list.Sheets();
  }

  ExportStore store_;
};

TEST_F(DeleteSheetsTest, OkMarksEverySheetAndCountsEachOnce) {
  TFileCluster& store = store_.Store();
  // The question counts all three listed sheets, the one already Deleted included, though only two
  // of them change.
  ctx.prompter.Expect(MessageKind::Warning, "Mark these 3 sheets Deleted", Buttons::OKCancelAbort, Answer::OK);
  ASSERT_TRUE(MarkSheetsDeleted(ctx.App(), store, Load(store)));

  TFileCluster reread(ctx.App(), false);
  ASSERT_TRUE(reread.Open(store_.PrimePath(), false));
  for (const auto& s : Load(reread)) EXPECT_EQ(s->Body.Status(), 5) << s->Body.SheetNo();
  EXPECT_EQ(reread.VolumeList().Object(0)->Entry.SheetCount(), 0);  // was 2: one was Deleted
  const StoreCheckResult check = CheckStore(reread);
  EXPECT_TRUE(check.Sound()) << (check.faults.empty() ? "" : FaultLine(check.faults[0]));
}

TEST_F(DeleteSheetsTest, WriteFailingPartWayKeepsTheSheetCountTrue) {
  TFileCluster& store = store_.Store();
  std::vector<SheetPtr> sheets = Load(store);
  // The sheets are written in list order, so the first two are already on disk when this position
  // makes the third write fail.
  sheets[2]->Position = 1000000;  // sheet 3's record cannot be written
  ctx.prompter.Expect("Mark these 3 sheets Deleted", Answer::OK);
  EXPECT_THROW(MarkSheetsDeleted(ctx.App(), store, sheets), EInOutError);
  EXPECT_EQ(sheets[2]->Body.Status(), 4);  // as stored

  TFileCluster reread(ctx.App(), false);
  ASSERT_TRUE(reread.Open(store_.PrimePath(), false));
  std::vector<int> statuses;
  for (const auto& s : Load(reread)) statuses.push_back(s->Body.Status());
  EXPECT_EQ(statuses, (std::vector<int>{5, 5, 4}));
  // The count starts at 2, since the Deleted sheet is not in it. Sheet 1 takes one off, sheet 2
  // was not counted and sheet 3 was not written, which leaves 1.
  EXPECT_EQ(reread.VolumeList().Object(0)->Entry.SheetCount(), 1);
  const StoreCheckResult check = CheckStore(reread);
  EXPECT_TRUE(check.Sound()) << (check.faults.empty() ? "" : FaultLine(check.faults[0]));
}

TEST_F(DeleteSheetsTest, CancelAbortAndEmptyListMarkNothing) {
  TFileCluster& store = store_.Store();
  const std::string before = ctx.Read("C:\\STORE\\TARHDR");
  ctx.prompter.Expect("Mark these 3 sheets Deleted", Answer::Cancel);
  // Cancel returns true just as OK does; only Abort returns false. The result therefore does not
  // tell whether sheets were marked.
  EXPECT_TRUE(MarkSheetsDeleted(ctx.App(), store, Load(store)));
  ctx.prompter.Expect("Mark these 3 sheets Deleted", Answer::Abort);
  EXPECT_FALSE(MarkSheetsDeleted(ctx.App(), store, Load(store)));
  EXPECT_TRUE(MarkSheetsDeleted(ctx.App(), store, {}));  // nothing is asked
  EXPECT_EQ(ctx.Read("C:\\STORE\\TARHDR"), before);
  EXPECT_EQ(store.VolumeList().Object(0)->Entry.SheetCount(), 2);
}

}  // namespace
}  // namespace korva::test
