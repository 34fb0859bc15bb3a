// THdrInfo, the engine half of the header info window "Sheet Header Info": the filing facts of
// the sheet list's current sheet (number, revision, docket, dates, status, order, compliance
// filing, issuer, page format and type). It only displays. While it is marked shown it follows
// the sheet list; its Previous and Next page through the list. Missing docket and issuer entries
// show by colour: a red window and "pointer is nil" without a docket entry, a fuchsia issuer
// panel and "Missing" without a sound issuer.
//
// The main window makes it on the first Info (TMainWindow::EnsureHdrInfo) and releases it on Exit.
// The Qt window (HeadinfoView) applies the state after every Changed().
#pragma once

#include <memory>
#include <string>

#include "desk/Desk.h"
#include "platform/Canvas.h"
#include "store/Sheets.h"

namespace korva {

struct AppContext;

// What the window asks of its Qt window. Defaults do nothing.
class THdrInfoHost {
 public:
  virtual ~THdrInfoHost() = default;
  virtual void Changed() {}
  virtual void ShowWindow() {}
  virtual void HideWindow() {}
};

class THdrInfo : public HeaderInfoWindow {
 public:
  static constexpr const char* kCaption = "Sheet Header Info";
  static constexpr const char* kNoPointer = "pointer is nil";
  static constexpr const char* kMissing = "Missing";
  static constexpr const char* kFault = "System error:-Memory Protection fault in Info window";
  static constexpr Color kBackground = colors::kSilver;   // the system background colour
  static constexpr Color kButtonFace = colors::kSilver;

  // FormCreate: marked shown. REQUIRES: shell outlives the window.
  explicit THdrInfo(Desk& shell);
  THdrInfo(const THdrInfo&) = delete;
  THdrInfo& operator=(const THdrInfo&) = delete;

  void SetHost(THdrInfoHost* host);

  // HeaderInfoWindow
  bool Shown() const override { return shown_; }
  void SetShown(bool on) override { shown_ = on; }
  void ShowSheetFacts(const SheetPtr& sheet) override;
  void ShowWindow() override { host_->ShowWindow(); }
  void HideWindow() override { host_->HideWindow(); }

  // ---- handlers ----
  // FormActivate: multi-select off in the sheet list.
  void FormActivate();
  // Exit: no longer shown; the main window releases the window.
  void QuitBtnClick();
  // Previous / Next: the sheet list steps; the button stays visible only if the step moved, the
  // other is shown; the window follows the list's new current sheet.
  void UpBtnClick();
  void DownBtnClick();

  // ---- what the window shows ----
  struct Facts {
    std::string sheetNo, revNo, docket, filingDate, issueDate, status, effectiveDate;
    bool refundVisible = false;
    bool orderPanelVisible = false;
    std::string orderDate, orderType, zeldCite;
    std::string orientation, pitch, linesPerInch, sheetType;
    bool compliancePanelVisible = false;
    std::string complianceDate, complianceDkt, complianceCite;
    std::string updDate;
    std::string issuer;
    Color windowColor = kBackground;
    Color issuerPanelColor = kButtonFace;
  };
  const Facts& Shows() const { return facts_; }
  bool UpVisible() const { return upVisible_; }
  bool DownVisible() const { return downVisible_; }

 private:
  void Fill(const TSheet& s);
  void Changed() { host_->Changed(); }

  Desk& shell_;
  THdrInfoHost defaultHost_;
  THdrInfoHost* host_;
  bool shown_ = true;        // marked shown: follows the sheet list
  Facts facts_;              // the labels and panels
  bool upVisible_ = true;    // Previous
  bool downVisible_ = true;  // Next
};

}  // namespace korva
