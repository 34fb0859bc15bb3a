// TSheetDisplay, the engine half of the sheet text viewer "Tariff Sheet Text": the text of one
// sheet as a page of fixed-pitch lines with its status, pitch and orientation, paging to the
// neighbouring sheet of the sheet list, the copy menu's clipboard texts, and the search state.
//
// There is one viewer for the run; the sheet list creates it on first use (TMainWindow::
// EnsureSheetDisplay) and hands it sheets. Exit only minimises it. The Qt window (BrowserView)
// applies the state after every Changed() and forwards its buttons.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "desk/Desk.h"
#include "store/Sheets.h"

namespace korva {

struct AppContext;

// What the viewer asks of its Qt window. Defaults do nothing.
class TSheetDisplayHost {
 public:
  virtual ~TSheetDisplayHost() = default;
  // The state changed: re-read the text, the labels and the buttons.
  virtual void Changed() {}
  // Shows the window in that state and brings it to the front.
  virtual void ShowWindow(WindowShow show) {}
};

class TSheetDisplay : public SheetViewer {
 public:
  static constexpr const char* kCaption = "Tariff Sheet Text";
  static constexpr const char* kSuperseding = "Superseding: ";
  static constexpr int kLineHeight = 17;  // pixels per text line of the text box

  // The viewer starts minimised with no sheet. REQUIRES: shell outlives the viewer.
  explicit TSheetDisplay(Desk& shell);
  ~TSheetDisplay();
  TSheetDisplay(const TSheetDisplay&) = delete;
  TSheetDisplay& operator=(const TSheetDisplay&) = delete;

  void SetHost(TSheetDisplayHost* host);
  AppContext& Context() const;
  Desk& Shell() { return shell_; }

  // ---- operations other windows call ----

  // Shows sheet unless it is the current sheet already (no reload): ConvertNTilde from its
  // DisplayName, then ShowCurrentSheet.
  void ShowSheet(const SheetPtr& sheet) override;
  // Empties the text box; no current sheet; empty caption.
  void ClearViewer() override;
  const SheetPtr& CurrentSheet() const { return currentSheet_; }

  // ---- loading and showing ----

  // Reads the current sheet's text from the sheet list's store into lines: the title (first
  // line) becomes the caption and leaves the list; a revision's new first line gets
  // "Superseding: " in front. False (nothing changed) with no sheet, no store text, or a text
  // that cannot be read (its message shown).
  bool LoadSheetText(std::vector<std::string>& lines);
  // The text box takes lines: the sheet's LineCount and MaxLineWidth, 0xA4 turned into 0xF1 when
  // ConvertNTilde is set, the box height 17 pixels a line.
  void FillTextBox(const std::vector<std::string>& lines);
  // Loads and shows the current sheet; labels, pitch clamp and box width unless minimised.
  void ShowCurrentSheet();

  // ---- handlers ----

  // Down / Up: the sheet list steps; the button is enabled only if the step moved, the other one
  // is enabled; the list's current sheet is shown.
  void DownBtnClick();
  void UpBtnClick();
  // Exit: nothing while quitting or minimised; a paused search is released; the viewer minimises.
  void ExitBtnClick();
  // Print: the sheet list's current sheet becomes current (none: nothing); the printer setup
  // dialog (every time); the sheet printed on one page in its orientation; in guru mode the
  // printwidth and PrintHeight labels show the page size in printer pixels.
  void PrintBtnClick(PrinterDesk& printer);
  // Image: the viewer minimises and another print image window opens.
  void Preview();
  // Info: the info window is made when it does not exist or is not marked shown, marked shown,
  // and shows the sheet list's current sheet in front.
  void infobtnClick();
  // The guru labels printwidth and PrintHeight (empty: hidden).
  const std::string& PrintWidthText() const { return printWidth_; }
  const std::string& PrintHeightText() const { return printHeight_; }
  // The font dialog's new font height in pixels (absolute): the box width follows. A height of 0
  // is no font to show text in and is ignored.
  void SetFontHeight(int pixels);
  // FontsBtnClick, after the font dialog closed (whatever the answer): the text box takes the
  // face name and pixel height the dialog gives, and its width follows (the height stays 17
  // pixels a line). A font without a face name or of no height is refused and the box keeps its
  // font; answers whether the font was taken.
  bool FontsBtnClick(const std::string& name, int pixels);
  // The window's client size changed (FormResize): multi-select off in the sheet list, the
  // scroller fills the client area, the sheet shown again.
  void FormResize(int clientWidth, int clientHeight);
  // FormActivate: while a search runs, the window is laid out and the sheet shown again, as on
  // a resize.
  void FormActivate();
  // The window state as the user or the program set it.
  void SetWindowShow(WindowShow show);
  WindowShow Show() const { return show_; }
  // Shows the viewer at normal size and brings it to the front.
  void ShowNormal() override;

  // ---- the redline ----

  static constexpr const char* kCompareCaption = "Compare with the replaced sheet";
  static constexpr const char* kNothingReplaced =
      "No sheet was in effect the day before this sheet's effective date";

  // "Compare with the replaced sheet": the current sheet's text marked against the sheet in
  // effect the day before its own effective date (its volume loaded anew with every version),
  // shown in a viewer window captioned "Redline: ", the sheet's title, " against " and the
  // replaced sheet's title. "No sheet was in effect the day before this sheet's effective date"
  // when there is none; a text that cannot be read shows its message. Answers whether a redline
  // was shown.
  bool CompareClick();

  // ---- the copy menu: what the clipboard receives ----

  void CopySelectedText(const std::string& selected);  // "Copy selected text"
  void CopySheetNameClick();    // "Copy Sheet Name": the caption
  void CopyVolumeNameClick();   // "Copy Tariff Volume Name": the sheet's DisplayName
  void SelectAllClick();        // "Copy all text"
  void CopyallClick();          // "Copy entire sheet": DisplayName, caption, then the text
  // The texts the items copy.
  std::string AllText() const;
  std::string EntireSheetText() const;

  // ---- search presentation ----

  // Search view: the find list instead of the text box, "Stop search" shown, Exit captioned
  // "Find Next". Leaving it says "End of Search" while the find list shows.
  void BeginSearchView() override;
  void EndSearchView() override;
  // Shows sheet and searches its lines for phrase. Text that cannot be loaded shows "Could not
  // get sheet text" and counts as not found. Not found: the viewer stays minimised. Found: the
  // viewer shows normal, the find list holds the lines with every matching line selected and
  // the first of them at the top.
  bool SearchSheet(const SheetPtr& sheet, const std::string& phrase) override;
  void StopBtnClick() override;
  void ShowSheetLine(const SheetPtr& sheet, int line) override;

  // ---- state the view shows ----

  const std::string& Caption() const { return caption_; }
  const std::vector<std::string>& Lines() const { return lines_; }
  bool ConvertNTilde() const { return convertNTilde_; }
  const std::string& StatusText() const { return status_; }
  const std::string& CpiText() const { return cpi_; }
  const std::string& OrientationText() const { return orientation_; }
  bool UpEnabled() const { return upEnabled_; }
  bool DownEnabled() const { return downEnabled_; }
  bool TextBoxVisible() const { return textBoxVisible_; }
  bool FindBoxVisible() const { return findBoxVisible_; }
  bool StopBtnVisible() const { return stopBtnVisible_; }
  bool Searching() const { return searching_; }
  // The find list (ShowFindBox): its lines, the selected ones (ascending) and its top line.
  const std::vector<std::string>& FindLines() const { return findLines_; }
  const std::vector<int>& FindSelected() const { return findSelected_; }
  int FindTop() const { return findTop_; }
  // The text box line to mark and scroll to (-1: none), from ShowSheetLine.
  int MarkedLine() const { return markedLine_; }
  const std::string& ExitCaption() const { return exitCaption_; }
  int TextBoxWidth() const { return boxWidth_; }
  int TextBoxHeight() const { return boxHeight_; }
  int FontHeight() const { return fontHeight_; }
  // The text box's font ("Courier New" 11 px, or what the font dialog chose).
  const std::string& FontName() const { return fontName_; }
  void SetFontName(const std::string& name) { fontName_ = name; }

 private:
  void Changed();
  void FitTextWidth();

  Desk& shell_;
  TSheetDisplayHost defaultHost_;
  TSheetDisplayHost* host_;
  SheetPtr currentSheet_;            // the sheet shown; shared with the sheet list
  bool convertNTilde_ = false;       // show 0xA4 as 0xF1
  std::string caption_;              // the sheet's first text line
  std::vector<std::string> lines_;   // TextBox
  std::string status_;               // Status label
  std::string cpi_;                  // cpi label
  std::string orientation_;          // orientation label
  bool upEnabled_ = true;
  bool downEnabled_ = true;
  bool textBoxVisible_ = true;
  bool findBoxVisible_ = false;      // ShowFindBox
  bool stopBtnVisible_ = false;      // StopBtn: a search runs
  std::string exitCaption_ = "Exit";
  int boxWidth_ = 0;                 // TextBox width in pixels
  int boxHeight_ = 0;                // TextBox height in pixels
  int fontHeight_ = 11;              // TextBox font height in pixels
  std::string fontName_ = "Courier New";
  WindowShow show_ = WindowShow::Minimized;
  bool searching_ = false;           // between BeginSearchView and EndSearchView
  std::string printWidth_;           // printwidth: the printer page width (guru mode)
  std::string printHeight_;          // PrintHeight: the printer page height (guru mode)
  std::vector<std::string> findLines_;  // ShowFindBox's lines (SearchLines of the sheet found)
  std::vector<int> findSelected_;    // the matching lines, selected in ShowFindBox
  int findTop_ = 0;                  // ShowFindBox's top line
  int markedLine_ = -1;              // text box line marked by ShowSheetLine
};

}  // namespace korva
