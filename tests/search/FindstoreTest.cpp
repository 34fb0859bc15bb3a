// The "Find in store" window's engine half: the hits of the FROM store or of its marked volumes,
// through the selectors in force, and a double click showing the sheet with its line marked.
#include "search/Findstore.h"

#include <gtest/gtest.h>

#include "copy/Fromcode.h"
#include "desk/AppContext.h"
#include "presentation/Browser.h"
#include "selection/Gethdrs.h"
#include "shell/DesktopStore.h"
#include "shell/Main.h"
#include "support/TestSupport.h"

namespace korva {
namespace {

// Drives the store search window through a whole main window, on a compressed store written to the
// test's own C: drive. Window() writes that store, starts the program on it, opens the search and
// hands back the window, which main owns, so the reference is good only while main lives. Titles()
// flattens the hits to title and line number, so one comparison covers which lines were found and
// in which order.
class FindstoreTest : public test::ContextTest {
 protected:
  TFindInStore& Window() {
    auto volumes = test::DesktopVolumes();
    // This text holds the searched word too, so the sheet would turn up as another hit if the
    // selectors in force were passed over.
    volumes[0].sheets[3].text = {"Original Sheet No. 4", "Withdrawn rate text"};  // Deleted: not listed
    volumes[1].sheets[0].text = {"Original Sheet No. 10", "GENERAL TERMS", "", "firm rate"};
    ctx.fs.CreateDirs("C:\\DATA");
    test::WriteDesktopStore(ctx.Native("C:\\DATA"), true, volumes);
    main = std::make_unique<TMainWindow>(ctx.App(), ProgramFile{});
    main->Start({"FROM", "C:\\DATA"});
    main->ShowStoreSearch();
    TFindInStore& w = *main->StoreSearch();
    w.SetIndexPath(ctx.Native("C:\\") + "/find.words");
    return w;
  }
  std::vector<std::string> Titles(const TFindInStore& w) {
    std::vector<std::string> out;
    for (int i = 0; i < static_cast<int>(w.Hits().size()); ++i) out.push_back(w.HitColumns(i)[1] + ":" + w.HitColumns(i)[2]);
    return out;
  }
  std::unique_ptr<TMainWindow> main;
};

TEST_F(FindstoreTest, FindsInTheWholeStoreOrTheMarkedVolumesThroughTheSelectors) {
  TFindInStore& w = Window();
  w.FindBtnClick("rate");
  EXPECT_EQ(Titles(w), (std::vector<std::string>{"Original Sheet No. 1:3", "Original Sheet No. 3:2",
                                                 "Original Sheet No. 10:4"}));
  EXPECT_EQ(w.StatusText(), "3 lines found");
  EXPECT_FALSE(w.Running());

  TFromDisplay& volumes = *static_cast<TFromDisplay*>(main->FromDisplay());
  // Marking index 1 narrows the next search to the second volume; with nothing marked the search
  // above took in the whole store.
  volumes.SetMarked(1, true);
  w.FindBtnClick("rate");
  EXPECT_EQ(Titles(w), (std::vector<std::string>{"Original Sheet No. 10:4"}));
  w.FindBtnClick("pipeline");
  EXPECT_TRUE(w.Hits().empty());
  EXPECT_EQ(w.StatusText(), TFindInStore::kNoHits);
}

TEST_F(FindstoreTest, ADoubleClickShowsTheSheetWithTheLineMarked) {
  TFindInStore& w = Window();
  w.FindBtnClick("firm rate");
  ASSERT_EQ(w.Hits().size(), 1u);
  w.HitDoubleClick(0);
  const TSheetDisplay& viewer = *main->SheetDisplay();
  EXPECT_EQ(viewer.Caption(), "Original Sheet No. 10");
  EXPECT_EQ(viewer.Show(), WindowShow::Normal);
  ASSERT_EQ(viewer.MarkedLine(), 2);
  EXPECT_EQ(viewer.Lines()[2], "firm rate");
}

TEST_F(FindstoreTest, WithoutAStoreItSaysSo) {
  main = std::make_unique<TMainWindow>(ctx.App(), ProgramFile{});
  main->Start({});
  main->ShowStoreSearch();
  main->StoreSearch()->FindBtnClick("rate");
  EXPECT_EQ(main->StoreSearch()->StatusText(), TFindInStore::kNoStore);
}

}  // namespace
}  // namespace korva
