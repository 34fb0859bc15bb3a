// The desktop and korvatool give the same answers about the tariff as of a date: the sheet list
// after its As of box against in-effect, File|History against history, and the viewer's Compare
// against redline, on the volume of a sheet number's whole life; and those windows print.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "copy/Fromcode.h"
#include "desk/AppContext.h"
#include "export/myPrintr.h"
#include "platform/RecordingCanvas.h"
#include "presentation/Browser.h"
#include "selection/Gethdrs.h"
#include "selection/Setstats.h"
#include "shell/Main.h"
#include "store/AsOfStore.h"
#include "store/Redline.h"
#include "support/TestSupport.h"
#include "tool/ToolRun.h"

namespace korva {
namespace {

// A printer that keeps what its one-page documents drew, behind a print dialog that answers
// what the test says.
class Printers : public PrinterDesk, public TPrinterPort {
 public:
  void ShowPrinterSetup() override {}
  bool ShowPrinterFonts(std::string& name) override {
    ++fontAsks;
    if (font.empty()) return false;
    name = font;
    return true;
  }
  std::optional<bool> ShowPrintDialog(bool) override { return answer; }
  TPrinterPort& Printer() override { return *this; }
  bool Landscape() const override { return landscape; }
  void SetLandscape(bool on) override { landscape = on; }
  Canvas& BeginDoc() override {
    ++documents;
    canvas = std::make_unique<RecordingCanvas>(Rect{0, 0, 768, 1056});
    return *canvas;
  }
  void NewPage() override {}
  void EndDoc() override {}
  int PageWidth() const override { return 768; }
  int PageHeight() const override { return 1056; }
  // The text drawn in text, or a call without text.
  RecordingCanvas::Call Find(const std::string& text) const {
    for (const auto& c : canvas->Texts())
      if (c.text == text) return c;
    return RecordingCanvas::Call{RecordingCanvas::Op::TextOut};
  }

  std::optional<bool> answer = true;
  std::string font;  // the printer fonts dialog's choice; none = Cancel
  int fontAsks = 0;
  bool landscape = true;
  int documents = 0;
  std::unique_ptr<RecordingCanvas> canvas;
};

// The windows the desktop would open, kept by the test.
class Windows : public TMainWindowHost {
 public:
  PrinterDesk* PrinterDialogs() override { return &printers; }
  bool RunStatusDialog(TStatusDlg& d) override {
    d.ClearClick();
    d.SetChecked(TStatusDlg::Effective, true);
    EXPECT_TRUE(d.GoBtnClick());
    return true;
  }
  void ShowTextWindow(const std::string& caption, const std::vector<std::string>& lines) override {
    textCaption = caption;
    textLines = lines;
  }
  void ShowRedline(const std::string& caption, const TRedline& redline,
                   std::shared_ptr<const TRedlinePage> page) override {
    redlineCaption = caption;
    redlineLines = redline.MarkedText();
    redlinePage = std::move(page);
  }
  Printers printers;
  std::shared_ptr<const TRedlinePage> redlinePage;
  std::string textCaption, redlineCaption;
  std::vector<std::string> textLines, redlineLines;
};

class DesktopAsOfTest : public test::ContextTest {
 protected:
  void SetUp() override {
    ctx.fs.CreateDirs("C:\\DATA");
    test::WriteAsOfStore(ctx.Native("C:\\DATA"));
    main_ = std::make_unique<TMainWindow>(ctx.App(), ProgramFile{"C:\\KORVA\\WINKORVA.EXE", EncodeDate(1998, 3, 12)});
    main_->SetHost(&windows_);
    main_->Start({"FROM", "C:\\DATA", "UNZIP", "BROWSE"});
    main_->SplashClick();
    TFromDisplay& volumes = *main_->FromDisplay();
    volumes.MarkAll();
    volumes.SetItemIndex(0);
    volumes.FromListClick();
    main_->GoDoIt();
  }
  void TearDown() override {
    main_->SetHost(nullptr);
    test::ContextTest::TearDown();
  }
  THdrForm& Form() { return *main_->HdrForm(); }
  std::vector<std::string> Listed() {
    std::vector<std::string> lines;
    for (int i = 0; i < Form().Items().Count(); ++i)
      if (Form().Items().Sheet(i)) lines.push_back(Form().Items().Line(i));
    return lines;
  }
  std::vector<std::string> Tool(const std::string& args) {
    const test::ToolRun r = test::RunTool(args, ctx.temp.Path());
    EXPECT_EQ(r.exitCode, 0) << args << ": " << r.err;
    std::vector<std::string> lines;
    std::istringstream in(r.out);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }
  std::string Store() { return test::Quote(ctx.Native("C:\\DATA")); }
  // Makes the listed sheet whose line is line current.
  void Pick(const std::string& line) {
    for (int i = 0; i < Form().Count(); ++i)
      if (Form().Items().Line(i) == line) Form().SetItemIndex(i);
    ASSERT_EQ(Form().Items().Line(Form().ItemIndex()), line);
  }

  Windows windows_;
  std::unique_ptr<TMainWindow> main_;
};

TEST_F(DesktopAsOfTest, TheAsOfBoxListsWhatInEffectLists) {
  EXPECT_EQ(Listed().size(), test::AsOfVersions().size() - 1);  // all but the Deleted version
  for (const char* day : {"2/28/1995", "3/1/1995", "6/1/1996", "10/1/1997", "1/1/1998", "3/1/2020"}) {
    EXPECT_TRUE(Form().AsOfBoxChange(day));
    EXPECT_EQ(Listed(), Tool("in-effect " + Store() + " --on " + day)) << day;
  }
  EXPECT_EQ(Listed().size(), 4u);

  // The selectors still apply, on the next Go and when the box changes.
  main_->SelectorBoxClick(MainControl::ByStatus, true);
  EXPECT_EQ(Listed(), Tool("in-effect " + Store() + " --on 3/1/2020 --status Effective"));
  EXPECT_TRUE(Form().AsOfBoxChange("3/1/1996"));
  EXPECT_EQ(Listed(), Tool("in-effect " + Store() + " --on 3/1/1996 --status Effective"));
  EXPECT_EQ(Listed().size(), 3u);  // the Original of sheet 5, in effect then, is Superseded

  // Text that is no date is refused and the list stays; an empty box lists every sheet again.
  ctx.prompter.Expect("2/30/1996 is not a valid date", Answer::OK);
  EXPECT_FALSE(Form().AsOfBoxChange("2/30/1996"));
  EXPECT_EQ(Form().AsOfText(), "3/1/1996");
  EXPECT_EQ(Listed().size(), 3u);
  EXPECT_TRUE(Form().AsOfBoxChange(" "));
  EXPECT_FALSE(Form().AsOfOn());
  EXPECT_EQ(Listed(), Tool("sheets " + Store() + " --status Effective"));
}

TEST_F(DesktopAsOfTest, HistoryAndCompareShowWhatKorvatoolPrints) {
  EXPECT_TRUE(Form().AsOfBoxChange("12/31/1997"));
  Pick("First Revised Sheet No. 5");
  Form().HistoryClick();
  EXPECT_EQ(windows_.textCaption, "History of 5");
  EXPECT_EQ(windows_.textLines, Tool("history " + Store() + " --volume 0 --sheet 5 --on 12/31/1997"));

  Form().ShowThisSheet();
  ASSERT_NE(main_->SheetDisplay(), nullptr);
  EXPECT_TRUE(main_->SheetDisplay()->CompareClick());
  EXPECT_EQ(windows_.redlineCaption, "Redline: First Revised Sheet No. 5 against Original Sheet No. 5");
  EXPECT_EQ(windows_.redlineLines,
            Tool("redline " + Store() + " --volume 0 --record " + std::to_string(test::AsOfSheetRecord(1))));

  // Two sheets the user picks: the later version marked against the earlier, whichever order
  // they are listed in; anything but two is refused.
  EXPECT_TRUE(Form().AsOfBoxChange(""));
  Form().multiBtnClick();
  for (int i = 0; i < Form().Count(); ++i) {
    const std::string& line = Form().Items().Line(i);
    Form().SetSelected(i, line == "Original Sheet No. 5" || line == "Original Sheet No. 9");
  }
  EXPECT_TRUE(Form().CompareSelectedClick());
  EXPECT_EQ(windows_.redlineCaption, "Redline: Original Sheet No. 5 against Original Sheet No. 9");
  EXPECT_EQ(windows_.redlineLines, Tool("redline " + Store() + " --volume 0 --record " +
                                        std::to_string(test::AsOfSheetRecord(0)) + " --against " +
                                        std::to_string(test::AsOfSheetRecord(12))));
  Form().SetSelected(0, !Form().Selected(0));
  ctx.prompter.Expect(THdrForm::kPickTwo, Answer::OK);
  EXPECT_FALSE(Form().CompareSelectedClick());
  Form().TurnOffMulti();

  // The Original replaced nothing.
  EXPECT_TRUE(Form().AsOfBoxChange("3/1/1995"));
  Pick("Original Sheet No. 5");
  Form().ShowThisSheet();
  ctx.prompter.Expect(TSheetDisplay::kNothingReplaced, Answer::OK);
  EXPECT_FALSE(main_->SheetDisplay()->CompareClick());
}

// The Print of the redline window prints the newer sheet's marked tariff page, and that of the
// history window the history's lines under its caption; Cancel in the print dialog prints nothing.
TEST_F(DesktopAsOfTest, RedlineAndHistoryWindowsPrint) {
  Pick("First Revised Sheet No. 5");
  Form().HistoryClick();
  main_->PrintTextLines(windows_.textCaption, windows_.textLines);
  Printers& printers = windows_.printers;
  ASSERT_EQ(printers.documents, 1);
  EXPECT_FALSE(printers.landscape);
  EXPECT_EQ(printers.Find("History of 5").font.name, kHeadingFont);
  ASSERT_FALSE(windows_.textLines.empty());
  for (const std::string& line : windows_.textLines)
    EXPECT_EQ(printers.Find(line).font.name, kDefaultPrintFont) << line;

  Form().ShowThisSheet();
  ASSERT_TRUE(main_->SheetDisplay()->CompareClick());
  ASSERT_NE(windows_.redlinePage, nullptr);
  main_->PrintRedline(*windows_.redlinePage);
  ASSERT_EQ(printers.documents, 2);
  EXPECT_FALSE(printers.Find("First Revised Sheet No. 5").text.empty());
  // The tariff line and the volume line (the volume of this fixture is titled like the tariff).
  const auto texts = printers.canvas->Texts();
  EXPECT_EQ(std::count_if(texts.begin(), texts.end(), [](const auto& t) { return t.text == "ZELD Gas Tariff"; }), 2);
  const auto deleted = printers.Find("1.2300");
  const auto added = printers.Find("1.4500");
  EXPECT_EQ(deleted.font.color, colors::kRed);
  EXPECT_EQ(deleted.font.style & kFontStrikeOut, kFontStrikeOut);
  EXPECT_EQ(added.font.color, colors::kBlue);
  EXPECT_EQ(added.font.style & kFontUnderline, kFontUnderline);
  EXPECT_LT(deleted.x, added.x);
  EXPECT_EQ(deleted.y, added.y);

  EXPECT_EQ(printers.fontAsks, 0);  // no printer fonts dialog out of guru mode

  // In guru mode the printer fonts dialog comes first; its face prints and is the sheet list's.
  main_->Context().shell.GuruMode = true;
  printers.font = "Lucida Console";
  main_->PrintTextLines(windows_.textCaption, windows_.textLines);
  EXPECT_EQ(printers.fontAsks, 1);
  EXPECT_EQ(printers.Find(windows_.textLines.front()).font.name, "Lucida Console");
  EXPECT_EQ(Form().PrintFontName(), "Lucida Console");
  printers.font.clear();  // Cancel keeps the face
  main_->PrintRedline(*windows_.redlinePage);
  EXPECT_EQ(printers.fontAsks, 2);
  EXPECT_EQ(printers.Find("1.4500").font.name, "Lucida Console");

  printers.answer = std::nullopt;
  const int documents = printers.documents;
  main_->PrintRedline(*windows_.redlinePage);
  main_->PrintTextLines(windows_.textCaption, windows_.textLines);
  EXPECT_EQ(printers.documents, documents);
}

}  // namespace
}  // namespace korva
