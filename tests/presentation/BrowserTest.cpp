// The sheet text viewer's engine half: the title as caption, "Superseding: " on revisions, the
// pitch clamp and labels, n-tilde conversion, paging at the ends of the list, Exit, and the copy
// menu's texts.
#include "presentation/Browser.h"

#include <gtest/gtest.h>

#include "copy/Fromcode.h"
#include "shell/Main.h"
#include "selection/Gethdrs.h"
#include "desk/AppContext.h"
#include "shell/DesktopStore.h"
#include "support/TestSupport.h"

namespace korva {
namespace {

class BrowserTest : public test::ContextTest {
 protected:
  // Both volumes of the store loaded into the sheet list, the viewer shown at normal size.
  TSheetDisplay& Viewer(std::vector<test::DesktopVolume> volumes = test::DesktopVolumes(),
                        bool compressed = false) {
    ctx.fs.CreateDirs("C:\\DATA");
    test::WriteDesktopStore(ctx.Native("C:\\DATA"), compressed, volumes);
    main = std::make_unique<TMainWindow>(ctx.App(), ProgramFile{});
    main->Start({"FROM", "C:\\DATA", compressed ? "" : "UNZIP"});
    main->FromDisplay()->MarkAll();
    main->FromDisplay()->GoDoIt();
    TSheetDisplay& viewer = main->EnsureSheetDisplay();
    viewer.ShowNormal();
    return viewer;
  }
  // Shows list item i the way a double click does.
  void ShowItem(int i) {
    main->HdrForm()->SetItemIndex(i);
    main->HdrForm()->ShowThisSheet();
  }

  std::unique_ptr<TMainWindow> main;
};

TEST_F(BrowserTest, ShowsTheTitleAsCaptionAndTheTextBelowIt) {
  for (bool compressed : {false, true}) {
    SCOPED_TRACE(compressed);
    test::TestContext fresh;
    fresh.fs.CreateDirs("C:\\DATA");
    test::WriteDesktopStore(fresh.Native("C:\\DATA"), compressed);
    TMainWindow m(fresh.App(), ProgramFile{});
    m.Start({"FROM", "C:\\DATA", compressed ? "" : "UNZIP"});
    m.FromDisplay()->MarkAll();
    m.FromDisplay()->GoDoIt();
    m.HdrForm()->SetItemIndex(0);
    m.HdrForm()->ShowThisSheet();
    const TSheetDisplay& v = *m.SheetDisplay();
    EXPECT_EQ(v.Caption(), "Original Sheet No. 1");
    EXPECT_EQ(v.Lines(), (std::vector<std::string>{"TABLE OF CONTENTS", "Rate Schedules ..... 5"}));
    EXPECT_EQ(v.StatusText(), "Effective");
    EXPECT_EQ(v.CpiText(), "10 cpi");
    EXPECT_EQ(v.OrientationText(), "Portrait");
    EXPECT_EQ(v.TextBoxHeight(), 2 * 17);
    EXPECT_EQ(v.Show(), WindowShow::Normal);
  }
}

TEST_F(BrowserTest, RevisionsPitchesAndTitleOnlySheets) {
  TSheetDisplay& v = Viewer();
  ShowItem(1);  // first revision, pitch 0
  EXPECT_EQ(v.Caption(), "First Revised Sheet No. 2");
  EXPECT_EQ(v.Lines().front(), "Superseding: RATES");
  EXPECT_EQ(v.CpiText(), "10 cpi");
  EXPECT_EQ(v.CurrentSheet()->Body.Pitch(), 1);  // clamped and kept
  EXPECT_EQ(v.StatusText(), "Pending");

  ShowItem(3);  // pitch 9, landscape
  EXPECT_EQ(v.CpiText(), "17 cpi");
  EXPECT_EQ(v.CurrentSheet()->Body.Pitch(), 4);
  EXPECT_EQ(v.OrientationText(), "Landscape");
  EXPECT_EQ(v.TextBoxWidth(), v.CurrentSheet()->MaxLineWidth * 11);

  ShowItem(4);  // only a title line
  EXPECT_EQ(v.Caption(), "Original Sheet No. 11");
  EXPECT_TRUE(v.Lines().empty());
}

TEST_F(BrowserTest, TheFontDialogSetsTheBoxWidthAndNoFontIsRefused) {
  TSheetDisplay& v = Viewer();
  ShowItem(0);
  const int widest = v.CurrentSheet()->MaxLineWidth;
  ASSERT_GT(widest, 0);
  ASSERT_TRUE(v.FontsBtnClick("Times New Roman", -16));
  EXPECT_EQ(v.FontName(), "Times New Roman");
  EXPECT_EQ(v.FontHeight(), 16);
  EXPECT_EQ(v.TextBoxWidth(), widest * 16);
  EXPECT_EQ(v.TextBoxHeight(), 2 * 17);  // the line height does not follow the font

  for (auto [name, pixels] : {std::pair{"", 14}, {"Arial", 0}}) {
    EXPECT_FALSE(v.FontsBtnClick(name, pixels));
    EXPECT_EQ(v.FontName(), "Times New Roman");
    EXPECT_EQ(v.TextBoxWidth(), widest * 16);
  }
}

TEST_F(BrowserTest, NTildeIsConvertedOnlyForCompaniesWhoseNameHasIt) {
  auto volumes = test::DesktopVolumes();
  volumes[0].company = "Compa\xF1ia Gas";
  volumes[0].sheets[0].text = {"Original Sheet No. 1", "Se\xA4or"};
  volumes[1].sheets[0].text = {"Original Sheet No. 10", "Se\xA4or"};
  TSheetDisplay& v = Viewer(volumes);  // Beta now sorts first
  ShowItem(2);
  EXPECT_TRUE(v.ConvertNTilde());
  EXPECT_EQ(v.Lines().front(), "Se\xF1or");
  ShowItem(0);
  EXPECT_FALSE(v.ConvertNTilde());
  EXPECT_EQ(v.Lines().front(), "Se\xA4or");
}

TEST_F(BrowserTest, PagingDisablesTheButtonAtTheEndOfTheList) {
  TSheetDisplay& v = Viewer();
  ShowItem(3);
  v.DownBtnClick();
  EXPECT_TRUE(v.DownEnabled());
  EXPECT_EQ(v.Caption(), "Original Sheet No. 11");
  v.DownBtnClick();  // on the last sheet: it stays, Down goes off
  EXPECT_FALSE(v.DownEnabled());
  EXPECT_TRUE(v.UpEnabled());
  EXPECT_EQ(v.Caption(), "Original Sheet No. 11");
  v.UpBtnClick();
  EXPECT_TRUE(v.DownEnabled());
  EXPECT_EQ(v.Caption(), "Original Sheet No. 10");
}

TEST_F(BrowserTest, CopyMenuTexts) {
  TSheetDisplay& v = Viewer();
  ShowItem(0);
  v.CopySheetNameClick();
  v.CopyVolumeNameClick();
  v.SelectAllClick();
  v.CopyallClick();
  EXPECT_EQ(ctx.prompter.ClipboardTexts(),
            (std::vector<std::string>{
                "Original Sheet No. 1", "Alpha Pipeline Company: ZELD Gas Tariff",
                "TABLE OF CONTENTS\r\nRate Schedules ..... 5\r\n",
                "Alpha Pipeline Company: ZELD Gas Tariff\r\nOriginal Sheet No. 1\r\n"
                "TABLE OF CONTENTS\r\nRate Schedules ..... 5\r\n"}));
}

TEST_F(BrowserTest, ExitMinimisesAndAMinimisedViewerKeepsItsLabels) {
  TSheetDisplay& v = Viewer();
  ShowItem(0);
  v.ExitBtnClick();
  EXPECT_EQ(v.Show(), WindowShow::Minimized);
  v.ExitBtnClick();  // nothing more
  EXPECT_EQ(v.Show(), WindowShow::Minimized);
  ShowItem(1);  // shows at normal size again through ShowThisSheet
  EXPECT_EQ(v.Show(), WindowShow::Normal);
  EXPECT_EQ(v.StatusText(), "Pending");

  v.SetWindowShow(WindowShow::Minimized);
  v.DownBtnClick();  // the text still loads, the labels wait
  EXPECT_EQ(v.Caption(), "Original Sheet No. 3");
  EXPECT_EQ(v.StatusText(), "Pending");
}

TEST_F(BrowserTest, ClearViewerForgetsTheSheet) {
  TSheetDisplay& v = Viewer();
  ShowItem(0);
  v.ClearViewer();
  EXPECT_EQ(v.CurrentSheet(), nullptr);
  EXPECT_TRUE(v.Caption().empty());
  EXPECT_TRUE(v.Lines().empty());
}

}  // namespace
}  // namespace korva
