// The sheet printer on a recording canvas: the page layout, the lines per inch and the text size
// it chooses, the heading and footer texts and where they go, and the print runs' documents.
#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "export/ExportStore.h"
#include "export/myPrintr.h"
#include "desk/SheetListPort.h"
#include "platform/RecordingCanvas.h"
#include "store/Fields.h"
#include "store/Headers.h"

namespace korva::test {
namespace {

constexpr Rect kPortrait96{0, 0, 768, 1056};    // 8 x 11 inches at 96 pixels per inch
constexpr Rect kLandscape96{0, 0, 1056, 768};
constexpr Rect kPortrait600{0, 0, 4800, 6600};  // the same page on a 600 dpi printer

// count text lines: the title, a superseded line and numbered body lines of width characters.
std::vector<std::string> Text(int count, int width = 20, std::string superseded = "") {
  std::vector<std::string> lines{"First Revised Sheet No. 7", std::move(superseded)};
  for (int i = 2; i < count; ++i) {
    std::string line = "line " + std::to_string(i);
    line.resize(static_cast<size_t>(width), '.');
    lines.push_back(line);
  }
  lines.resize(static_cast<size_t>(count));
  return lines;
}

class SheetPrinterTest : public ContextTest {
 protected:
  // Alpha's volume with one docket and one issuer; sheets are added by the test.
  ExportVolume& Alpha() {
    if (store_.Volumes().empty()) {
      auto& v = store_.Volume("Alpha Pipeline Co", "AAA");
      v.title = "Original Volume No. 1";
      DocketSpec d;
      d.issueDate = (1998 - 1950) * 512 + 3 * 32 + 12;     // March 12, 1998
      d.effectiveDate = (1998 - 1950) * 512 + 4 * 32 + 1;  // April 1, 1998
      v.dockets.push_back(d);
      v.issuers.push_back("john q. public, vice president");
    }
    return store_.Volumes().front();
  }
  ExportSheet& AddSheet(std::vector<std::string> text) {
    ExportSheet& s = Alpha().Sheet(std::to_string(Alpha().sheets.size() + 1), std::move(text));
    s.docket = 0;
    s.issuer = 0;
    return s;
  }

  // The listed sheets of the store, as the sheet list loads them.
  std::vector<SheetPtr> Sheets() {
    TFileCluster& store = store_.Open(ctx);
    store.SetCurrentIndex(0);
    THdrList list(store.CurrentVolume(), ctx.App().criteria);
    list.Load();
    TSheetListBuffer buffer;
    buffer.LoadSheetList(list);
    return buffer.Sheets();
  }

  // Prints sheet on a canvas of rect at ppi; the canvas keeps what was drawn.
  TSheetPrinter& Print(TSheet& sheet, Rect rect = kPortrait96, int ppi = 96) {
    canvas_ = std::make_unique<RecordingCanvas>(rect, ppi);
    printer_ = std::make_unique<TSheetPrinter>(ctx.App(), *canvas_, kDefaultPrintFont);
    std::vector<std::string> lines;
    EXPECT_TRUE(ReadPrintLines(ctx.App(), store_.Store(), sheet, lines));
    printer_->PrintLines(sheet, lines, rect);
    return *printer_;
  }

  // The text call with exactly text, or a call with no text when there is none.
  RecordingCanvas::Call Find(const std::string& text) const {
    for (const auto& c : canvas_->Texts())
      if (c.text == text) return c;
    return RecordingCanvas::Call{RecordingCanvas::Op::TextOut};
  }
  bool Drawn(const std::string& text) const { return !Find(text).text.empty(); }
  std::vector<std::string> TextsAt(int y) const {
    std::vector<std::string> out;
    for (const auto& c : canvas_->Texts())
      if (c.y == y) out.push_back(c.text);
    return out;
  }

  ExportStore store_;
  std::unique_ptr<RecordingCanvas> canvas_;
  std::unique_ptr<TSheetPrinter> printer_;
};

TEST_F(SheetPrinterTest, LaysThePageOutFromThePageUnit) {
  struct Case {
    Rect rect;
    bool landscape;
    int unit, left, top, width, height;
  } cases[] = {
      {kPortrait96, false, 96, 96, 71, 652, 844},
      {kLandscape96, true, 96, 36, 132, 952, 528},
      {kPortrait600, false, 600, 600, 450, 4080, 5280},
      {Rect{0, 0, 0, 0}, false, 72, 72, 52, 489, 633},  // degenerate: the unit falls back to 72
      {Rect{0, 0, 7, 100}, false, 72, 72, 52, 489, 633},
  };
  RecordingCanvas canvas;
  TSheetPrinter printer(ctx.App(), canvas, kDefaultPrintFont);
  for (const Case& k : cases) {
    printer.SetPage(k.rect);
    EXPECT_EQ(printer.IsLandscape(), k.landscape);
    EXPECT_EQ(printer.PageUnit(), k.unit);
    EXPECT_EQ(printer.FrameLeft(), k.left);
    EXPECT_EQ(printer.FrameTop(), k.top);
    EXPECT_EQ(printer.FrameWidth(), k.width);
    EXPECT_EQ(printer.FrameHeight(), k.height);
    EXPECT_EQ(printer.FrameRight(), k.left + k.width);
  }
}

TEST_F(SheetPrinterTest, SwitchesToEightLinesPerInchAtFiftyOneOrThirtyThreeLines) {
  struct Case {
    char orientation;
    int lines;
    char lpi;
  } cases[] = {{'P', 50, '6'}, {'P', 51, '8'}, {'L', 32, '6'}, {'L', 33, '8'}};
  for (const Case& k : cases) AddSheet(Text(k.lines)).orientation = k.orientation;
  const auto sheets = Sheets();
  for (size_t i = 0; i < sheets.size(); ++i) {
    const Case& k = cases[i];
    TSheet& sheet = *sheets[i];
    sheet.Body.SetLinesPerInch('6');
    const TSheetPrinter& p = Print(sheet, k.orientation == 'P' ? kPortrait96 : kLandscape96);
    EXPECT_EQ(sheet.Body.LinesPerInch(), k.lpi) << k.orientation << k.lines;
    EXPECT_EQ(p.LineStep(), 96 / (k.lpi - '0'));
    // The body starts inside the frame at the third line and steps by the line step.
    const auto first = Find(Text(k.lines)[2]);
    const auto second = Find(Text(k.lines)[3]);
    EXPECT_EQ(first.x, p.FrameLeft() + 2);
    EXPECT_EQ(first.y, p.FrameTop() + 2);
    EXPECT_EQ(second.y - first.y, p.LineStep());
  }
}

// On the screen the recording canvas measures a character as 0.6 of the font's pixel size, in
// whole pixels: 8 pixels at 10 and 11 points, 9 at 12, 7 at 9.
TEST_F(SheetPrinterTest, ChoosesTheTextSizeOnPrinterAndScreen) {
  struct Case {
    const char* what;
    int lines, width, ppi;
    char orientation;
    int size;
  } cases[] = {
      {"printer, 81 characters", 10, 81, 600, 'P', 10},
      {"printer, 67 characters at 8 lpi: 12 capped", 60, 67, 600, 'P', 10},
      {"printer, 67 characters at 6 lpi", 20, 67, 600, 'P', 12},
      {"printer landscape, 119 characters", 10, 119, 600, 'L', 10},
      {"printer, 30 characters: 27 capped at 12, no taller than the line step", 10, 30, 600, 'P', 12},
      {"screen, 81 characters: grown to fit", 10, 81, 96, 'P', 11},
      {"screen, 90 characters: shrunk to fit", 10, 90, 96, 'P', 9},
      {"screen, 30 characters: fitted size capped at 12", 10, 30, 96, 'P', 12},
      {"screen, 30 characters at 8 lpi: capped at 10", 60, 30, 96, 'P', 10},
  };
  for (const Case& k : cases) AddSheet(Text(k.lines, k.width)).orientation = k.orientation;
  const auto sheets = Sheets();
  for (size_t i = 0; i < sheets.size(); ++i) {
    const Case& k = cases[i];
    const Rect rect = k.ppi == 600 ? (k.orientation == 'P' ? kPortrait600 : Rect{0, 0, 6600, 4800})
                                   : (k.orientation == 'P' ? kPortrait96 : kLandscape96);
    const TSheetPrinter& p = Print(*sheets[i], rect, k.ppi);
    EXPECT_EQ(p.TextFontSize(), k.size) << k.what;
    EXPECT_EQ(Find(Text(k.lines, k.width)[2]).font.size, k.size) << k.what;
    EXPECT_EQ(Find(Text(k.lines, k.width)[2]).font.name, kDefaultPrintFont) << k.what;
  }
}

TEST_F(SheetPrinterTest, TitleOnlySheetGivesHeadingAndEmptyFrame) {
  AddSheet({"Original Sheet No. 1"});
  AddSheet({""});  // no title at all
  const auto sheets = Sheets();
  for (int ppi : {96, 600}) {
    for (const auto& sheet : sheets) {
      const TSheetPrinter& p = Print(*sheet, ppi == 96 ? kPortrait96 : kPortrait600, ppi);
      EXPECT_TRUE(Drawn("ZELD Gas Tariff"));
      EXPECT_TRUE(Drawn("Currently Effective"));
      for (const auto& c : canvas_->Texts()) EXPECT_FALSE(c.y > p.FrameTop() && c.y < p.FrameTop() + p.FrameHeight()) << c.text;
    }
  }
  EXPECT_TRUE(Drawn("Title Page"));
}

TEST_F(SheetPrinterTest, HeadingShowsStatusAndSupersededSheet) {
  struct Case {
    uint8_t status;
    std::string superseded;
    std::vector<std::string> line3right, line4right;  // right of the volume name, and below
  } cases[] = {
      {3, "  Original Sheet No. 7  ", {"Currently Effective"}, {"Superseding Original Sheet No. 7"}},
      {0, "", {"Currently Superseded"}, {}},
      {4, "Original Sheet No. 7", {"Superseding"}, {"Original Sheet No. 7"}},
      {4, "   ", {}, {}},  // Pending with an empty superseded line: nothing right of the volume
  };
  for (const Case& k : cases) AddSheet(Text(5, 20, k.superseded)).status = k.status;
  AddSheet({std::string(60, 'T'), std::string(60, 'S')});
  const auto sheets = Sheets();
  for (size_t i = 0; i < std::size(cases); ++i) {
    const Case& k = cases[i];
    const TSheetPrinter& p = Print(*sheets[i]);
    const int a = 10 * 96 * 115 / (72 * 100);  // the heading's text height (10 points)
    const int top = p.FrameTop() - 4 * a - 4;
    EXPECT_EQ(TextsAt(top), std::vector<std::string>{"Alpha Pipeline Co"});
    EXPECT_EQ(TextsAt(top + a), (std::vector<std::string>{"ZELD Gas Tariff", "First Revised Sheet No. 7"}));
    std::vector<std::string> line3{"Original Volume No. 1"};
    line3.insert(line3.end(), k.line3right.begin(), k.line3right.end());
    EXPECT_EQ(TextsAt(top + 2 * a), line3) << int(k.status);
    EXPECT_EQ(TextsAt(top + 3 * a), k.line4right) << int(k.status);
    // Right-aligned texts end at the frame's right edge; the status is in italic.
    for (const auto& t : k.line3right) {
      const auto c = Find(t);
      EXPECT_EQ(c.rect.right, p.FrameRight());
      EXPECT_EQ(c.font.style, t.rfind("Currently", 0) == 0 ? kFontItalic : kFontBold);
      EXPECT_EQ(c.font.name, kHeadingFont);
    }
  }
  Print(*sheets.back());
  EXPECT_TRUE(Drawn("T" + std::string(53, 't')));  // the title in title case, cut
  EXPECT_TRUE(Drawn("Superseding " + std::string(54, 'S')));
}

TEST_F(SheetPrinterTest, FooterShowsIssuerDatesAndComplianceCiteFromAugust1984) {
  auto& v = Alpha();
  DocketSpec compliance = v.dockets[0];
  compliance.complianceDkt = "RP96-1-000";
  compliance.complianceDate = (1996 - 1950) * 512 + 5 * 32 + 2;  // May 2, 1996
  compliance.complianceCite = Cite{75, 61, 7, 96};
  v.dockets.push_back(compliance);
  DocketSpec noPage = compliance;
  noPage.complianceCite = Cite::None();
  v.dockets.push_back(noPage);
  DocketSpec oldYear = compliance;
  oldYear.complianceCite = Cite{75, 61, 7, 99};
  v.dockets.push_back(oldYear);
  constexpr uint16_t kJuly31 = (1984 - 1950) * 512 + 7 * 32 + 31;
  constexpr uint16_t kAugust1 = (1984 - 1950) * 512 + 8 * 32 + 1;
  static_assert(kAugust1 == TSheetPrinter::kCiteFrom);
  const std::string cite = CiteText(Cite{75, 61, 7, 96});
  struct Case {
    int docket;
    uint16_t updDate;
    bool complianceLines, cite;
  } cases[] = {
      {0, kAugust1, false, false},  // blank compliance docket: the dates line only
      {1, kJuly31, true, false},
      {1, kAugust1, true, true},
      {2, kAugust1, true, false},   // no cite page
      {3, kAugust1, true, false},   // a cite year outside 1990..1998
  };
  for (const Case& k : cases) {
    auto& s = AddSheet(Text(5));
    s.docket = k.docket;
    s.updDate = k.updDate;
  }
  const auto sheets = Sheets();
  for (size_t i = 0; i < std::size(cases); ++i) {
    const Case& k = cases[i];
    const TSheetPrinter& p = Print(*sheets[i]);
    const int bottom = p.FrameTop() + p.FrameHeight();
    EXPECT_EQ(TextsAt(bottom), std::vector<std::string>{"Issued by: John Q. Public, Vice President"});
    EXPECT_EQ(TextsAt(bottom + p.LineStep()),
              (std::vector<std::string>{"Issued on: March 12, 1998", "Effective: April 1, 1998"}));
    EXPECT_EQ(Find("Effective: April 1, 1998").rect.right, p.FrameRight());
    EXPECT_EQ(Find("Issued by: John Q. Public, Vice President").font, (Font{kHeadingFont, 9, kFontBold, colors::kBlack}));
    std::vector<std::string> last;
    if (k.complianceLines) last.push_back(" Docket No. RP96-1-000, Issued May 2, 1996");
    if (k.cite) last.push_back(cite);
    EXPECT_EQ(TextsAt(bottom + 3 * p.LineStep()), last) << i;
    EXPECT_EQ(Drawn("Filed to comply with order of the Zeldmark, "), k.complianceLines) << i;
  }
}

TEST_F(SheetPrinterTest, FillsThePageWhiteAndFramesTheText) {
  AddSheet(Text(5));
  const auto sheets = Sheets();
  Print(*sheets[0]);
  const auto& calls = canvas_->Calls();
  ASSERT_GE(calls.size(), 2u);
  EXPECT_EQ(calls[0].op, RecordingCanvas::Op::FillRect);
  EXPECT_EQ(calls[0].rect, kPortrait96);
  EXPECT_EQ(calls[0].brush.color, colors::kWhite);
  EXPECT_EQ(calls[1].op, RecordingCanvas::Op::Rectangle);
  EXPECT_EQ(calls[1].rect, (Rect{96, 71, 748, 915}));
  EXPECT_EQ(calls[1].pen.width, 2);
}

// A printer that records its documents and pages.
class RecordingPrinter : public TPrinterPort {
 public:
  explicit RecordingPrinter(bool keepsDocument) : keepsDocument_(keepsDocument) {}
  bool Landscape() const override { return landscape_; }
  void SetLandscape(bool on) override {
    EXPECT_FALSE(open_);
    landscape_ = on;
  }
  Canvas& BeginDoc() override {
    EXPECT_FALSE(open_);
    open_ = true;
    ++documents;
    pages.push_back(landscape_ ? 'L' : 'P');
    canvas_ = std::make_unique<RecordingCanvas>(landscape_ ? kLandscape96 : kPortrait96);
    return *canvas_;
  }
  void NewPage() override {
    EXPECT_TRUE(open_);
    pages.push_back(landscape_ ? 'L' : 'P');
  }
  void EndDoc() override {
    EXPECT_TRUE(open_);
    open_ = false;
  }
  Canvas& ChangeOrientation(bool landscape) override {
    if (!keepsDocument_) return TPrinterPort::ChangeOrientation(landscape);
    landscape_ = landscape;
    NewPage();
    return *canvas_;
  }
  int PageWidth() const override { return 768; }
  int PageHeight() const override { return 1056; }
  bool Open() const { return open_; }
  // What the documents drew, page after page.
  const RecordingCanvas& Drawn() const { return *canvas_; }

  int documents = 0;
  std::string pages;  // one letter a page, its orientation

 private:
  bool keepsDocument_;
  bool landscape_ = false;
  bool open_ = false;
  std::unique_ptr<RecordingCanvas> canvas_;
};

TEST_F(SheetPrinterTest, PrintRunChangesOrientationBetweenSheets) {
  for (char o : {'P', 'L', 'L', 'P'}) AddSheet(Text(5)).orientation = o;
  const auto sheets = Sheets();
  struct Case {
    bool keepsDocument;
    int documents;
  } cases[] = {{false, 3}, {true, 1}};
  for (const Case& k : cases) {
    RecordingPrinter printer(k.keepsDocument);
    const PrintRunResult r = PrintSheets(ctx.App(), store_.Store(), sheets, printer, kDefaultPrintFont);
    EXPECT_EQ(r.printed, 4);
    EXPECT_EQ(r.orientationChanges, 2);
    EXPECT_EQ(printer.documents, k.documents);
    EXPECT_EQ(printer.pages, "PLLP");  // one page a sheet, none left empty
    EXPECT_FALSE(printer.Open());
  }
  RecordingPrinter none(false);
  EXPECT_EQ(PrintSheets(ctx.App(), store_.Store(), {}, none, kDefaultPrintFont).printed, 0);
  EXPECT_EQ(none.documents, 0);
}

TEST_F(SheetPrinterTest, UnreadableSheetTakesNoPageAndTheDocumentIsEnded) {
  for (char o : {'P', 'P', 'L', 'P'}) AddSheet(Text(5)).orientation = o;
  auto sheets = Sheets();
  sheets[0]->Body.SetTextPos(1 << 30);  // far past the end of the text file
  sheets[2]->Body.SetTextPos(1 << 30);  // the landscape sheet: no orientation change either
  RecordingPrinter printer(false);
  const PrintRunResult r = PrintSheets(ctx.App(), store_.Store(), sheets, printer, kDefaultPrintFont);
  EXPECT_EQ(r.printed, 2);
  EXPECT_EQ(r.unreadable, 2);
  EXPECT_EQ(r.orientationChanges, 0);
  EXPECT_EQ(printer.pages, "PP");
  EXPECT_EQ(printer.documents, 1);
  EXPECT_FALSE(printer.Open());
  EXPECT_EQ(ctx.prompter.Texts(),
            (std::vector<std::string>{"File seek failed for this sheet", "File seek failed for this sheet"}));

  // A failure in the middle of a run still ends the document.
  RecordingPrinter failing(false);
  EXPECT_THROW(PrintSheets(ctx.App(), store_.Store(), {sheets[1], sheets[1]}, failing, kDefaultPrintFont,
                           [](int n) { if (n == 1) throw std::runtime_error("paper jam"); }),
               std::runtime_error);
  EXPECT_FALSE(failing.Open());
}

// The redline page: the newer sheet's heading and footer, its body marked against the older
// sheet's body run by run at their columns, the lines per inch chosen for the marked lines.
TEST_F(SheetPrinterTest, RedlinePageMarksTheBodyInsideTheNewerSheetsPage) {
  AddSheet({"Original Sheet No. 7", "", "Rate  1.23  per Dth", "kept line", "gone line"});
  // The newer sheet is landscape, the older portrait: the page is the newer sheet's.
  AddSheet({"First Revised Sheet No. 7", "Original Sheet No. 7", "Rate  1.45  per Dth", "kept line"}).orientation = 'L';
  const auto sheets = Sheets();
  TRedlinePage page;
  ASSERT_TRUE(MakeRedlinePage(ctx.App(), store_.Store(), *sheets[0], sheets[1], page));
  RecordingPrinter printer(false);
  PrintRedlinePage(ctx.App(), page, printer, kDefaultPrintFont);
  EXPECT_EQ(printer.documents, 1);
  EXPECT_EQ(printer.pages, "L");
  EXPECT_FALSE(printer.Open());

  const RecordingCanvas& c = printer.Drawn();
  auto find = [&](const std::string& text) {
    for (const auto& call : c.Texts())
      if (call.text == text) return call;
    ADD_FAILURE() << text << " not drawn";
    return RecordingCanvas::Call{RecordingCanvas::Op::TextOut};
  };
  EXPECT_EQ(find("First Revised Sheet No. 7").font.name, kHeadingFont);
  find("Superseding Original Sheet No. 7");
  const auto texts = c.Texts();
  EXPECT_TRUE(std::any_of(texts.begin(), texts.end(),
                          [](const auto& t) { return t.text.rfind("Issued by: ", 0) == 0; }));

  // A landscape page at 96 pixels per inch: the frame's text starts at (38, 134), 16 pixels a
  // line at 6 lpi.
  const int left = 38, top = 134, step = 16;
  RecordingCanvas probe;
  probe.font = find("Rate").font;
  const int cell = (probe.TextWidth(std::string(100, '0')) + 99) / 100;
  struct Run {
    std::string text;
    int line, column;
    Color color;
    uint8_t style;
  } runs[] = {
      {"Rate", 0, 0, colors::kBlack, kFontNormal},
      {"1.23", 0, 6, colors::kRed, kFontStrikeOut},
      {"1.45", 0, 11, colors::kBlue, kFontUnderline},
      {"per", 0, 16, colors::kBlack, kFontNormal},
      {"kept", 1, 0, colors::kBlack, kFontNormal},
      {"gone line", 2, 0, colors::kRed, kFontStrikeOut},
  };
  for (const Run& r : runs) {
    const auto call = find(r.text);
    EXPECT_EQ(call.x, left + r.column * cell) << r.text;
    EXPECT_EQ(call.y, top + r.line * step) << r.text;
    EXPECT_EQ(call.font.color, r.color) << r.text;
    EXPECT_EQ(call.font.style, r.style) << r.text;
    EXPECT_EQ(call.font.name, kDefaultPrintFont) << r.text;
  }
  for (const auto& call : c.Texts()) EXPECT_NE(call.text, "Rate  1.45  per Dth");  // not the plain body
}

TEST_F(SheetPrinterTest, RedlinePageCountsItsMarkedLinesForTheLinesPerInch) {
  // 25 lines kept and 25 deleted: the newer text alone has 27 lines (6 lpi), the page 52 (8 lpi).
  std::vector<std::string> older{"Original Sheet No. 7", ""}, newer{"First Revised Sheet No. 7", ""};
  for (int i = 0; i < 25; ++i) older.push_back("kept " + std::to_string(i));
  newer = older;
  newer[0] = "First Revised Sheet No. 7";
  for (int i = 0; i < 25; ++i) older.push_back("gone " + std::to_string(i));
  AddSheet(older);
  AddSheet(newer);
  const auto sheets = Sheets();
  TRedlinePage page;
  ASSERT_TRUE(MakeRedlinePage(ctx.App(), store_.Store(), *sheets[0], sheets[1], page));
  EXPECT_EQ(sheets[1]->LineCount, 27);
  RecordingPrinter printer(false);
  PrintRedlinePage(ctx.App(), page, printer, kDefaultPrintFont);
  EXPECT_EQ(sheets[1]->Body.LinesPerInch(), '8');
  const auto texts = printer.Drawn().Texts();
  const auto last = std::find_if(texts.begin(), texts.end(), [](const auto& t) { return t.text == "gone 24"; });
  ASSERT_NE(last, texts.end());
  EXPECT_EQ(last->y, 73 + 49 * 12);

  // A text that cannot be read gives no page.
  sheets[0]->Body.SetTextPos(1 << 30);
  TRedlinePage none;
  EXPECT_FALSE(MakeRedlinePage(ctx.App(), store_.Store(), *sheets[0], sheets[1], none));
  EXPECT_EQ(ctx.prompter.Texts(), std::vector<std::string>{"File seek failed for this sheet"});
}

// A redline longer than the frame goes on over further pages of the one document, each the
// newer sheet's whole page; the frame holds 70 lines at 8 lpi portrait, 43 landscape (96 ppi).
TEST_F(SheetPrinterTest, LongRedlineContinuesOnFurtherPagesInsideTheFrame) {
  struct Case {
    char orientation;
    int lines;  // marked lines: the first half kept, the rest added
    std::string pages;
  } cases[] = {{'P', 70, "P"}, {'P', 71, "PP"}, {'P', 140, "PP"}, {'L', 90, "LLL"}};
  for (const Case& k : cases) {
    store_ = ExportStore();
    std::vector<std::string> older{"Original Sheet No. 7", ""};
    std::vector<std::string> newer{"First Revised Sheet No. 7", "Original Sheet No. 7"};
    for (int i = 0; i < k.lines; ++i) {
      const std::string word = (i < k.lines / 2 ? "kept" : "added") + std::to_string(i);
      if (i < k.lines / 2) older.push_back(word);
      newer.push_back(word);
    }
    AddSheet(older).orientation = k.orientation;
    AddSheet(newer).orientation = k.orientation;
    const auto sheets = Sheets();
    TRedlinePage page;
    ASSERT_TRUE(MakeRedlinePage(ctx.App(), store_.Store(), *sheets[0], sheets[1], page));
    ASSERT_EQ(page.body.Lines().size(), static_cast<size_t>(k.lines));
    RecordingPrinter printer(false);
    EXPECT_EQ(PrintRedlinePage(ctx.App(), page, printer, kDefaultPrintFont), static_cast<int>(k.pages.size()));
    EXPECT_EQ(printer.pages, k.pages) << k.lines;
    EXPECT_EQ(printer.documents, 1);
    EXPECT_FALSE(printer.Open());

    RecordingCanvas layoutCanvas(k.orientation == 'L' ? kLandscape96 : kPortrait96);
    TSheetPrinter layout(ctx.App(), layoutCanvas, kDefaultPrintFont);
    layout.SetPage(layoutCanvas.ClipRect());
    const int top = layout.FrameTop(), bottom = layout.FrameTop() + layout.FrameHeight(), step = 12;
    const size_t perPage = static_cast<size_t>(k.orientation == 'L' ? 43 : 70);
    std::map<std::string, int> drawn;
    for (const auto& t : printer.Drawn().Texts()) {
      ++drawn[t.text];
      if (t.font.name != kDefaultPrintFont) continue;
      const int line = std::stoi(t.text.substr(t.text[0] == 'k' ? 4 : 5));
      EXPECT_EQ(t.y, top + 2 + static_cast<int>(line % perPage) * step) << t.text;
      EXPECT_GE(t.y, top + 2) << t.text;
      EXPECT_LE(t.y + step, bottom - 2) << t.text;
      EXPECT_EQ(t.font.color, line < k.lines / 2 ? colors::kBlack : colors::kBlue) << t.text;
    }
    for (int i = 0; i < k.lines; ++i)
      EXPECT_EQ(drawn[(i < k.lines / 2 ? "kept" : "added") + std::to_string(i)], 1) << i;
    const int n = static_cast<int>(k.pages.size());
    EXPECT_EQ(drawn["First Revised Sheet No. 7"], n);
    EXPECT_EQ(drawn["Superseding Original Sheet No. 7"], n);
    EXPECT_EQ(drawn["Issued by: John Q. Public, Vice President"], n);
    EXPECT_EQ(drawn["Alpha Pipeline Co"], n);
  }
}

// A text listing: pages of the portrait frame at 6 lines per inch (52 lines at 96 pixels per
// inch), each with the caption and its page number, in one document.
TEST_F(SheetPrinterTest, ListingFillsPortraitPagesUnderItsCaption) {
  struct Case {
    int lines, pages;
  } cases[] = {{0, 1}, {52, 1}, {53, 2}, {120, 3}};
  for (const Case& k : cases) {
    std::vector<std::string> lines;
    for (int i = 0; i < k.lines; ++i) lines.push_back("line " + std::to_string(i));
    RecordingPrinter printer(false);
    printer.SetLandscape(true);
    EXPECT_EQ(PrintListing(ctx.App(), printer, "History of 5", lines, kDefaultPrintFont), k.pages) << k.lines;
    EXPECT_EQ(printer.pages, std::string(static_cast<size_t>(k.pages), 'P')) << k.lines;
    EXPECT_EQ(printer.documents, 1);
    EXPECT_FALSE(printer.Open());
    int captions = 0;
    std::vector<std::string> numbers;
    for (const auto& t : printer.Drawn().Texts()) {
      if (t.text == "History of 5") ++captions;
      if (t.text.rfind("Page ", 0) == 0) numbers.push_back(t.text);
      if (t.text == "line 52") {
        EXPECT_EQ(t.y, 73);  // the first line of the second page
      }
      if (t.text == "line 51") {
        EXPECT_EQ(t.y, 73 + 51 * 16);
      }
    }
    EXPECT_EQ(captions, k.pages);
    EXPECT_EQ(numbers.back(), "Page " + std::to_string(k.pages) + " of " + std::to_string(k.pages));
  }
}

}  // namespace
}  // namespace korva::test
