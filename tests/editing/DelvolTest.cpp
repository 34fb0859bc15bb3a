// Deleting volumes: the "Delete?" dialog's modes and the PRIME entries removed.
#include <string>
#include <vector>

#include "editing/Delvol.h"
#include "export/ExportStore.h"
#include "store/StoreCheck.h"

namespace korva::test {
namespace {

// Checks that the dialog's result picks the delete mode, with closing it counting as selected
// sheets, and that deleting volumes drops their PRIME entries while TARHDR stays byte for byte the
// same.
class DelvolTest : public ContextTest {};

TEST_F(DelvolTest, DialogChoosesTheMode) {
  EXPECT_EQ(TDelVolume::ModeFor(TDelVolume::Result::EntireVolumes), 8);
  EXPECT_EQ(TDelVolume::ModeFor(TDelVolume::Result::SelectedSheets), 9);
  EXPECT_EQ(TDelVolume::ModeFor(TDelVolume::Result::Closed), 9);
}

TEST_F(DelvolTest, OnlyTheEntriesGoAndTheStoreStaysSound) {
  ExportStore store;
  for (const char* name : {"Alpha", "Beta", "Gamma"}) store.Volume(name, "111").Sheet("1", {"Original Sheet No. 1"});
  TFileCluster& cluster = store.Open(ctx);
  const std::string hdr = ctx.Read("C:\\STORE\\TARHDR");

  // Valid indexes are 0 to 2: the repeated 0 counts once, 7 and -1 are ignored, so two go.
  EXPECT_EQ(DeleteVolumesAt(cluster, {2, 0, 0, 7, -1}), 2);

  // A second cluster reads the result back from disk.
  TFileCluster reread(ctx.App(), false);
  ASSERT_TRUE(reread.Open(store.PrimePath(), false));
  ASSERT_EQ(reread.VolumeList().Count(), 1u);
  EXPECT_EQ(reread.VolumeList().Line(0).substr(0, 4), "Beta");
  EXPECT_EQ(ctx.Read("C:\\STORE\\TARHDR"), hdr);
  EXPECT_TRUE(CheckStore(reread).Sound());
}

}  // namespace
}  // namespace korva::test
