// TMainWindow, the engine half of the main window: start-up, the command keywords, the run
// modes, guru mode, choosing and opening the FROM and TO stores, the splash panel, the control
// panel with its layouts and the "Select Sheets" boxes.
//
// It is the root of the desktop's engine: it owns the single windows (the sheet list window, the
// volume window and, from its first use, the sheet text viewer), so every window reaches the
// others through it. The Qt main window (MainView) applies what this half decides: it reads the
// control states, captions, colours and the panel geometry after every StateChanged() and does
// what the host interface asks of the windowing system.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "copy/Fromcode.h"
#include "desk/Desk.h"
#include "presentation/Headinfo.h"
#include "platform/Canvas.h"
#include "platform/Dates.h"
#include "presentation/Browser.h"

namespace korva {

struct AppContext;
class TFileCluster;
class TFromDisplay;
class THdrForm;
class TSheetDisplay;
class THdrInfo;
class TFindInStore;
class TFilePrintDialogPort;
class TDatePickerPort;
class TToolboxDialog;
class TShowTarget;
class TverifyW;
class TTimeScanner;
class TCopyErrors;
struct TRedlinePage;
class TCopyErrorsHost;
class TAddSheets;
class VerifyDialogView;
class DocketQuestion;
class TStatusDlg;
class TbyDatesDlg;
class TbyTypeDlg;
class TPickSheetno;
class TSelectorDisplay;

// The child windows the main window arranges.
enum class ChildWindow { FromDisplay, HdrForm, SheetDisplay, AddSheets };

// Where the add layout puts the filing window, the volume window and the sheet list window, in
// the main window's client coordinates.
struct AddLayoutRects {
  Rect filing;   // the filing window ("Error Log")
  Rect volumes;  // the volume window
  Rect sheets;   // the sheet list window
};

// The controls of the main window whose state the engine decides.
enum class MainControl : uint8_t {
  From,          // "From": the FROM dialog (default button)
  To,            // "To": the TO dialog
  Change,        // "Change": enables From again
  ShowTarget,    // "Show Target": the TO store's volume lines
  All,           // "All": marks every volume
  UseSubdirs,    // check box "Use subdirectories"
  Go,            // "&Go": the volume window's run
  Quit,          // "Quit  "
  BirdButton,    // shown in guru mode
  ModeGrp,       // the mode radio group
  Selectors,     // the "Select Sheets" group
  Panel,         // the whole control panel ("Buttons")
  Splash,        // the splash panel
  VBtn,          // "Flip control panel to vertical"; visible means the panel is horizontal
  HBtn,          // "Flip control panel to horizontal"
  UseMenu,       // small button: hides or shows ModeGrp
  SelectorsBtn,  // small button: hides or shows Selectors
  HideBtn,       // small red cross: hides the panel
  ByStatus,      // check box "by Status"
  ByDate,        // check box "by Date"
  ByDocket,      // check box "by Docket"
  ByType,        // check box "by Type"
  BySheet,       // check box "by SheetNo"
  ExtBtn,        // button "Other"
  ShowSelBtn,    // button "Show Selectors"
  ExtPanel,      // the "Other" panel
  XPortrait,     // check box "Portrait" in the Other panel
  XLandscape,    // check box "Landscape"
  RefYes,        // check box "Subject to refund"
  RefNo,         // check box "Not subject to refund"
  Picture1,      // first seasonal picture
  Picture2,      // second seasonal picture
  KorvaIco,      // the program's picture
  TestrIco,      // the test program's picture
  kCount
};

struct ControlState {
  bool visible = true;
  bool enabled = true;
  bool checked = false;  // check boxes
  std::string caption;   // where the engine sets it
  std::string hint;      // tooltip
};

// One item of a menu whose items the engine ticks, shows or names.
struct MenuItemState {
  std::string caption;
  bool checked = false;
  bool visible = true;
  bool enabled = true;
};

// The items of the Mode menu, in menu order.
enum class ModeMenuItem : uint8_t { Browse, Copy, AddNewFiling, Verify, ScanWhen, Database, HtmlPrint, CopyMultiple, kCount };

// The geometry of the control panel. The panel is in the main window's client coordinates, its
// parts inside the panel. The sizes of the parts are the view's; the engine places them.
struct PanelGeometry {
  Rect panel;
  Rect modeGrp;
  Rect selectors;
  Rect mainControls;
  Rect useMenu;
  Rect selectorsBtn;
  Rect hideBtn;
};

// Moves r as little as needed to lie inside client less its last row and column (to client's
// top-left when r is larger).
void KeepRectInside(Rect& r, const Rect& client);

// Where count minimised windows of iconWidth x iconHeight go in client so that panel covers none
// of them: along the bottom edge from the left, past the panel, then a row higher.
std::vector<Rect> MinimizedIconPlaces(const Rect& client, const Rect& panel, int count, int iconWidth,
                                      int iconHeight);

// What a child window needs and wants of its size, for Tile and Cascade.
struct ChildSize {
  int minWidth = 0, minHeight = 0;    // below this it cannot be used
  int wantWidth = 0, wantHeight = 0;  // its own size (its size hint)
};

// Windows|Tile: the windows side by side, each a column of the client area's full height (at
// least its minimum height), as wide as its minimum width and an equal share of the width left;
// where the minimums do not fit side by side, each keeps its minimum width and the columns
// overlap, spread evenly between the client area's left and right edges.
std::vector<Rect> TileRects(const Rect& client, const std::vector<ChildSize>& children);
// Windows|Cascade: window i at (i * step, i * step), its own size, cut to what is left of the
// client area there, but never below its minimum.
std::vector<Rect> CascadeRects(const Rect& client, const std::vector<ChildSize>& children, int step);

// The program file, as start-up reads it: its full path text and its date stamp.
struct ProgramFile {
  std::string path;  // full name, e.g. "C:\WINBETA\WINKORVA.EXE"
  TDate date = 0;    // date of the file's stamp
};

// What the main window's engine half asks of the windowing system. Every operation has a default
// that does nothing, so the engine runs without a view (tests, the start of the application).
class TMainWindowHost {
 public:
  virtual ~TMainWindowHost() = default;
  // The state changed: re-read controls, captions, menus, colour and panel geometry.
  virtual void StateChanged() {}
  // Shows the main window maximised, minimised or normal.
  virtual void SetMainShow(WindowShow show) {}
  // Tiles the MDI children vertically / cascades them.
  virtual void TileChildren() {}
  virtual void CascadeChildren() {}
  // The main window's client area (the MDI area), and its height less its client height.
  virtual Rect ClientRect() const { return Rect{0, 0, 1024, 700}; }
  virtual int NonClientHeight() const { return 0; }
  // The geometry of a child window in the client area, and placing it there.
  virtual Rect ChildRect(ChildWindow which) const { return Rect{}; }
  virtual void PlaceChild(ChildWindow which, const Rect& r) {}
  // Starts or stops the splash timer (500 ms).
  virtual void SetSplashTimer(bool on) {}
  // A window's engine half was just created: make its window. The sheet list window and the
  // volume window come in the start-up sequence, the viewer on its first use.
  virtual void HdrFormCreated(THdrForm& form) {}
  virtual void FromDisplayCreated(TFromDisplay& display) {}
  virtual void SheetDisplayCreated(TSheetDisplay& display) {}
  // The header info window's engine half was just made: make its window. It goes again with
  // HdrInfoReleased, before the engine half is destroyed.
  virtual void HdrInfoCreated(THdrInfo& info) {}
  virtual void HdrInfoReleased() {}
  // The printer and its dialogs; none where there is no printer to offer.
  virtual PrinterDesk* PrinterDialogs() { return nullptr; }
  // Opens another print image window of the sheet list's current sheet.
  virtual void ShowPrintImage() {}
  virtual void StoreSearchCreated(TFindInStore& window) {}
  // Shows the "Find in store" window in front.
  virtual void ShowStoreSearch() {}
  // Shows the read-only display of the selection criteria in a new non-modal window.
  virtual void ShowSelectorDisplay(const TSelectorDisplay& display) {}
  // Disables or enables every MDI child (while the panel is dragged).
  virtual void EnableChildren(bool on) {}
  // Ends the application's event loop (the application's quit message).
  virtual void PostQuit() {}
  // The print-to-file dialog (TFilePrintDialog); none where there is no window to show it.
  virtual TFilePrintDialogPort* FilePrintDialog() { return nullptr; }
  // Shows lines in a plain read-only text window captioned caption (the reports of the Verify,
  // Scan Updates and Copy runs).
  virtual void ShowTextWindow(const std::string& caption, const std::vector<std::string>& lines) {}
  // Shows a redline in a viewer window (the viewer's "Compare with the replaced sheet"); its
  // Print prints page (TMainWindow::PrintRedline). No Print when page is none.
  virtual void ShowRedline(const std::string& caption, const TRedline& redline,
                           std::shared_ptr<const TRedlinePage> page) {}
  // The date dialog of the update-date scan; none where there is no window to show it.
  virtual TDatePickerPort* DatePicker() { return nullptr; }
  // The windows of the runs' reports; none (the defaults) where there is no window to show them:
  // the report then goes to ShowTextWindow. The verification window of the Verify runs, kept by
  // the volume window from the first run on:
  virtual std::unique_ptr<TverifyW> MakeVerifyWindow(AppContext& ctx);
  // The scanner window of the Scan Updates runs, with the date dialog picker:
  virtual std::unique_ptr<TTimeScanner> MakeTimeScanner(AppContext& ctx, TDatePickerPort& picker);
  // The false-duplicates window of a Copy run's report, made when the report is shown; it is the
  // report's host while it lives and returns from ShowModal when the window has been closed.
  virtual std::unique_ptr<TCopyErrorsHost> MakeCopyErrorsWindow(TCopyErrors& report);
  // Shows the toolbox dialog modally: true after OK, false after Cancel or closing; nullopt when
  // there is no window to show it (the engine then asks its OK/Cancel question instead).
  virtual std::optional<bool> RunToolbox(TToolboxDialog& dialog) { return std::nullopt; }
  // Shows the "Delete?" dialog modally: true for "Entire volumes", false for "Selected sheets
  // only" or closing; nullopt when there is no window to show it (the engine then asks the same
  // question with Yes and No).
  virtual std::optional<bool> AskDeleteKind() { return std::nullopt; }
  // Shows the target volume list window modally, until its Close.
  virtual void ShowTarget(const TShowTarget& target) {}
  // Shows a child window in that state (the add layout minimises the filing window).
  virtual void ShowChild(ChildWindow which, WindowShow show) {}
  // The filing window's engine half was just created: make its window (an MDI child). It goes
  // again with AddSheetsReleased, before the engine half is destroyed.
  virtual void AddSheetsCreated(TAddSheets& window) {}
  // What the filing window shows changed (its log lines, caption, shown state).
  virtual void AddSheetsChanged(TAddSheets& window) {}
  virtual void AddSheetsReleased() {}
  // The windows of the verifier dialog and of the docket question of a filing run; they must
  // live as long as the host. None where there is no window to show them: the run then rejects
  // every company the verifier file does not list and cancels every docket question.
  virtual VerifyDialogView* VerifyDialog() { return nullptr; }
  virtual DocketQuestion* DocketDialog() { return nullptr; }
  // The selector dialogs of the "Select Sheets" boxes, each shown modally until it ends (its
  // Result says how). False when there is no window to show it: the box then only switches its
  // selection on or off.
  virtual bool RunStatusDialog(TStatusDlg& dialog) { return false; }
  virtual bool RunDatesDialog(TbyDatesDlg& dialog) { return false; }
  virtual bool RunTypeDialog(TbyTypeDlg& dialog) { return false; }
  virtual bool RunSheetNoDialog(TPickSheetno& dialog) { return false; }
  // The run status (RunStatus) changed: a run started, moved to another volume or ended.
  virtual void RunStatusChanged() {}
};

// What the status bar shows of the runs: while one goes, its mode, the volume it works on and how
// far it is; after it, the line that says what it did.
struct RunStatus {
  bool running = false;
  std::string mode;    // the mode of the run going on
  int volumes = 0;     // volumes it is to work on (0: it does not go over volumes)
  int number = 0;      // the volume it works on now, from 1
  std::string volume;  // that volume's line, its runs of blanks made single, none at its end
  std::string line;    // the last run's end line; empty before the first run ended
};

class TMainWindow : public Desk, public RunProgress {
 public:
  static constexpr const char* kApplicationTitle = "Windows KORVA";
  static constexpr const char* kCaption = "Windows KORVA - main window";
  static constexpr const char* kMainHint = "Mouse down on the eagle's panel!";
  static constexpr const char* kVersion = "1.0.7";
  static constexpr const char* kFromDialogTitle = "FROM what Prime file:";
  static constexpr const char* kToDialogTitle = "TO what Prime file:";
  static constexpr const char* kStoreFilter = "All|Zprim*;Prim*|zipped|ZPrim*|unzipped|Prim*";
  static constexpr const char* kStoreFileName = "zPrime";
  static constexpr const char* kNotSafe = "Sorry, this doesn't look safe";

  // The main window's creation: the program file's name, date label, icons and colour; splash
  // ticks 0; GoOnStart false; ResetControlPanel. The windows are made by Start.
  TMainWindow(AppContext& ctx, ProgramFile program);
  ~TMainWindow() override;
  TMainWindow(const TMainWindow&) = delete;
  TMainWindow& operator=(const TMainWindow&) = delete;

  // The view that applies this half; may be none. Not owned.
  void SetHost(TMainWindowHost* host);
  TMainWindowHost& Host() { return *host_; }
  AppContext& Context() override { return ctx_; }

  // ---- start-up and the single windows ----

  // The rest of the start-up sequence: the sheet list window is created, then the volume window,
  // whose creation reads params (the command parameters, without the program name) with
  // ParseCommandLine and calls ArrangeForMode. The caller then starts the splash timer.
  void Start(const std::vector<std::string>& params);
  // The single windows; none until created. The viewer is created on first use.
  THdrForm* HdrForm() override { return hdrForm_.get(); }
  TFromDisplay* FromDisplay() override { return fromDisplay_.get(); }
  TSheetDisplay* SheetDisplay() override { return sheetDisplay_.get(); }
  // The viewer, created (and its window made through the host) when it does not exist yet.
  TSheetDisplay& EnsureSheetDisplay() override;
  // The header info window while it exists; made when it does not exist or is not marked shown
  // (a window no longer shown is released first); ReleaseHdrInfo lets it go.
  THdrInfo* HdrInfo() override { return hdrInfo_.get(); }
  THdrInfo& EnsureHdrInfo() override;
  void ReleaseHdrInfo() override;
  PrinterDesk* PrinterDialogs() override { return host_->PrinterDialogs(); }
  void ShowPrintImage() override { host_->ShowPrintImage(); }
  TFileCluster* SheetListStore() override;
  void SetSheetListStore(TFileCluster* store) override;
  // The "Find in store" window, made (its window too) on first use and shown.
  void ShowStoreSearch() override;
  TFindInStore* StoreSearch() { return storeSearch_.get(); }

  // ---- command keywords and stores ----

  // Reads the command parameters (keywords and their values) in order, acting on each at once,
  // then the steps after the loop (ADD beats REPLACE, the panel flip, ALL for a GO scan, the
  // "Use subdirectories" box, the panel to the bottom).
  void ParseCommandLine(const std::vector<std::string>& params) override;
  // Opens the FROM store whose PRIME or ZPRIME file is name (newer ZIP1/ZIP2 generation on the
  // production drives) and lists its volumes. False when it cannot be opened (the store showed
  // why); FromStore is then none.
  bool OpenFromStore(std::string name);
  // Where dir (a directory text, a backslash appended when missing) holds both ZIP1\ZIPHDR and
  // ZIP2\ZIPHDR and lies on drive L or later: appends the newer generation ("ZIP1\" on a tie)
  // and answers true. Otherwise answers false and appends nothing more.
  bool PickNewerZipSet(std::string& dir);
  // Opens the TO store named by ToPath (PRIME: plain, ZPRIME or no file name: compressed; any
  // other name fails at once). True when open; ToFileFound tells whether its PRIME file exists.
  bool OpenToStore();
  // Outside guru mode refuses a TO store in the production area (characters 4..12 of name are
  // "KORVA\ZIP") with "Sorry, this doesn't look safe"; otherwise opens the TO store for writing.
  bool CheckToPathSafe(const std::string& name);
  // Has the volume window list the open store's volumes (the TO store's in Add New Filing mode)
  // and captions it title + "  Tariff Volumes".
  void ShowFromVolumes(const std::string& title);
  // The FROM dialog, again until an open succeeds or the user cancels. Answers FromOpened.
  bool FromClick();
  // The TO dialog, again until an open succeeds or the user cancels (then the TO store goes).
  bool ToClick();

  // ---- modes ----

  // Enters a run mode (RunModeValue); every mode resets the control panel first.
  void EnterMode(int mode) override;
  // The part of EnterMode common to every mode.
  void ResetControlPanel();
  // A click on the mode radio group: enters the mode of index (9 does nothing; any other index
  // hides To, Show Target and Go and shows "Not supported yet, pick another mode").
  void ModeGrpClick(int index);
  // A Mode menu item.
  void ModeMenuClick(ModeMenuItem item);
  void GuruOn();
  void GuruOff();

  // ---- splash and work ----

  // One 500 ms tick of the splash timer.
  void SplashTick();
  // A click on the splash panel, or a key while it shows: leaves it.
  void SplashClick();
  void KeyPressed();
  // "Show Badge": the splash again, for the next expiry of the timer.
  void ShowBadge();
  // Hides the splash panel and starts work (TO store, layouts, ArrangeForMode).
  void LeaveSplash();
  // Maximises, lists the FROM volumes, prepares the mode's windows and starts a GO run.
  void ArrangeForMode() override;
  // Quit: the windows finish their work and the application's event loop ends.
  void QuitApplication() override;
  bool Quitting() const override { return quitting_; }

  // ---- buttons of MainControls ----

  void ChangeClick();  // Change: From enabled again
  void PickAll();      // All: every volume marked (when a FROM store is listed)
  void GoDoIt();       // Go: the volume window's run
  void SplitBoxClick(bool checked);  // "Use subdirectories"
  // "Show Target": the target list window of the TO store's volume lines; nothing while no TO
  // store is open.
  void ShowToVols();
  // The contact panel: the author's line, or (armed by a double-click) the expert toolbox.
  void ContactPanelClick();
  static constexpr const char* kContactLine =
      "WinKORVA for Linux, by the KORVA team. Send error lists and questions to your KORVA support desk.";

  // ---- the control panel ----

  // Sizes of the panel's parts, from the view (their widths and heights count; the positions are
  // the engine's). Re-lays out the panel.
  void SetPanelParts(const PanelGeometry& sizes);
  const PanelGeometry& Panel() const { return panel_; }
  // Lays out the panel (after every hide, show, flip or drop): vertical or horizontal, keeping
  // its bottom-right corner, never above the non-client height nor left of 0.
  void LayoutPanel();
  // Moves the panel so that its top is client height - panel height - extra (1 after the
  // command line, 0 when the splash is left).
  void PanelToBottom(int extra);
  // Moves the panel as little as needed to lie wholly inside the client area (to its top-left
  // corner when it is larger).
  void KeepPanelInside();
  void HideModeClick();   // UseMenu
  void ClickSelectors();  // SelectorsBtn and Windows|"Show Selectors"
  void VBtnClick();
  void HBtnClick();
  void HideBtnClick();    // HideBtn and Windows|"Hide buttons panel"
  // The panel dragged and dropped with its grab point at (x, y) of the client area.
  // PanelGrabbed: the grab point (inside the panel) is remembered, every MDI child disabled and
  // the panel turns lime (PanelDragging).
  void PanelGrabbed(int grabX, int grabY);
  // FormDragOver: the pointer at (x, y) of the client area while the panel is dragged; the drag
  // frame follows it (DragFrame). Nothing when no drag runs.
  void FormDragOver(int x, int y);
  // FormDragDrop: the panel placed at the pointer less the grab point, its colour back, shown and
  // enabled, the MDI children enabled, the panel laid out again.
  void PanelDropped(int x, int y);
  // A drag that ends away from the main window: the panel stays where it was, takes its colour
  // back and the MDI children are enabled again, so no window is left disabled.
  void PanelDragCancelled();
  bool PanelDragging() const { return dragging_; }
  // The rectangle drawn on the main window while the panel is dragged: from the pointer less the
  // grab point to that plus the panel's size, with DragPen; none when no drag runs.
  const std::optional<Rect>& DragFrame() const { return dragFrame_; }
  static Pen DragPen() { return Pen{colors::kBlack, 5, PenStyle::Dot}; }
  // The rectangle a mouse-down and mouse-up on the background drew, with BackgroundPen; none
  // before the first, and none again at the next mouse-down.
  const std::optional<Rect>& BackgroundFrame() const { return backgroundFrame_; }
  static Pen BackgroundPen() { return Pen{colors::kWhite, 1, PenStyle::Solid}; }
  // The main window's background: mouse down, mouse up (the rectangle from the mouse-down point),
  // click, double click, resize.
  void FormMouseDown(int x, int y);
  void FormMouseUp(int x, int y);
  void FormClick();
  void FormDblClick();
  void FormResize();

  // ---- "Select Sheets" boxes ----

  // A check box of the group changed to checked. Ticking by Status, by Date, by Type or by
  // SheetNo shows its dialog: OK keeps the box ticked with the dialog's choice in force, "Go" also
  // starts the volume window's run, Cancel unticks the box (by Status also unticks by Docket and
  // ends the docket selection; by SheetNo keeps its tick but switches the range off). The status,
  // date and type selections end equal to their box; unticking by Date ends every date range,
  // unticking by SheetNo the range. Ticking by Docket runs the volume window's PickDockets: the
  // box ends ticked when dockets were chosen; a tick whose picker ends without any (OK with none,
  // Cancel, no focused volume line) leaves the docket selection off and the box unticked.
  // Unticking it while dockets are selected opens the picker again.
  void SelectorBoxClick(MainControl box, bool checked);
  // "Show Selectors": the selector display of the selection in force.
  void ShowSelBtnClick();
  void ExtBtnClick();     // "Other": shows the Other panel
  void ECloseBtnClick();  // hides it
  // The four boxes of the Other panel.
  void OtherBoxClick(MainControl box, bool checked);
  // The volume list was clicked: picked dockets emptied, by Docket enabled and unticked.
  void ClearDocketSelection() override;
  // Whether the "Select Sheets" group can be seen (it and the control panel are shown).
  bool SelectorsShown() const;

  // ---- menus ----

  // File|"Send List to File": the volume list to a file chosen in the shared dialog.
  void SendListToFile();
  // Windows|"Sheet Text": the viewer, when there are sheets in Browse mode.
  void ShowSheetTextClick();
  // Windows|"Tariff Sheet List": the sheet list window, or in Browse mode the Go run.
  void ShowSheetListClick();
  // The copy layout of the volume window and the sheet list window.
  void CopyLayout();
  // The add layout: the main window maximised; then, when the filing window, the volume window
  // and the sheet list window exist, each placed as AddLayoutGeometry says, the volume window in
  // its normal state, and the filing window minimised.
  void AddLayout();
  // The add layout's rectangles in a client area, for a sheet list whose list is listWidth wide:
  // the filing window at the top left, half the client width wide and a quarter of its height
  // high; the volume window at the top of the right half, client height - 2 high; the sheet list
  // window 2 below the filing window, listWidth + 4 wide, reaching the client's bottom edge.
  static AddLayoutRects AddLayoutGeometry(const Rect& client, int listWidth);

  // ---- the Add New Filing run ----

  // The run's set-up: the filing window (TAddSheets) is created when it does not exist, with the
  // add layout; then the TO store: OpenToStore when ToDirectory is set, otherwise the TO dialog
  // when the splash panel is hidden. Answers the open TO store, which the shell forgets from now
  // on: the filing run owns it. None when no TO store is open; the run then reads no filing.
  std::unique_ptr<TFileCluster> PrepareAddRun();
  // The whole Add New Filing run of Go: PrepareAddRun, the filing window's RunFiling with the TO
  // store, then FinishAddRun, also when the run ends by an exception (which passes).
  void RunAddFiling() override;
  // After an add run: the filing window is released, GoOnStart := false, and the volume window
  // lists the TO store's volumes as they now are on disk (read again: the run has released the
  // store object it listed them from). Nothing of it throws.
  void FinishAddRun();
  // The filing window while an add run is prepared or runs; none otherwise.
  TAddSheets* AddSheets() { return addSheets_.get(); }

  // ---- what the windows ask of the desktop, passed on to the host ----

  void PostQuit() override { host_->PostQuit(); }
  void TileChildren() override { host_->TileChildren(); }
  void CascadeChildren() override { host_->CascadeChildren(); }
  void ShowTextWindow(const std::string& caption, const std::vector<std::string>& lines) override {
    host_->ShowTextWindow(caption, lines);
  }
  // The marked tariff page of newer against older is read here, from the sheet list's store, so
  // that the window prints what it shows even when that store has gone since.
  void ShowRedline(const std::string& caption, const TRedline& redline, const SheetPtr& older,
                   const SheetPtr& newer) override;
  // The Print commands of those windows: the print dialog, then page, or the lines as plain text
  // pages under caption (PrintListing), on the desktop's printer in the sheet list's printer
  // font. Nothing without a printer or after Cancel; a printer failure is shown.
  void PrintRedline(const TRedlinePage& page);
  void PrintTextLines(const std::string& caption, const std::vector<std::string>& lines);
  // The face a window's Print uses: the sheet list's PrintFontName, or in guru mode the one the
  // printer fonts dialog of dialogs chooses (kept as the sheet list's).
  std::string PrintFace(PrinterDesk* dialogs);
  // PrintFace, the print dialog, then print on the printer chosen with that face; nothing without
  // a printer or after Cancel; a printer failure is shown.
  void PrintOnAskedPrinter(const std::function<void(TPrinterPort&, const std::string&)>& print);
  TFilePrintDialogPort* FilePrintDialog() override { return host_->FilePrintDialog(); }
  TDatePickerPort* DatePicker() override { return host_->DatePicker(); }
  std::unique_ptr<TverifyW> MakeVerifyWindow(AppContext& ctx) override;
  std::unique_ptr<TTimeScanner> MakeTimeScanner(AppContext& ctx, TDatePickerPort& picker) override;
  std::unique_ptr<TCopyErrorsHost> MakeCopyErrorsWindow(TCopyErrors& report) override;

  // ---- the runs' progress and end, shown in the status bar ----
  RunProgress* Progress() override { return this; }
  void RunStarted(const std::string& mode, int volumes) override;
  void VolumeStarted(int number, const std::string& line) override;
  void RunEnded(const std::string& summary) override;
  const RunStatus& Status() const { return runStatus_; }
  // The text shown beside the progress bar while a run goes: "Copy: volume 2 of 5: " + the line.
  std::string ProgressText() const;

  // ---- state the view shows ----

  const ControlState& Control(MainControl c) const { return controls_[static_cast<size_t>(c)]; }
  ControlState& MutableControl(MainControl c) { return controls_[static_cast<size_t>(c)]; }
  const std::vector<std::string>& ModeItems() const { return modeItems_; }
  int ModeIndex() const { return modeIndex_; }
  const MenuItemState& ModeMenu(ModeMenuItem item) const { return modeMenu_[static_cast<size_t>(item)]; }
  bool ModeMenuVisible() const { return modeMenuVisible_; }
  const std::string& HideSelectorsCaption() const { return showSelectorsCaption_; }
  const std::string& HidePanelCaption() const { return hidePanelCaption_; }
  Color BackgroundColor() const { return color_; }
  const std::string& Hint() const { return hint_; }
  const std::string& VersionDateText() const { return versionDate_; }
  const ProgramFile& Program() const { return program_; }
  bool TimerOn() const { return timerOn_; }

 private:
  void Changed();
  void SetColorForDrive();
  void PickUpParameter(const std::vector<std::string>& params, size_t i, bool& stop);
  void FromKeyword(const std::string& value, const std::string& next);
  void ToKeyword(const std::string& value, const std::string& next);
  bool IdKeyword(const std::string& value);
  void SetSplashVisible(bool on);
  void SetGuruMode(bool on);
  void UpdateModeMenu();
  void ShowControl(MainControl c, bool visible) { MutableControl(c).visible = visible; }
  void EnableControl(MainControl c, bool enabled) { MutableControl(c).enabled = enabled; }
  bool IsVisible(MainControl c) const { return Control(c).visible; }
  void StoreOpenFailed();
  void SplashHide();

  AppContext& ctx_;
  TMainWindowHost defaultHost_;  // used while no view is set
  TMainWindowHost* host_;        // the view, or defaultHost_
  ProgramFile program_;          // the program file
  std::string programUpper_;     // its path text upper-cased, for the drive and WINBETA tests
  std::unique_ptr<THdrForm> hdrForm_;          // the sheet list window
  std::unique_ptr<TFromDisplay> fromDisplay_;  // the volume window
  std::unique_ptr<TSheetDisplay> sheetDisplay_;  // the viewer, from its first use
  std::unique_ptr<THdrInfo> hdrInfo_;            // the header info window, while it is open
  std::unique_ptr<TFindInStore> storeSearch_;    // "Find in store", from its first use
  std::unique_ptr<TAddSheets> addSheets_;        // the filing window of an add run
  std::unique_ptr<VerifyDialogView> fallbackVerify_;  // verifier answers without a window
  std::unique_ptr<DocketQuestion> fallbackDocket_;    // docket answers without a window
  std::unique_ptr<TFileCluster> addListing_;  // the TO store read again after an add run, listed
  std::vector<std::string> params_;           // the command parameters (VPATH is read from them)
  std::string addStorePath_;                  // PRIME file of the TO store an add run took
  bool addStoreCompressed_ = false;           // that store is of the compressed kind
  int addSheetsBefore_ = 0;                   // the sheets that store counted before the run

  std::array<ControlState, static_cast<size_t>(MainControl::kCount)> controls_;
  std::vector<std::string> modeItems_;  // the mode radio group's items
  int modeIndex_ = 0;                   // its chosen item, -1 = none
  std::array<MenuItemState, static_cast<size_t>(ModeMenuItem::kCount)> modeMenu_;
  bool modeMenuVisible_ = false;        // the Mode menu shows once a volume list is shown
  std::string showSelectorsCaption_ = "Hide Selectors";  // Windows menu item
  std::string hidePanelCaption_ = "Hide Control panel";  // Windows menu item
  Color color_;                 // the main window's background colour
  std::string hint_;            // the main window's hint (status bar)
  std::string versionDate_;     // "Version date: " + the program file's date
  bool timerOn_ = true;         // the splash timer runs
  bool quitting_ = false;       // QuitApplication has run
  bool verticalKeyword_ = false;  // keyword VERTICAL seen
  bool idGiven_ = false;        // keyword ID seen
  std::string guruKeyword_;     // the keyword that switches guru mode on (a setting)
  std::string lastDialogTitle_ = "pick FROM file";  // title of the shared file dialog
  PanelGeometry panel_;         // control panel geometry
  int grabX_ = 0, grabY_ = 0;   // where the user grabbed the panel
  int downX_ = 0, downY_ = 0;   // last mouse-down on the background
  bool dragging_ = false;       // the panel is being dragged
  std::optional<Rect> dragFrame_;       // the frame drawn while the panel is dragged
  std::optional<Rect> backgroundFrame_; // the rectangle of the last mouse-down and up
  RunStatus runStatus_;                 // what the status bar shows of the runs
};

}  // namespace korva
