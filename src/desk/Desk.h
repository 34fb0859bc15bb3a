// The desk: what the windows of the desktop ask of the main window and of each other. The main
// window (TMainWindow) implements Desk and owns the single windows; the sheet list window, the
// viewer and the volume window each get the desk when they are made and reach the others only
// through it, so no window includes another window's header from a layer above its own.
//
// A window asks for exactly what it uses: the sheet list window asks the viewer (SheetViewer) to
// show a sheet and the volume window (VolumeWindow) whether Enough! was pressed; the volume
// window asks the main window to change mode, to lay the windows out and to make the windows of
// its runs' reports.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace korva {

struct AppContext;
class TSheet;
using SheetPtr = std::shared_ptr<TSheet>;
class TPrinterPort;
class PrimeObject;
class TFileCluster;
class THdrForm;
class TverifyW;
class TTimeScanner;
class TDatePickerPort;
class TCopyErrors;
class TCopyErrorsHost;
class TFilePrintDialogPort;
class TRedline;

// How a window is shown.
enum class WindowShow { Normal, Minimized, Maximized };

// What the other windows ask of the sheet text viewer.
class SheetViewer {
 public:
  virtual ~SheetViewer() = default;
  // Shows the sheet's text (the viewer's ShowSheet).
  virtual void ShowSheet(const std::shared_ptr<TSheet>& sheet) = 0;
  // Shows the viewer in its normal state, in front.
  virtual void ShowNormal() = 0;
  // Lets go of the sheet shown.
  virtual void ClearViewer() = 0;
  // "Stop search": ends a running text search.
  virtual void StopBtnClick() = 0;
  // The search view of the sheet-by-sheet text search: entered at its start, left at its end.
  virtual void BeginSearchView() = 0;
  virtual void EndSearchView() = 0;
  // Searches one sheet's text for phrase; found: the viewer shows the sheet with every matching
  // line selected and answers true.
  virtual bool SearchSheet(const std::shared_ptr<TSheet>& sheet, const std::string& phrase) = 0;
  // Shows the sheet in its normal state, in front, with line (an index into the lines under the
  // caption) marked and scrolled into view.
  virtual void ShowSheetLine(const std::shared_ptr<TSheet>& sheet, int line) = 0;
};

// What the sheet list and the viewer ask of the header info window "Sheet Header Info".
class HeaderInfoWindow {
 public:
  virtual ~HeaderInfoWindow() = default;
  // The window is marked shown: it follows the sheet list's current sheet.
  virtual bool Shown() const = 0;
  virtual void SetShown(bool on) = 0;
  // Fills the window from sheet (nothing unless it is marked shown).
  virtual void ShowSheetFacts(const std::shared_ptr<TSheet>& sheet) = 0;
  // Shows the window, in front (Info), or hides it while the sheet list is plain.
  virtual void ShowWindow() = 0;
  virtual void HideWindow() = 0;
};

// What the print commands ask of the desktop's printer: the dialogs around a print run, and the
// printer itself. None where there is no printer to ask (korvatool prints through its own).
class PrinterDesk {
 public:
  virtual ~PrinterDesk() = default;
  // The printer setup dialog (its answer is not used).
  virtual void ShowPrinterSetup() = 0;
  // The printer fonts dialog: the face of the sheet text; false after Cancel (no change).
  virtual bool ShowPrinterFonts(std::string& fontName) = 0;
  // The print dialog with the print range "selection" offered: nullopt after Cancel, else
  // whether "all pages" was chosen.
  virtual std::optional<bool> ShowPrintDialog(bool selectionOffered) = 0;
  // The printer the dialogs chose (a PDF file where the machine has no printer).
  virtual TPrinterPort& Printer() = 0;
};

// What the other windows ask of the volume window.
class VolumeWindow {
 public:
  virtual ~VolumeWindow() = default;
  // Enough! was pressed: the run over the marked volumes stops after the current volume.
  virtual bool StopRun() const = 0;
  virtual void SetStopRun(bool on) = 0;
  // Shows the window and brings it to the front.
  virtual void BringToFront() = 0;
  // The volumes of the marked lines, in list order.
  virtual std::vector<std::shared_ptr<PrimeObject>> MarkedVolumes() const = 0;
};

// What a run over the marked volumes tells the desktop while it goes: how many volumes it is to
// work on, the volume it works on now, and at its end one line that says what it did. The main
// window shows them in its status bar; without a desktop nobody listens.
class RunProgress {
 public:
  virtual ~RunProgress() = default;
  // A run starts over volumes marked volumes (0 for a run that does not loop over them).
  virtual void RunStarted(const std::string& mode, int volumes) = 0;
  // The run works on its number-th volume (from 1) of the volumes it started with, line.
  virtual void VolumeStarted(int number, const std::string& line) = 0;
  // The run has ended; summary says what it did.
  virtual void RunEnded(const std::string& summary) = 0;
};

class Desk {
 public:
  // Shown for a mode that has no run.
  static constexpr const char* kNoModeChosen = "Not supported yet, pick another mode";

  virtual ~Desk() = default;
  virtual AppContext& Context() = 0;

  // ---- the single windows; none until made ----
  virtual THdrForm* HdrForm() = 0;        // the sheet list window
  virtual VolumeWindow* FromDisplay() = 0;  // the volume window
  virtual SheetViewer* SheetDisplay() = 0;  // the viewer, from its first use
  // The viewer, made (and shown by the desktop) when it does not exist yet.
  virtual SheetViewer& EnsureSheetDisplay() = 0;
  // The header info window while it exists; made (marked shown) when it does not exist or is
  // not marked shown; released (not shown) again.
  virtual HeaderInfoWindow* HdrInfo() { return nullptr; }
  virtual HeaderInfoWindow& EnsureHdrInfo() = 0;
  virtual void ReleaseHdrInfo() {}
  // The printer and its dialogs; none where the desktop has no printer to offer.
  virtual PrinterDesk* PrinterDialogs() { return nullptr; }
  // Opens another print image window of the sheet list's current sheet.
  virtual void ShowPrintImage() {}

  // ---- the main window ----
  // Enters a run mode (RunModeValue).
  virtual void EnterMode(int mode) = 0;
  // Reads the command parameters (keywords and their values).
  virtual void ParseCommandLine(const std::vector<std::string>& params) = 0;
  // Maximises, lists the FROM volumes, prepares the mode's windows and starts a GO run.
  virtual void ArrangeForMode() = 0;
  // The volume list was clicked: picked dockets emptied.
  virtual void ClearDocketSelection() = 0;
  // The whole Add New Filing run: set-up, the filing read into the TO store, finish.
  virtual void RunAddFiling() = 0;
  // Quit: the windows finish their work and the application's event loop ends.
  virtual void QuitApplication() = 0;
  virtual bool Quitting() const = 0;
  // Ends the event loop at once (a second fault while quitting).
  virtual void PostQuit() = 0;
  // The store the sheet list window reads its sheets from (the viewer reads from it too), or none.
  virtual TFileCluster* SheetListStore() = 0;
  virtual void SetSheetListStore(TFileCluster* store) = 0;
  // The "Find in store" window: made on first use, shown in front.
  virtual void ShowStoreSearch() = 0;
  // Windows|Tile and Windows|Cascade.
  virtual void TileChildren() = 0;
  virtual void CascadeChildren() = 0;
  // Where the runs report their progress and their end; none where nobody shows it.
  virtual RunProgress* Progress() { return nullptr; }

  // ---- the windows of the runs' reports; none where the desktop shows no windows ----
  // Shows lines in a plain read-only text window captioned caption.
  virtual void ShowTextWindow(const std::string& caption, const std::vector<std::string>& lines) = 0;
  // Shows a redline in a viewer window captioned caption: deleted words struck through in red,
  // added words underlined in blue, each line in the sheet's fixed-pitch columns. The window
  // prints newer's tariff page marked against older (both of the sheet list's store).
  virtual void ShowRedline(const std::string& caption, const TRedline& redline, const SheetPtr& older,
                           const SheetPtr& newer) = 0;
  // The print-to-file dialog and the date dialog of the update-date scan.
  virtual TFilePrintDialogPort* FilePrintDialog() = 0;
  virtual TDatePickerPort* DatePicker() = 0;
  // The verification window of the Verify runs, the scanner window of the Scan Updates runs and
  // the false-duplicates window of a Copy run's report.
  virtual std::unique_ptr<TverifyW> MakeVerifyWindow(AppContext& ctx) = 0;
  virtual std::unique_ptr<TTimeScanner> MakeTimeScanner(AppContext& ctx, TDatePickerPort& picker) = 0;
  virtual std::unique_ptr<TCopyErrorsHost> MakeCopyErrorsWindow(TCopyErrors& report) = 0;
};

}  // namespace korva
