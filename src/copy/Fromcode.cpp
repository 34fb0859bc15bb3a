#include "copy/Fromcode.h"

#include <algorithm>
#include <functional>

#include "copy/AddRun.h"
#include "copy/CopyHdr.h"
#include "copy/CopyRun.h"
#include "copy/Edoppels.h"
#include "copy/Verifier.h"
#include "editing/Predit.h"
#include "selection/Whenunit.h"

#include "platform/DosFs.h"
#include "platform/Errors.h"
#include "platform/Prompter.h"
#include "platform/TextLines.h"
#include "presentation/Browser.h"
#include "selection/Dockpick.h"
#include "selection/Gethdrs.h"
#include "desk/AppContext.h"
#include "store/Cluster.h"
#include "store/Fields.h"
#include "store/Headers.h"

namespace korva {

namespace {

constexpr int kSpeedBoxLines = 10;      // more lines than this show the SpeedBox
constexpr size_t kSpeedBoxWidth = 62;   // characters of a line in the SpeedBox
constexpr size_t kSpeedBoxTyped = 50;   // characters kept of a typed SpeedBox text

// Characters first..last (1-based, both included) of a line; shorter lines give what they have.
std::string Chars(const std::string& line, size_t first, size_t last) {
  if (line.size() < first) return std::string();
  return line.substr(first - 1, last - first + 1);
}

std::string TrimLeft(const std::string& text) {
  size_t b = text.find_first_not_of(' ');
  return b == std::string::npos ? std::string() : text.substr(b);
}

// Browse: the sheets of every marked volume into the sheet list window.
class BrowseRun : public ModeRun {
 public:
  BrowseRun(RunWindows windows, THdrForm& form) : w_(windows), form_(form) {}
  bool Prepare() override {
    form_.Show(WindowShow::Normal);
    form_.SetCountText("No Sheets");
    return true;
  }
  VolumeStep DoVolume(int, const std::string&, const std::shared_ptr<PrimeObject>& volume) override {
    // Through the sheet list's As of box: the sheets in effect on its day, or every sheet.
    const std::unique_ptr<THdrList> list = form_.MakeHeaderList(volume);
    try {
      const int32_t end = list->Load();
      // A volume whose chain cannot be read at all is skipped and stays marked; sheets read
      // before a damaged end are listed.
      if (end < 0 && list->IsEmpty()) return VolumeStep::Next;
      form_.SetStore(w_.volumes.ListedStore());
      form_.LoadSheetList(*list);
    } catch (const EListNotAdded& e) {
      w_.ctx.prompter.Message(e.what());
    } catch (const EConvertError& e) {
      // A sheet record with an impossible date met an active date selector.
      w_.ctx.prompter.Message(e.what());
    }
    return VolumeStep::Next;
  }
  void Finish() override { form_.Show(WindowShow::Normal); }
  std::string Name() const override { return "Browse"; }
  RunSummary Summary() const override {
    RunSummary s;
    s.sheets = form_.Count();
    s.sheetsDone = "listed";
    return s;
  }

 private:
  RunWindows w_;
  THdrForm& form_;
};

// Test: the record listing of every marked volume in the sheet list window, one volume at a
// time, each waiting for the window's Go; a volume listed to its end is unmarked.
class TestRun : public ModeRun {
 public:
  explicit TestRun(THdrForm& form) : form_(form) {}
  bool Prepare() override {
    form_.Show(WindowShow::Normal);
    return true;
  }
  VolumeStep DoVolume(int, const std::string& line, const std::shared_ptr<PrimeObject>& volume) override {
    const bool whole = form_.ListRecords(line, volume);
    sheets_ += form_.ListedSheets();
    return whole ? VolumeStep::Unmark : VolumeStep::Next;
  }
  void Finish() override { form_.ClearSheetList(); }
  std::string Name() const override { return "Test"; }
  RunSummary Summary() const override {
    RunSummary s;
    s.sheets = sheets_;
    s.sheetsDone = "listed";
    return s;
  }

 private:
  THdrForm& form_;
  int sheets_ = 0;  // sheet lines listed, of every volume
};

// The verification window where the shell's host makes none: its end shows the failure lines in
// the shell's plain text window.
class TextVerifyWindow : public TverifyW {
 public:
  TextVerifyWindow(AppContext& ctx, Desk& shell) : TverifyW(ctx), shell_(shell) {}

 protected:
  void ShowModal() override {
    FormShow();
    std::vector<std::string> lines = FlawList;
    lines.push_back(Counter);
    // The window reports the whole run, not the volume checked last.
    shell_.ShowTextWindow(kCaption, lines);
  }

 private:
  Desk& shell_;
};

// The date dialog where there is no window to show one: the proposed date is kept.
class NoDatePicker : public TDatePickerPort {
 public:
  std::optional<std::string> PickDate(const std::string&) override { return std::nullopt; }
};

NoDatePicker& FallbackPicker() {
  static NoDatePicker picker;  // stateless
  return picker;
}

// Scan Updates on the desktop: a scanner without a window of its own shows its lines in the
// shell's plain text window once the scan has finished.
class ScanModeRun : public ScanRun {
 public:
  ScanModeRun(RunWindows windows, std::unique_ptr<TTimeScanner>& slot, TDatePickerPort& picker,
              Factory make, Desk& shell, const bool& inTextWindow)
      : ScanRun(windows, slot, picker, std::move(make)), slot_(slot), shell_(shell), inTextWindow_(inTextWindow) {}
  void Finish() override {
    ScanRun::Finish();
    if (slot_ && inTextWindow_) shell_.ShowTextWindow(TTimeScanner::kCaption, slot_->ShowList);
  }

 private:
  std::unique_ptr<TTimeScanner>& slot_;  // the scanner; empty once "Quit" released it
  Desk& shell_;
  const bool& inTextWindow_;  // the scanner has no window of its own
};

// Delete volumes on the desktop: a PRIME file that could not be rewritten still holds every
// volume, so the list is read from it again and shows no line as deleted that is still in the
// file.
class DeleteVolumesModeRun : public DeleteVolumesRun {
 public:
  DeleteVolumesModeRun(RunWindows windows, TFromDisplay& window) : DeleteVolumesRun(windows), window_(window) {}
  void Finish() override {
    DeleteVolumesRun::Finish();
    if (Failed()) window_.LoadVolumes(window_.ListedStore());
  }

 private:
  TFromDisplay& window_;
};

// What a copy shows, shown in the sheet list window.
class CopyProgressOnForm : public TCopyProgress {
 public:
  explicit CopyProgressOnForm(THdrForm& form) : form_(form) {}
  void ArrangeForCopy() override { form_.ArrangeForMode(); }
  void SetCaption(const std::string& caption) override { form_.SetCaption(caption); }
  void ShowCopyMode(const std::string& text) override { form_.ShowCopyMode(text); }
  void ShowSheetName(const std::string& identifier) override { form_.ShowSheetName(identifier); }
  void ShowCount(const std::string& text) override { form_.SetCountText(text); }

 private:
  THdrForm& form_;
};

// The ports of a Copy run on the desktop: the sheet list window shows the copy and lends its
// items, the report host shows the false duplicates, and the finish enters Browse through the
// shell.
CopyRunPorts DesktopCopyPorts(Desk& shell, THdrForm& form, TCopyProgress& progress, TCopyErrorsHost& report) {
  CopyRunPorts ports;
  ports.progress = &progress;
  ports.sheetItems = &form.Items();
  ports.report = &report;
  ports.enterBrowse = [&shell] { shell.EnterMode(kModeBrowse); };
  // What the run left out is shown at its end, volume by volume and sheet by sheet.
  ports.showFailures = [&shell](const std::vector<std::string>& lines) {
    shell.ShowTextWindow(kCopyFailuresCaption, lines);
  };
  return ports;
}

// Copy on the desktop: the copy run with the sheet list window as its display; its
// false-duplicates report is shown in the window the shell's host makes for it, or else in the
// shell's plain text window. The progress display is a base so that it exists before the run
// that uses it.
class CopyModeRun : private CopyProgressOnForm, private TCopyErrorsHost, public CopyRun {
 public:
  CopyModeRun(Desk& shell, const RunWindows& windows, THdrForm& form)
      : CopyProgressOnForm(form),
        CopyRun(windows, DesktopCopyPorts(shell, form, *this, *this)),
        shell_(shell) {}

 private:
  void ShowModal() override {
    TCopyErrors* report = Report();
    if (!report) return;
    // The window is the report's host while it lives and gives it back its plain host when it
    // goes.
    if (std::unique_ptr<TCopyErrorsHost> window = shell_.MakeCopyErrorsWindow(*report))
      window->ShowModal();
    else
      shell_.ShowTextWindow(TCopyErrors::kCaption, report->Lines());
  }

  Desk& shell_;
};

}  // namespace

TFromDisplay::TFromDisplay(Desk& shell) : shell_(shell), host_(&defaultHost_) {}

TFromDisplay::~TFromDisplay() = default;

void TFromDisplay::FormCreate(const std::vector<std::string>& params) {
  shell_.ParseCommandLine(params);
  Changed();
  if (shell_.HdrForm()) shell_.ArrangeForMode();
}

void TFromDisplay::SetHost(TFromDisplayHost* host) { host_ = host ? host : &defaultHost_; }

void TFromDisplay::Changed() { host_->Changed(); }

// ---- the list -------------------------------------------------------------------------------

void TFromDisplay::ClearList() {
  lines_.clear();
  itemIndex_ = -1;
  topIndex_ = 0;
  SetSpeedBox();
  UpdateTotal();
}

void TFromDisplay::LoadVolumes(TFileCluster* store) {
  ClearList();
  if (!store) return;
  listedStore_ = store;
  store->ReadVolumeList();
  for (const auto& item : store->VolumeList().Items()) lines_.push_back(VolumeItem{item.line, item.object, false});
  reloadOnResize_ = false;
  if (Context().shell.SelectAllVolumes) MarkAll();
  // As in a list box, the first line has the focus once there are lines.
  itemIndex_ = lines_.empty() ? -1 : 0;
  SetSpeedBox();
  UpdateTotal();
}

void TFromDisplay::UpdCodesPopup() {
  if (lines_.empty()) return;
  if (itemIndex_ < 0) itemIndex_ = 0;
  if (!primeEditor_) {
    TPrimeEditorSource source;
    source.store = [this] { return listedStore_; };
    source.currentLine = [this] { return itemIndex_; };
    source.volumeAt = [this](int i) {
      return i >= 0 && i < Count() ? lines_[static_cast<size_t>(i)].object : std::shared_ptr<PrimeObject>();
    };
    source.refresh = [this] {
      ReloadVolumes();
      reloadOnResize_ = true;
      Changed();
    };
    primeEditor_ = std::make_unique<TPrimeEditor>(Context(), std::move(source));
  }
  primeEditor_->FormClick();
  host_->ShowPrimeEditor(*primeEditor_);
}

void TFromDisplay::FormResize() {
  if (Context().shell.GuruMode && reloadOnResize_) {
    ReloadVolumes();
    Changed();
  }
}

void TFromDisplay::ReloadVolumes() {
  if (!listedStore_) return;
  std::vector<std::shared_ptr<PrimeObject>> marked;
  for (const auto& l : lines_)
    if (l.marked && l.object) marked.push_back(l.object);
  listedStore_->ReadVolumeList();
  std::vector<VolumeItem> lines;
  for (const auto& item : listedStore_->VolumeList().Items()) {
    const bool mark = std::any_of(marked.begin(), marked.end(), [&](const std::shared_ptr<PrimeObject>& m) {
      return SamePrimeVolume(*item.object, *m);
    });
    lines.push_back(VolumeItem{item.line, item.object, mark});
  }
  lines_ = std::move(lines);
  const int last = Count() - 1;
  itemIndex_ = last < 0 ? -1 : std::clamp(itemIndex_, 0, last);
  topIndex_ = std::clamp(topIndex_, 0, std::max(0, last));
  SetSpeedBox();
  UpdateTotal();
}

bool TFromDisplay::Marked(int i) const {
  return i >= 0 && i < Count() && lines_[static_cast<size_t>(i)].marked;
}

void TFromDisplay::SetMarked(int i, bool marked) {
  if (i < 0 || i >= Count()) return;
  lines_[static_cast<size_t>(i)].marked = marked;
  UpdateTotal();
}

void TFromDisplay::MarkAll() {
  for (auto& l : lines_) l.marked = true;
  UpdateTotal();
}

void TFromDisplay::UnmarkAll() {
  for (auto& l : lines_) l.marked = false;
  UpdateTotal();
}

void TFromDisplay::MarkCompanyNumber(long number) {
  for (auto& l : lines_) {
    const std::string code = TrimBoth(l.object->Entry.CompanyCode());
    if (code.empty() || code.find_first_not_of("0123456789") != std::string::npos) continue;
    if (code.size() > 9) continue;
    if (std::stol(code) == number) l.marked = true;
  }
  UpdateTotal();
}

std::vector<std::shared_ptr<PrimeObject>> TFromDisplay::MarkedVolumes() const {
  std::vector<std::shared_ptr<PrimeObject>> out;
  for (int i = 0; i < Count(); ++i)
    if (Marked(i) && LineAt(i).object) out.push_back(LineAt(i).object);
  return out;
}

int TFromDisplay::MarkedCount() const {
  return static_cast<int>(std::count_if(lines_.begin(), lines_.end(), [](const VolumeItem& l) { return l.marked; }));
}

void TFromDisplay::SetItemIndex(int i) {
  itemIndex_ = (i >= 0 && i < Count()) ? i : -1;
}

void TFromDisplay::SetTopIndex(int i) {
  topIndex_ = std::clamp(i, 0, std::max(0, Count() - 1));
  host_->ScrollTo(topIndex_);
}

void TFromDisplay::finished() { ClearList(); }

std::string TFromDisplay::ListText() const {
  std::vector<std::string> texts;
  texts.reserve(lines_.size());
  for (const auto& l : lines_) texts.push_back(l.text);
  return CrLfText(texts);
}

void TFromDisplay::SaveList(const std::string& pathText) {
  const std::string text = ListText();
  Context().fs.ReplaceFileAtomically(pathText, [&](ByteFile& f) {
    f.Write(reinterpret_cast<const uint8_t*>(text.data()), text.size());
  });
}

// ---- total, SpeedBox, panels ----------------------------------------------------------------

void TFromDisplay::UpdateTotal() {
  long marked = 0, all = 0;
  for (const auto& l : lines_) {
    const long count = static_cast<int16_t>(l.object->Entry.SheetCount());
    all += count;
    if (l.marked) marked += count;
  }
  total_ = std::to_string(marked) + " Sheets, out of " + std::to_string(all);
  Changed();
}

void TFromDisplay::SetSpeedBox() {
  speedItems_.clear();
  speedIndex_ = -1;
  speedBoxVisible_ = Count() > kSpeedBoxLines;
  if (speedBoxVisible_)
    for (const auto& l : lines_) speedItems_.push_back(l.text.substr(0, kSpeedBoxWidth));
}

std::string TFromDisplay::SpeedBoxText(const std::string& typed) { return typed.substr(0, kSpeedBoxTyped); }

void TFromDisplay::SpeedBoxPick(int index) {
  helpVisible_ = false;
  if (index < 0 || index >= Count()) return;
  SetMarked(index, true);
  itemIndex_ = index;
  speedIndex_ = speedBoxVisible_ ? index : -1;
  SetTopIndex(index);
  Changed();
}

void TFromDisplay::SpeedBoxClick() {
  if (!helpVisible_) return;
  helpVisible_ = false;
  Changed();
}

void TFromDisplay::HelpBtnClick() {
  helpVisible_ = true;
  Changed();
}

void TFromDisplay::OKHelpClick() {
  helpVisible_ = false;
  Changed();
}

const std::vector<std::string>& TFromDisplay::HelpLines() {
  static const std::vector<std::string> lines = {
      "To reach the line \"Rizoruvo..\" or", "\"Texas..\",  (etc.) quickly:",
      "Press the down arrow and type the",  "first few letters of the name you",
      "want.",                              "Click on the line you want and",
      "press the tab key.",                 "The corresponding line in the main",
      "list will be highlighted",           "",
      "Press OK to hide this message."};
  return lines;
}

void TFromDisplay::ToggleFontSizePanel() {
  fontPanelVisible_ = !fontPanelVisible_;
  Changed();
}

void TFromDisplay::SetFontSize(int size) {
  fontSize_ = std::clamp(size, 8, 24);
  fontPanelVisible_ = false;
  Changed();
}

void TFromDisplay::SetCaption(const std::string& caption) {
  caption_ = caption;
  Changed();
}

// ---- handlers -------------------------------------------------------------------------------

void TFromDisplay::FromListClick() {
  helpVisible_ = false;
  shell_.ClearDocketSelection();
  // The SpeedBox follows the list, so the name typed next starts from the line clicked.
  speedIndex_ = speedBoxVisible_ ? itemIndex_ : -1;
  UpdateTotal();
}

void TFromDisplay::FromListEnter() {
  hint_ = "Select a line and double-click, or several and press Go";
  hintsOn_ = true;
  const int mode = Context().shell.RunMode;
  if (mode == kModeDeleteVolumes) hint_ = "Highlight this line to delete it";
  if (mode == kModeDeleteSheets) hint_ = "Highlight this line to delete selected sheets";
  if (mode == kModeScanUpdates) hintsOn_ = false;
  Changed();
}

// ---- drawing and layout ---------------------------------------------------------------------

Font TFromDisplay::ListFont(bool bold) const {
  Font f;
  f.name = "Arial";
  f.size = fontSize_;
  f.style = bold ? kFontBold : kFontNormal;
  f.color = colors::kBlack;
  return f;
}

int TFromDisplay::ItemHeight(Canvas& measure) const {
  measure.font = ListFont();
  return measure.TextHeight("Xy");
}

void TFromDisplay::DrawItem(Canvas& canvas, int i, const Rect& rect, bool selected, int listHeight) const {
  if (i < 0 || i >= Count() || rect.bottom < 0 || rect.top > listHeight) return;
  const std::string& line = lines_[static_cast<size_t>(i)].text;

  canvas.brush = Brush{selected ? colors::kAqua : colors::kWhite, BrushStyle::Solid};
  canvas.FillRect(rect);

  // The columns are measured on sample texts: a name column as wide as the widest company name
  // in bold, the revision ending where "Original Rev." ends after it, the sheet count ending
  // under the end of the count sample, and the rest after a sheet-number range.
  canvas.font = ListFont(true);
  const int x0 = rect.left + 2;
  const int nameColumn = x0 + canvas.TextWidth(kNameSample);
  canvas.font = ListFont(false);
  const int designationEnd = nameColumn + canvas.TextWidth(kDesignationSample);
  const int countEnd = nameColumn + canvas.TextWidth(kCountSample);
  const int restStart = countEnd + canvas.TextWidth(kRangeSample);

  canvas.font = ListFont(false);
  const std::string ordinal = TrimLeft(Chars(line, 47, 54));
  const std::string designation =
      ordinal + (ordinal == "Original" ? "" : " Rev.") + Chars(line, 55, 61);
  const int designationLeft = designationEnd - canvas.TextWidth(designation);
  const int gap = canvas.TextWidth(" ");

  // A name too long for its column is cut short with an ellipsis, never drawn under the next.
  canvas.font = ListFont(fontSize_ > 9);
  const std::string name = TrimRight(Chars(line, 1, 45));
  canvas.TextOut(x0, rect.top, FitToWidth(canvas, name, std::max(0, designationLeft - gap - x0)));

  canvas.font = ListFont(false);
  canvas.TextOut(designationLeft, rect.top, designation);
  const std::string count = Chars(line, 62, 85);
  canvas.TextOut(countEnd - canvas.TextWidth(count), rect.top, count);
  // The rest of the line: the range's end and, in guru mode, the company code.
  const std::string rest = line.size() > 85 ? TrimRight(line.substr(85)) : std::string();
  if (rest.find_first_not_of(' ') != std::string::npos) canvas.TextOut(restStart, rect.top, rest);
}

int TFromDisplay::LineWidth(Canvas& measure) const {
  measure.font = ListFont(true);
  const int nameColumn = 2 + measure.TextWidth(kNameSample);
  measure.font = ListFont(false);
  const int restStart = nameColumn + measure.TextWidth(kCountSample) + measure.TextWidth(kRangeSample);
  // The widest rest: a range's last character and the company code of a guru line.
  return restStart + measure.TextWidth(Context().shell.GuruMode ? "0 ; 000000  " : "0  ");
}

FromLayout TFromDisplay::Layout(Canvas& measure, int clientWidth, int clientHeight, int listTop,
                                int enoughWidth, int enoughHeight, int totalHeight) const {
  FromLayout out;
  measure.font = ListFont(true);
  int wanted = measure.TextWidth(kWidthSample) + measure.TextWidth(kWidthNameSample);
  if (Context().shell.GuruMode) wanted += measure.TextWidth(kWidthGuruSample);
  // Room for every column as drawn in this font, and for the list's vertical scroll bar.
  wanted = std::max(wanted, LineWidth(measure) + kScrollBarRoom);
  const int listHeight = std::max(0, clientHeight - enoughHeight - listTop);
  const int listWidth = clientWidth - 10 < wanted ? clientWidth - 2 : wanted;
  out.list = Rect{0, listTop, std::max(0, listWidth), listTop + listHeight};
  out.total = Rect{out.list.left, out.list.bottom + 1, out.list.right - enoughWidth,
                   out.list.bottom + 1 + totalHeight};
  out.enough = Rect{out.list.right - enoughWidth, out.list.bottom + 1, out.list.right,
                    out.list.bottom + 1 + enoughHeight};
  return out;
}

AppContext& TFromDisplay::Context() const { return shell_.Context(); }

// ---- the run --------------------------------------------------------------------------------

void TFromDisplay::SetModeRun(int mode, std::unique_ptr<ModeRun> run) {
  if (mode >= 0 && static_cast<size_t>(mode) < runs_.size()) runs_[static_cast<size_t>(mode)] = std::move(run);
}

ModeRun* TFromDisplay::RunOfMode(int mode) {
  if (mode < 0 || static_cast<size_t>(mode) >= runs_.size()) return nullptr;
  if (runs_[static_cast<size_t>(mode)]) return runs_[static_cast<size_t>(mode)].get();
  THdrForm* form = shell_.HdrForm();
  if (!form) return nullptr;
  // Each run starts from a new object, so no state of an earlier run is left in it.
  const RunWindows windows{Context(), *this, *form};
  switch (mode) {
    case kModeBrowse:
      builtIn_ = std::make_unique<BrowseRun>(windows, *form);
      break;
    case kModeCopy:
      builtIn_ = std::make_unique<CopyModeRun>(shell_, windows, *form);
      break;
    case kModeAddNewFiling:
      builtIn_ = std::make_unique<AddFilingRun>(shell_);
      break;
    case kModeVerify: {
      Desk& shell = shell_;
      auto make = [&shell](AppContext& ctx) -> std::unique_ptr<TverifyW> {
        if (std::unique_ptr<TverifyW> window = shell.MakeVerifyWindow(ctx)) return window;
        return std::make_unique<TextVerifyWindow>(ctx, shell);
      };
      builtIn_ = std::make_unique<VerifyRun>(windows, verifier_, make);
      break;
    }
    case kModeScanUpdates: {
      TDatePickerPort* picker = shell_.DatePicker();
      Desk& shell = shell_;
      // The scanner's window, or a scanner without one whose lines go to the plain text window
      // once the scan has finished. Its "Go" is this window's Go.
      auto make = [this, &shell](AppContext& ctx, TDatePickerPort& p) -> std::unique_ptr<TTimeScanner> {
        std::unique_ptr<TTimeScanner> made = shell.MakeTimeScanner(ctx, p);
        scannerInTextWindow_ = !made;
        if (!made) made = std::make_unique<TTimeScanner>(ctx, p);
        made->OnGo = [this] { GoDoIt(); };
        return made;
      };
      builtIn_ = std::make_unique<ScanModeRun>(windows, scanner_, picker ? *picker : FallbackPicker(), make,
                                               shell_, scannerInTextWindow_);
      break;
    }
    case kModeTest:
      builtIn_ = std::make_unique<TestRun>(*form);
      break;
    case kModeDatabase:
      builtIn_ = std::make_unique<DatabaseRun>(windows);
      break;
    case kModeHtml:
      if (TFilePrintDialogPort* dialog = shell_.FilePrintDialog())
        builtIn_ = std::make_unique<HtmlRun>(windows, *dialog);
      else
        builtIn_.reset();
      break;
    case kModeDeleteVolumes:
      builtIn_ = std::make_unique<DeleteVolumesModeRun>(windows, *this);
      break;
    case kModeDeleteSheets:
      builtIn_ = std::make_unique<DeleteSheetsRun>(windows);
      break;
    default:
      builtIn_.reset();
      break;
  }
  return builtIn_.get();
}

Answer TFromDisplay::PickDockets() {
  AppContext& ctx = Context();
  SelectionCriteria& c = ctx.criteria;
  c.DocketSelectionActive = !c.DocketSelectionActive;
  if (itemIndex_ < 0) {
    ctx.prompter.Message("Select a pipeline company first");
    return Answer::None;
  }
  TDocketPicker picker(c);
  if (listedStore_) {
    for (const VolumeItem& line : lines_)
      if (line.marked && line.object) picker.AddDockets(listedStore_->VolumeDockets(*line.object));
  }
  if (!host_->RunDocketPicker(picker)) return Answer::None;
  if (picker.Result() == Answer::All) GoDoIt();
  return picker.Result();
}

void TFromDisplay::GoDoIt() {
  // A run lets window messages run; a second Go meanwhile is ignored.
  if (running_) return;
  AppContext& ctx = Context();
  if (THdrForm* form = shell_.HdrForm()) form->ClearSheetList();
  const int mode = ctx.shell.RunMode;
  const ModeRun* run = RunOfMode(mode);
  const bool needsSelection = run ? !run->NeedsNoSelection()
                                  : !(mode == kModeAddNewFiling || mode == kModeScanUpdates || mode == kModeHtml);
  // ALL marks every line when the run is prepared, so it counts as a selection here.
  const bool marked = MarkedCount() > 0 || ctx.shell.SelectAllVolumes;
  if (needsSelection && (!marked || itemIndex_ < 0)) {
    ctx.prompter.Message(kNoneSelected);
    return;
  }
  try {
    RunCurrentMode();
  } catch (const EAbort&) {
    // The silent abort ends the run without a message.
  } catch (const std::exception&) {
    if (faultReported_) shell_.PostQuit();  // a second fault: out at once
    faultReported_ = true;
    ctx.prompter.Message(kFault);
    shell_.QuitApplication();
  }
}

void TFromDisplay::RunCurrentMode() {
  AppContext& ctx = Context();
  ShellState& shell = ctx.shell;
  if (SheetViewer* viewer = shell_.SheetDisplay()) viewer->ClearViewer();
  if (shell.SelectAllVolumes) MarkAll();
  if (shell.SplitByCompany) shell.ReplaceExisting = !shell.AddToExisting;
  THdrForm* form = shell_.HdrForm();
  if (!form) return;
  ModeRun* run = RunOfMode(shell.RunMode);
  if (!run) {
    ctx.prompter.Message(Desk::kNoModeChosen);
    return;
  }

  struct RunGuard {
    TFromDisplay& w;
    explicit RunGuard(TFromDisplay& window) : w(window) { w.running_ = true; }
    ~RunGuard() {
      w.running_ = false;
      w.Context().shell.SelectAllVolumes = false;  // ALL holds for one run
      w.Changed();
    }
  } guard(*this);
  korva::RunCurrentMode(RunWindows{ctx, *this, *form, shell_.Progress()}, *run, stopRun_);
  // The lines hold the volumes as they were read before the run; a run that wrote the store
  // (perhaps read it again, rewrote its PRIME file) leaves them out of date.
  if (run->WritesStore()) ReloadVolumes();
}

bool TFromDisplay::Quitting() const { return shell_.Quitting(); }

void TFromDisplay::RemoveLine(int i) {
  if (i < 0 || i >= Count()) return;
  lines_.erase(lines_.begin() + i);
  if (itemIndex_ >= Count()) itemIndex_ = Count() - 1;
  UpdateTotal();
}

}  // namespace korva
