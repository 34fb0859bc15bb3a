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
#include <string>
#include <vector>

namespace korva {

struct AppContext;
class TSheet;
class PrimeObject;
class TFileCluster;
class THdrForm;
class TverifyW;
class TTimeScanner;
class TDatePickerPort;
class TCopyErrors;
class TCopyErrorsHost;
class TFilePrintDialogPort;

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

  // ---- the main window ----
  // Enters a run mode (RunModeValue).
  virtual void EnterMode(int mode) = 0;
  // Reads the command parameters (keywords and their values).
  virtual void ParseCommandLine(const std::vector<std::string>& params) = 0;
  // Maximises, lists the FROM volumes, prepares the mode's windows and starts a GO run.
  virtual void ArrangeForMode() = 0;
  // The volume list was clicked: picked dockets emptied.
  virtual void ClearDocketSelection() = 0;
  // Whether the "Select Sheets" group can be seen (it and the control panel are shown).
  virtual bool SelectorsShown() const = 0;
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

  // ---- the windows of the runs' reports; none where the desktop shows no windows ----
  // Shows lines in a plain read-only text window captioned caption.
  virtual void ShowTextWindow(const std::string& caption, const std::vector<std::string>& lines) = 0;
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
