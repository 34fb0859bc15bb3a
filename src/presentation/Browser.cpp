/*
 * Keeps what the sheet text viewer shows as plain values and calls its host after a change, so the
 * window can pull the new state. A sheet arrives through ShowSheet, a step of the sheet list or a
 * search; ShowCurrentSheet then has LoadSheetText read it from the sheet list's store and
 * FillTextBox turn it into the box's lines and height. While show_ is Minimized the labels are
 * left alone, so show_ must be set before a reload that should fill them. The search calls share
 * the visibility flags with the ordinary view.
 */
#include "presentation/Browser.h"

#include <algorithm>

#include "platform/Errors.h"
#include "platform/Prompter.h"
#include "platform/TextLines.h"
#include "selection/Gethdrs.h"
#include "desk/AppContext.h"
#include "export/myPrintr.h"
#include "store/Cluster.h"
#include "store/Codes.h"
#include "store/InEffect.h"
#include "store/Redline.h"
#include "store/Searcher.h"
#include "store/TextReader.h"

namespace korva {

namespace {
constexpr char kDosNTilde = '\xA4';      // n-tilde in the DOS code page
constexpr char kAnsiNTilde = '\xF1';     // n-tilde in Windows-1252
}  // namespace

// host_ starts on the do-nothing host, so the calls through it need no null check.
TSheetDisplay::TSheetDisplay(Desk& shell) : shell_(shell), host_(&defaultHost_) {}

TSheetDisplay::~TSheetDisplay() = default;

// A null host puts the do-nothing host back, which is how the view unhooks itself when it is
// destroyed.
void TSheetDisplay::SetHost(TSheetDisplayHost* host) { host_ = host ? host : &defaultHost_; }

AppContext& TSheetDisplay::Context() const { return shell_.Context(); }

void TSheetDisplay::Changed() { host_->Changed(); }

void TSheetDisplay::ShowSheet(const SheetPtr& sheet) {
  if (sheet == currentSheet_) return;
  // Set before the load, because FillTextBox reads this flag to decide whether to replace 0xA4
  // bytes.
  convertNTilde_ = sheet && sheet->DisplayName().find(kAnsiNTilde) != std::string::npos;
  currentSheet_ = sheet;
  ShowCurrentSheet();
}

// VersionsOf finds the sheet among its versions, ReplacedSheet picks the one it replaced, and
// RedlineOfSheets fills redline and caption. The viewer's own state is not touched, so no Changed
// is sent.
bool TSheetDisplay::CompareClick() {
  if (!currentSheet_) return false;
  THdrForm* form = shell_.HdrForm();
  TFileCluster* store = form ? form->Store() : nullptr;
  if (!store) return false;
  AppContext& ctx = Context();
  TRedline redline;
  std::string caption;
  SheetPtr replaced, newer;
  try {
    const TSheetVersions v = VersionsOf(*store, *currentSheet_);
    newer = v.sheet;
    // The versions are loaded afresh: the printed heading names the volume the viewer's sheet names.
    if (newer && !newer->VolumeText) newer->SetVolumeText(currentSheet_->VolumeText);
    replaced = v.versions ? ReplacedSheet(*v.versions, *v.sheet) : nullptr;
    if (!replaced) {
      ctx.prompter.Message(kNothingReplaced);
      return false;
    }
    if (!RedlineOfSheets(*replaced, *v.sheet, store->DataBuffer(), ctx.prompter, redline, caption)) return false;
  } catch (const EKorvaError& e) {  // damaged text
    ctx.prompter.Message(e.what());
    return false;
  } catch (const EInOutError& e) {
    ctx.prompter.Message(e.what());
    return false;
  } catch (const EConvertError& e) {
    ctx.prompter.Message(e.what());
    return false;
  }
  // Reached only when the redline was built: each failure above has already returned false, so a
  // half-filled redline is not shown.
  shell_.ShowRedline(caption, redline, replaced, newer);
  return true;
}

void TSheetDisplay::ClearViewer() {
  lines_.clear();
  currentSheet_.reset();
  caption_.clear();
  // The labels describe the sheet shown: with no sheet they say nothing.
  status_.clear();
  cpi_.clear();
  orientation_.clear();
  boxHeight_ = 0;
  Changed();
}

// Callers use lines only when the answer is true. A successful load also sets caption_, so loading
// the same sheet again for a search sets it again.
bool TSheetDisplay::LoadSheetText(std::vector<std::string>& lines) {
  lines.clear();
  if (!currentSheet_) return false;
  THdrForm* form = shell_.HdrForm();
  TFileCluster* store = form ? form->Store() : nullptr;
  if (!store) return false;
  AppContext& ctx = Context();
  try {
    TDataBuffer* reader = store->DataBuffer();
    if (!reader || !reader->IsOpen()) return false;
    if (!currentSheet_->ReadText(lines, reader, ctx.prompter)) return false;
  } catch (const EKorvaError& e) {
    // Damaged sheet text (a chunk that does not explode): its message, and nothing new shown.
    ctx.prompter.Message(e.what());
    lines.clear();
    return false;
  } catch (const EInOutError& e) {
    ctx.prompter.Message(e.what());
    lines.clear();
    return false;
  }
  if (lines.empty()) return false;
  // A sheet whose text is only its end line has no title.
  caption_ = lines.front() == kSheetEndLine ? std::string(kTitlePage) : lines.front();
  // Comes after the caption is taken, since this call is handed the list itself; the second
  // argument is true for revision number 1 and up.
  SearchLinesOf(lines, currentSheet_->Body.RevNo() > 0);
  return true;
}

void TSheetDisplay::FillTextBox(const std::vector<std::string>& lines) {
  lines_ = lines;
  // The count is stored in 16 bits, so 40000 lines are recorded as 32767. The box height uses the
  // full count: 40 lines make 40 * 17 = 680 pixels.
  currentSheet_->LineCount = static_cast<int16_t>(std::min<size_t>(lines_.size(), 32767));
  boxHeight_ = kLineHeight * static_cast<int>(lines_.size());
  for (std::string& line : lines_) {
    // The width only grows, because the sheet's earlier value takes part in the maximum. A line
    // counts for at most 255, so lines of 80 and 300 bytes give 255.
    currentSheet_->MaxLineWidth =
        std::max<int16_t>(currentSheet_->MaxLineWidth, static_cast<int16_t>(std::min<size_t>(line.size(), 255)));
    // One byte replaces one byte, so widths and line numbers hold. Only the box's copy changes;
    // the caller's lines keep the stored byte.
    if (convertNTilde_) std::replace(line.begin(), line.end(), kDosNTilde, kAnsiNTilde);
  }
}

// Reads the text anew on each call, also for the same sheet. With no sheet it returns without
// Changed, so a caller that needs the window refreshed then must do it itself.
void TSheetDisplay::ShowCurrentSheet() {
  if (!currentSheet_) return;
  // The box is cleared before the text is read: a sheet whose text cannot be read shows nothing,
  // never the text, caption and status of the sheet shown before it (which "Copy entire sheet"
  // would then mix with this sheet's name).
  lines_.clear();
  caption_.clear();
  boxHeight_ = 0;
  if (HeaderInfoWindow* info = shell_.HdrInfo(); info && info->Shown()) info->ShowSheetFacts(currentSheet_);
  std::vector<std::string> lines;
  if (!LoadSheetText(lines)) {
    status_.clear();
    cpi_.clear();
    orientation_.clear();
    Changed();
    return;
  }
  FillTextBox(lines);
  // The text is in place by now but the labels wait; SetWindowShow runs this method again when the
  // viewer leaves the minimised state.
  if (show_ == WindowShow::Minimized) {
    Changed();
    return;
  }
  SheetBody& body = currentSheet_->Body;
  status_ = StatusName(body.Status());
  textBoxVisible_ = true;
  // The clamped pitch is written back to the sheet, which the sheet list shares, and the cpi label
  // below is worked out from the clamped value.
  body.SetPitch(ClampPitch(body.Pitch()));
  cpi_ = std::to_string(PitchCharsPerInch(body.Pitch())) + " cpi";
  orientation_ = body.Orientation() == 'P' ? "Portrait" : "Landscape";
  FitTextWidth();
  Changed();
}

void TSheetDisplay::FitTextWidth() {
  // The font height stands in for the width of a character: 80 characters at 11 pixels give a box
  // 880 pixels wide.
  boxWidth_ = currentSheet_ ? currentSheet_->MaxLineWidth * std::abs(fontHeight_) : 0;
}

// ---- handlers -------------------------------------------------------------------------------

void TSheetDisplay::DownBtnClick() {
  THdrForm* form = shell_.HdrForm();
  if (!form) return;
  downEnabled_ = form->StepNext();
  upEnabled_ = true;
  textBoxVisible_ = true;
  findBoxVisible_ = false;
  // Set directly and not through ShowSheet, so the text is read even when the step did not move
  // and the sheet is the same one.
  currentSheet_ = form->SelectedSheet();
  ShowCurrentSheet();
  Changed();
}

// Mirrors DownBtnClick: the step's answer governs Up, and Down is enabled whatever the answer.
void TSheetDisplay::UpBtnClick() {
  THdrForm* form = shell_.HdrForm();
  if (!form) return;
  upEnabled_ = form->StepPrevious();
  downEnabled_ = true;
  textBoxVisible_ = true;
  findBoxVisible_ = false;
  currentSheet_ = form->SelectedSheet();
  ShowCurrentSheet();
  Changed();
}

void TSheetDisplay::ExitBtnClick() {
  if (shell_.Quitting() || show_ == WindowShow::Minimized) return;
  if (stopBtnVisible_)
    if (THdrForm* form = shell_.HdrForm()) form->ReleaseSearch();
  show_ = WindowShow::Minimized;
  host_->ShowWindow(WindowShow::Minimized);
  Changed();
}

void TSheetDisplay::PrintBtnClick(PrinterDesk& printer) {
  THdrForm* form = shell_.HdrForm();
  if (!form) return;
  currentSheet_ = form->SelectedSheet();
  if (!currentSheet_ || !form->Store()) return;
  printer.ShowPrinterSetup();
  form->SetPrinterSetupShown(true);
  AppContext& ctx = Context();
  PrintSheets(ctx, *form->Store(), {currentSheet_}, printer.Printer(), form->PrintFontName());
  // Empty strings hide these two labels, so they first appear after a print in guru mode.
  if (ctx.shell.GuruMode) {
    printWidth_ = std::to_string(printer.Printer().PageWidth());
    printHeight_ = std::to_string(printer.Printer().PageHeight());
  }
  Changed();
}

void TSheetDisplay::Preview() {
  show_ = WindowShow::Minimized;
  host_->ShowWindow(WindowShow::Minimized);
  shell_.ShowPrintImage();
  Changed();
}

void TSheetDisplay::infobtnClick() {
  HeaderInfoWindow& info = shell_.EnsureHdrInfo();
  // The mark matters after this call too: ShowCurrentSheet passes a sheet to the info window only
  // while that window is marked shown.
  info.SetShown(true);
  THdrForm* form = shell_.HdrForm();
  currentSheet_ = form ? form->SelectedSheet() : nullptr;
  if (currentSheet_) {
    info.ShowSheetFacts(currentSheet_);
    info.ShowWindow();
  }
  Changed();
}

void TSheetDisplay::SetFontHeight(int pixels) {
  if (pixels == 0) return;
  fontHeight_ = std::abs(pixels);
  FitTextWidth();
  Changed();
}

bool TSheetDisplay::FontsBtnClick(const std::string& name, int pixels) {
  if (name.empty() || pixels == 0) return false;
  // The name goes in first, because SetFontHeight sends the Changed that makes the window read
  // both.
  fontName_ = name;
  SetFontHeight(pixels);
  return true;
}

void TSheetDisplay::FormResize(int clientWidth, int clientHeight) {
  if (shell_.Quitting()) return;
  if (THdrForm* form = shell_.HdrForm()) form->TurnOffMulti();
  ShowCurrentSheet();
}

void TSheetDisplay::FormActivate() {
  if (stopBtnVisible_) FormResize(0, 0);
}

void TSheetDisplay::SetWindowShow(WindowShow show) {
  // Taken before show_ is overwritten. show_ in turn must hold the new state before the reload, or
  // ShowCurrentSheet would stop short of the labels again.
  const bool wasMinimized = show_ == WindowShow::Minimized;
  show_ = show;
  // Labels are not kept while minimised: they catch up when the viewer shows again.
  if (wasMinimized && show != WindowShow::Minimized && currentSheet_) ShowCurrentSheet();
}

void TSheetDisplay::ShowNormal() {
  SetWindowShow(WindowShow::Normal);
  host_->ShowWindow(WindowShow::Normal);
  Changed();
}

// ---- the copy menu --------------------------------------------------------------------------

void TSheetDisplay::CopySelectedText(const std::string& selected) { Context().prompter.setClipboard(selected); }

void TSheetDisplay::CopySheetNameClick() { Context().prompter.setClipboard(caption_); }

void TSheetDisplay::CopyVolumeNameClick() {
  Context().prompter.setClipboard(currentSheet_ ? currentSheet_->DisplayName() : std::string());
}

std::string TSheetDisplay::AllText() const { return CrLfText(lines_); }

std::string TSheetDisplay::EntireSheetText() const {
  std::vector<std::string> all;
  // Two more than the text, for the volume name and the caption: a sheet of 40 lines gives 42.
  all.reserve(lines_.size() + 2);
  all.push_back(currentSheet_ ? currentSheet_->DisplayName() : std::string());
  all.push_back(caption_);
  all.insert(all.end(), lines_.begin(), lines_.end());
  return CrLfText(all);
}

void TSheetDisplay::SelectAllClick() { Context().prompter.setClipboard(AllText()); }

void TSheetDisplay::CopyallClick() { Context().prompter.setClipboard(EntireSheetText()); }

// ---- search presentation --------------------------------------------------------------------

void TSheetDisplay::BeginSearchView() {
  textBoxVisible_ = false;
  findBoxVisible_ = true;
  stopBtnVisible_ = true;
  exitCaption_ = "Find Next";
  searching_ = true;
  Changed();
}

void TSheetDisplay::EndSearchView() {
  textBoxVisible_ = true;
  // Tested before the flag is dropped, as the message is due only while the find list still shows.
  if (findBoxVisible_) Context().prompter.Message("End of Search");
  findBoxVisible_ = false;
  findLines_.clear();
  findSelected_.clear();
  stopBtnVisible_ = false;
  exitCaption_ = "Exit";
  searching_ = false;
  Changed();
}

// Reads the text a second time into its own list, so the phrase is matched against the bytes as
// loaded, before any 0xA4 is replaced. The line numbers found still fit lines_, because both lists
// come from LoadSheetText and the replacement keeps the lines apart as they were.
bool TSheetDisplay::SearchSheet(const SheetPtr& sheet, const std::string& phrase) {
  ShowSheet(sheet);
  markedLine_ = -1;
  std::vector<std::string> searchLines;
  if (!LoadSheetText(searchLines)) {
    Context().prompter.Message("Could not get sheet text");
    return false;
  }
  if (show_ != WindowShow::Minimized) {
    show_ = WindowShow::Minimized;
    host_->ShowWindow(WindowShow::Minimized);
  }
  // Emptied before the reload further down, whose Changed lets the window clear its list. The same
  // sheet searched for another phrase then gets its lines and selection set afresh.
  findLines_.clear();
  findSelected_.clear();
  findTop_ = 0;
  findBoxVisible_ = false;
  textBoxVisible_ = false;
  const TSearchPhrase searchPhrase(phrase);
  std::vector<int> matching = TSearchPage::MatchingLines(searchLines, searchPhrase);
  if (matching.empty()) {
    Changed();
    return false;
  }
  // Must precede the reload, which fills the labels only when the viewer is not minimised.
  show_ = WindowShow::Normal;
  ShowCurrentSheet();
  // ShowCurrentSheet has just made the text box visible; the find list takes its place.
  textBoxVisible_ = false;
  findLines_ = lines_;
  findSelected_ = std::move(matching);
  findTop_ = findSelected_.front();
  findBoxVisible_ = true;
  host_->ShowWindow(WindowShow::Normal);
  Changed();
  return true;
}

void TSheetDisplay::ShowSheetLine(const SheetPtr& sheet, int line) {
  ShowSheet(sheet);
  ShowNormal();
  // Checked after ShowNormal, which may have reloaded lines_. With 40 lines, 0 to 39 are kept and
  // 40 becomes -1, no mark.
  markedLine_ = line >= 0 && line < static_cast<int>(lines_.size()) ? line : -1;
  textBoxVisible_ = true;
  findBoxVisible_ = false;
  Changed();
}

void TSheetDisplay::StopBtnClick() {
  // Exit goes first because it releases the search only while the stop button is visible, and
  // EndSearchView hides that button.
  ExitBtnClick();
  EndSearchView();
  if (THdrForm* form = shell_.HdrForm()) {
    form->SetStopRequested(true);
    form->Host().SetSizingCursor(true);
  }
}

}  // namespace korva
