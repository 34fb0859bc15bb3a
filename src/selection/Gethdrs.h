// THdrForm, the engine half of the sheet list window "Tariff Sheet List": the listed sheets of the
// marked volumes (one line per sheet, each with its TSheet), the current item and the selection,
// plain and fancy style, multi-select, what each line draws, the layout and columns, the facts
// of the current sheet, stepping for the viewer, and copying the list to the clipboard.
//
// The items are a SheetItems list, which other modules fill too (the filing import collects its
// sheets there). The window is the runs' and writers' TSheetListPort. The Qt window (GethdrsView) shows Items(), draws each line by calling DrawItem
// with a QtCanvas, applies the control states after every Changed(), and forwards events.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "desk/SheetListPort.h"
#include "platform/Canvas.h"
#include "desk/SheetItems.h"
#include "desk/Desk.h"
#include "store/Sheets.h"

namespace korva {

struct AppContext;
class TFileCluster;
class THdrList;
class TFilePrintDialogPort;
class PrimeObject;
class TEditForm;
class TNoteDialog;

// What the sheet list window asks of its Qt window. Defaults do nothing.
class THdrFormHost {
 public:
  virtual ~THdrFormHost() = default;
  // The state changed: re-read the items, the selection and every control.
  virtual void Changed() {}
  // Shows the window in that state and brings it to the front.
  virtual void ShowWindow(WindowShow show) {}
  // The cursor over the window: the four-way sizing cursor after Enough!, else normal.
  virtual void SetSizingCursor(bool on) {}
  // Shows the header edit form modally; it is filled already.
  virtual void ShowEditForm(TEditForm& form) {}
  // Shows the notes window modally; it is filled already. False when there is no window to
  // show it in.
  virtual bool ShowNotes(TNoteDialog& dialog) { return false; }
};

// The geometry of the sheet list window, computed by Layout.
struct HdrFormLayout {
  Rect list;            // SheetList
  Rect countBox;        // CountBox
  int allBtnLeft = -1;  // AllBtn's left, -1: unchanged
  int browseBtnsWidth = -1;  // BrowseBtns' width, -1: unchanged
  int columns = 0;      // list columns, 0: one column without horizontal columns
};

// Controls of the sheet list window whose visibility the engine decides.
enum class HdrControl : uint8_t {
  GoBtn,
  BrowseBtns,
  TstDates,
  AbbrevBtn,
  NoteBtn,
  Enough,
  TextIDType,
  DirPickBox,
  SheetName,
  CopyMode,
  BadStuff,
  HaltSrch,
  TestComplexFind,
  EditMenu,
  MultiBtn,
  SheetList,  // the list itself (hidden while sheets are printed to files)
  kCount
};

class THdrForm : public TSheetListPort {
 public:
  static constexpr const char* kCaption = "Tariff Sheet List";
  static constexpr const char* kFormHint = "Resize this window if controls aren't visible";
  static constexpr const char* kListEmpty = "Sheet header list is empty";
  static constexpr const char* kNoSheetSelected = "No sheet selected";
  static constexpr const char* kNoSheetsListed = "No Sheets listed";
  static constexpr const char* kNoCurrentSheet = "No Sheet Selected";
  static constexpr const char* kPressMulti = "press Go Multi button to select more than one sheet";
  static constexpr const char* kSystemError = "System Error, protection fault";
  static constexpr const char* kColumnSample = "mmmmmnnnnn";
  static constexpr const char* kProcessAll = "Process all these sheets?";
  static constexpr const char* kProcessOne = "Process this one sheet?";
  static constexpr const char* kMarkSheets = "Multiselect is on. Mark the desired sheets";
  static constexpr int kItemHeight = 12;  // pixels; the list font is "Courier New" 12 px

  // FormCreate: the selection criteria's orientation and refund start values, PrintFontName,
  // the arrangement for the mode. REQUIRES: shell outlives the window.
  explicit THdrForm(Desk& shell);
  ~THdrForm() override;
  THdrForm(const THdrForm&) = delete;
  THdrForm& operator=(const THdrForm&) = delete;

  void SetHost(THdrFormHost* host);
  THdrFormHost& Host() { return *host_; }
  Desk& Shell() { return shell_; }
  AppContext& Context() const;

  // ---- the items ----

  SheetItems& Items() { return items_; }
  const SheetItems& Items() const override { return items_; }
  int Count() const { return items_.Count(); }
  // The current item, -1 when none.
  int ItemIndex() const { return items_.ItemIndex(); }
  void SetItemIndex(int i);
  int TopIndex() const { return items_.TopIndex(); }
  void SetTopIndex(int i);
  // Multi-select and the selected items (in single-select the current item is the selection).
  bool MultiSelect() const { return multiSelect_; }
  void SetMultiSelect(bool on);
  bool Selected(int i) const;
  void SetSelected(int i, bool on);
  int SelectedCount() const;
  // The (line, sheet) of every selected item, in list order; fewer than 2 show "press Go Multi
  // button to select more than one sheet".
  std::vector<SheetItems::Item> SelectedList();

  // ---- operations other windows call ----

  void SetStore(TFileCluster* store) override { store_ = store; }
  TFileCluster* Store() const { return store_; }
  void ForgetStore() { store_ = nullptr; }
  // Removes all items; Columns 0; hint off; the copy labels cleared (ClearRunLabels).
  void ClearSheetList() override;
  // Appends the sheets of one loaded volume (FillList), makes the volume's first sheet current
  // and shows the count. EListNotAdded passes after the lines that fitted were added.
  void LoadSheetList(THdrList& list) override;
  // The window caption: the first 45 characters of name when the list is empty, else the first
  // sheet's DisplayName ("Test" mode: name itself); then the window shows.
  void SetListCaption(const std::string& name);
  // A line of a copy in progress, without a sheet; CountBox shows the count.
  void ShowAddedSheet(const std::string& line);
  // The sheet of the current item, or none after "Sheet header list is empty" or "No sheet
  // selected".
  SheetPtr SelectedSheet();
  // Moves the current item one down / up when it can; NavIndex := the index; true when it moved.
  bool StepNext();
  bool StepPrevious();
  // Quitting: GoPressed set, the items cleared, CountBox emptied.
  void CloseSheetList();
  void ReleaseSearch();
  void TurnOffMulti();
  // The arrangement of the window for the run mode (on creation and every activation).
  void ArrangeForMode();
  // Plain (standard list) or fancy (owner-drawn) style.
  bool Fancy() const { return fancy_; }
  // Whether DrawItem draws the lines (the fancy style, in Browse): otherwise they are drawn as
  // plain text, so a list shown in another mode (Delete sheets) is never left blank.
  bool OwnerDrawn() const;
  void GoPlain();
  void GoFancy();
  // Shows the window in the state and brings it to the front.
  void Show(WindowShow show = WindowShow::Normal);

  // ---- the "As of" box and a sheet's history ----

  static constexpr const char* kAsOfLabel = "As of";
  static constexpr const char* kAsOfHint =
      "List only the sheets in effect on this date (the selectors still apply); empty lists every sheet";
  static constexpr const char* kNotValid = " is not a valid date";
  static constexpr const char* kHistoryCaption = "History of ";
  static constexpr const char* kNoVersions = "The sheet is no longer in its volume";
  static constexpr const char* kPickTwo = "Select two sheets to compare";

  // The box's text as last taken.
  const std::string& AsOfText() const { return asOfText_; }
  // Whether the box holds a date, and that date packed (0 for a day before any packed date).
  bool AsOfOn() const { return asOfOn_; }
  uint16_t AsOfDay() const { return asOfDay_; }
  // The box was left with text: blank text turns it off, a date in the short date format lists
  // only the sheets in effect on it; other text shows "<text> is not a valid date" and the box
  // keeps what it had. When the box changed, the volumes listed are listed again. Answers whether
  // the text was taken.
  bool AsOfBoxChange(const std::string& text);
  // The header list a volume is listed through: the sheets in effect on the As of day that the
  // run's selectors pass (TInEffectList), or every sheet they pass. REQUIRES: as THdrList's.
  std::unique_ptr<THdrList> MakeHeaderList(const std::shared_ptr<PrimeObject>& volume);
  // File|"History": every version of the current sheet's sheet number in a text window captioned
  // "History of " and the sheet number key, the one in effect on the As of day (today when the
  // box is empty) marked.
  void HistoryClick();
  // File|"Compare These Two Sheets": the two selected sheets' redline, the later version (by
  // effective date, filing date, revision) marked against the earlier, in a viewer window.
  // "Select two sheets to compare" unless exactly two are selected. Answers whether it was shown.
  bool CompareSelectedClick();

  // ---- the Test mode's record listing ----

  // One volume of a Test run (line: its volume line): the caption, the store, the list emptied
  // and filled with one line per HDR record of the volume's chain (TRecordListing; a sheet
  // record must pass the selectors' sheet test when the main window's "Select Sheets" group
  // shows). Issuer and docket lines carry their record number, sheet lines their sheet. The
  // multi button hides, CountBox shows the sheet count, BadStuff shows after a record of an
  // unknown type, and a damaged chain shows why. The window then shows and the listing waits,
  // letting messages run, until Go is pressed or the program quits. Answers true when the chain
  // was walked to its end without damage.
  bool ListRecords(const std::string& line, const std::shared_ptr<PrimeObject>& volume);
  // The sheet lines of the last record listing.
  int ListedSheets() const { return listedSheets_; }
  // Whether a Test listing waits for Go.
  bool WaitingForGo() const { return waitingForGo_; }

  // ---- what the writers and runs show through the window ----

  void SetPlainStyle() override { GoPlain(); }
  void BringToFront() override { Show(WindowShow::Normal); }
  void SetCaption(const std::string& caption) override;
  void ShowTextIDType(bool visible) override;
  // DirPickBox's labels: the file being written and the count of sheets written.
  void ShowOutputPath(const std::string& path) override;
  void ShowSheetCounter(const std::string& text) override;
  // The copymode label ("Adding" or "Merging") while a copy writes sheets.
  void ShowCopyMode(const std::string& text);
  // SheetName: the identifier of the sheet a copy is writing.
  void ShowSheetName(const std::string& identifier);
  const std::string& CopyModeText() const { return copyModeText_; }
  const std::string& OutputPathText() const { return printFileName_; }
  const std::string& SheetCounterText() const { return sheetCounter_; }

  // ---- handlers ----

  void FormActivate();
  // SheetListClick: the facts of the current item's sheet.
  void SheetListClick();
  // Enter: when the viewer exists, it takes normal size and the current sheet is shown.
  void SheetListKeyPress(char key);
  // Double click, File|"Display This Sheet", Windows|"Sheet Text".
  void ShowThisSheet();
  void multiBtnClick();
  // Info (Alt_E, Windows|"Header Info"): in "Test" mode the first item becomes current; otherwise
  // the info window is made when it does not exist or is not marked shown, marked shown, and
  // shows the current sheet in front.
  void Alt_EClick();
  // File|"Print": the printer setup dialog the first time in the run, the printer fonts dialog
  // in guru mode, the print dialog; then the selected sheets (all pages: every sheet) within the
  // count limits (PrintLimit), one page each, and "N sheets printed, M orientation changes".
  void PrintMainClick(PrinterDesk& printer);
  // Why count sheets may not be printed, or nullopt: 1..49 always; 50..300 only with at most 4
  // dockets picked or a status selection of neither Superseded nor Pending; more never.
  std::optional<std::string> PrintLimit(int count) const;
  bool PrinterSetupShown() const { return printerSetupShown_; }
  void SetPrinterSetupShown(bool on) { printerSetupShown_ = on; }
  void SetPrintFontName(const std::string& name) { printFontName_ = name; }
  void AllBtnClick();
  void PlainClick();
  void CountBoxClick();
  void EnoughClick();
  void GoBtnClick() { goPressed_ = true; }
  // The find dialog's Find (FindDialogFind): searches the listed sheets' text for phrase, sheet by
  // sheet from the current item down to the last (or up to the first), through the viewer's
  // search view. At each sheet that holds the phrase the search waits, letting messages run,
  // until the viewer's "Find Next" or "Stop search", Enough! or Halt (or the program quits); the
  // search ends after the current sheet once StopRequested is set. A search started while one
  // runs does nothing.
  void FindDialogFind(const std::string& phrase, bool down);
  // Whether a text search is running.
  bool Searching() const { return searching_; }
  // "Eliminate" (Test mode): from the last line to the first, removes every issuer ("5") and
  // docket ("6") line whose third character is a blank, i.e. that no listed sheet refers to.
  void AbbrevBtnClick();
  // File|"Print to File": the print-to-file dialog, then every chosen sheet into a .PRN file per
  // company in the directory chosen. Its errors are shown; the window is restored whatever
  // happens.
  void FilePrintItemClick(TFilePrintDialogPort& dialog);
  bool AllSheetsChosen() const { return allSheetsChosen_; }
  // File|"Copy Sheet List to Clipboard": every line, each ended by CR LF.
  void CopySheetListClick();
  // The text CopySheetListClick puts on the clipboard.
  std::string SheetListText() const;
  // "Annotate": the notes text of the selection: a line of 54 "=", the window caption, a line of
  // 54 "-", the line of every selected item in list order and the "=" line again.
  std::vector<std::string> NotesLines() const;
  // "Annotate": the notes window (TNoteDialog) with NotesLines, shown modally by the host;
  // without a window to show it in, the notes text goes to the clipboard, each line ended by
  // CR LF.
  void noteBtnClick();
  // The Edit items "Docket", "Order" and "Status": multi-select goes on; with fewer than two
  // marked sheets "Process all these sheets?" (Yes, No, Cancel; Yes marks every sheet) and after
  // No, with one marked sheet, "Process this one sheet?", then "Multiselect is on. Mark the
  // desired sheets". Answers whether the marked sheets are to be edited.
  bool ConfirmMarkedSheets();
  // ChgDocketClick: when ConfirmMarkedSheets agrees, the header edit form (TEditForm) gets the
  // store, HeaderListMark as its end position and every marked sheet in list order, and the host
  // shows it modally. The list is shown again afterwards (statuses may have changed).
  void ChgDocketClick();

  // ---- drawing and layout ----

  // The list's font ("Courier New" 12 px until the font dialog chose another).
  Font ListFont() const { return listFont_; }
  // FontsItemClick, after the font dialog closed with chosen: the list takes the font, the item
  // height becomes the font's pixel height (FontPixelHeight) and the window lays itself out. A
  // font that is no font (no face name, a size below 1 point) is refused and the list keeps its
  // font: lines of no height cannot be shown or clicked. Answers whether the font was taken.
  bool FontsItemClick(const Font& chosen);
  // The item height in pixels: the list font's height on the screen.
  int ItemHeight() const { return itemHeight_; }
  // The pixel height of a font of points size at pixelsPerInch (as QtCanvas and the printer
  // canvas size their fonts).
  static int FontPixelHeight(int points, int pixelsPerInch = 96);
  // Draws item i in rect (owner-drawn style, Browse mode only): background by selection and
  // sheet type, font style by status, colour by type (a type outside 1..10 keeps the colour of
  // the line drawn before), the line at (left + 2, top). A selected line also shows its facts.
  void DrawItem(Canvas& canvas, int i, const Rect& rect, bool selected, int listHeight);
  // The layout for the client size, measured with canvas in the list's font. browseBtnsRight is
  // the right edge of BrowseBtns' furthest visible child (-1: none).
  HdrFormLayout Layout(Canvas& measure, int clientWidth, int clientHeight, const Rect& listRect,
                       int countBoxHeight, int allBtnWidth, int browseBtnsLeft, int browseBtnsRight);
  int Columns() const { return columns_; }
  int ListWidth() const { return listWidth_; }

  // ---- state the view shows ----

  const std::string& Caption() const { return caption_; }
  const std::string& CountText() const { return countText_; }
  void SetCountText(const std::string& text);
  const std::string& TextIDTypeText() const { return textIdType_; }
  const std::string& SheetStatusText() const { return sheetStatus_; }
  const std::string& SheetNameText() const { return sheetName_; }
  // The captions of the Test listing's docket dates ("Order", "Issued", "Eff.", "Compliance"),
  // each over its column of the docket lines when shown in the list's font; the columns are as
  // wide as the widest date text of the program's date format.
  std::string TestDatesCaption() const;
  // Hides the copy mode label and empties the sheet name label (a new list, another mode).
  void ClearRunLabels();
  const std::string& PlainCaption() const { return plainCaption_; }
  const std::string& MultiCaption() const { return multiCaption_; }
  const std::string& MultiHint() const { return multiHint_; }
  bool HintOn() const { return hintOn_; }
  bool Visible(HdrControl c) const { return visible_[static_cast<size_t>(c)]; }
  bool FaultSeen() const { return faultSeen_; }
  int NavIndex() const { return navIndex_; }
  bool StopRequested() const { return stopRequested_; }
  void SetStopRequested(bool on) { stopRequested_ = on; }
  bool GoPressed() const { return goPressed_; }
  bool SearchResume() const { return searchResume_; }
  void SetSearchResume(bool on) { searchResume_ = on; }
  int32_t HeaderListMark() const { return headerListMark_; }
  const std::vector<std::string>& VolumeNames() const { return volumeNames_; }
  TAuxList<T5Entry>& ListedIssuers() { return listedIssuers_; }
  TAuxList<T6Entry>& ListedDockets() { return listedDockets_; }
  const std::string& PrintFontName() const { return printFontName_; }

 private:
  void Changed();
  void ShowSheetFacts(const SheetPtr& sheet);
  // Lists the volumes listed again, through MakeHeaderList.
  void ListAgain();
  void RefreshMultiButton();
  void SystemErrorStop();
  // The sheets File|Print prints: every listed sheet, or the selected ones.
  std::vector<SheetPtr> SheetsToPrint(bool allPages);
  void SetVisible(HdrControl c, bool on) { visible_[static_cast<size_t>(c)] = on; }

  Desk& shell_;
  THdrFormHost defaultHost_;
  THdrFormHost* host_;
  SheetItems items_;                 // the listed sheets
  std::vector<char> selected_;       // selection flags, by item (kept as long as the items)
  bool multiSelect_ = false;         // multi-select on
  bool fancy_ = true;                // owner-drawn style
  std::string caption_ = kCaption;   // window caption
  std::string countText_;            // CountBox
  int listedSheets_ = 0;             // sheet lines of the last record listing
  std::string textIdType_;           // TextIDType: sheet type name of the current sheet
  std::string sheetStatus_;          // SheetStatus: status name of the line last drawn
  std::string sheetName_;            // SheetName: the line of a sheet being added
  std::string printFileName_;        // PrintFileName: the file being written
  std::string sheetCounter_;         // SheetCounter: "N Sheets printed"
  std::string plainCaption_ = "go Plain";
  std::string multiCaption_ = "go Multi";
  std::string multiHint_ = "Press this button to select multiple sheets, e.g. for printing.";
  bool hintOn_ = false;              // the list's hint
  std::array<bool, static_cast<size_t>(HdrControl::kCount)> visible_{};
  int columns_ = 0;                  // list columns
  int listWidth_ = 0;                // list width of the last layout
  Color lastTextColor_;              // font colour of the line drawn last
  bool faultSeen_ = false;           // an unexpected error was reported; nothing is drawn
  int navIndex_ = -1;                // index last stepped to
  bool searchResume_ = false;        // a paused search may go on
  bool stopRequested_ = false;       // set by Enough!
  bool goPressed_ = false;           // the Go flag a caller waits for
  bool waitingForGo_ = false;        // a Test listing waits for Go
  bool searching_ = false;           // a text search runs
  std::string copyModeText_ = "Adding";  // the copymode label
  bool allSheetsChosen_ = false;     // the last print-to-file dialog's "all sheets" answer
  bool printerSetupShown_ = false;   // the printer setup dialog was shown in this run
  static constexpr int kPrintedFreely = 49;   // sheets printed without a selector
  static constexpr int kMostPrinted = 300;    // sheets printed with one
  std::vector<std::string> volumeNames_;  // the name of every volume loaded
  TAuxList<T5Entry> listedIssuers_;  // every distinct issuer entry of a loaded sheet
  TAuxList<T6Entry> listedDockets_;  // every distinct docket entry of a loaded sheet
  TFileCluster* store_ = nullptr;    // the store of the listed volumes; not owned
  int32_t headerListMark_ = -1;      // EndPosition of the last loaded header list
  std::string printFontName_ = "Courier New";  // the sheet printer's font
  std::string asOfText_;             // the As of box
  bool asOfOn_ = false;              // the box holds a date
  uint16_t asOfDay_ = 0;             // that date, packed
  bool listingAgain_ = false;        // ListAgain is under way
  std::vector<std::shared_ptr<PrimeObject>> listedVolumes_;  // the volumes listed, in order
  Font listFont_{"Courier New", 9, kFontNormal, colors::kBlack};  // 12 px at 96 pixels per inch
  int itemHeight_ = kItemHeight;     // item height: the list font's pixel height
};

}  // namespace korva
