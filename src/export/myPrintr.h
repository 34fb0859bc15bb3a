// The sheet printer: one tariff sheet drawn as a printed tariff page on any Canvas (a printer
// page, a PDF page, the print image window, a recording canvas in tests), and the printing of
// many sheets as pages of a printer's documents.
//
// The page: the sheet text in a fixed-pitch font inside a frame; above the frame the heading
// (company, "ZELD Gas Tariff" and the sheet title, the volume, the status and the superseded
// sheet), below it the footer (issuer, issue and effective dates, the compliance filing and its
// cite). Everything is placed from the page unit U, about an inch: an eighth of the drawing
// rectangle's width (portrait) or height (landscape). On an 8-inch-wide area a portrait page has
// a 1-inch left margin and a 6.8 x 8.8 inch frame 0.7 inch down; a landscape page a 9.9 x 5.5
// inch frame 0.4 inch from the left and 1.4 inches down. Frame positions are measured from the
// canvas origin, not from the rectangle's corner.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/Canvas.h"
#include "store/Redline.h"
#include "store/Sheets.h"

namespace korva {

struct Services;
class TFileCluster;

// The face of the sheet text until the printer fonts dialog chooses another.
inline constexpr char kDefaultPrintFont[] = "Courier New";
// The face of the heading and the footer.
inline constexpr char kHeadingFont[] = "Times New Roman";

// The body of a page: the lines drawn inside the frame, one a line step from the frame's top.
// The sheet's own text lines are the plain body; a redline page draws its marked lines instead.
class TPageBody {
 public:
  virtual ~TPageBody() = default;
  virtual size_t LineCount() const = 0;
  // The widest line in characters: the text size is fitted to it.
  virtual int MaxWidth() const = 0;
  // Draws line i with its top-left corner at (x, y) in the canvas's font, whose character cells
  // are charWidth pixels wide. The canvas's font is as it was afterwards.
  virtual void DrawLine(Canvas& canvas, size_t i, int x, int y, int charWidth) const = 0;
};

class TSheetPrinter {
 public:
  static constexpr int kFallbackPageUnit = 72;  // the page unit of a degenerate rectangle
  static constexpr int kTitleCut = 54;          // characters of the title and superseded lines
  static constexpr int kDateCut = 100;          // characters of a dates line
  static constexpr uint16_t kCiteFrom = 0x4501; // UpdDate of August 1, 1984: cites printed from then
  static constexpr int kScreenCap = 12;         // points: the largest text size (6 lines per inch)
  static constexpr int kEightLpiCap = 10;       // points: the largest size at 8 lines per inch
  static constexpr int kPrinterPixelsPerInch = 120;  // above this the canvas is a printer

  // Draws pages whose lines are read already (ReadPrintLines) on canvas with the sheet text in
  // fontName (PrintFontName). Messages (a sheet whose text cannot be positioned) go to services'
  // prompter. REQUIRES: services and canvas outlive the printer.
  TSheetPrinter(Services& services, Canvas& canvas, std::string fontName);
  TSheetPrinter(const TSheetPrinter&) = delete;
  TSheetPrinter& operator=(const TSheetPrinter&) = delete;

  // Lays the page out in rect and draws sheet with its lines on it (SetPage, DrawPage); lines is
  // used up. The sheet's LinesPerInch takes the choice made ('6' or '8'), in memory only.
  void PrintLines(TSheet& sheet, std::vector<std::string>& lines, const Rect& rect);
  // sheet's page with body inside the frame in place of the text's own body lines: head is the
  // text's title line and superseded line (the heading's), used up. The lines per inch and the
  // text size are chosen for all of body's lines as for a text of that many lines and that width,
  // so every page of one body looks alike. The frame gets body's lines from first on, as many as
  // it holds (at least one); answers the index of the first line left for the next page
  // (LineCount() when all are drawn).
  size_t PrintBody(TSheet& sheet, std::vector<std::string>& head, const TPageBody& body, const Rect& rect,
                   size_t first = 0);
  // The lines the frame of the last page holds at its line step (at least one).
  size_t FrameLines() const;

  // The page layout of rect (PrintLines and PrintBody do this first).
  void SetPage(const Rect& rect);
  // Paints the page white and draws the text frame of the layout on it; the canvas's brush is
  // left clear, for texts to go on the white without a box of their own.
  void DrawFrame();

  // ---- the layout and the choices of the last page ----
  int PageUnit() const { return pageUnit_; }
  int FrameLeft() const { return frameLeft_; }
  int FrameTop() const { return frameTop_; }
  int FrameRight() const { return frameLeft_ + frameWidth_; }
  int FrameWidth() const { return frameWidth_; }
  int FrameHeight() const { return frameHeight_; }
  int LineStep() const { return lineStep_; }
  bool IsLandscape() const { return isLandscape_; }
  // The text size in points chosen by the screen fitting (0 before any screen page).
  int FittedFontSize() const { return fittedFontSize_; }
  // The text size in points of the last page drawn.
  int TextFontSize() const { return textFontSize_; }
  // The sheet's DisplayName, as the heading shows it.
  const std::string& HeadName() const { return headName_; }

 private:
  size_t DrawPage(TSheet& sheet, std::vector<std::string>& lines, const TPageBody* body, size_t first);
  int TextSize(const TSheet& sheet, int width, bool eightLpi);
  void DrawHeading(TSheet& sheet, std::vector<std::string>& lines);
  void DrawFooter(TSheet& sheet);
  void TextRight(int y, const std::string& text);
  std::string LongDate(uint16_t packed) const;

  Services& services_;
  Canvas& canvas_;
  std::string fontName_;     // face of the sheet text
  std::string headName_;     // the sheet's DisplayName
  int frameLeft_ = 0;        // left edge of the text frame
  int frameTop_ = 0;         // top edge of the text frame
  int frameWidth_ = 0;       // width of the text frame
  int frameHeight_ = 0;      // height of the text frame
  int lineStep_ = 0;         // distance between text lines
  int penY_ = 0;             // y of the text being placed
  int pageUnit_ = 0;         // about one inch
  bool isLandscape_ = false; // the drawing rectangle is wider than high
  int fittedFontSize_ = 0;   // points, chosen by the screen fitting
  int textFontSize_ = 0;     // points, of the last page's sheet text
};

// Reads the lines of sheet's text from store for printing (TSheet::ReadText: the title first;
// LineCount and MaxLineWidth set). False, with the message shown through services' prompter,
// when the text cannot be positioned or is damaged.
bool ReadPrintLines(Services& services, TFileCluster& store, TSheet& sheet, std::vector<std::string>& lines);

// ---- Printing many sheets -------------------------------------------------------------------

// A printer as the print runs use it: documents of pages in one orientation at a time. The
// desktop's is a QPrinter, korvatool's a PDF file, the tests' a recording.
class TPrinterPort {
 public:
  virtual ~TPrinterPort() = default;
  virtual bool Landscape() const = 0;
  // The orientation of the next document. REQUIRES: no document is open.
  virtual void SetLandscape(bool on) = 0;
  // Begins a document; its first page is current. The canvas stays valid until EndDoc.
  virtual Canvas& BeginDoc() = 0;
  // Starts the next page of the open document.
  virtual void NewPage() = 0;
  virtual void EndDoc() = 0;
  // A sheet of the other orientation comes next: a paper printer ends the document and begins
  // another in the new orientation; a file printer (PDF) keeps its one document, whose file a new
  // document would start over, and lays out its next page in the new orientation. Answers the
  // canvas of the next page.
  virtual Canvas& ChangeOrientation(bool landscape) {
    EndDoc();
    SetLandscape(landscape);
    return BeginDoc();
  }
  // The page size in printer pixels (shown in guru mode).
  virtual int PageWidth() const = 0;
  virtual int PageHeight() const = 0;
};

// What a print run did.
struct PrintRunResult {
  int printed = 0;             // sheets drawn on a page
  int orientationChanges = 0;  // times the orientation changed between sheets
  int unreadable = 0;          // sheets whose text could not be read: no page, not counted
};

// One print run: sheets one page each, in the order given, on printer. The first sheet sets the
// orientation (landscape unless it is 'P') and begins the document; a sheet of the other
// orientation changes it (ChangeOrientation) and counts a change; every other sheet starts a new
// page, so no page is left empty at the end. Each sheet gets its own TSheetPrinter on the page's
// canvas and prints into the canvas clip rectangle. The document is ended by Finish, and by the
// destructor when a failure left it open. A run of no sheets begins no document.
class TSheetPrintRun {
 public:
  // REQUIRES: services, store and printer outlive the run.
  TSheetPrintRun(Services& services, TFileCluster& store, TPrinterPort& printer, std::string fontName);
  ~TSheetPrintRun();
  TSheetPrintRun(const TSheetPrintRun&) = delete;
  TSheetPrintRun& operator=(const TSheetPrintRun&) = delete;

  // Prints sheet on its page. A sheet whose text cannot be read (its message shown) takes no
  // page and changes no orientation: its text is read before its page is begun.
  void Print(TSheet& sheet);
  // Ends the document when one was begun.
  void Finish();
  const PrintRunResult& Result() const { return result_; }

 private:
  Services& services_;
  TFileCluster& store_;
  TPrinterPort& printer_;
  std::string fontName_;
  Canvas* canvas_ = nullptr;  // the open document's canvas; none before the first sheet
  PrintRunResult result_;
};

// A print run over sheets (TSheetPrintRun); onSheet, when given, is called after every sheet
// with the count so far (progress, letting window messages run).
PrintRunResult PrintSheets(Services& services, TFileCluster& store, const std::vector<SheetPtr>& sheets,
                           TPrinterPort& printer, const std::string& fontName,
                           const std::function<void(int)>& onSheet = {});

// ---- The redline page and text listings ----------------------------------------------------

// The body of a redline page: its marked lines, each run at its placed column.
class TRedlineBody : public TPageBody {
 public:
  // The widest placed line is measured once here: every page's layout asks for it.
  explicit TRedlineBody(const TRedline& redline) : redline_(redline), width_(WidthOf(redline)) {}
  size_t LineCount() const override { return redline_.Lines().size(); }
  int MaxWidth() const override { return width_; }
  void DrawLine(Canvas& canvas, size_t i, int x, int y, int charWidth) const override {
    redline_.DrawLine(canvas, i, x, y, charWidth);
  }

 private:
  static int WidthOf(const TRedline& redline);
  const TRedline& redline_;
  int width_;  // columns of the widest line as placed
};

// A marked tariff page: the newer sheet's page (its heading, footer, frame and layout) whose body
// is its text's body marked against the older sheet's body. It holds what it prints, so it can be
// printed after the store it was read from is closed.
struct TRedlinePage {
  SheetPtr sheet;                 // the newer sheet
  std::vector<std::string> head;  // its text's title line and superseded line
  TRedline body;                  // its body lines (after those two) against the older text's
};

// Reads both sheets' texts from store (ReadPrintLines) and compares their bodies into page. False,
// with the message shown, when a text cannot be read. REQUIRES: newer.
bool MakeRedlinePage(Services& services, TFileCluster& store, TSheet& older, const SheetPtr& newer,
                     TRedlinePage& page);

// Prints page as one document of printer in its sheet's orientation (landscape unless 'P'): as
// many pages as its marked lines need, each the sheet's whole page (heading, footer, dates and
// frame) with the next lines its frame holds. Answers the pages printed.
int PrintRedlinePage(Services& services, const TRedlinePage& page, TPrinterPort& printer,
                     const std::string& fontName);

// Prints lines as plain text pages of one portrait document of printer, in the sheet printer's
// portrait page layout: on every page caption above the frame's left end and "Page N of M" above
// its right end (the heading's face), inside the frame as many lines as it holds at 6 lines per
// inch in fontName, sized so that the widest line fits. Answers the pages printed (one at least).
int PrintListing(Services& services, TPrinterPort& printer, const std::string& caption,
                 const std::vector<std::string>& lines, const std::string& fontName);

}  // namespace korva
