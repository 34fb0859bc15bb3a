// The update-date scan: the scanner window (TTimeScanner, "Date Last Updated") lists the tariff
// volumes whose sheets were written on or after a chosen date, and hands the companies it found
// to the volume window's archive batch file.
//
// This is the window's engine half: the chosen date, the stop flag, the list and the state of its
// buttons, and what each handler does. The date dialog ("Pick a Date") is reached through
// TDatePickerPort; the volume window's operations through the callbacks OnCopyToMain, OnGo and
// OnClose, which the run that creates the scanner sets. The desktop application's window is a
// subclass that shows this state: the hooks ShowWindow and Changed are where it takes over (both
// do nothing here).
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/Dates.h"

namespace korva {

struct AppContext;
class Intl;
class PrimeObject;

// The date dialog: "Include tariff volumes updated since: " with an edit box, OK and Cancel.
class TDatePickerPort {
 public:
  static constexpr const char* kCaption = "Pick a Date";
  static constexpr const char* kLabel = "Include tariff volumes updated since: ";
  virtual ~TDatePickerPort() = default;
  // Shows the dialog modally with proposed in its box; answers the box's text after OK, nullopt
  // after Cancel.
  virtual std::optional<std::string> PickDate(const std::string& proposed) = 0;
};

// A scan line: the company code (6 characters), a blank, the first 61 characters of the volume
// line, a blank, and the latest update as date text (short date format; "00/00/19**" when the
// store holds an impossible date).
std::string ScanLine(const std::string& companyCode, const std::string& volumeLine,
                     const std::string& dateText);

// The distinct company codes of scan lines (their first 6 characters), in list order: a code is
// taken when it differs from the code of the line before.
std::vector<std::string> ScanCodes(const std::vector<std::string>& lines);

class TTimeScanner {
 public:
  static constexpr const char* kCaption = "Date Last Updated";
  static constexpr int kProposedDaysBack = 30;
  // The window's controls: ShowList's font and line height, the buttons' captions, the hint of
  // "Copy to Main" and the save dialog's filter.
  static constexpr const char* kListFont = "Courier New";
  static constexpr int kLineHeight = 14;
  static constexpr const char* kSaveCaption = "Save";
  static constexpr const char* kFlagCaption = "Copy to Main";
  static constexpr const char* kFlagHint = "Flag all recently changed volumes on Prime list";
  static constexpr const char* kGoCaption = "Go";
  static constexpr const char* kStopCaption = "Stop";
  static constexpr const char* kQuitCaption = "Quit";
  static constexpr const char* kSaveFilter = "*.txt|*.txt";

  // A new window: no date chosen, "Save" and "Quit" disabled, stop flag clear.
  TTimeScanner(AppContext& ctx, TDatePickerPort& picker);
  virtual ~TTimeScanner();
  TTimeScanner(const TTimeScanner&) = delete;
  TTimeScanner& operator=(const TTimeScanner&) = delete;

  // The date dialog: proposes the chosen date, or 30 days before today when none is chosen, in
  // the short date format; OK with a text that is a date makes it the chosen date; anything else
  // keeps the old one, without a message.
  void PickScanDate();
  // The text PickScanDate proposes.
  std::string ProposedDate() const;
  // One volume: when its latest update is not before the chosen date, its scan line goes at the
  // end of ShowList and becomes the current line. REQUIRES: volume's store is open.
  void ScanVolume(PrimeObject& volume);
  // The end of a run: "Save", "Quit" and "Copy to Main" enabled, "Stop" shown.
  void ScanFinished();
  // The window is shown (maximised) and comes to the front; each run does it when it starts.
  void Show();

  // "Save": the save dialog (filter "*.txt"); on OK the lines are written, one per line. False
  // when cancelled or the file cannot be written (the error is shown).
  bool SaveBtnClick();
  // "Copy to Main": hands ScanCodes(ShowList) to OnCopyToMain.
  void FlaggemClick();
  // "Go": starts the volume window's run again (OnGo).
  void GoBtnClick();
  // "Stop": sets the stop flag; the run ends before its next volume.
  void QuitBtnClick() { StopFlag = true; }
  // "Quit": the window is released and forgotten (OnClose). OnClose may destroy this scanner:
  // nothing of it is used after OnClose has been called.
  void CloseBtnClick();
  // FormResize: ShowList's height for the window's client height and the height of "Save".
  static int ShowListHeight(int clientHeight, int saveHeight) { return clientHeight - saveHeight - 2; }

  TDate ChosenDate = 0;               // the chosen date; 0 = none chosen yet
  bool StopFlag = false;              // set by "Stop"; stays set for this window
  std::vector<std::string> ShowList;  // the scan lines
  int ItemIndex = -1;                 // the current line
  bool SaveEnabled = false;           // "Save"
  bool CloseEnabled = false;          // "Quit"
  bool FlagEnabled = true;            // "Copy to Main"
  bool StopVisible = true;            // "Stop"

  std::function<void(const std::vector<std::string>&)> OnCopyToMain;  // the archive batch file
  std::function<void()> OnGo;     // the volume window's run
  std::function<void()> OnClose;  // releases the window

 protected:
  // Hooks for the window's view. Changed: the lines, the current line or the buttons changed.
  virtual void Changed() {}
  virtual void ShowWindow() {}

 private:
  AppContext& ctx_;          // dates, clock, files, prompter
  TDatePickerPort& picker_;  // the date dialog
};

}  // namespace korva
