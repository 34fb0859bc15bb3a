// The header info window and the print commands of the sheet list and the viewer, on the desktop
// store: the panels and colours of the facts, following the list, Exit and Info again; the print
// limits and the count message; and the viewer after a sheet whose text cannot be read.
#include "presentation/Headinfo.h"

#include <gtest/gtest.h>

#include "copy/Fromcode.h"
#include "desk/AppContext.h"
#include "export/myPrintr.h"
#include "platform/RecordingCanvas.h"
#include "presentation/Browser.h"
#include "selection/Gethdrs.h"
#include "shell/DesktopStore.h"
#include "shell/Main.h"
#include "store/Fields.h"
#include "support/TestSupport.h"

namespace korva {
namespace {

// A printer whose dialogs answer as set and whose pages are counted.
class ScriptedPrinter : public PrinterDesk, public TPrinterPort {
 public:
  std::optional<bool> allPages = false;  // the print dialog's answer (nullopt: Cancel)
  int setups = 0, fontDialogs = 0, documents = 0, pages = 0;

  void ShowPrinterSetup() override { ++setups; }
  bool ShowPrinterFonts(std::string& name) override {
    ++fontDialogs;
    name = "Lucida Console";
    return true;
  }
  std::optional<bool> ShowPrintDialog(bool) override { return allPages; }
  TPrinterPort& Printer() override { return *this; }

  bool Landscape() const override { return landscape_; }
  void SetLandscape(bool on) override { landscape_ = on; }
  Canvas& BeginDoc() override {
    ++documents;
    ++pages;
    return canvas_;
  }
  void NewPage() override { ++pages; }
  void EndDoc() override {}
  int PageWidth() const override { return 4800; }
  int PageHeight() const override { return 6600; }

  RecordingCanvas canvas_{Rect{0, 0, 4800, 6600}, 600};

 private:
  bool landscape_ = false;
};

class HeadinfoTest : public test::ContextTest {
 protected:
  void SetUp() override {
    ctx.fs.CreateDirs("C:\\DATA");
    test::WriteDesktopStore(ctx.Native("C:\\DATA"), false, test::DesktopVolumes());
    main = std::make_unique<TMainWindow>(ctx.App(), ProgramFile{});
    main->Start({"FROM", "C:\\DATA", "UNZIP"});
    main->FromDisplay()->MarkAll();
    main->FromDisplay()->GoDoIt();
    form = main->HdrForm();
  }
  SheetPtr Item(int i) { return form->Items().Sheet(i); }

  std::unique_ptr<TMainWindow> main;
  THdrForm* form = nullptr;
};

TEST_F(HeadinfoTest, ShowsTheFactsWithTheirPanelsAndColours) {
  form->SetItemIndex(0);
  form->Alt_EClick();
  THdrInfo* info = main->HdrInfo();
  ASSERT_NE(info, nullptr);
  EXPECT_TRUE(info->Shown());
  const THdrInfo::Facts& f = info->Shows();
  EXPECT_EQ(f.sheetNo, "       1");
  EXPECT_EQ(f.status, "Effective");
  EXPECT_EQ(f.orientation, "Portrait");
  EXPECT_EQ(f.pitch, "Pitch =10");
  EXPECT_EQ(f.sheetType, "Table of Contents");
  EXPECT_EQ(f.issuer, "Jane Doe, Vice President");
  EXPECT_EQ(f.windowColor, THdrInfo::kBackground);
  EXPECT_EQ(f.issuerPanelColor, THdrInfo::kButtonFace);

  // Order panels by order type; compliance panel by docket and date; missing entries by colour.
  const SheetPtr s = Item(0);
  struct Case {
    uint8_t orderType;
    bool orderPanel, cite;
  } orders[] = {{0, false, false}, {2, true, false}, {3, true, true}};
  for (const Case& k : orders) {
    s->Body.SetOrderType(k.orderType);
    s->Body.SetOrderCite(Cite{61, 61, 7, 95});
    info->ShowSheetFacts(s);
    EXPECT_EQ(info->Shows().orderPanelVisible, k.orderPanel) << int(k.orderType);
    EXPECT_EQ(info->Shows().zeldCite.empty(), !k.cite) << int(k.orderType);
  }
  struct Compliance {
    const char* docket;
    uint16_t date;
    bool panel;
  } compliances[] = {{"", 0, false}, {"RP96-1-000", 0, false}, {"RP96-1-000", 0x5C42, true}};
  for (const Compliance& k : compliances) {
    DocketBody b = s->DocketEntry->Body;
    b.SetComplianceDkt(k.docket);
    b.SetComplianceDate(k.date);
    s->DocketEntry->SetBody(b);
    info->ShowSheetFacts(s);
    EXPECT_EQ(info->Shows().compliancePanelVisible, k.panel) << k.docket << k.date;
  }
  s->DocketEntry.reset();
  s->IssuerEntry = T5Entry::CreateMissing();
  info->ShowSheetFacts(s);
  EXPECT_EQ(info->Shows().windowColor, colors::kRed);
  EXPECT_EQ(info->Shows().effectiveDate, THdrInfo::kNoPointer);
  EXPECT_EQ(info->Shows().issuer, THdrInfo::kMissing);
  EXPECT_EQ(info->Shows().issuerPanelColor, colors::kFuchsia);
}

TEST_F(HeadinfoTest, FollowsTheListUntilExitAndInfoMakesItAgain) {
  form->SetItemIndex(0);
  form->Alt_EClick();
  THdrInfo* info = main->HdrInfo();
  info->DownBtnClick();
  EXPECT_EQ(info->Shows().status, "Pending");
  form->SetItemIndex(2);
  form->SheetListClick();
  EXPECT_EQ(info->Shows().status, "Superseded");
  info->UpBtnClick();
  info->UpBtnClick();
  EXPECT_TRUE(info->UpVisible());
  info->UpBtnClick();
  EXPECT_FALSE(info->UpVisible());  // at the first sheet already
  EXPECT_EQ(info->Shows().sheetNo, "       1");

  info->QuitBtnClick();
  EXPECT_EQ(main->HdrInfo(), nullptr);
  form->SetItemIndex(1);
  form->SheetListClick();  // sheet changes do not make it again
  EXPECT_EQ(main->HdrInfo(), nullptr);
  main->EnsureSheetDisplay().infobtnClick();  // the viewer's Info does
  ASSERT_NE(main->HdrInfo(), nullptr);
  EXPECT_EQ(main->HdrInfo()->Shows().status, "Pending");
}

TEST_F(HeadinfoTest, PrintLimitsByCountAndSelectors) {
  SelectionCriteria& c = ctx.App().criteria;
  struct Case {
    int count;
    bool dockets, status;
    uint8_t statusSet;
    bool allowed;
  } cases[] = {
      {49, false, false, 0, true},    {50, false, false, 0, false},
      {50, true, false, 0, true},     {300, false, true, kStatusBitEffective, true},
      {300, false, true, kStatusBitEffective | kStatusBitPending, false},
      {301, true, true, kStatusBitEffective, false},
  };
  for (const Case& k : cases) {
    c.DocketSelectionActive = k.dockets;
    c.SelectedDockets.assign(k.dockets ? 4 : 0, "RP95-12-000");
    c.StatusSelectionActive = k.status;
    c.StatusSet = k.statusSet;
    EXPECT_EQ(!form->PrintLimit(k.count).has_value(), k.allowed) << k.count;
  }
  EXPECT_EQ(form->PrintLimit(301).value(), "301 sheets is far too many");
  c.DocketSelectionActive = false;
  c.StatusSelectionActive = false;
  EXPECT_EQ(form->PrintLimit(50).value(), "50 sheets is too many");
}

TEST_F(HeadinfoTest, PrintCommandsOfTheListAndTheViewer) {
  ScriptedPrinter printer;
  printer.allPages = true;
  ctx.prompter.Expect("5 sheets printed, 2 orientation changes", Answer::OK);
  form->PrintMainClick(printer);
  EXPECT_EQ(printer.pages, 5);      // P P P L P: one page a sheet
  EXPECT_EQ(printer.documents, 3);  // a paper printer's new document at each change
  EXPECT_EQ(printer.fontDialogs, 0);
  printer.allPages = std::nullopt;  // Cancel: nothing printed, the setup dialog not shown again
  form->PrintMainClick(printer);
  EXPECT_EQ(printer.setups, 1);
  EXPECT_EQ(printer.pages, 5);
  // The selection of one sheet: the warning, then that sheet.
  printer.allPages = false;
  form->SetItemIndex(3);
  ctx.prompter.Expect(THdrForm::kPressMulti, Answer::OK);
  ctx.prompter.Expect("1 sheets printed, 0 orientation changes", Answer::OK);
  form->PrintMainClick(printer);
  EXPECT_EQ(printer.pages, 6);
  // In guru mode the printer fonts dialog comes first and chooses the face.
  ctx.App().shell.GuruMode = true;
  form->SetItemIndex(0);  // a sheet with a body line
  ctx.prompter.Expect(THdrForm::kPressMulti, Answer::OK);
  ctx.prompter.Expect("1 sheets printed, 0 orientation changes", Answer::OK);
  form->PrintMainClick(printer);
  EXPECT_EQ(printer.fontDialogs, 1);
  EXPECT_EQ(form->PrintFontName(), "Lucida Console");
  bool bodyInChosenFace = false;  // the sheet text is drawn in the face chosen
  for (const auto& t : printer.canvas_.Texts()) bodyInChosenFace |= t.font.name == "Lucida Console";
  EXPECT_TRUE(bodyInChosenFace);

  // The viewer prints its sheet and shows the page size in guru mode.
  form->SetItemIndex(0);
  TSheetDisplay& viewer = main->EnsureSheetDisplay();
  viewer.PrintBtnClick(printer);
  EXPECT_EQ(printer.pages, 8);
  EXPECT_EQ(printer.setups, 2);
  EXPECT_EQ(viewer.PrintWidthText(), "4800");
  EXPECT_EQ(viewer.PrintHeightText(), "6600");
}

TEST_F(HeadinfoTest, ViewerShowsNothingOfTheSheetBeforeAfterAFailedRead) {
  TSheetDisplay& viewer = main->EnsureSheetDisplay();
  viewer.ShowNormal();
  viewer.ShowSheet(Item(0));
  ASSERT_EQ(viewer.Caption(), "Original Sheet No. 1");
  Item(1)->Body.SetTextPos(1 << 24);  // past the end of the text file
  ctx.prompter.Expect("File seek failed for this sheet", Answer::OK);
  viewer.ShowSheet(Item(1));
  EXPECT_EQ(viewer.Caption(), "");
  EXPECT_TRUE(viewer.Lines().empty());
  EXPECT_EQ(viewer.StatusText(), "");
  EXPECT_EQ(viewer.EntireSheetText().find("TABLE OF CONTENTS"), std::string::npos);
}

}  // namespace
}  // namespace korva
