#include "export/myPrintr.h"

#include <algorithm>

#include "platform/Errors.h"
#include "platform/Intl.h"
#include "platform/ScopeExit.h"
#include "platform/Services.h"
#include "store/Cluster.h"
#include "store/Codes.h"
#include "store/Fields.h"
#include "store/TextReader.h"

namespace korva {

namespace {
constexpr char kTariffLine[] = "ZELD Gas Tariff";
constexpr char kDigits[] = "0123456789";

std::string Cut(std::string text, size_t n) {
  if (text.size() > n) text.resize(n);
  return text;
}
}  // namespace

TSheetPrinter::TSheetPrinter(Services& services, Canvas& canvas, std::string fontName)
    : services_(services), canvas_(canvas), fontName_(std::move(fontName)) {
  canvas_.font.name = fontName_;
}

void TSheetPrinter::SetPage(const Rect& rect) {
  const int h = rect.bottom - rect.top;
  const int w = rect.right - rect.left;
  isLandscape_ = w > h;
  int u = isLandscape_ ? h / 8 : w / 8;
  if (u <= 0) u = kFallbackPageUnit;
  pageUnit_ = u;
  const int e = u / 40;
  if (isLandscape_) {
    frameWidth_ = (99 * u / 10) + e;
    frameLeft_ = (4 * u / 10) - e;
    frameTop_ = (14 * u / 10) - e;
    frameHeight_ = 55 * u / 10;
  } else {
    frameWidth_ = 68 * u / 10;
    frameLeft_ = u;
    frameTop_ = (7 * u / 10) + 2 * e;
    frameHeight_ = 88 * u / 10;
  }
  canvas_.font.name = fontName_;
}

bool ReadPrintLines(Services& services, TFileCluster& store, TSheet& sheet, std::vector<std::string>& lines) {
  TDataBuffer* reader = store.DataBuffer();
  if (reader && !reader->IsOpen()) reader = nullptr;
  try {
    return sheet.ReadText(lines, reader, services.prompter);
  } catch (const EKorvaError& e) {
    // Damaged sheet text (a chunk that does not explode): its message, and nothing drawn.
    services.prompter.Message(e.what());
  } catch (const EInOutError& e) {
    services.prompter.Message(e.what());
  }
  lines.clear();
  return false;
}

void TSheetPrinter::PrintLines(TSheet& sheet, std::vector<std::string>& lines, const Rect& rect) {
  SetPage(rect);
  DrawPage(sheet, lines, nullptr, 0);
}

size_t TSheetPrinter::PrintBody(TSheet& sheet, std::vector<std::string>& head, const TPageBody& body,
                                const Rect& rect, size_t first) {
  SetPage(rect);
  if (head.size() > 2) head.resize(2);
  return DrawPage(sheet, head, &body, first);
}

size_t TSheetPrinter::FrameLines() const {
  // A line's top is 2 pixels below the frame's top; the last line ends 2 pixels above its bottom.
  if (lineStep_ <= 0) return 1;
  return static_cast<size_t>(std::max((frameHeight_ - 4) / lineStep_, 1));
}

void TSheetPrinter::DrawFrame() {
  canvas_.brush = Brush{colors::kWhite, BrushStyle::Solid};
  canvas_.FillRect(canvas_.ClipRect());
  canvas_.pen = Pen{colors::kBlack, 2, PenStyle::Solid};
  canvas_.Rectangle(Rect{frameLeft_, frameTop_, FrameRight(), frameTop_ + frameHeight_});
  // The page is white already: texts go on it without a box of their own, which would cut off
  // the descenders of the line above where a line is taller than the line step.
  canvas_.brush.style = BrushStyle::Clear;
}

size_t TSheetPrinter::DrawPage(TSheet& sheet, std::vector<std::string>& lines, const TPageBody* body,
                               size_t first) {
  // A text of no lines at all still has a title line for the heading.
  if (lines.empty() || lines.front() == kSheetEndLine) lines.assign(1, std::string(kTitlePage));

  DrawFrame();

  // A body of its own counts as the text's body: the text's two heading lines and its lines.
  const int lineCount = body ? static_cast<int>(body->LineCount()) + 2 : sheet.LineCount;
  const int width = body ? body->MaxWidth() : sheet.MaxLineWidth;
  const bool portrait = sheet.Body.IsPortrait();
  const bool eightLpi = lineCount >= (portrait ? 51 : 33);
  sheet.Body.SetLinesPerInch(eightLpi ? '8' : '6');
  lineStep_ = pageUnit_ / (eightLpi ? 8 : 6);

  canvas_.font = Font{fontName_, TextSize(sheet, width, eightLpi), kFontNormal, colors::kBlack};
  textFontSize_ = canvas_.font.size;
  const int penX = frameLeft_ + 2;
  penY_ = frameTop_ + 2;
  size_t next = 0;
  if (body) {
    // The cell of the fixed-pitch face, rounded up so that a run never reaches into the next.
    constexpr int kProbe = 100;
    const int cell = (canvas_.TextWidth(std::string(kProbe, '0')) + kProbe - 1) / kProbe;
    const size_t end = std::min(body->LineCount(), first + FrameLines());
    for (size_t i = first; i < end; ++i) {
      body->DrawLine(canvas_, i, penX, penY_, cell);
      penY_ += lineStep_;
    }
    next = std::max(end, first);
  } else {
    for (size_t i = 2; i < lines.size(); ++i) {
      canvas_.TextOut(penX, penY_, lines[i]);
      penY_ += lineStep_;
    }
  }

  DrawHeading(sheet, lines);
  DrawFooter(sheet);
  return next;
}

int TSheetPrinter::TextSize(const TSheet& sheet, int width, bool eightLpi) {
  const int cpi = PitchCharsPerInch(sheet.Body.Pitch());
  int size = 0;
  if (width <= 0) {
    // A sheet of its title alone has no line to fit: its (empty) frame takes the pitch's size.
    size = 120 / cpi;
  } else if (canvas_.PixelsPerInch() > kPrinterPixelsPerInch) {
    // Capped as the screen size is: a font above 12 points is taller than the line step of 6
    // lines per inch, and a sheet of short lines would print its lines over each other.
    size = std::min((sheet.Body.IsPortrait() ? 810 : 1190) / width, kScreenCap);
  } else {
    // Fit a line of the longest width to the frame, one point at a time: the climb stops one
    // point past the cap (no larger size is ever used), which also bounds a canvas whose measure
    // does not grow with the size.
    const std::string test = [&] {
      std::string t;
      while (static_cast<int>(t.size()) < width) t += kDigits;
      t.resize(width);
      return t;
    }();
    canvas_.font = Font{fontName_, 120 / cpi, kFontNormal, colors::kBlack};
    while (canvas_.font.size <= kScreenCap && canvas_.TextWidth(test) < frameWidth_) ++canvas_.font.size;
    while (canvas_.font.size > 1 && canvas_.TextWidth(test) > frameWidth_) --canvas_.font.size;
    size = std::min(canvas_.font.size, kScreenCap);
    fittedFontSize_ = size;
  }
  if (eightLpi) size = std::min(size, kEightLpiCap);
  return std::max(size, 1);
}

void TSheetPrinter::TextRight(int y, const std::string& text) {
  canvas_.TextOut(FrameRight() - canvas_.TextWidth(text), y, text);
}

void TSheetPrinter::DrawHeading(TSheet& sheet, std::vector<std::string>& lines) {
  canvas_.font = Font{kHeadingFont, 10, kFontBold, colors::kBlack};
  headName_ = sheet.DisplayName();
  const int a = canvas_.TextHeight(headName_);
  penY_ = frameTop_ - 4 * a - 4;
  canvas_.TextOut(frameLeft_, penY_, headName_.substr(0, headName_.find(':')));

  penY_ += a;
  canvas_.TextOut(frameLeft_, penY_, kTariffLine);
  TextRight(penY_, Cut(lines.front(), kTitleCut));
  lines.erase(lines.begin());

  penY_ += a;
  canvas_.TextOut(frameLeft_, penY_, sheet.VolumeText ? *sheet.VolumeText : std::string());
  const std::string superseded = lines.empty() ? std::string() : Cut(TrimBoth(lines.front()), kTitleCut);
  const int status = sheet.Body.Status();
  if (status != kStatusPending) {
    canvas_.font.style = kFontItalic;
    TextRight(penY_, "Currently " + StatusName(status));
    canvas_.font.style = kFontBold;
    penY_ += a;
    if (!superseded.empty()) TextRight(penY_, "Superseding " + superseded);
  } else if (!superseded.empty()) {
    TextRight(penY_, "Superseding");
    penY_ += a;
    TextRight(penY_, superseded);
  }
}

std::string TSheetPrinter::LongDate(uint16_t packed) const {
  try {
    return services_.intl.FormatDate("mmmm d, yyyy", UnpackDate(packed));
  } catch (const EConvertError&) {
    return DateTextOrMask(packed, services_.intl);
  }
}

void TSheetPrinter::DrawFooter(TSheet& sheet) {
  penY_ = frameTop_ + frameHeight_;
  canvas_.font = Font{kHeadingFont, 9, kFontBold, colors::kBlack};
  const T5Entry* issuer = sheet.CurrentIssuer();
  canvas_.TextOut(frameLeft_, penY_, "Issued by: " + (issuer ? issuer->Issuer : std::string()));
  penY_ += lineStep_;

  const T6Entry* docket = sheet.CurrentDocket();
  if (!docket) return;
  const DocketBody& d = docket->Body;
  canvas_.TextOut(frameLeft_, penY_, Cut("Issued on: " + LongDate(d.IssueDate()), kDateCut));
  TextRight(penY_, Cut("Effective: " + LongDate(d.EffectiveDate()), kDateCut));
  penY_ += lineStep_;
  const std::string compliance = d.ComplianceDkt();
  if (compliance.find_first_not_of(' ') == std::string::npos) return;
  canvas_.TextOut(frameLeft_, penY_, "Filed to comply with order of the Zeldmark, ");
  penY_ += lineStep_;
  canvas_.TextOut(frameLeft_, penY_,
                  " Docket No. " + TrimRight(compliance) + ", Issued " + LongDate(d.ComplianceDate()));
  const Cite cite = d.ComplianceCite();
  if (sheet.Body.UpdDate() >= kCiteFrom && cite.Page >= 0 && cite.Year >= 90 && cite.Year <= 98)
    TextRight(penY_, CiteText(cite));
}

// ---- print runs -----------------------------------------------------------------------------

TSheetPrintRun::TSheetPrintRun(Services& services, TFileCluster& store, TPrinterPort& printer, std::string fontName)
    : services_(services), store_(store), printer_(printer), fontName_(std::move(fontName)) {}

TSheetPrintRun::~TSheetPrintRun() {
  try {
    Finish();
  } catch (...) {
    // A document that fails to end after another failure: the first failure is the one told.
  }
}

void TSheetPrintRun::Print(TSheet& sheet) {
  std::vector<std::string> lines;
  if (!ReadPrintLines(services_, store_, sheet, lines)) {
    ++result_.unreadable;
    return;
  }
  const bool landscape = !sheet.Body.IsPortrait();
  if (!canvas_) {
    printer_.SetLandscape(landscape);
    canvas_ = &printer_.BeginDoc();
  } else if (landscape != printer_.Landscape()) {
    canvas_ = &printer_.ChangeOrientation(landscape);
    ++result_.orientationChanges;
  } else {
    printer_.NewPage();
  }
  TSheetPrinter printer(services_, *canvas_, fontName_);
  printer.PrintLines(sheet, lines, canvas_->ClipRect());
  ++result_.printed;
}

void TSheetPrintRun::Finish() {
  if (!canvas_) return;
  canvas_ = nullptr;
  printer_.EndDoc();
}

PrintRunResult PrintSheets(Services& services, TFileCluster& store, const std::vector<SheetPtr>& sheets,
                           TPrinterPort& printer, const std::string& fontName,
                           const std::function<void(int)>& onSheet) {
  TSheetPrintRun run(services, store, printer, fontName);
  int n = 0;
  for (const SheetPtr& sheet : sheets) {
    if (!sheet) continue;
    run.Print(*sheet);
    if (onSheet) onSheet(++n);
  }
  run.Finish();
  return run.Result();
}

// ---- the redline page and text listings -----------------------------------------------------

int TRedlineBody::WidthOf(const TRedline& redline) {
  int width = 0;
  for (const TRedlineLine& line : redline.Lines()) {
    const std::vector<TPlacedRun> placed = TRedline::Place(line);
    if (!placed.empty())
      width = std::max(width, placed.back().column + static_cast<int>(placed.back().run->text.size()));
  }
  return width;
}

namespace {
// The lines of a text after its title line and superseded line.
std::vector<std::string> BodyOf(const std::vector<std::string>& lines) {
  if (lines.size() <= 2) return {};
  return std::vector<std::string>(lines.begin() + 2, lines.end());
}
}  // namespace

bool MakeRedlinePage(Services& services, TFileCluster& store, TSheet& older, const SheetPtr& newer,
                     TRedlinePage& page) {
  std::vector<std::string> olderLines, newerLines;
  if (!ReadPrintLines(services, store, older, olderLines)) return false;
  if (!ReadPrintLines(services, store, *newer, newerLines)) return false;
  page.sheet = newer;
  page.body = TRedline::Compare(BodyOf(olderLines), BodyOf(newerLines));
  if (newerLines.size() > 2) newerLines.resize(2);
  page.head = std::move(newerLines);
  return true;
}

int PrintRedlinePage(Services& services, const TRedlinePage& page, TPrinterPort& printer,
                     const std::string& fontName) {
  TSheet& sheet = *page.sheet;
  printer.SetLandscape(!sheet.Body.IsPortrait());
  Canvas& canvas = printer.BeginDoc();
  int pages = 0;
  // The document is ended also after a failure; the failure is the one told.
  RunWithCleanUp([&] {
    const TRedlineBody body(page.body);
    TSheetPrinter layout(services, canvas, fontName);
    size_t next = 0;
    do {
      if (pages > 0) printer.NewPage();
      // Every page draws the heading afresh from the text's own two lines.
      std::vector<std::string> head = page.head;
      next = layout.PrintBody(sheet, head, body, canvas.ClipRect(), next);
      ++pages;
    } while (next < body.LineCount());
  }, [&] { printer.EndDoc(); });
  return pages;
}

int PrintListing(Services& services, TPrinterPort& printer, const std::string& caption,
                 const std::vector<std::string>& lines, const std::string& fontName) {
  printer.SetLandscape(false);
  Canvas& canvas = printer.BeginDoc();
  int pages = 1;
  RunWithCleanUp([&] {
    TSheetPrinter layout(services, canvas, fontName);
    layout.SetPage(canvas.ClipRect());
    const int step = std::max(layout.PageUnit() / 6, 1);
    const size_t perPage = static_cast<size_t>(std::max((layout.FrameHeight() - 4) / step, 1));
    pages = static_cast<int>(std::max<size_t>((lines.size() + perPage - 1) / perPage, 1));
    size_t width = 1;
    for (const std::string& line : lines) width = std::max(width, line.size());
    // 810 points over the width: a line of that many fixed-pitch cells fills the 6.8-inch frame.
    const int size = std::clamp(810 / static_cast<int>(std::min<size_t>(width, 810)), 1, TSheetPrinter::kEightLpiCap);
    const Rect frame{layout.FrameLeft(), layout.FrameTop(), layout.FrameRight(),
                     layout.FrameTop() + layout.FrameHeight()};
    for (int page = 0; page < pages; ++page) {
      if (page > 0) printer.NewPage();
      layout.DrawFrame();
      canvas.font = Font{kHeadingFont, 10, kFontBold, colors::kBlack};
      const std::string number = "Page " + std::to_string(page + 1) + " of " + std::to_string(pages);
      const int headY = frame.top - canvas.TextHeight(caption) - 4;
      canvas.TextOut(frame.left, headY, caption);
      canvas.TextOut(frame.right - canvas.TextWidth(number), headY, number);
      canvas.font = Font{fontName, size, kFontNormal, colors::kBlack};
      int y = frame.top + 2;
      const size_t first = static_cast<size_t>(page) * perPage;
      for (size_t i = first; i < lines.size() && i < first + perPage; ++i, y += step)
        canvas.TextOut(frame.left + 2, y, lines[i]);
    }
  }, [&] { printer.EndDoc(); });
  return pages;
}

}  // namespace korva
