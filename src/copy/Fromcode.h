// TFromDisplay, the engine half of the volume window "Tariff Volumes": the list of a store's
// volumes with their marks, the total line, the SpeedBox, what each line draws, the window's
// layout, and Go: the run over the marked volumes for every mode whose work is registered.
//
// The mode's work is a ModeRun (copy/Runs.h), and Go drives it through the one RunCurrentMode of
// copy/Runs.h, the window serving as its TVolumeWindowPort: the loop scrolls each volume to the
// top, makes it the active volume, redraws the window after it and asks the shell whether the
// application is terminating. Browse and Test are built in; the Copy run of copy/CopyRun.h, the
// Add New Filing run of copy/AddRun.h and the Verify, Scan Updates, Database, HTML, Delete
// volumes and Delete sheets runs of copy/Runs.h are made for their modes; SetModeRun registers
// any other. The reports of the Verify, Scan Updates and Copy runs are shown in the windows the
// shell's host makes for them, or in the shell's plain text window where it makes none. A mode
// without a run answers Go with "Not supported yet, pick another mode".
//
// The Qt window (FromcodeView) reads the state after every Changed(), draws the lines by calling
// DrawItem with a QtCanvas, and forwards clicks and keys.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "copy/Runs.h"
#include "platform/Canvas.h"
#include "platform/Prompter.h"
#include "desk/Desk.h"

namespace korva {

struct AppContext;
class TFileCluster;
class PrimeObject;
class TDocketPicker;
class TPrimeEditor;

// What the volume window asks of its Qt window. Defaults do nothing.
class TFromDisplayHost {
 public:
  virtual ~TFromDisplayHost() = default;
  // The state changed: re-read lines, marks, captions and visibility.
  virtual void Changed() {}
  // Shows the window in that state and brings it to the front.
  virtual void ShowWindow(WindowShow show) {}
  // The list's top item must be i (the run scrolls to each volume).
  virtual void ScrollTo(int i) {}
  // Shows the docket picker modally until it ends (its Result says how); false when there is
  // no window to show it.
  virtual bool RunDocketPicker(TDocketPicker& picker) { return false; }
  // Shows the store-entry editor without blocking and brings it to the front.
  virtual void ShowPrimeEditor(TPrimeEditor& editor) {}
};

// The geometry of the volume window, computed by Layout.
struct FromLayout {
  Rect list;              // FromList in the window's client area
  Rect total;             // the Total label
  Rect enough;            // the Enough! button
  int clientWidth = 0;    // the client width the window should take (0: keep its width)
};

class TFromDisplay : public TVolumeWindowPort, public VolumeWindow {
 public:
  static constexpr const char* kCaption = "Tariff Volumes";
  static constexpr const char* kListHint = "Select one or more lines and double-click or press Go";
  static constexpr const char* kNoneSelected = "No tariff volumes are selected";
  static constexpr const char* kFault = "Memory protection fault, WinKORVA error, closing";
  // Sample texts that measure the columns of a line and the list's width.
  static constexpr const char* kNameSample = "K N Raverorovo Transmission Limited Liability ";
  static constexpr const char* kDesignationSample = "Original Rev.";
  static constexpr const char* kCountSample = "Original Rev. Vol 1A; 00000 Sheets,";
  static constexpr const char* kRangeSample = " From - To; ";
  static constexpr const char* kWidthSample = "Second Vol 2A; 00000 Sheets, From-To 9   ";
  static constexpr const char* kWidthNameSample = "K N Raverorovo Transmission Limited Liability";
  static constexpr const char* kWidthGuruSample = ";       000000";
  static constexpr int kScrollBarRoom = 24;  // what a list's vertical scroll bar and frame take

  struct VolumeItem {
    std::string text;                     // the volume line
    std::shared_ptr<PrimeObject> object;  // its volume entry
    bool marked = false;                  // selected in the multi-select list
  };

  // FormCreate: notes that the window exists in the shell, reads the command line (the shell's
  // ParseCommandLine) and, since the sheet list window exists, the shell's ArrangeForMode.
  // REQUIRES: shell outlives the window.
  explicit TFromDisplay(Desk& shell);
  ~TFromDisplay() override;
  TFromDisplay(const TFromDisplay&) = delete;
  TFromDisplay& operator=(const TFromDisplay&) = delete;
  // The creation steps that read the command line; called once by the shell after construction.
  void FormCreate(const std::vector<std::string>& params);

  void SetHost(TFromDisplayHost* host);
  TFromDisplayHost& Host() { return *host_; }
  Desk& Shell() { return shell_; }
  AppContext& Context() const;

  // ---- the list ----

  void SetListedStore(TFileCluster* store) { listedStore_ = store; }
  TFileCluster* ListedStore() override { return listedStore_; }
  TFileCluster* ListedStore() const { return listedStore_; }
  void ClearList();
  // Fills the list from the store's volume list (ReadVolumeList first); marks all when ALL was
  // given; the SpeedBox shows for more than 10 lines. No store: the list is just emptied.
  void LoadVolumes(TFileCluster* store);
  // Lists the listed store's volumes again from its files (after a run that wrote it): every
  // line gets the volume object read now; a line whose volume was marked (found by its PRIME
  // identity, SamePrimeVolume) stays marked; the focused and top lines keep their places as far
  // as the list reaches.
  void ReloadVolumes();
  bool HasVolumes() const { return !lines_.empty(); }
  int Count() const { return static_cast<int>(lines_.size()); }
  const VolumeItem& LineAt(int i) const { return lines_.at(static_cast<size_t>(i)); }
  bool Marked(int i) const override;
  // Marks or unmarks line i (a click in the list); out-of-range indexes are ignored.
  void SetMarked(int i, bool marked) override;
  // The lines as the runs see them.
  int LineCount() const override { return Count(); }
  std::string Line(int i) const override { return LineAt(i).text; }
  std::shared_ptr<PrimeObject> Object(int i) const override { return LineAt(i).object; }
  void BringToFront() override { host_->ShowWindow(WindowShow::Normal); }
  // What a run shows: the volume scrolled to the top, the active volume, Enough!, the window
  // redrawn; and whether the shell is quitting.
  void ScrollTo(int i) override { SetTopIndex(i); }
  void SetActiveVolume(const std::shared_ptr<PrimeObject>& volume) override { activeVolume_ = volume; }
  void ShowEnough(bool visible) override { enoughVisible_ = visible; }
  void RunChanged() override { Changed(); }
  bool Quitting() const override;
  void MarkAll();
  void UnmarkAll();
  // Marks every line whose volume's CompanyCode, read as a whole number, equals number.
  void MarkCompanyNumber(long number);
  int MarkedCount() const;
  std::vector<std::shared_ptr<PrimeObject>> MarkedVolumes() const override;
  // The focused line, -1 when none; and the top line.
  int ItemIndex() const { return itemIndex_; }
  void SetItemIndex(int i);
  int TopIndex() const { return topIndex_; }
  void SetTopIndex(int i);
  // Empties the list at the end of the program.
  void finished();
  // The list's lines, each ended by CR LF (Send List to File).
  std::string ListText() const;
  // Writes ListText to the file named by the path text; EInOutError passes.
  void SaveList(const std::string& pathText);

  // ---- the total, SpeedBox, panels ----

  // "<marked sheets> Sheets, out of <all sheets>".
  const std::string& TotalText() const { return total_; }
  void UpdateTotal();
  bool SpeedBoxVisible() const { return speedBoxVisible_; }
  // The SpeedBox items: the first 62 characters of every line.
  const std::vector<std::string>& SpeedBoxItems() const { return speedItems_; }
  // SpeedBoxChange: the typed text cut to 50 characters.
  static std::string SpeedBoxText(const std::string& typed);
  // SpeedBoxExit / Enter: marks the line of the combo box's item index (none for -1 or an index
  // outside the list) and makes it the focused top line.
  void SpeedBoxPick(int index);
  // The combo box's item index: the focused line after a click in the list, -1 when none.
  int SpeedBoxIndex() const { return speedIndex_; }
  // SpeedBoxClick: the help panel hides if it shows.
  void SpeedBoxClick();
  bool HelpPanelVisible() const { return helpVisible_; }
  void HelpBtnClick();
  void OKHelpClick();
  static const std::vector<std::string>& HelpLines();
  bool FontSizePanelVisible() const { return fontPanelVisible_; }
  void ToggleFontSizePanel();
  // fontsizeExit / Enter: the list takes the size (clamped to 8..24), the item height follows
  // the font (ItemHeight), the panel hides and the window lays itself out again.
  void SetFontSize(int size);
  int FontSize() const { return fontSize_; }
  const std::string& Caption() const { return caption_; }
  void SetCaption(const std::string& caption);
  const std::string& ListHint() const { return hint_; }
  bool HintsOn() const { return hintsOn_; }
  bool EnoughVisible() const { return enoughVisible_; }

  // ---- handlers ----

  // FromListClick: help panel hidden, docket selection cleared, focused line into SpeedBox,
  // total updated.
  void FromListClick();
  // Double click and Enter: Go.
  void FromListDblClick() { GoDoIt(); }
  void FromListEnter();
  void EnoughClick() { stopRun_ = true; }
  void ClearBtnClick() { UnmarkAll(); }
  // UpdCodesPopup ("Update Codes"): nothing for an empty list; the first line gets the focus
  // when none has it; the store-entry editor, made at the first call and kept, is shown for the
  // focused volume. After it updates a volume the list is read again, and (ReloadOnResize) again
  // at every resize in guru mode.
  void UpdCodesPopup();
  TPrimeEditor* PrimeEditor() const { return primeEditor_.get(); }
  // FormResize (also on activation): in guru mode after the store-entry editor wrote, the list
  // is read again from the listed store.
  void FormResize();
  bool ReloadOnResize() const { return reloadOnResize_; }

  // ---- drawing and layout ----

  // The list's font at the current size ("Arial"; the company name bold above size 9).
  Font ListFont(bool bold = false) const;
  // Draws line i in rect on canvas: background white, aqua when selected; the company name at
  // the left, then the volume designation, the count and the company code in columns measured
  // on the sample texts. Nothing for lines outside the list or rectangles outside 0..listHeight.
  void DrawItem(Canvas& canvas, int i, const Rect& rect, bool selected, int listHeight) const;
  // The width of a drawn line in the list's font, from its left edge to the end of its last
  // column (the company code in guru mode).
  int LineWidth(Canvas& measure) const;
  // The window's layout for its client size, measured with canvas; the list starts at listTop.
  FromLayout Layout(Canvas& measure, int clientWidth, int clientHeight, int listTop,
                    int enoughWidth, int enoughHeight, int totalHeight) const;
  // Item height for the font size (the font's height).
  int ItemHeight(Canvas& measure) const;

  // ---- the run ----

  // Go: the sheet list emptied; without a marked and focused line (modes other than Add New
  // Filing, Scan Updates and HTML) "No tariff volumes are selected"; otherwise the run. An
  // unexpected error in the run ends the program after one message.
  void GoDoIt();
  // The docket pick of the by Docket box: flips the docket selection; without a focused line
  // "Select a pipeline company first"; otherwise the docket picker with the docket keys of every
  // marked volume, shown modally; its "Go" then runs Go. Answers how the picker ended: None when
  // none was shown.
  Answer PickDockets();
  // The run without the selection check: the viewer reset, ALL's marks, the split flags, then
  // the mode's run through RunCurrentMode of copy/Runs.h (prepare, loop over the marked
  // volumes, finish).
  void RunCurrentMode();
  // Registers the work of a mode (replacing the built-in one).
  void SetModeRun(int mode, std::unique_ptr<ModeRun> run);
  // The work of a mode: the registered one, else a new built-in run; none for a mode whose work
  // is not built. The run stays valid until the next call.
  ModeRun* RunOfMode(int mode);
  bool Running() const { return running_; }
  bool StopRun() const override { return stopRun_; }
  void SetStopRun(bool on) override { stopRun_ = on; }
  // The volume the run is working on.
  const std::shared_ptr<PrimeObject>& ActiveVolume() const { return activeVolume_; }
  // Removes line i (Delete volumes).
  void RemoveLine(int i) override;
  bool FaultReported() const { return faultReported_; }
  // The verification window of the Verify runs and the update-date scanner of the Scan Updates
  // runs; none before the first such run. Both are kept for the rest of the program.
  TverifyW* Verifier() const { return verifier_.get(); }
  TTimeScanner* Scanner() const { return scanner_.get(); }

 private:
  void Changed();
  void SetSpeedBox();

  Desk& shell_;
  TFromDisplayHost defaultHost_;
  TFromDisplayHost* host_;
  TFileCluster* listedStore_ = nullptr;  // the store whose volumes are listed; not owned
  std::vector<VolumeItem> lines_;              // FromList, sorted by line text
  int itemIndex_ = -1;                   // focused line
  int topIndex_ = 0;                     // first visible line
  std::string total_;                    // the Total label
  std::vector<std::string> speedItems_;  // SpeedBox items
  bool speedBoxVisible_ = false;
  int speedIndex_ = -1;                  // SpeedBox's item index
  bool helpVisible_ = false;             // HelpPanel and OKHelp
  bool fontPanelVisible_ = false;        // fontsizePanel
  int fontSize_ = 10;                    // the list's font size, 8..24
  std::string caption_ = kCaption;       // window caption
  std::string hint_ = kListHint;         // the list's hint
  bool hintsOn_ = true;
  bool enoughVisible_ = false;           // Enough! shows while a run goes
  bool stopRun_ = false;                 // set by Enough!
  bool running_ = false;                 // a run is going (a second Go is ignored)
  bool reloadOnResize_ = false;          // set by the store-entry editor
  std::unique_ptr<TPrimeEditor> primeEditor_;  // the store-entry editor, from its first use
  bool faultReported_ = false;           // an unexpected error was reported once
  std::shared_ptr<PrimeObject> activeVolume_;  // the volume being worked on
  std::array<std::unique_ptr<ModeRun>, 10> runs_;  // runs registered with SetModeRun
  std::unique_ptr<ModeRun> builtIn_;               // the built-in run made last
  std::unique_ptr<TverifyW> verifier_;              // the Verify runs' window, from the first
  std::unique_ptr<TTimeScanner> scanner_;           // the Scan Updates runs' window, from the first
  bool scannerInTextWindow_ = true;                 // the scanner has no window of its own
};

}  // namespace korva
