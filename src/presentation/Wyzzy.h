// TPrintImage, the engine half of the print image window "PrintImage": what the printed sheet
// will look like, the sheet list's current sheet drawn by the sheet printer on a paint box of the
// page's real size in inches (8 x 11 portrait, 11 x 8 landscape), with Previous, Next, "Print
// It" and Close. Each Image click of the viewer opens another one (TMainWindow::ShowPrintImage).
// The Qt window (WyzzyView) paints the box through Paint and applies the labels after Changed().
#pragma once

#include <string>
#include <vector>

#include "desk/Desk.h"
#include "platform/Canvas.h"
#include "store/Sheets.h"

namespace korva {

class TFileCluster;

class TPrintImageHost {
 public:
  virtual ~TPrintImageHost() = default;
  // The sheet or the labels changed: size the box again and repaint it.
  virtual void Changed() {}
  // Close: the window goes.
  virtual void Release() {}
};

class TPrintImage {
 public:
  static constexpr const char* kCaption = "PrintImage";

  // REQUIRES: shell outlives the window.
  explicit TPrintImage(Desk& shell);
  TPrintImage(const TPrintImage&) = delete;
  TPrintImage& operator=(const TPrintImage&) = delete;

  void SetHost(TPrintImageHost* host);
  // SetItsEngine: the store whose sheets are drawn (the sheet list's); then the list's current
  // sheet is taken.
  void SetItsEngine(TFileCluster* store);

  // The paint box's size for the current sheet at pixelsPerInch: 8 x 11 inches for 'P', else
  // 11 x 8.
  Rect PaintBox(int pixelsPerInch) const;
  // WysiwygSheet: draws the current sheet on canvas into the paint box; FontPix and the caption
  // follow what the sheet printer chose.
  void Paint(Canvas& canvas);

  // Previous / Next: the sheet list steps, and its new current sheet is drawn.
  void UpBtnClick();
  void DownBtnClick();
  // "Print It": the viewer prints the sheet list's current sheet.
  void PrintClick();
  void CloseBtnClick() { host_->Release(); }

  const std::string& Caption() const { return caption_; }
  const std::string& PitchText() const { return pitchText_; }   // LPitch
  const std::string& FontText() const { return fontText_; }     // FontPix
  const SheetPtr& Sheet() const { return sheet_; }

 private:
  void TakeCurrentSheet();

  Desk& shell_;
  TPrintImageHost defaultHost_;
  TPrintImageHost* host_;
  TFileCluster* store_ = nullptr;  // the store drawn from; not owned
  SheetPtr sheet_;                 // the sheet drawn
  std::vector<std::string> lines_; // its text, read when it was taken (never while painting)
  bool readable_ = false;          // its text could be read
  std::string caption_ = kCaption;
  std::string pitchText_;
  std::string fontText_;
};

}  // namespace korva
