/*
 * Runs the sheet list window without drawing widgets itself: state changes are stored in fields
 * and announced to a host through Changed. LoadSheetList appends a volume's lines to items_, and
 * selection, printing, searching, comparing and editing all work from those items. Selection has
 * two forms, the current item in single-select and the marks in selected_ in multi-select, and
 * Selected hides the difference. The run mode decides through ArrangeForMode which controls show
 * and whether the lines survive an activation. Several operations let messages run while they
 * wait, so flags such as goPressed_, stopRequested_ and listingAgain_ connect them with the
 * handlers called meanwhile.
 */
#include "selection/Gethdrs.h"

#include "export/myPrintr.h"

#include <algorithm>

#include "editing/Annote.h"
#include "editing/Editstuf.h"
#include "export/Fileprnt.h"
#include "platform/Errors.h"
#include "platform/Prompter.h"
#include "platform/ScopeExit.h"
#include "platform/TextLines.h"
#include "desk/AppContext.h"
#include "store/Codes.h"
#include "store/Cluster.h"
#include "store/Fields.h"
#include "store/Headers.h"
#include "store/InEffect.h"
#include "store/Redline.h"

namespace korva {

namespace {
constexpr size_t kCaptionLimit = 45;  // characters of a volume name shown as the caption
constexpr size_t kAddedLineLimit = 40;

std::string CountOf(int n) { return std::to_string(n) + " Sheets"; }
}  // namespace

THdrForm::THdrForm(Desk& shell) : shell_(shell), host_(&defaultHost_) {
  // FormCreate.
  SelectionCriteria& criteria = Context().criteria;
  // These criteria belong to the context, not to the form, so making a form replaces the
  // orientation and refund choices already there.
  criteria.OrientationSet.reset();
  criteria.OrientationSet.set(static_cast<uint8_t>('L'));
  criteria.OrientationSet.set(static_cast<uint8_t>('P'));
  criteria.RefundWanted = true;
  criteria.RefundEither = true;
  visible_.fill(false);
  for (HdrControl c : {HdrControl::GoBtn, HdrControl::BrowseBtns, HdrControl::TstDates,
                       HdrControl::TextIDType, HdrControl::SheetName, HdrControl::MultiBtn,
                       HdrControl::SheetList})
    SetVisible(c, true);
  multiHint_ = "Press this button to mark multiple sheets, e.g. for printing.";
  // This comes after the loop because it takes back what the run mode does not use: GoBtn, just
  // made visible, is hidden again in Browse.
  ArrangeForMode();
  SetVisible(HdrControl::TestComplexFind, Context().shell.GuruMode);
  if (shell_.FromDisplay()) shell_.ArrangeForMode();
}

THdrForm::~THdrForm() = default;

// A null host selects the built-in one, so host_ can be called everywhere without a test.
void THdrForm::SetHost(THdrFormHost* host) { host_ = host ? host : &defaultHost_; }

AppContext& THdrForm::Context() const { return shell_.Context(); }

void THdrForm::Changed() { host_->Changed(); }

void THdrForm::SetCaption(const std::string& caption) {
  caption_ = caption;
  Changed();
}

void THdrForm::ShowTextIDType(bool visible) {
  SetVisible(HdrControl::TextIDType, visible);
  Changed();
}

void THdrForm::ShowOutputPath(const std::string& path) {
  printFileName_ = path;
  Changed();
  // The caller is in the middle of a run, so messages are let through here for the new text to
  // appear before the run is over.
  Context().prompter.pump();
}

void THdrForm::ShowSheetCounter(const std::string& text) {
  sheetCounter_ = text;
  Changed();
  Context().prompter.pump();
}

void THdrForm::SetCountText(const std::string& text) {
  countText_ = text;
  Changed();
}

// ---- items and selection --------------------------------------------------------------------

void THdrForm::SetItemIndex(int i) {
  items_.SetItemIndex(i);
  Changed();
}

void THdrForm::SetTopIndex(int i) {
  items_.SetTopIndex(i);
  Changed();
}

void THdrForm::SetMultiSelect(bool on) {
  multiSelect_ = on;
  // Leaving multi-select forgets the marks, and the current item alone counts as selected again.
  // Switching it on marks nothing by itself.
  if (!on) selected_.clear();
  RefreshMultiButton();
  Changed();
}

// In multi-select selected_ may be shorter than the list, since adding lines does not lengthen it;
// a line past its end counts as unmarked. An index outside the list is never selected.
bool THdrForm::Selected(int i) const {
  if (i < 0 || i >= Count()) return false;
  if (!multiSelect_) return i == items_.ItemIndex();
  return static_cast<size_t>(i) < selected_.size() && selected_[static_cast<size_t>(i)] != 0;
}

void THdrForm::SetSelected(int i, bool on) {
  if (i < 0 || i >= Count()) return;
  if (!multiSelect_) {
    // Single-select has one current line, so switching a line off has no effect here; only
    // switching one on moves the selection.
    if (on) items_.SetItemIndex(i);
  } else {
    // The marks grow to the list's length when first needed, and the added ones start as unmarked.
    if (selected_.size() < static_cast<size_t>(Count())) selected_.resize(static_cast<size_t>(Count()), 0);
    selected_[static_cast<size_t>(i)] = on ? 1 : 0;
  }
  Changed();
}

int THdrForm::SelectedCount() const {
  int n = 0;
  for (int i = 0; i < Count(); ++i)
    if (Selected(i)) ++n;
  return n;
}

std::vector<SheetItems::Item> THdrForm::SelectedList() {
  std::vector<SheetItems::Item> list;
  for (int i = 0; i < Count(); ++i)
    if (Selected(i)) list.push_back(items_.At(i));
  // The message is a hint, not a refusal: a list of one item or none is still returned, and
  // callers must cope with it.
  if (list.size() < 2) Context().prompter.Message(kPressMulti);
  return list;
}

// ---- operations other windows call ----------------------------------------------------------

void THdrForm::ClearSheetList() {
  // The listed volumes, issuers and dockets describe the lines, so they are emptied together with
  // them. The store and the multi-select switch stay as they are, which lets ListAgain fill the
  // list again from the same store.
  items_.Clear();
  listedVolumes_.clear();
  listedIssuers_.Clear();
  listedDockets_.Clear();
  selected_.clear();
  columns_ = 0;
  hintOn_ = false;
  ClearRunLabels();
  // The current sheet's status and type go with it; the next current sheet shows its own.
  sheetStatus_.clear();
  textIdType_.clear();
  Changed();
}

std::string THdrForm::TestDatesCaption() const {
  return TRecordListing::DocketDateCaptions({"Order", "Issued", "Eff.", "Compliance"},
                                            TRecordListing::DocketDateWidth(Context().intl));
}

void THdrForm::ClearRunLabels() {
  // The labels of a copy name the sheet it was writing: they go with the sheets they named.
  SetVisible(HdrControl::CopyMode, false);
  sheetName_.clear();
}

// Appends one volume to what is already listed. The first new line becomes the current one, and a
// full list is reported by EListNotAdded only after the lines that fitted are shown.
void THdrForm::LoadSheetList(THdrList& list) {
  AppContext& ctx = Context();
  SetVisible(HdrControl::Enough, true);
  Changed();
  ctx.prompter.pump();
  // The count before loading is also the index of the first new line: with 20 lines listed, the
  // new volume starts at item 20.
  const int first = Count();
  const std::string title = list.VolumeTitle();
  volumeNames_.push_back(title);
  // ListAgain lists from these entries, so a volume without one is not listed again.
  if (list.VolumeEntry()) listedVolumes_.push_back(list.VolumeEntry());
  headerListMark_ = list.EndPositionOf();

  std::vector<TSheetLine> lines;
  auto volumeText = std::make_shared<const std::string>(title);
  bool full = false;
  {
    BusyCursor busy(ctx.prompter);
    // The test comes before the subtraction because the values are unsigned: a full list gives
    // room 0 instead of wrapping round to a huge number.
    const size_t room = kMaxSheetListItems > static_cast<size_t>(first) ? kMaxSheetListItems - first : 0;
    try {
      list.FillList(lines, volumeText, listedIssuers_, listedDockets_, room);
    } catch (const EListNotAdded&) {
      full = true;  // the lines that fitted are listed, then the refusal goes on to the run
    }
  }
  for (auto& l : lines) items_.Add(std::move(l.line), std::move(l.sheet));

  if (Count() > 0) hintOn_ = true;
  // A volume that added no line leaves the scroll position and the current item where they were.
  if (first < Count()) {
    items_.SetTopIndex(first);
    items_.SetItemIndex(first);
  }
  // The caption comes from the first sheet of the whole list, not from the volume just added.
  if (Count() > 0 && items_.Sheet(0)) SetCaption(items_.Sheet(0)->DisplayName());
  countText_ = CountOf(Count());
  SetVisible(HdrControl::Enough, false);
  Changed();
  // Thrown last, so that the lines, the count and the Enough control are already in order when the
  // caller learns that the list is full.
  if (full) throw EListNotAdded();
}

void THdrForm::ShowCopyMode(const std::string& text) {
  copyModeText_ = text;
  SetVisible(HdrControl::CopyMode, true);
  Changed();
}

void THdrForm::ShowSheetName(const std::string& identifier) {
  sheetName_ = identifier;
  SetVisible(HdrControl::SheetName, true);
  Changed();
}

// Shows one volume's records in place of the list and does not return until the user moves on. The
// answer is that of the listing's run, and false when it ended in an I/O error; the lines gathered
// up to then are still shown.
bool THdrForm::ListRecords(const std::string& line, const std::shared_ptr<PrimeObject>& volume) {
  AppContext& ctx = Context();
  SetListCaption(line);
  SetStore(volume ? volume->Store : nullptr);
  ClearSheetList();
  countText_.clear();
  SetVisible(HdrControl::BadStuff, false);
  // The sheet test of the selection in force applies, shown or not, as it does to every list.
  TRecordListing listing(volume, &ctx.criteria);
  // On screen the date columns take the widest date text, so "Not supplied" keeps them in line.
  listing.DateWidth = TRecordListing::DocketDateWidth(ctx.intl);
  listedSheets_ = 0;
  bool sound = false;
  try {
    sound = listing.Run();
  } catch (const EInOutError& e) {
    ctx.prompter.Message(e.what());
  }
  for (TRecordLine& l : listing.Lines) {
    // One line beginning with "0:" is enough to take the multi-select button away.
    if (l.line.starts_with("0:")) SetVisible(HdrControl::MultiBtn, false);
    items_.Add(std::move(l.line), std::move(l.sheet), l.record);
  }
  listedSheets_ = listing.TestSheetCount;
  if (!listing.CountText.empty()) countText_ = listing.CountText;
  if (listing.BadStuff) SetVisible(HdrControl::BadStuff, true);
  if (!listing.Damage.empty()) ctx.prompter.Message(listing.Damage);

  // While the flag is up, ArrangeForMode leaves the lines alone when the window is activated. The
  // guard lowers it on every way out, exceptions included.
  struct WaitGuard {
    bool& flag;
    explicit WaitGuard(bool& f) : flag(f) { flag = true; }
    ~WaitGuard() { flag = false; }
  } guard(waitingForGo_);
  Show(WindowShow::Normal);
  // Lowered just before the wait; a Go left over from the volume before would otherwise end it at
  // once.
  goPressed_ = false;
  Changed();
  // Enough! in the volume window ends the wait as well: the run then stops after this volume.
  ctx.prompter.waitUntil([this] {
    return goPressed_ || shell_.Quitting() || (shell_.FromDisplay() && shell_.FromDisplay()->StopRun());
  });
  return sound;
}

void THdrForm::AbbrevBtnClick() {
  if (Context().shell.RunMode != kModeTest) return;
  // Goes from the end to the start, so that deleting a line does not move the ones still to be
  // looked at.
  for (int i = Count() - 1; i >= 0; --i) {
    const std::string& l = items_.Line(i);
    // Takes out lines such as "5: 120", with 5 or 6 first and a blank third. The length is tested
    // first because the third character is read.
    if (l.size() > 2 && (l[0] == '5' || l[0] == '6') && l[2] == ' ') {
      items_.Delete(i);
      // The mark goes with its line; otherwise every later mark would belong to the line above it.
      // Lines beyond the end of selected_ have no mark to remove.
      if (static_cast<size_t>(i) < selected_.size())
        selected_.erase(selected_.begin() + i);
    }
  }
  Changed();
}

// In Test mode the name is shown whole. In other modes the first listed sheet's own name is
// preferred, and the given name, cut to 45 characters, serves when there is no such sheet.
void THdrForm::SetListCaption(const std::string& name) {
  if (Context().shell.RunMode != kModeTest) {
    if (Count() == 0 || !items_.Sheet(0))
      SetCaption(name.substr(0, kCaptionLimit));
    else
      SetCaption(items_.Sheet(0)->DisplayName());
  } else {
    SetCaption(name);
  }
  Show(WindowShow::Normal);
}

void THdrForm::ShowAddedSheet(const std::string& line) {
  sheetName_ = line.substr(0, kAddedLineLimit);
  SetVisible(HdrControl::SheetName, true);
  // The line is listed without a sheet, so operations that gather sheets pass over it.
  items_.Add(line.substr(0, kAddedLineLimit), nullptr);
  countText_ = CountOf(Count());
  Changed();
}

// ---- the "As of" box and a sheet's history --------------------------------------------------

bool THdrForm::AsOfBoxChange(const std::string& text) {
  AppContext& ctx = Context();
  const std::string trimmed = TrimBoth(text);
  // An empty box means no date, which is kept as off with day 0, so that two empty entries compare
  // as equal below.
  bool on = false;
  uint16_t day = 0;
  if (!trimmed.empty()) {
    TDate date = 0;
    if (!ctx.intl.TryParseShortDate(trimmed, date)) {
      ctx.prompter.Message(trimmed + kNotValid);
      Changed();  // the box shows what it had
      return false;
    }
    on = true;
    day = AsOfPacked(date);
  }
  asOfText_ = trimmed;
  // The same date typed in another form keeps the new text but does not read the volumes again.
  if (on == asOfOn_ && day == asOfDay_) {
    Changed();
    return true;
  }
  // Both fields must be set before ListAgain, because MakeHeaderList reads them to choose the kind
  // of list.
  asOfOn_ = on;
  asOfDay_ = day;
  ListAgain();
  return true;
}

std::unique_ptr<THdrList> THdrForm::MakeHeaderList(const std::shared_ptr<PrimeObject>& volume) {
  if (asOfOn_) return std::make_unique<TInEffectList>(volume, Context().criteria, asOfDay_);
  return std::make_unique<THdrList>(volume, Context().criteria);
}

void THdrForm::ListAgain() {
  // Listing lets messages run: a box changed meanwhile is taken by the listing under way for the
  // volumes it has still to list, not by a second listing inside it.
  if (!store_ || listedVolumes_.empty() || listingAgain_) {
    Changed();
    return;
  }
  listingAgain_ = true;
  // Lowered on every way out; if an exception left the flag up, each later call would return at
  // the guard above.
  const ScopeExit done([this] { listingAgain_ = false; });
  AppContext& ctx = Context();
  // A copy is needed: ClearSheetList empties listedVolumes_, and LoadSheetList fills it again
  // during the loop.
  const auto volumes = listedVolumes_;
  const int before = store_->CurrentIndex();
  ClearSheetList();
  for (const auto& volume : volumes) {
    // The volume is looked up afresh, since its place in the store's list may have changed; one no
    // longer there is passed over.
    const int index = store_->VolumeList().IndexOfVolume(*volume);
    if (index < 0) continue;
    store_->SetCurrentIndex(index);
    auto list = MakeHeaderList(volume);
    try {
      if (list->Load() < 0 && list->IsEmpty()) continue;
      LoadSheetList(*list);
    } catch (const EListNotAdded& e) {
      ctx.prompter.Message(e.what());
      // A full list has no room for the remaining volumes either, so the loop ends. The date error
      // below concerns one volume only, and the loop goes on to the next.
      break;
    } catch (const EConvertError& e) {  // an impossible date met an active date selector
      ctx.prompter.Message(e.what());
    }
  }
  store_->SetCurrentIndex(before);
  Changed();
}

void THdrForm::HistoryClick() {
  const SheetPtr sheet = SelectedSheet();
  if (!sheet || !store_) return;
  AppContext& ctx = Context();
  TSheetVersions v;
  try {
    v = VersionsOf(*store_, *sheet);
  } catch (const EConvertError& e) {
    ctx.prompter.Message(e.what());
    return;
  }
  if (!v.versions) {
    ctx.prompter.Message(kNoVersions);
    return;
  }
  // The history is told as of the date in the box, or as of today when the box is empty.
  const uint16_t day = asOfOn_ ? asOfDay_ : AsOfPacked(ctx.clock.Today());
  std::vector<std::string> lines;
  for (const THistoryLine& line : SheetHistory(*v.versions, day, ctx.intl)) lines.push_back(line.text);
  shell_.ShowTextWindow(kHistoryCaption + TrimBoth(sheet->SheetNoText()), lines);
}

bool THdrForm::CompareSelectedClick() {
  AppContext& ctx = Context();
  std::vector<SheetPtr> two;
  // Lines without a sheet are not counted. Single-select yields one sheet at most, so it ends in
  // the kPickTwo message.
  for (int i = 0; i < Count(); ++i)
    if (Selected(i) && items_.Sheet(i)) two.push_back(items_.Sheet(i));
  if (two.size() != 2 || !store_) {
    ctx.prompter.Message(kPickTwo);
    return false;
  }
  // The earlier version goes first whatever the order in the list, so the redline has the same
  // direction either way.
  if (EarlierVersion(*two[1], *two[0])) std::swap(two[0], two[1]);
  TRedline redline;
  std::string caption;
  if (!RedlineOfSheetsOrSay(*two[0], *two[1], store_->DataBuffer(), ctx.prompter, redline, caption)) return false;
  shell_.ShowRedline(caption, redline, two[0], two[1]);
  return true;
}

// Null has two meanings: nothing is listed or current, which has been reported, or the current
// line carries no sheet, which passes without a message. Callers must test the result.
SheetPtr THdrForm::SelectedSheet() {
  if (Count() == 0) {
    Context().prompter.Message(kListEmpty);
    return nullptr;
  }
  if (items_.ItemIndex() < 0) {
    Context().prompter.Message(kNoSheetSelected);
    return nullptr;
  }
  return items_.Sheet(items_.ItemIndex());
}

bool THdrForm::StepNext() {
  const int i = items_.ItemIndex();
  // With five lines, item 3 moves to 4 and the answer is true; at item 4 nothing moves and the
  // answer is false. An empty list with no current item does not move either.
  const bool moved = i < Count() - 1;
  if (moved) items_.SetItemIndex(i + 1);
  // navIndex_ follows the step because ReleaseSearch makes that line the current one again.
  navIndex_ = items_.ItemIndex();
  Changed();
  return moved;
}

bool THdrForm::StepPrevious() {
  const int i = items_.ItemIndex();
  // Neither the first line nor a list without a current item (-1) can step back.
  const bool moved = i > 0;
  if (moved) items_.SetItemIndex(i - 1);
  navIndex_ = items_.ItemIndex();
  Changed();
  return moved;
}

void THdrForm::CloseSheetList() {
  try {
    // Closing counts as Go: it ends a wait in ListRecords, which would otherwise go on for a list
    // that is no longer there.
    goPressed_ = true;
    if (HeaderInfoWindow* info = shell_.HdrInfo(); info && info->Shown()) shell_.ReleaseHdrInfo();
    items_.Clear();
    selected_.clear();
    countText_.clear();
    Changed();
  } catch (const EAbort&) {
    // An abort passes on to the caller instead of ending the application as the next handler does.
    throw;
  } catch (const std::exception&) {
    SystemErrorStop();
  }
}

void THdrForm::ReleaseSearch() {
  // This is the flag a search waits on after a hit; raising it sends the search on to the next
  // sheet.
  searchResume_ = true;
  items_.SetItemIndex(navIndex_);
  Changed();
}

void THdrForm::TurnOffMulti() {
  if (!multiSelect_) return;
  SetMultiSelect(false);
}

// Runs at construction and at each activation, so it must give the same result when repeated.
// Browse is the base arrangement, and Verify and Test then change parts of it.
void THdrForm::ArrangeForMode() {
  switch (Context().shell.RunMode) {
    case kModeBrowse:
    case kModeVerify:
    case kModeTest:
      SetVisible(HdrControl::GoBtn, false);
      columns_ = 0;
      SetVisible(HdrControl::BrowseBtns, true);
      SetVisible(HdrControl::TstDates, false);
      SetVisible(HdrControl::AbbrevBtn, false);
      // Going fancy first ensures that GoPlain below finds fancy_ set and does its hiding, instead
      // of returning early.
      GoFancy();
      if (Context().shell.RunMode != kModeBrowse) {
        SetVisible(HdrControl::BrowseBtns, false);
        SetVisible(HdrControl::TstDates, true);
        SetVisible(HdrControl::AbbrevBtn, true);
        GoPlain();
        // A Test listing waiting for Go keeps its lines when the window is activated.
        if (!waitingForGo_) ClearSheetList();
      }
      // The Test listing waits after every volume until Go moves it on to the next one.
      if (Context().shell.RunMode == kModeTest) SetVisible(HdrControl::GoBtn, true);
      break;
    case kModeCopy:
      SetVisible(HdrControl::GoBtn, false);
      // Ends a listing that is still waiting for Go, since a copy run has no Go button to press.
      goPressed_ = true;
      hintOn_ = false;
      GoPlain();
      multiSelect_ = false;
      selected_.clear();
      SetVisible(HdrControl::BrowseBtns, false);
      break;
    default:
      break;
  }
  // The copy labels name the sheet being written, so they outlast an activation only in Copy mode.
  if (Context().shell.RunMode != kModeCopy) ClearRunLabels();
  Changed();
}

void THdrForm::GoPlain() {
  if (!fancy_) return;
  // The button's caption names the look it switches to, not the one in force; GoFancy does the
  // same.
  plainCaption_ = "Fancy";
  fancy_ = false;
  SetVisible(HdrControl::TextIDType, false);
  if (HeaderInfoWindow* info = shell_.HdrInfo(); info && info->Shown()) info->HideWindow();
  Changed();
}

void THdrForm::GoFancy() {
  if (fancy_) return;
  plainCaption_ = "go Plain";
  fancy_ = true;
  SetVisible(HdrControl::TextIDType, true);
  RefreshMultiButton();
  if (HeaderInfoWindow* info = shell_.HdrInfo(); info && info->Shown()) info->ShowWindow();
  Changed();
}

void THdrForm::Show(WindowShow show) { host_->ShowWindow(show); }

void THdrForm::RefreshMultiButton() {
  // Notes are made from the marked lines, so their button comes and goes with multi-select.
  SetVisible(HdrControl::NoteBtn, multiSelect_);
  if (multiSelect_) {
    multiHint_ = "Turn off multiSelect";
    multiCaption_ = "in Multi";
  } else {
    multiHint_ = "Press this button to select multiple sheets, e.g. for printing.";
    multiCaption_ = "go Multi";
  }
}

// ---- handlers -------------------------------------------------------------------------------

void THdrForm::FormActivate() {
  // A Go pressed before the activation no longer counts. ArrangeForMode, called last, raises the
  // flag again in Copy mode.
  goPressed_ = false;
  const bool guru = Context().shell.GuruMode;
  SetVisible(HdrControl::EditMenu, guru);
  SetVisible(HdrControl::TestComplexFind, guru);
  if (Context().shell.RunMode == kModeBrowse && Count() > 0) {
    // A current item outside the list is set to the first line, so the sheet lookup that follows
    // stays in range.
    if (items_.ItemIndex() < 0 || items_.ItemIndex() >= Count()) items_.SetItemIndex(0);
    if (SheetPtr sheet = items_.Sheet(items_.ItemIndex())) SetCaption(sheet->DisplayName());
  }
  ArrangeForMode();
}

void THdrForm::ShowSheetFacts(const SheetPtr& sheet) {
  // A line without a sheet leaves the facts of the sheet before it in place. The header window and
  // the viewer are brought up to date only if they exist; neither is made here.
  if (!sheet) return;
  SetCaption(sheet->DisplayName());
  textIdType_ = SheetTypeName(sheet->Body.SheetType());
  if (HeaderInfoWindow* info = shell_.HdrInfo(); info && info->Shown()) info->ShowSheetFacts(sheet);
  if (SheetViewer* viewer = shell_.SheetDisplay()) viewer->ShowSheet(sheet);
  Changed();
}

void THdrForm::Alt_EClick() {
  if (Context().shell.RunMode == kModeTest) {
    items_.SetItemIndex(0);
    Changed();
    return;
  }
  HeaderInfoWindow& info = shell_.EnsureHdrInfo();
  // The window is marked as shown even when no sheet is selected; facts and window appear only
  // when there is one.
  info.SetShown(true);
  if (SheetPtr sheet = SelectedSheet()) {
    info.ShowSheetFacts(sheet);
    info.ShowWindow();
  }
  RefreshMultiButton();
  Changed();
}

std::vector<SheetPtr> THdrForm::SheetsToPrint(bool allPages) {
  std::vector<SheetPtr> sheets;
  if (allPages) {
    for (int i = 0; i < Count(); ++i)
      if (SheetPtr s = items_.Sheet(i)) sheets.push_back(std::move(s));
  } else {
    // SelectedList returns copies of the items, so moving the pointers out of them leaves the list
    // itself untouched.
    for (auto& item : SelectedList())
      if (item.sheet) sheets.push_back(std::move(item.sheet));
  }
  return sheets;
}

// No value means the run may go on. Above kMostPrinted nothing helps, and up to kPrintedFreely
// nothing is asked; between the two the selection must be narrow.
std::optional<std::string> THdrForm::PrintLimit(int count) const {
  if (count > kMostPrinted) return std::to_string(count) + " sheets is far too many";
  if (count <= kPrintedFreely) return std::nullopt;
  const SelectionCriteria& c = Context().criteria;
  // Four chosen dockets are few enough, five are not. With five, the run still passes if the
  // active status selection leaves out both superseded and pending sheets.
  const bool fewDockets = c.DocketSelectionActive && c.SelectedDockets.size() <= 4;
  const bool noOldOrPending = c.StatusSelectionActive && !(c.StatusSet & kStatusBitSuperseded) &&
                              !(c.StatusSet & kStatusBitPending);
  if (fewDockets || noOldOrPending) return std::nullopt;
  return std::to_string(count) + " sheets is too many";
}

void THdrForm::PrintMainClick(PrinterDesk& printer) {
  AppContext& ctx = Context();
  // The setup dialog comes up at the first print only; the flag lasts as long as the form.
  if (!printerSetupShown_) {
    printer.ShowPrinterSetup();
    printerSetupShown_ = true;
  }
  if (ctx.shell.GuruMode) {
    std::string face = printFontName_;
    // An empty face name or a declined dialog keeps the font used so far.
    if (printer.ShowPrinterFonts(face) && !face.empty()) printFontName_ = face;
  }
  const std::optional<bool> allPages = printer.ShowPrintDialog(true);
  if (!allPages || !store_) return;
  const std::vector<SheetPtr> sheets = SheetsToPrint(*allPages);
  if (sheets.empty()) return;
  if (auto refused = PrintLimit(static_cast<int>(sheets.size()))) {
    ctx.prompter.Message(*refused);
    return;
  }
  const PrintRunResult r = PrintSheets(ctx, *store_, sheets, printer.Printer(), printFontName_,
                                       [&](int) { ctx.prompter.pump(); });
  ctx.prompter.Message(std::to_string(r.printed) + " sheets printed, " + std::to_string(r.orientationChanges) +
                       " orientation changes");
}

void THdrForm::SheetListClick() {
  const int i = items_.ItemIndex();
  if (i < 0 || i >= Count()) return;
  ShowSheetFacts(items_.Sheet(i));
}

void THdrForm::SheetListKeyPress(char key) {
  if (key != '\r') return;
  // Enter acts only when a viewer already exists; ShowThisSheet would otherwise make one in Browse
  // mode.
  if (SheetViewer* viewer = shell_.SheetDisplay()) {
    viewer->ShowNormal();
    ShowThisSheet();
  }
}

void THdrForm::ShowThisSheet() {
  AppContext& ctx = Context();
  if (Count() == 0) {
    ctx.prompter.Message(kNoSheetsListed);
    return;
  }
  if (items_.ItemIndex() < 0) {
    ctx.prompter.Message(kNoCurrentSheet);
    return;
  }
  try {
    const int mode = ctx.shell.RunMode;
    if (mode == kModeBrowse) {
      SheetViewer& viewer = shell_.EnsureSheetDisplay();
      const int i = items_.ItemIndex();
      // The current item was tested for being negative but may still lie past the end, so it is
      // tested here before the lookup.
      if (i >= Count()) {
        const Answer a = ctx.prompter.ask(MessageKind::Error, "Item " + std::to_string(i) + " is not in sheet list",
                                          Buttons::OKCancel);
        if (a == Answer::Cancel)
          if (HeaderInfoWindow* info = shell_.HdrInfo()) info->SetShown(false);
        return;
      }
      viewer.ShowSheet(items_.Sheet(i));
      viewer.ShowNormal();
    } else if (mode == kModeTest) {
      const SheetPtr& sheet = items_.Sheet(items_.ItemIndex());
      // In Test mode only a line beginning with "1" whose sheet has an issuer entry has a position
      // to show; other lines are passed over silently.
      if (!items_.Line(items_.ItemIndex()).starts_with("1") || !sheet || !sheet->IssuerEntry) return;
      ctx.prompter.Message("5: " + std::to_string(sheet->IssuerEntry->Position));
    }
  } catch (const EAbort&) {
    throw;
  } catch (const std::exception&) {
    SystemErrorStop();
  }
}

void THdrForm::multiBtnClick() { SetMultiSelect(!multiSelect_); }

void THdrForm::AllBtnClick() {
  multiSelect_ = true;
  // assign sets the length as well as the marks, so every line is covered whatever length
  // selected_ had. Lines without a sheet are marked too.
  selected_.assign(static_cast<size_t>(Count()), 1);
  RefreshMultiButton();
  Changed();
}

void THdrForm::PlainClick() {
  if (fancy_)
    GoPlain();
  else
    GoFancy();
}

void THdrForm::CountBoxClick() {
  // The text may come from a listing or from SetCountText, and removing lines in AbbrevBtnClick
  // leaves it alone; a click replaces it with the number of lines now listed.
  countText_ = CountOf(Count());
  Changed();
}

void THdrForm::FindDialogFind(const std::string& phrase, bool down) {
  if (searching_) return;  // one search at a time: the find dialog may be used again meanwhile
  AppContext& ctx = Context();
  SheetViewer& viewer = shell_.EnsureSheetDisplay();
  searching_ = true;
  stopRequested_ = false;
  SetVisible(HdrControl::HaltSrch, true);
  viewer.BeginSearchView();
  const int count = Count();
  const int current = items_.ItemIndex();
  // The search starts on the current line itself, or at the near end of the list when there is
  // none. With five lines and item 2 current, a downward search visits 2, 3, 4 and an upward one
  // 2, 1, 0.
  const int start = down ? (current >= 0 && current < count ? current : 0)
                         : (current >= 0 && current < count ? current : count - 1);
  const int step = down ? 1 : -1;
  const int end = down ? count : -1;
  navIndex_ = start;
  Changed();
  for (int i = start; i != end && count > 0 && !stopRequested_ && !shell_.Quitting(); i += step) {
    if (i >= Count()) break;  // the list was emptied while the search waited
    navIndex_ = i;
    // Lowered before each sheet, so that a release given earlier cannot skip the wait at the next
    // hit.
    searchResume_ = false;
    ctx.prompter.busy(true);
    const SheetPtr sheet = items_.Sheet(i);
    const bool found = sheet && viewer.SearchSheet(sheet, phrase);
    if (found) {
      items_.SetItemIndex(i);
      Changed();
      // The busy cursor is taken off because the user now has control: the search stands still
      // until ReleaseSearch, EnoughClick or a quit.
      ctx.prompter.busy(false);
      host_->SetSizingCursor(true);
      ctx.prompter.waitUntil([this] { return searchResume_ || stopRequested_ || shell_.Quitting(); });
      host_->SetSizingCursor(false);
    } else {
      // Letting messages run after each miss is what allows the stop request to arrive during a
      // long search.
      ctx.prompter.pump();
    }
  }
  // The loop can end right after a miss with the busy cursor still on, so it is put back here for
  // all the ways out.
  ctx.prompter.busy(false);
  host_->SetSizingCursor(false);
  viewer.EndSearchView();
  // Only the search position goes back to the start; the current item stays on the line last found
  // or stepped to.
  navIndex_ = start;
  searching_ = false;
  SetVisible(HdrControl::HaltSrch, false);
  Changed();
}

void THdrForm::EnoughClick() {
  // One button serves two waits: the volume window's flag ends the one in ListRecords, and
  // stopRequested_ ends a search. The next search lowers stopRequested_ itself.
  if (VolumeWindow* volumes = shell_.FromDisplay()) volumes->SetStopRun(true);
  stopRequested_ = true;
  host_->SetSizingCursor(true);
}

void THdrForm::FilePrintItemClick(TFilePrintDialogPort& dialog) {
  AppContext& ctx = Context();
  TFilePrintDialogSetup setup;
  // A single-select list has no selection of its own: it always offers all sheets.
  const bool anySelected = multiSelect_ && SelectedCount() > 0;
  // Without marked lines, or without a current item, the dialog opens with all sheets ticked.
  setup.noSheetsBoxVisible = !anySelected || ItemIndex() < 0;
  setup.allSheetsTicked = setup.noSheetsBoxVisible;
  const TFilePrintDialogResult result = dialog.ShowModal(setup);
  if (!result.ok) return;
  allSheetsChosen_ = result.allSheets;
  std::vector<SheetPtr> sheets;
  if (allSheetsChosen_) {
    for (const auto& item : items_.Items())
      if (item.sheet) sheets.push_back(item.sheet);
  } else if (anySelected) {
    for (const auto& item : SelectedList())
      if (item.sheet) sheets.push_back(item.sheet);
  } else {
    ctx.prompter.Message("No sheets are selected");
    return;
  }
  if (!store_) return;

  // The list and the sheet type make room for the output labels while the files are written.
  struct Restore {
    // The destructor puts the controls back however the writing ends, also when an exception other
    // than the two caught below leaves the method.
    THdrForm& f;
    ~Restore() {
      f.SetVisible(HdrControl::DirPickBox, false);
      f.SetVisible(HdrControl::SheetList, true);
      f.SetVisible(HdrControl::TextIDType, true);
      f.Changed();
    }
  } restore{*this};
  SetVisible(HdrControl::SheetList, false);
  SetVisible(HdrControl::TextIDType, false);
  SetVisible(HdrControl::DirPickBox, true);
  Changed();
  BusyCursor busy(ctx.prompter);
  try {
    PrintSheetsToFile(ctx, *store_, OutputDirectoryOf(result.directory), sheets, this);
  } catch (const EInOutError& e) {
    ctx.prompter.ask(MessageKind::Error, e.what(), Buttons::OK);
  } catch (const EKorvaError& e) {
    ctx.prompter.ask(MessageKind::Error, e.what(), Buttons::OK);
  }
}

std::string THdrForm::SheetListText() const {
  std::vector<std::string> lines;
  lines.reserve(static_cast<size_t>(Count()));
  for (const auto& item : items_.Items()) lines.push_back(item.line);
  return CrLfText(lines);
}

void THdrForm::CopySheetListClick() { Context().prompter.setClipboard(SheetListText()); }

std::vector<std::string> THdrForm::NotesLines() const {
  const std::string rule(54, '=');
  std::vector<std::string> lines{rule, caption_, std::string(54, '-')};
  // Only selected lines are taken, between rules 54 characters wide; with nothing selected the
  // caption stands alone.
  for (int i = 0; i < Count(); ++i)
    if (Selected(i)) lines.push_back(items_.At(i).line);
  lines.push_back(rule);
  return lines;
}

void THdrForm::noteBtnClick() {
  TNoteDialog notes(Context(), store_ ? store_->Directory() : std::string());
  notes.SetLines(NotesLines());
  // If the host answers false, the text goes to the clipboard. It is read back from the dialog
  // object, not built again from the list.
  if (!host_->ShowNotes(notes)) Context().prompter.setClipboard(CrLfText(notes.Lines()));
}

bool THdrForm::ConfirmMarkedSheets() {
  // Two or more marked lines are accepted without a question. With fewer, the user is asked
  // whether to process all, and a No with one line marked leads to a second question about that
  // one.
  bool result = multiSelect_ && SelectedCount() >= 1;
  if (!multiSelect_) {
    // The current line stays marked when the list goes over to multi-select.
    const int current = items_.ItemIndex();
    SetMultiSelect(true);
    if (current >= 0) SetSelected(current, true);
  }
  if (SelectedCount() >= 2) return result;
  Prompter& prompter = Context().prompter;
  switch (prompter.ask(MessageKind::Confirmation, kProcessAll, Buttons::YesNoCancel)) {
    case Answer::Yes:
      // Yes must really mark every line, because ChgDocketClick gathers its sheets through
      // Selected.
      AllBtnClick();
      result = true;
      break;
    case Answer::No:
      if (SelectedCount() == 1 &&
          prompter.ask(MessageKind::Confirmation, kProcessOne, Buttons::YesNoCancel) == Answer::Yes)
        result = true;
      prompter.Message(kMarkSheets);
      break;
    default:
      break;
  }
  return result;
}

void THdrForm::ChgDocketClick() {
  if (!ConfirmMarkedSheets()) return;
  TEditForm form(Context());
  form.SetStore(store_);
  // The mark is the end position of the volume loaded last, as each LoadSheetList replaces it.
  form.SetEndPosition(headerListMark_);
  for (int i = 0; i < Count(); ++i)
    if (Selected(i) && items_.Sheet(i)) form.AddSheet(items_.Sheet(i));
  host_->ShowEditForm(form);
  Changed();
}

// ---- drawing and layout ---------------------------------------------------------------------

int THdrForm::FontPixelHeight(int points, int pixelsPerInch) {
  // As the canvas sizes its fonts, so an item is exactly as high as its text.
  return points * pixelsPerInch / 72;
}

bool THdrForm::FontsItemClick(const Font& chosen) {
  // A size so small that its height rounds down to 0 is refused as well, since the items would
  // have no height. A refusal leaves the font and the item height as they were.
  if (chosen.name.empty() || chosen.size < 1 || FontPixelHeight(chosen.size) < 1) return false;
  // The owner-drawn lines still take their style and colour from their sheet (DrawItem).
  listFont_ = chosen;
  itemHeight_ = FontPixelHeight(chosen.size);
  Changed();
  return true;
}

void THdrForm::SystemErrorStop() {
  if (faultSeen_) return;
  // Raised before the message, because the window may be redrawn while it is up; DrawItem stops at
  // this flag, so a failing line cannot report again.
  faultSeen_ = true;
  Context().prompter.Message(kSystemError);
  shell_.QuitApplication();
}

bool THdrForm::OwnerDrawn() const { return fancy_ && Context().shell.RunMode == kModeBrowse; }

void THdrForm::DrawItem(Canvas& canvas, int i, const Rect& rect, bool selected, int listHeight) {
  // Lines wholly above or below the visible list are skipped before any sheet is looked at.
  if (!fancy_ || Context().shell.RunMode != kModeBrowse || rect.bottom < 0 || rect.top > listHeight ||
      faultSeen_ || Count() == 0)
    return;
  try {
    if (i < 0 || i >= Count()) {
      Context().prompter.ask(MessageKind::Error, std::to_string(i) + " is not a valid sheetlist item",
                             Buttons::OKCancel);
      return;
    }
    const SheetItems::Item& item = items_.At(i);
    // A line without a sheet gets type 0 and status -1, and is drawn with an empty status text.
    const int type = item.sheet ? item.sheet->Body.SheetType() : 0;
    const int status = item.sheet ? item.sheet->Body.Status() : -1;

    Color background = colors::kWhite;
    // A selected line of type 3 gets a black ground, the other types a gray one.
    if (selected) background = type == 3 ? colors::kBlack : colors::kGray;
    canvas.brush = Brush{background, BrushStyle::Solid};
    canvas.FillRect(rect);
    // The facts follow the current item only: in a multi-selection every selected line is drawn
    // selected, and the viewer must keep showing the sheet the user is on.
    if (selected && i == items_.ItemIndex()) ShowSheetFacts(item.sheet);

    Font font = ListFont();
    font.style = SheetStatusStyle(status);
    Color color;
    // A type without a colour of its own takes the colour of the line drawn before it.
    font.color = SheetTypeColor(type, color) ? color : lastTextColor_;
    lastTextColor_ = font.color;
    canvas.font = font;
    canvas.TextOut(rect.left + 2, rect.top, item.line);
    sheetStatus_ = item.sheet ? StatusName(status) : std::string();
  } catch (const EAbort&) {
    throw;
  } catch (const std::exception&) {
    SystemErrorStop();
  }
}

HdrFormLayout THdrForm::Layout(Canvas& measure, int clientWidth, int clientHeight, const Rect& listRect,
                               int countBoxHeight, int allBtnWidth, int browseBtnsLeft, int browseBtnsRight) {
  HdrFormLayout out;
  // With a client height of 400, a list top of 40 and a count box of 20, the list is 336 high and
  // ends at 376; the count box takes 377 to 397. A window too small for this gives 0, not a
  // negative size.
  const int listHeight = std::max(0, clientHeight - listRect.top - countBoxHeight - 4);
  const int width = std::max(0, clientWidth - listRect.left - 4);
  out.list = Rect{listRect.left, listRect.top, listRect.left + width, listRect.top + listHeight};
  out.countBox = Rect{listRect.left, out.list.bottom + 1, listRect.left + width, out.list.bottom + 1 + countBoxHeight};
  listWidth_ = width;
  out.columns = columns_;
  // An empty list needs no columns or button positions, so the last column count is kept and
  // nothing is measured.
  if (Count() == 0) return out;

  measure.font = ListFont();
  const int w = measure.TextWidth(kColumnSample);
  out.allBtnLeft = width - allBtnWidth;
  // The buttons' width is at least 10; a negative right edge also gives 10.
  out.browseBtnsWidth = std::max(10, browseBtnsRight >= 0 ? browseBtnsRight - browseBtnsLeft : 10);
  // Test mode has one column. Otherwise, a sample 50 wide in a client of 500 gives 500 / 200 = 2
  // columns, while a client of 400 is not more than 8 times the sample and gives 0.
  if (Context().shell.RunMode == kModeTest)
    columns_ = 1;
  else if (w > 0 && 8 * w < clientWidth)
    columns_ = clientWidth / (4 * w);
  else
    columns_ = 0;
  out.columns = columns_;
  return out;
}

}  // namespace korva
