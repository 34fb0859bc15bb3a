// The store-entry editor and the notes window: "Update" only in guru mode, the revision stored
// right-aligned in three characters, a short company code padded to six in the PRIME entry and in
// the volume record, a revision that is no number; the notes' Copy and Save.
#include <sys/stat.h>

#include "desk/AppContext.h"
#include "editing/Annote.h"
#include "editing/Predit.h"
#include "export/ExportStore.h"
#include "store/StoreCheck.h"

namespace korva::test {
namespace {

class PreditTest : public ContextTest {
 protected:
  void SetUp() override {
    store.Volume("Alpha Pipeline Co", "000111").Sheet("1", {"Original Sheet No. 1"});
    store.Volume("Beta Gas Co", "000222").Sheet("1", {"Original Sheet No. 1"});
    TFileCluster& s = store.Open(ctx);
    TPrimeEditorSource source;
    source.store = [&s] { return &s; };
    source.currentLine = [this] { return line; };
    source.volumeAt = [&s](int i) { return s.VolumeList().Object(static_cast<size_t>(i)); };
    source.refresh = [this] { ++refreshed; };
    editor = std::make_unique<TPrimeEditor>(ctx.App(), source);
  }
  // The store as read afresh: the entry of line i and its volume record.
  std::pair<PrimeEntry, VolumeRecord> Stored(int i) {
    TFileCluster s(ctx.App(), false);
    EXPECT_TRUE(s.Open(store.PrimePath(), false));
    for (const auto& f : CheckStore(s).faults) ADD_FAILURE() << FaultLine(f);
    const PrimeEntry e = s.VolumeList().Object(static_cast<size_t>(i))->Entry;
    EXPECT_TRUE(s.OpenHdr());
    HdrRecord r;
    s.ReadRecordAt(e.FirstRecord(), r);
    s.CloseHdr();
    return {e, VolumeRecord(r)};
  }

  ExportStore store;
  std::unique_ptr<TPrimeEditor> editor;
  int line = 1;
  int refreshed = 0;
};

TEST_F(PreditTest, OutsideGuruModeTheValuesShowButUpdateIsOff) {
  const std::string prime = ctx.Read(store.PrimePath());
  editor->FormClick();
  EXPECT_FALSE(editor->UpdateEnabled());
  EXPECT_EQ(editor->CompanyName, "Beta Gas Co");
  EXPECT_EQ(editor->CompanyCode, "000222");
  EXPECT_EQ(editor->VolumeName, "ZELD Gas Tariff");
  EXPECT_EQ(editor->CompID2, "000222");
  EXPECT_FALSE(editor->OKBtnClick());
  EXPECT_EQ(ctx.Read(store.PrimePath()), prime);
}

TEST_F(PreditTest, UpdateWritesTheEntryAndTheVolumeRecord) {
  ctx.App().shell.GuruMode = true;
  editor->FormClick();
  ASSERT_TRUE(editor->UpdateEnabled());
  editor->CompanyCode = "ABC";
  editor->VolRevNo = "1 ";
  editor->VolID = "2";
  editor->VolumeName = "ZELD Gas Tariff Second";
  ctx.prompter.Expect(MessageKind::Warning, TPrimeEditor::kRisk, Buttons::OKCancel, Answer::OK);
  EXPECT_TRUE(editor->OKBtnClick());
  EXPECT_EQ(editor->VolRevNo, "  1");
  EXPECT_EQ(refreshed, 1);
  const auto [entry, record] = Stored(1);
  EXPECT_EQ(entry.CompanyName(), "Beta Gas Co");
  EXPECT_EQ(entry.CompanyCode(), "ABC   ");
  EXPECT_EQ(entry.VolRevNo(), 1);
  EXPECT_EQ(entry.VolID(), "2");
  EXPECT_EQ(record.CompanyCode(), "ABC   ");
  EXPECT_EQ(record.VolRevText(), "  1");
  EXPECT_EQ(record.VolIDText(), "2   ");
  EXPECT_EQ(record.VolumeName(), "ZELD Gas Tariff Second");
  // The other volume's entry is untouched.
  EXPECT_EQ(Stored(0).first.CompanyCode(), "000111");
}

TEST_F(PreditTest, CancelOrABadRevisionChangesNothing) {
  ctx.App().shell.GuruMode = true;
  const std::string prime = ctx.Read(store.PrimePath());
  const std::string hdr = ctx.Read("C:\\STORE\\TARHDR");
  editor->FormClick();
  editor->CompanyName = "Changed";
  ctx.prompter.ExpectAny(Answer::Cancel);
  EXPECT_FALSE(editor->OKBtnClick());
  for (const char* bad : {"x1", "", "256"}) {
    ctx.prompter.ExpectAny(Answer::OK);
    ctx.prompter.Expect(std::string("'") + bad + "' is not a valid integer value", Answer::OK);
    editor->VolRevNo = bad;
    EXPECT_FALSE(editor->OKBtnClick());
  }
  EXPECT_EQ(ctx.Read(store.PrimePath()), prime);
  EXPECT_EQ(ctx.Read("C:\\STORE\\TARHDR"), hdr);
  EXPECT_EQ(store.Store().VolumeList().Object(1)->Entry.CompanyName(), "Beta Gas Co");
}

class AnnoteTest : public ContextTest {};

TEST_F(AnnoteTest, CopyAndSave) {
  ctx.fs.CreateDirs("C:\\STORE");
  TNoteDialog notes(ctx.App(), "C:\\STORE\\");
  notes.SetLines({"====", "Alpha", "----", "Original Sheet No. 1", "a comment"});
  notes.ClipBtnClick();
  ASSERT_EQ(ctx.prompter.ClipboardTexts().size(), 1u);
  EXPECT_EQ(ctx.prompter.ClipboardTexts()[0], "====\r\nAlpha\r\n----\r\nOriginal Sheet No. 1\r\na comment\r\n");
  EXPECT_TRUE(ctx.prompter.FileRequests().empty());

  // OK: the save dialog starts in the store's directory and the lines go to the file chosen.
  ctx.prompter.ExpectFile(ctx.Native("C:\\STORE\\comments.txt"));
  EXPECT_TRUE(notes.OKBtnClick());
  ASSERT_EQ(ctx.prompter.FileRequests().size(), 1u);
  const FileDialogRequest& r = ctx.prompter.FileRequests()[0];
  EXPECT_TRUE(r.save);
  EXPECT_EQ(r.initialDir, "C:\\STORE\\");
  EXPECT_EQ(r.fileName, "comments.txt");
  EXPECT_EQ(r.defaultExt, "txt");
  EXPECT_EQ(ctx.Read("C:\\STORE\\comments.txt"), "====\r\nAlpha\r\n----\r\nOriginal Sheet No. 1\r\na comment\r\n");

  // A store directory that cannot be written: the dialog starts elsewhere; a cancelled dialog
  // writes nothing.
  chmod(ctx.Native("C:\\STORE").c_str(), 0555);
  if (access(ctx.Native("C:\\STORE").c_str(), W_OK) != 0) {
    EXPECT_NE(notes.SaveDirectory(), "C:\\STORE\\");
  }
  chmod(ctx.Native("C:\\STORE").c_str(), 0755);
  ctx.prompter.ExpectFile(std::nullopt);
  EXPECT_TRUE(notes.OKBtnClick());
  EXPECT_EQ(notes.SavedFile(), "");
}

}  // namespace
}  // namespace korva::test
