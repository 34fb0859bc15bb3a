/*
 * Keeps the sheet list's current sheet with its text and draws it as the sheet printer lays it
 * out. Taking a sheet reads the text once and tells the host; each paint reuses that text.
 * Stepping moves the list first, then takes whatever sheet it stands on.
 */
#include "presentation/Wyzzy.h"

#include "desk/AppContext.h"
#include "export/myPrintr.h"
#include "presentation/Browser.h"
#include "selection/Gethdrs.h"
#include "store/Cluster.h"
#include "store/Codes.h"

namespace korva {

TPrintImage::TPrintImage(Desk& shell) : shell_(shell), host_(&defaultHost_) {}

void TPrintImage::SetHost(TPrintImageHost* host) { host_ = host ? host : &defaultHost_; }

void TPrintImage::SetItsEngine(TFileCluster* store) {
  store_ = store;
  TakeCurrentSheet();
}

void TPrintImage::TakeCurrentSheet() {
  THdrForm* form = shell_.HdrForm();
  sheet_ = form ? form->SelectedSheet() : nullptr;
  lines_.clear();
  // Without a sheet or a store nothing is read and readable_ is false, so Paint stops after the
  // white fill.
  readable_ = sheet_ && store_ && ReadPrintLines(shell_.Context(), *store_, *sheet_, lines_);
  pitchText_ = sheet_ ? "Requested pitch= " + std::to_string(PitchCharsPerInch(sheet_->Body.Pitch())) + " c.p.i."
                      : std::string();
  host_->Changed();
}

Rect TPrintImage::PaintBox(int pixelsPerInch) const {
  const bool portrait = !sheet_ || sheet_->Body.IsPortrait();
  // At 96 pixels per inch portrait gives 768 x 1056 and landscape 1056 x 768; no sheet counts as
  // portrait.
  return portrait ? Rect{0, 0, 8 * pixelsPerInch, 11 * pixelsPerInch}
                  : Rect{0, 0, 11 * pixelsPerInch, 8 * pixelsPerInch};
}

void TPrintImage::Paint(Canvas& canvas) {
  canvas.brush = Brush{colors::kWhite, BrushStyle::Solid};
  canvas.FillRect(canvas.ClipRect());
  if (!sheet_ || !store_ || !readable_) return;
  const THdrForm* form = shell_.HdrForm();
  TSheetPrinter printer(shell_.Context(), canvas, form ? form->PrintFontName() : kDefaultPrintFont);
  std::vector<std::string> lines = lines_;
  printer.PrintLines(*sheet_, lines, PaintBox(canvas.PixelsPerInch()));
  // No Changed() here: the view answers it with a repaint, which would lead back into Paint
  // endlessly.
  fontText_ = "Font size: " + std::to_string(printer.FittedFontSize());
  caption_ = printer.HeadName();
}

void TPrintImage::UpBtnClick() {
  if (THdrForm* form = shell_.HdrForm()) form->StepPrevious();
  TakeCurrentSheet();
}

void TPrintImage::DownBtnClick() {
  if (THdrForm* form = shell_.HdrForm()) form->StepNext();
  TakeCurrentSheet();
}

void TPrintImage::PrintClick() {
  PrinterDesk* printer = shell_.PrinterDialogs();
  if (!printer) return;
  // Any other kind of display makes the cast null, and the click does nothing.
  if (auto* viewer = dynamic_cast<TSheetDisplay*>(&shell_.EnsureSheetDisplay())) viewer->PrintBtnClick(*printer);
}

}  // namespace korva
