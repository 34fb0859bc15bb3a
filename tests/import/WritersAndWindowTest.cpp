// The filing writer on its own, the filing window's dialogs, and the sheet list's items.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "ImportHarness.h"
#include "import/HdrWriters.h"
#include "import/OutSheet.h"
#include "platform/DosFs.h"
#include "store/Cluster.h"

namespace korva::test {
namespace {

TEST_F(ImportTest, ACommitWithoutItsVolumeEntryStillEndsTheChain) {
  AppContext& app = ctx.App();
  app.shell.AddToExisting = true;
  TFileCluster store(app, false);
  ASSERT_TRUE(store.Open("L:\\W\\PRIME", true, TakeExistingStore(app.shell)));
  SheetItems list;
  VolumeRecord volume;
  // The volume number is right-aligned in a field of four characters; the end record is checked
  // for the same text below.
  volume.SetVolIDText("   1");
  volume.SetVolumeName("VOLUME ONE");
  TNewHdrObject writer(app, volume, store, list);
  SheetBody body;
  body.SetSheetNo("       1");
  // The list is the writer's input: a sheet waits here, under its title, until the filing is
  // committed.
  list.Add("Original Sheet No. 1", std::make_shared<TOutSheet>(body));
  // Without a current entry the commit cannot find the PRIME buffer to update, which is the
  // failure wanted here.
  store.SetCurrentIndex(-1);  // the store has no such volume
  writer.CommitFiling();
  EXPECT_EQ(ctx.prompter.Texts().back(), "Cannot find Prime buffer");
  // The list is emptied in spite of the failure, so this sheet cannot turn up again in a later
  // filing.
  EXPECT_TRUE(list.Empty());
  EXPECT_EQ(writer.Summary(), "1, 0, 0, 0, 0");
  ASSERT_TRUE(store.OpenHdr());
  // The header file holds one record although a sheet was listed, and that record is the end
  // record at 0. It is an ASSERT because the record is read next.
  ASSERT_EQ(store.RecordCount(), 1);
  HdrRecord r;
  store.ReadRecordAt(0, r);
  EXPECT_EQ(r.Type(), kEndRecordType);
  EXPECT_EQ(EndRecord(r).VolumeStartRef(), 0);
  EXPECT_EQ(LoadFixed(&r.bytes[5], 4), "   1") << "the end record repeats the volume's fields";
  store.CloseHdr();
}

TEST_F(ImportTest, TheWindowChoosesTheFilingAndOffersToSaveItsLog) {
  // The last line is a bare TF03 with no fields; the log reports it as "Null TF" instead of taking
  // it as a sheet.
  ctx.Write(kFilingPath, TF00("RP96-1-000", "031596") + "\r\n" + TF01("000001", "ALPHA PIPELINE CO") + "\r\n" +
                             TF02("   1", "  0", "VOLUME ONE") + "\r\n" + "TF03\r\n");
  AppContext& app = ctx.App();
  app.shell.AddFromDirectory = "C:\\FILINGS\\";
  SheetItems list;
  AnsweringVerifyView view(AnsweringVerifyView::Mode::Accept);
  FixedDocketAnswer docket(std::nullopt);
  {
    auto store = std::make_unique<TFileCluster>(app, false);
    app.shell.AddToExisting = true;
    ASSERT_TRUE(store->Open("L:\\W\\PRIME", true, TakeExistingStore(app.shell)));
    TAddSheets window(app, list, view, docket, TVerifyDlg::kDefaultVerifierDir);
    // Answers are used in the order queued: the first goes to the question for the filing, the
    // second to the offer to save the log.
    ctx.prompter.ExpectFile(std::string(kFilingPath)).ExpectFile(std::string("C:\\FILINGS\\SAVED.LOG"));
    // The store is moved into the window, so the second half of the test has to open a new one.
    window.RunFiling(std::move(store));
    EXPECT_EQ(window.Caption, kFilingPath);
    EXPECT_TRUE(window.WindowShown);
  }
  const auto& requests = ctx.prompter.FileRequests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[0].initialDir, "C:\\FILINGS\\");
  EXPECT_EQ(requests[0].fileName, "*.?SC");
  EXPECT_TRUE(requests[1].save);
  // The suggested name is TEST.TXT although the default extension is log; the file written is the
  // one the user answers with.
  EXPECT_EQ(requests[1].fileName, "C:\\FILINGS\\TEST.TXT");
  EXPECT_EQ(requests[1].defaultExt, "log");
  EXPECT_EQ(ctx.Read("C:\\FILINGS\\SAVED.LOG"), "\r\n1 Alpha Pipeline Co\r\n        VOLUME ONE\r\n   Null TF: TF03\r\n");

  // A file that is not there: the message, nothing read, no log to save.
  auto store = std::make_unique<TFileCluster>(app, false);
  app.shell.AddToExisting = true;
  ASSERT_TRUE(store->Open("L:\\W\\PRIME", true, TakeExistingStore(app.shell)));
  TAddSheets window(app, list, view, docket, TVerifyDlg::kDefaultVerifierDir);
  // One answer is queued, for the filing alone.
  ctx.prompter.ExpectFile(std::string("C:\\NOPE.ASC"));
  window.RunFiling(std::move(store));
  EXPECT_EQ(ctx.prompter.Texts().back(), "C:\\NOPE.ASC not found, try again");
  // The two requests from the first window are still counted, so three in all means that no log
  // was offered for saving.
  EXPECT_EQ(ctx.prompter.FileRequests().size(), 3u);
}

TEST(SheetItemsTest, FindsLinesIgnoringCaseAndKeepsItsIndexesInRange) {
  SheetItems items;
  items.Add("Original Sheet No. 1", nullptr);
  items.Add("First Revised Sheet No. 2", nullptr);
  // Lines that differ in case alone may stand side by side; a lookup answers the first of them.
  items.Add("original sheet no. 1", nullptr, 7);
  EXPECT_EQ(items.IndexOfLine("ORIGINAL SHEET NO. 1"), 0);
  // Deleting moves the later lines down by one. The twin that stood at 2 must now be found at 1,
  // and its number 7 shows that it is the right item.
  items.Delete(0);
  EXPECT_EQ(items.IndexOfLine("Original Sheet No. 1"), 1);
  EXPECT_EQ(items.At(1).number, 7);
  items.SetLine(1, "Second Revised Sheet No. 2");
  // Changing a line must also drop its old text from the lookup.
  EXPECT_FALSE(items.HasLine("Original Sheet No. 1"));
  EXPECT_EQ(items.IndexOfLine("second revised sheet no. 2"), 1);
  items.SetTopIndex(40);
  // Two lines are left, so a top index of 40 is brought back to the last one, 1.
  EXPECT_EQ(items.TopIndex(), 1);
  items.SetItemIndex(5);
  // An item index past the end is not brought back like the top index but means no selection.
  EXPECT_EQ(items.ItemIndex(), -1);
  items.Clear();
  EXPECT_EQ(items.TopIndex(), 0);
  EXPECT_FALSE(items.HasLine("Second Revised Sheet No. 2"));
  // The accented letters of Windows-1252 fold as the comparison folds them.
  items.Add("Sheet No. 3 R\xe9vis\xe9", nullptr);
  EXPECT_EQ(items.IndexOfLine("SHEET NO. 3 R\xc9VIS\xc9"), 0);
  // Folding joins the two cases of an accented letter; it does not strip the accent.
  EXPECT_FALSE(items.HasLine("SHEET NO. 3 REVISE"));
}

}  // namespace
}  // namespace korva::test
