/*
 * Runs the main window's logic without any widgets: it keeps control states, panel geometry and
 * run mode, and reaches real windows through a host object. Command keywords and clicks go through
 * EnterMode, which sets the mode and the controls that suit it. The FROM and TO stores live in the
 * shared shell state, and windows that list a store must let go of it before it is released.
 * LeaveSplash turns from the splash to work and ends in ArrangeForMode, which may start the run.
 * The Add New Filing run borrows the TO store, then reads it again from its files.
 */
#include "shell/Main.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>

#include "copy/Edoppels.h"
#include "copy/Fromcode.h"
#include "copy/Idverify.h"
#include "copy/Verifier.h"
#include "editing/Delvol.h"
#include "export/myPrintr.h"
#include "import/Addsheet.h"
#include "platform/CodePage.h"
#include "platform/Convert.h"
#include "platform/DosFs.h"
#include "platform/Errors.h"
#include "platform/Intl.h"
#include "platform/PathText.h"
#include "platform/Prompter.h"
#include "platform/ScopeExit.h"
#include "platform/Settings.h"
#include "platform/StoreLock.h"
#include "presentation/Browser.h"
#include "presentation/Headinfo.h"
#include "presentation/Weird.h"
#include "search/Findstore.h"
#include "selection/Gethdrs.h"
#include "selection/Selsheet.h"
#include "selection/Setdates.h"
#include "selection/Setstats.h"
#include "selection/Settypes.h"
#include "selection/Showsels.h"
#include "selection/Whenunit.h"
#include "desk/AppContext.h"
#include "shell/Dotarget.h"
#include "store/Cluster.h"
#include "store/Fields.h"
#include "copy/Runs.h"

namespace korva {

namespace {

constexpr Color kPurple = colors::kPurple;
constexpr size_t kKeywordLimit = 80;  // a command parameter is compared in its first 80 characters

// The order matters: ModeGrpClick hands the clicked position straight to EnterMode as the mode
// number. GuruOn and GuruOff also count on there being seven names here.
const char* const kModeNames[] = {"Browse", "Copy", "Add New Filing", "Verify",
                                  "Scan Updates", "Database", "HTML"};

std::string Upper(const std::string& text) { return UpperCaseAZ(text); }

// Moves r so that its top-left corner is (left, top), keeping its size.
void MoveRect(Rect& r, int left, int top) {
  // Both sizes are taken before any edge moves, because they are worked out from the edges that
  // are about to change.
  const int w = r.Width(), h = r.Height();
  r.left = left;
  r.top = top;
  r.right = left + w;
  r.bottom = top + h;
}
void SetLeft(Rect& r, int left) { MoveRect(r, left, r.top); }
void SetTop(Rect& r, int top) { MoveRect(r, r.left, top); }

}  // namespace

// ---- creation -------------------------------------------------------------------------------

std::unique_ptr<TverifyW> TMainWindowHost::MakeVerifyWindow(AppContext&) { return nullptr; }

// The base host has no windows to offer, so its makers return none. TMainWindow passes that answer
// on unchanged, and whoever asks for a window must be ready for none.
std::unique_ptr<TTimeScanner> TMainWindowHost::MakeTimeScanner(AppContext&, TDatePickerPort&) { return nullptr; }

std::unique_ptr<TCopyErrorsHost> TMainWindowHost::MakeCopyErrorsWindow(TCopyErrors&) { return nullptr; }

TMainWindow::TMainWindow(AppContext& ctx, ProgramFile program)
    : ctx_(ctx), host_(&defaultHost_), program_(std::move(program)) {
  // The upper-case path makes the directory test below ignore case. In C:\WINBETA\X.EXE the name
  // fills positions 3 to 9, so a path needs at least 10 characters to match.
  programUpper_ = Upper(program_.path);
  versionDate_ = "Version date: " + ctx_.intl.FormatDate("mmmmm d, yyyy", program_.date);

  // A program kept in a directory WINBETA at the root of a drive is the test program.
  const bool beta = programUpper_.size() >= 10 && programUpper_.compare(3, 7, "WINBETA") == 0;
  // The two icons exclude each other: one test decides which of them shows.
  ShowControl(MainControl::TestrIco, beta);
  ShowControl(MainControl::KorvaIco, !beta);
  const char drive = DosFs::DriveLetter(program_.path);
  color_ = (drive == 'D' || drive == 'E') ? colors::kAqua : colors::kNavy;

  for (size_t i = 0; i < std::size(kModeNames); ++i) modeItems_.push_back(kModeNames[i]);
  const char* const menu[] = {"&Browse", "&Copy", "Add New Filing", "&Verify", "Scan&When",
                              "Database", "HTMLprint", "Copy Multiple"};
  for (size_t i = 0; i < modeMenu_.size(); ++i) modeMenu_[i].caption = menu[i];

  // Design-time states of the controls.
  MutableControl(MainControl::From).hint = "Choose the main input file (..PRIME)";
  MutableControl(MainControl::To).hint = "Copy to this file group";
  MutableControl(MainControl::ShowTarget).hint = "Read the Prime output file.";
  MutableControl(MainControl::All).hint = "Highlight all tariff volumes.";
  MutableControl(MainControl::UseSubdirs).hint = "Separate pipeline companies by Company ID";
  MutableControl(MainControl::Go).caption = "&Go";
  MutableControl(MainControl::Go).hint = "Process the selected sheets";
  MutableControl(MainControl::Quit).caption = "Quit  ";
  MutableControl(MainControl::Quit).hint = "Finished; Return to Windows";
  MutableControl(MainControl::Panel).hint = "Click and Drag to move panel";
  MutableControl(MainControl::VBtn).hint = "Flip control panel to vertical";
  MutableControl(MainControl::HBtn).hint = "Flip control panel to horizontal";
  MutableControl(MainControl::ByStatus).hint = "Select tariff sheets according to status, e.g. Effective.";
  MutableControl(MainControl::ByDate).hint = "Select tariff sheets according to filing date, etc.";
  MutableControl(MainControl::ByDocket).hint = "Select tariff sheets for a set of dockets.";
  MutableControl(MainControl::ByType).hint = "Select tariff sheets according to type,e.g. rate sheets.";
  MutableControl(MainControl::BySheet).hint = "Restrict selection to a range of Sheet Numbers";
  MutableControl(MainControl::ExtBtn).hint = "Esoteric selectors. Page orientation and subject-to-refund";
  MutableControl(MainControl::ShowSelBtn).hint = "Show selection criteria in effect.";
  MutableControl(MainControl::ExtPanel).hint = "Select only sheets that are..";
  MutableControl(MainControl::Picture1).hint = "We wish you a Merry Christmas";
  MutableControl(MainControl::Picture2).hint = "..and a Happy New Year";
  ShowControl(MainControl::Panel, false);  // until the splash ends
  ShowControl(MainControl::VBtn, false);
  ShowControl(MainControl::HBtn, false);
  ShowControl(MainControl::BirdButton, false);
  ShowControl(MainControl::ExtPanel, false);
  ShowControl(MainControl::Picture1, false);
  ShowControl(MainControl::Picture2, false);
  // The docket box starts disabled; ClearDocketSelection enables it.
  EnableControl(MainControl::ByDocket, false);
  // All four boxes start ticked, so neither orientation nor refund status narrows the selection as
  // the panel shows it.
  for (MainControl c : {MainControl::XPortrait, MainControl::XLandscape, MainControl::RefYes,
                        MainControl::RefNo})
    MutableControl(c).checked = true;
  hint_ = kMainHint;

  // The context is passed in from outside, so these fields are set here and not taken as they
  // come. ResetControlPanel comes last because it reads the run mode and the FROM state from the
  // same context.
  ctx_.shell.SplashTicks = 0;
  ctx_.criteria.SelectedDockets.clear();
  ctx_.shell.GoOnStart = false;
  ResetControlPanel();
}

TMainWindow::~TMainWindow() {
  // The windows refer to the stores; they go first. The filing window refers to the sheet list.
  if (addSheets_) {
    host_->AddSheetsReleased();
    addSheets_.reset();
  }
  // This goes through the release method and not a plain reset, so that the host hears of it while
  // the object still exists.
  ReleaseHdrInfo();
  sheetDisplay_.reset();
  fromDisplay_.reset();
  hdrForm_.reset();
}

// Passing null goes back to the built-in default host, so host_ always points at something and the
// calls through it need no check.
void TMainWindow::SetHost(TMainWindowHost* host) { host_ = host ? host : &defaultHost_; }

void TMainWindow::Changed() { host_->StateChanged(); }

// Each window is announced to the host as soon as it is made. FormCreate runs last, when both
// windows exist and the host knows them. The parameters are kept because PrepareAddRun looks for
// the verifier's directory in them later.
void TMainWindow::Start(const std::vector<std::string>& params) {
  params_ = params;
  hdrForm_ = std::make_unique<THdrForm>(*this);
  host_->HdrFormCreated(*hdrForm_);
  fromDisplay_ = std::make_unique<TFromDisplay>(*this);
  host_->FromDisplayCreated(*fromDisplay_);
  fromDisplay_->FormCreate(params);
  Changed();
}

// A header window that is no longer shown is thrown away and made anew, so the caller gets either
// the one on view or a fresh one. A reference kept from an earlier call may therefore be dead.
THdrInfo& TMainWindow::EnsureHdrInfo() {
  if (hdrInfo_ && !hdrInfo_->Shown()) ReleaseHdrInfo();
  if (!hdrInfo_) {
    hdrInfo_ = std::make_unique<THdrInfo>(*this);
    host_->HdrInfoCreated(*hdrInfo_);
  }
  return *hdrInfo_;
}

// The order is hide, tell the host, destroy: the host can still let go of an object that exists.
// Calling it with no window does nothing.
void TMainWindow::ReleaseHdrInfo() {
  if (!hdrInfo_) return;
  hdrInfo_->SetShown(false);
  host_->HdrInfoReleased();
  hdrInfo_.reset();
}

// Unlike the header window, this one is made once and kept until the main window goes, so the
// reference stays good between calls.
TSheetDisplay& TMainWindow::EnsureSheetDisplay() {
  if (!sheetDisplay_) {
    sheetDisplay_ = std::make_unique<TSheetDisplay>(*this);
    host_->SheetDisplayCreated(*sheetDisplay_);
  }
  return *sheetDisplay_;
}

TFileCluster* TMainWindow::SheetListStore() { return hdrForm_ ? hdrForm_->Store() : nullptr; }

void TMainWindow::SetSheetListStore(TFileCluster* store) {
  if (hdrForm_) hdrForm_->SetStore(store);
}

void TMainWindow::ShowStoreSearch() {
  if (!storeSearch_) {
    storeSearch_ = std::make_unique<TFindInStore>(*this);
    host_->StoreSearchCreated(*storeSearch_);
  }
  host_->ShowStoreSearch();
}

// ---- command keywords -----------------------------------------------------------------------

void TMainWindow::ParseCommandLine(const std::vector<std::string>& params) {
  ShellState& shell = ctx_.shell;
  bool stop = false;
  // PickUpParameter compares against this copy, so it must be ready before the loop starts.
  guruKeyword_ = Upper(GuruKeyword());
  // Parameters are taken from left to right, and later ones see what earlier ones did. Only a bad
  // number after ID sets stop, and then the rest of the line is skipped, a GO included.
  for (size_t i = 0; i < params.size() && !stop; ++i) PickUpParameter(params, i, stop);

  // ADD wins over REPLACE, whichever of them came first on the command line.
  if (shell.AddToExisting) shell.ReplaceExisting = false;
  // Horizontal is the default. The constructor hides HBtn, so HBtnClick runs here unless VERTICAL
  // has shown that button; in that case VBtn stays hidden, which LayoutPanel takes as vertical.
  if (!IsVisible(MainControl::HBtn)) HBtnClick();
  // An unattended scan for which no ID was given has nothing marked, so it takes all volumes.
  if (shell.GoOnStart && shell.RunMode == kModeScanUpdates && !idGiven_) shell.SelectAllVolumes = true;
  MutableControl(MainControl::UseSubdirs).checked = shell.SplitByCompany;
  PanelToBottom(1);
  Changed();
}

// Handles one parameter. Since a value is looked at again as a keyword in the next round, TO
// followed by COPY names a directory and then also enters Copy mode. The order of keywords counts
// too: ID needs a FROM before it, and TO looks at the mode set so far.
void TMainWindow::PickUpParameter(const std::vector<std::string>& params, size_t i, bool& stop) {
  ShellState& shell = ctx_.shell;
  std::string key = Upper(params[i]);
  if (key.size() > kKeywordLimit) key.resize(kKeywordLimit);
  // A keyword that takes a value reads the next parameter; the loop still looks at that one.
  const std::string value = i + 1 < params.size() ? params[i + 1] : std::string();
  // Only FROM and TO look this far ahead, to see whether UNZIP follows their directory.
  const std::string next = i + 2 < params.size() ? params[i + 2] : std::string();

  if (key == "BROWSE") {
    // Browse given on the command line also hides the mode group. EnterMode has already laid out
    // the panel with the group in it, so the layout is done once more.
    EnterMode(kModeBrowse);
    ShowControl(MainControl::ModeGrp, false);
    LayoutPanel();
  } else if (key == "VERIFY") {
    EnterMode(kModeVerify);
  } else if (key == "COPY") {
    EnterMode(kModeCopy);
  } else if (key == "WHEN") {
    EnterMode(kModeScanUpdates);
  } else if (key == "TEST") {
    EnterMode(kModeTest);
  } else if (key == "FROM") {
    FromKeyword(value, next);
  } else if (key == "TO") {
    ToKeyword(value, next);
  } else if (key == "ADD") {
    shell.AddToExisting = true;
  } else if (key == "SPLIT") {
    shell.SplitByCompany = true;
  } else if (key == "ALL") {
    shell.SelectAllVolumes = true;
  } else if (key == "REPLACE") {
    shell.ReplaceExisting = true;
  } else if (key == "ADDFROM") {
    EnterMode(kModeAddNewFiling);
    shell.AddFromDirectory = WithSeparator(ctx_.fs.Canonical(value));
  } else if (key == "DATA") {
    EnterMode(kModeDatabase);
  } else if (key == "HTML") {
    EnterMode(kModeHtml);
  } else if (key == "HTMLTO") {
    shell.HtmlOutDirectory = WithSeparator(ctx_.fs.Canonical(value));
  } else if (key == "VERTICAL") {
    verticalKeyword_ = true;
    ShowControl(MainControl::HBtn, true);
  } else if (key == "CURRENT" || key == "EFFECTIVE" || key == "PENDING") {
    // EnterMode switches the status selection off for Browse, Copy and Verify, so a status keyword
    // belongs after the mode keyword.
    ctx_.criteria.SelectStatuses(key == "CURRENT"     ? kStatusSetCurrent
                                 : key == "EFFECTIVE" ? kStatusSetEffective
                                                      : kStatusSetPending);
    MutableControl(MainControl::ByStatus).checked = true;
  } else if (key == "ID") {
    // Noted even when no volume gets marked, so that ParseCommandLine does not widen the scan to
    // all volumes.
    idGiven_ = true;
    if (!IdKeyword(value)) stop = true;
  } else if (key == "GO") {
    shell.GoOnStart = true;
  } else if (key == guruKeyword_) {
    GuruOn();
  }
}

void TMainWindow::FromKeyword(const std::string& value, const std::string& next) {
  ShellState& shell = ctx_.shell;
  std::string dir = ctx_.fs.Canonical(value);
  // p: where the last directory name's "ZIP" would start (0-based).
  long p;
  if (EndsInSeparator(dir)) {
    p = static_cast<long>(dir.size()) - 5;
  } else {
    p = static_cast<long>(dir.size()) - 4;
    dir += '\\';
  }
  shell.FromDirText = dir;
  shell.FromDirectory = dir;
  const std::string up = Upper(dir);
  if (p >= 0 && up.compare(static_cast<size_t>(p), 3, "ZIP") == 0 &&
      (up[static_cast<size_t>(p) + 3] == '1' || up[static_cast<size_t>(p) + 3] == '2') &&
      !shell.GuruMode) {
    // A generation directory ZIP1 or ZIP2 was named: the newer of the two is taken. Where the
    // parent does not hold both, the directory stays as given, so the store named is opened.
    std::string parent = dir.substr(0, static_cast<size_t>(p));
    // A copy is handed over because PickNewerZipSet changes its argument; parent keeps the
    // directory above the generations.
    std::string picked = parent;
    if (PickNewerZipSet(picked)) {
      shell.FromDirText = picked;
      shell.FromDirectory = parent;
    }
  }
  // The file name carries the choice on: OpenFromStore treats a name that starts with Z as zipped,
  // and any other as plain.
  const std::string name = shell.FromDirText + (Upper(next) == "UNZIP" ? "Prime" : "ZPrime");
  OpenFromStore(name);
}

// This only records where the TO store is. It is opened later, by LeaveSplash or by PrepareAddRun.
// Because the mode decides between the plain and the zipped name, ADDFROM has to come before TO to
// have its effect here.
void TMainWindow::ToKeyword(const std::string& value, const std::string& next) {
  ShellState& shell = ctx_.shell;
  shell.ToDirectory = WithSeparator(ctx_.fs.Canonical(value));
  const bool plain = shell.RunMode == kModeAddNewFiling || Upper(next) == "UNZIP";
  shell.ToPath = shell.ToDirectory + (plain ? "PRIME" : "ZPRIME");
}

// Marks the volumes of a comma-separated list of company numbers: 12,34 marks 12 and then 34, and
// a comma at the very end adds no empty part. Without listed FROM volumes it does nothing and
// still returns true. A part that is no number gives a message and false, while the numbers before
// it stay marked.
bool TMainWindow::IdKeyword(const std::string& value) {
  if (!ctx_.shell.FromOpened || !fromDisplay_ || !fromDisplay_->HasVolumes()) return true;
  ctx_.shell.SelectAllVolumes = false;
  std::string text = value;
  while (!text.empty()) {
    size_t comma = text.find(',');
    std::string part = text.substr(0, comma);
    text = comma == std::string::npos ? std::string() : text.substr(comma + 1);
    int number;
    if (!TryStrToInt(part, number)) {
      ctx_.prompter.Message("'" + part + "' is not a valid integer value");
      return false;
    }
    fromDisplay_->MarkCompanyNumber(number);
  }
  return true;
}

// ---- stores ---------------------------------------------------------------------------------

bool TMainWindow::PickNewerZipSet(std::string& dir) {
  // dir is an in-out argument: it gets its closing separator in any case, and the name of the
  // newer generation only when the result is true. Both ZIPHDR files must exist for that.
  dir = WithSeparator(dir);
  const char drive = DosFs::DriveLetter(dir);
  if (drive < 'L') return false;  // also no drive at all
  const std::string zip1 = dir + "ZIP1\\ZIPHDR";
  const std::string zip2 = dir + "ZIP2\\ZIPHDR";
  DosFs& fs = ctx_.fs;
  try {
    if (!fs.FileExists(zip1) || !fs.FileExists(zip2)) return false;
    const uint32_t stamp1 = fs.FileDateStamp(zip1);
    const uint32_t stamp2 = fs.FileDateStamp(zip2);
    // With equal stamps ZIP1 is taken.
    dir += stamp1 < stamp2 ? "ZIP2\\" : "ZIP1\\";
  } catch (const EInOutError&) {
    // A file that cannot be read counts as no choice, so the caller goes on with the directory it
    // had.
    return false;
  }
  return true;
}

// Replaces the FROM store by the one called name and lists its volumes. The old store is released
// before the new one is tried, so after a failure there is no FROM store at all and FromOpened is
// false.
bool TMainWindow::OpenFromStore(std::string name) {
  ShellState& shell = ctx_.shell;
  std::string dir = DirectoryPart(name);
  const std::string file = Upper(FilePart(name));
  shell.FromDirectory = dir;
  // A path without a file name counts as zipped, as does any name starting with Z.
  shell.FromZipped = file.empty() || file[0] == 'Z';
  const char drive = DosFs::DriveLetter(dir);
  if (shell.FromZipped && (drive == 'L' || drive == 'O' || drive == 'P')) {
    const std::string up = Upper(dir);
    const size_t L = up.size();
    // The last directory name is ZIP1 or ZIP2: the newer generation beside it is looked for.
    if (L >= 6 && up.compare(L - 6, 4, "\\ZIP") == 0 && (up[L - 2] == '1' || up[L - 2] == '2') &&
        EndsInSeparator(up) && !shell.GuruMode)
      dir.erase(L - 5, 5);
    shell.FromDirectory = dir;
    // Only a successful pick changes name. Otherwise the store is opened under the name that was
    // given.
    if (PickNewerZipSet(dir)) name = dir + "ZPRIME";
  }

  // The volume list is emptied while the old store still exists, since its lines belong to that
  // store.
  if (fromDisplay_) fromDisplay_->ClearList();
  // Sheets listed from the store being released refer to it: the windows let go of them first.
  if (hdrForm_ && shell.FromStore && hdrForm_->Store() == shell.FromStore.get()) {
    hdrForm_->ForgetStore();
    hdrForm_->ClearSheetList();
    if (sheetDisplay_) sheetDisplay_->ClearViewer();
  }
  if (fromDisplay_ && fromDisplay_->ListedStore() == shell.FromStore.get())
    fromDisplay_->SetListedStore(nullptr);
  shell.FromStore.reset();
  shell.FromOpened = false;

  // The new store stays in a local until Open succeeds, so a failed one is dropped on return and
  // never reaches the shell state.
  auto store = std::make_unique<TFileCluster>(ctx_, shell.FromZipped);
  // This is set before Open because the volume lines take their form when they are read.
  store->SetGuruLines(shell.GuruMode);
  const bool ok = store->Open(name, false);
  if (ok) {
    // The store moves into the shell first, because ShowFromVolumes loads the list from there.
    shell.FromStore = std::move(store);
    ShowFromVolumes(name);
  } else if (fromDisplay_) {
    fromDisplay_->SetListedStore(nullptr);
  }
  shell.FromOpened = ok;
  Changed();
  return ok;
}

// Makes a new TO store for ToPath and opens it for writing. On false there is no TO store left,
// the earlier one included, so callers can go by ToStore alone.
bool TMainWindow::OpenToStore() {
  ShellState& shell = ctx_.shell;
  if (fromDisplay_ && shell.ToStore && fromDisplay_->ListedStore() == shell.ToStore.get())
    fromDisplay_->ClearList();
  // A replacement the TO store was opened to build (REPLACE) goes over to the store object made
  // now: opened again on the same store, it goes on with it instead of dropping it.
  std::unique_ptr<TFileCluster> previous = std::move(shell.ToStore);
  // From here on the earlier store belongs to the local pointer and ends with it, whichever way
  // the method returns.
  shell.ToDirectory = DirectoryPart(shell.ToPath);
  const std::string file = Upper(FilePart(shell.ToPath));
  bool compressed;
  // A bare directory gets the zipped store name. PRIME and ZPRIME are the only file names
  // accepted, and they decide whether the store is compressed.
  if (file.empty()) {
    shell.ToPath = shell.ToDirectory + "ZPRIME";
    compressed = true;
  } else if (file == "PRIME") {
    compressed = false;
  } else if (file == "ZPRIME") {
    compressed = true;
  } else {
    return false;
  }
  shell.ToStore = std::make_unique<TFileCluster>(ctx_, compressed);
  // The pending replacement must change hands while the old object is still there, and the old
  // object goes before the new one opens.
  if (previous) shell.ToStore->AdoptReplacement(*previous);
  previous.reset();
  if (shell.SplitByCompany) {
    // When companies are split, the directory named here becomes the base directory of the store.
    shell.ToStore->SetBaseDirectory(shell.ToDirectory);
    EnableControl(MainControl::Go, true);
  }
  const char drive = DosFs::DriveLetter(shell.ToPath);
  bool ok;
  try {
    if (drive != 0 && drive < 'L')
      ok = shell.ToStore->Open(shell.ToPath, true, TakeExistingStore(shell));
    else
      ok = CheckToPathSafe(shell.ToPath);
  } catch (const EStoreBusy& e) {
    // A new store's files are made under its writer lock, which another writer holds.
    ctx_.prompter.ask(MessageKind::Error, e.what(), Buttons::OK);
    ok = false;
  }
  if (ok) {
    EnableControl(MainControl::Go, true);
    EnableControl(MainControl::ShowTarget, true);
  } else {
    // A store that did not open is not kept, so a non-null ToStore means one that can be used.
    shell.ToStore.reset();
  }
  // Looked up after Open, which may just have made the files. EnterMode enables Go in Copy mode by
  // this flag.
  shell.ToFileFound = ctx_.fs.FileExists(shell.ToPath);
  Changed();
  return ok;
}

// Paths with a drive letter from L on, or with none, come through here. L:\KORVA\ZIP1\ZPRIME has
// KORVA\ZIP at positions 3 to 11, hence the minimum length of 12; such a path is refused with a
// message unless guru mode is on.
bool TMainWindow::CheckToPathSafe(const std::string& name) {
  ShellState& shell = ctx_.shell;
  if (!shell.GuruMode && name.size() >= 12 && Upper(name).compare(3, 9, "KORVA\\ZIP") == 0) {
    ctx_.prompter.Message(kNotSafe);
    return false;
  }
  if (!shell.ToStore) return false;
  return shell.ToStore->Open(name, true, TakeExistingStore(shell));
}

// Lists the store that belongs to the mode in the volume window: the TO store for Add New Filing,
// otherwise the FROM store. A FROM list that already has volumes is left alone, so its marks are
// not lost by a second call.
void TMainWindow::ShowFromVolumes(const std::string& title) {
  if (!fromDisplay_) return;
  ShellState& shell = ctx_.shell;
  if (shell.RunMode == kModeAddNewFiling) {
    if (shell.ToStore) fromDisplay_->LoadVolumes(shell.ToStore.get());
    // This does not run in circles: LeaveSplash ends in ArrangeForMode, which calls back here only
    // in the other modes.
    LeaveSplash();
  } else if (shell.FromStore && !fromDisplay_->HasVolumes()) {
    fromDisplay_->LoadVolumes(shell.FromStore.get());
    shell.FromOpened = true;
  }
  fromDisplay_->SetCaption(ShownPathText(title) + "  Tariff Volumes");
  EnableControl(MainControl::Go, true);
  // With a FROM store open the button is locked; ChangeClick unlocks it again.
  EnableControl(MainControl::From, !shell.FromOpened);
  ShowControl(MainControl::Change, true);
  modeMenuVisible_ = true;
  Changed();
}

// Returns whether a FROM store is open, not whether one was chosen. Cancel at the first dialog
// keeps the store that was open and returns true for it; Cancel after a failed choice returns
// false, as OpenFromStore has already released the old one.
bool TMainWindow::FromClick() {
  ShellState& shell = ctx_.shell;
  std::string start = shell.FromDirText.empty() ? ctx_.fs.DirectoryOf(0) : shell.FromDirText;
  // The result does not matter here: start is either moved to the newer generation or stays, with
  // a closing separator.
  PickNewerZipSet(start);
  FileDialogRequest request;
  request.title = kFromDialogTitle;
  request.initialDir = start;
  request.fileName = kStoreFileName;
  request.filter = kStoreFilter;
  lastDialogTitle_ = request.title;
  bool ok = false;
  // The dialog comes back until a store opens or the user cancels.
  for (;;) {
    std::optional<std::string> chosen = ctx_.prompter.chooseFile(request);
    if (!chosen) break;
    ok = OpenFromStore(ctx_.fs.Canonical(*chosen));
    if (ok) break;
  }
  if (ok) {
    // OpenFromStore clears the sheet windows only when they show the store it releases. A store
    // chosen by hand clears them whatever they show.
    if (hdrForm_) {
      hdrForm_->ForgetStore();
      hdrForm_->ClearSheetList();
    }
    if (sheetDisplay_) sheetDisplay_->ClearViewer();
    ReleaseHdrInfo();
  }
  Changed();
  return shell.FromOpened;
}

bool TMainWindow::ToClick() {
  ShellState& shell = ctx_.shell;
  FileDialogRequest request;
  // The TO store may be a new one: the dialog can name a file (and make a directory) that does
  // not exist yet, without asking to replace one that does.
  request.save = true;
  request.overwritePrompt = false;
  request.title = kToDialogTitle;
  request.initialDir = shell.ToDirectory;
  request.fileName = kStoreFileName;
  request.filter = kStoreFilter;
  // Add New Filing starts on the second entry of the filter list, other modes on the first.
  request.filterIndex = shell.RunMode == kModeAddNewFiling ? 2 : 1;
  lastDialogTitle_ = request.title;
  for (;;) {
    std::optional<std::string> chosen = ctx_.prompter.chooseFile(request);
    if (!chosen) {
      // Cancel gives up the TO store as well. The volume window must stop listing it before it is
      // released.
      if (fromDisplay_ && shell.ToStore && fromDisplay_->ListedStore() == shell.ToStore.get())
        fromDisplay_->ClearList();
      shell.ToStore.reset();
      break;
    }
    std::string path = ctx_.fs.Canonical(*chosen);
    if (shell.RunMode == kModeAddNewFiling) {
      // A filing goes into a plain store: ".ZPRIME" loses its Z.
      size_t at = Upper(path).find(".ZPRIME");
      if (at != std::string::npos) path.erase(at + 1, 1);
    }
    shell.ToPath = path;
    // A choice that does not open brings the dialog up again.
    if (OpenToStore()) break;
  }
  Changed();
  return shell.ToStore != nullptr;
}

// ---- modes ----------------------------------------------------------------------------------

void TMainWindow::ResetControlPanel() {
  // Puts the controls into the common state that each mode then adjusts. EnterMode therefore sets
  // RunMode before calling this, since the mode index and menu tick follow it, and makes its own
  // changes afterwards, since they would be overwritten otherwise.
  ShellState& shell = ctx_.shell;
  EnableControl(MainControl::From, !shell.FromOpened);
  ShowControl(MainControl::From, true);
  ShowControl(MainControl::Change, true);
  ShowControl(MainControl::All, true);
  ShowControl(MainControl::Selectors, true);
  ShowControl(MainControl::To, false);
  ShowControl(MainControl::ShowTarget, false);
  ShowControl(MainControl::Go, true);
  MutableControl(MainControl::Go).hint = "Read in the selected sheets";
  ShowControl(MainControl::UseSubdirs, false);
  if (modeIndex_ != shell.RunMode) modeIndex_ = shell.RunMode;
  UpdateModeMenu();
}

void TMainWindow::UpdateModeMenu() {
  // All ticks go first so that at most one remains. The Test and Delete modes have no entry in
  // this menu and leave it without a tick.
  for (auto& item : modeMenu_) item.checked = false;
  switch (ctx_.shell.RunMode) {
    case kModeBrowse: modeMenu_[size_t(ModeMenuItem::Browse)].checked = true; break;
    case kModeCopy: modeMenu_[size_t(ModeMenuItem::Copy)].checked = true; break;
    case kModeAddNewFiling: modeMenu_[size_t(ModeMenuItem::AddNewFiling)].checked = true; break;
    case kModeVerify: modeMenu_[size_t(ModeMenuItem::Verify)].checked = true; break;
    case kModeScanUpdates: modeMenu_[size_t(ModeMenuItem::ScanWhen)].checked = true; break;
    case kModeDatabase: modeMenu_[size_t(ModeMenuItem::Database)].checked = true; break;
    case kModeHtml: modeMenu_[size_t(ModeMenuItem::HtmlPrint)].checked = true; break;
    default: break;
  }
}

// The one place that changes the run mode. Each case sets RunMode, resets the panel and then
// shows, hides or enables what differs, and the panel is laid out at the end. An unknown mode
// returns at once and changes nothing.
void TMainWindow::EnterMode(int mode) {
  ShellState& shell = ctx_.shell;
  SelectionCriteria& criteria = ctx_.criteria;
  switch (mode) {
    case kModeBrowse:
      shell.RunMode = kModeBrowse;
      ResetControlPanel();
      EnableControl(MainControl::Go, shell.FromOpened);
      EnableControl(MainControl::ByDocket, false);
      criteria.StatusSelectionActive = false;
      break;
    case kModeCopy:
      shell.RunMode = kModeCopy;
      ResetControlPanel();
      // Go depends on the TO file here and not on the FROM store as in Browse.
      EnableControl(MainControl::Go, shell.ToFileFound);
      ShowControl(MainControl::To, true);
      ShowControl(MainControl::ShowTarget, true);
      ShowControl(MainControl::UseSubdirs, true);
      EnableControl(MainControl::ByDocket, false);
      criteria.StatusSelectionActive = false;
      CopyLayout();
      break;
    case kModeAddNewFiling:
      shell.RunMode = kModeAddNewFiling;
      GuruOn();
      ResetControlPanel();
      EnableControl(MainControl::Go, false);
      ShowControl(MainControl::To, true);
      ShowControl(MainControl::ShowTarget, true);
      ShowControl(MainControl::From, false);
      ShowControl(MainControl::Change, false);
      ShowControl(MainControl::All, false);
      ShowControl(MainControl::Selectors, false);
      if (fromDisplay_) fromDisplay_->ClearList();
      // Only the flag is cleared; the FROM store object stays. When ShowFromVolumes later runs in
      // another mode and finds the list empty, it loads that store again and sets the flag.
      shell.FromOpened = false;
      if (hdrForm_) hdrForm_->GoPlain();
      break;
    case kModeVerify:
      shell.RunMode = kModeVerify;
      ResetControlPanel();
      EnableControl(MainControl::Go, shell.FromOpened);
      EnableControl(MainControl::ByDocket, false);
      criteria.StatusSelectionActive = false;
      break;
    case kModeScanUpdates:
      shell.RunMode = kModeScanUpdates;
      ResetControlPanel();
      ShowControl(MainControl::Selectors, false);
      EnableControl(MainControl::Go, shell.FromOpened);
      break;
    case kModeDatabase:
      shell.RunMode = kModeDatabase;
      ResetControlPanel();
      break;
    case kModeHtml:
      shell.RunMode = kModeHtml;
      ResetControlPanel();
      break;
    case kModeTest:
      shell.RunMode = kModeTest;
      GuruOn();
      ResetControlPanel();
      EnableControl(MainControl::Go, shell.FromOpened);
      break;
    case kModeDeleteVolumes:
    case kModeDeleteSheets: {
      // A provisional value: the reset below needs a mode, and the answer to the question settles
      // which of the two Delete modes it is.
      shell.RunMode = kModeDeleteVolumes;
      ResetControlPanel();
      std::optional<bool> entire = host_->AskDeleteKind();
      // An empty answer means that the host could show no dialog, which is different from a No. In
      // the fallback question Yes stands for entire volumes and No for selected sheets.
      if (!entire) {
        // No window to show the "Delete?" dialog in: the same question with Yes and No.
        entire = ctx_.prompter.ask(MessageKind::Confirmation, TDelVolume::kText, Buttons::YesNo) == Answer::Yes;
      }
      if (TDelVolume::ModeFor(*entire ? TDelVolume::Result::EntireVolumes : TDelVolume::Result::SelectedSheets) ==
          kModeDeleteVolumes) {
        shell.RunMode = kModeDeleteVolumes;
        MutableControl(MainControl::Go).hint = "delete marked company tariff volumes";
        ShowControl(MainControl::Selectors, false);
      } else {
        // Deleting sheets needs the selectors to say which ones, so they are shown here and hidden
        // when entire volumes go.
        shell.RunMode = kModeDeleteSheets;
        MutableControl(MainControl::Go).hint = "delete sheets from marked company tariff volumes";
        ShowControl(MainControl::Selectors, true);
      }
      // The mode group has a single Delete entry for both kinds, so its index is the same
      // whichever was chosen.
      modeIndex_ = kModeDeleteVolumes;
      EnableControl(MainControl::Go, shell.FromOpened);
      break;
    }
    default:
      return;
  }
  // The mode shows or hides the selectors: the panel closes up around what it now holds.
  LayoutPanel();
}

void TMainWindow::ModeGrpClick(int index) {
  // Positions up to Delete are mode numbers. The sheet variant is ignored, because it is reached
  // only through the question in EnterMode. Anything else, such as -1 for no choice, hides To,
  // Show Target and Go and asks for a mode.
  if (index >= 0 && index <= kModeDeleteVolumes) {
    EnterMode(index);
    return;
  }
  if (index == kModeDeleteSheets) return;
  ShowControl(MainControl::To, false);
  ShowControl(MainControl::ShowTarget, false);
  ShowControl(MainControl::Go, false);
  Changed();
  ctx_.prompter.Message(kNoModeChosen);
}

void TMainWindow::ModeMenuClick(ModeMenuItem item) {
  switch (item) {
    case ModeMenuItem::Browse: EnterMode(kModeBrowse); break;
    case ModeMenuItem::Copy: EnterMode(kModeCopy); break;
    case ModeMenuItem::AddNewFiling: EnterMode(kModeAddNewFiling); break;
    case ModeMenuItem::Verify: EnterMode(kModeVerify); break;
    case ModeMenuItem::ScanWhen: EnterMode(kModeScanUpdates); break;
    case ModeMenuItem::Database: EnterMode(kModeDatabase); break;
    case ModeMenuItem::HtmlPrint: break;  // only ticked by HTML mode
    // This entry leads to the same mode as Copy, so the tick appears at Copy.
    case ModeMenuItem::CopyMultiple: EnterMode(kModeCopy); break;
    case ModeMenuItem::kCount: break;
  }
}

// The volume lines of the stores the shell lists follow guru mode from their next reading.
void TMainWindow::SetGuruMode(bool on) {
  ctx_.shell.GuruMode = on;
  // The store listed after an Add New Filing run is separate from the FROM store and has to be
  // told as well.
  if (ctx_.shell.FromStore) ctx_.shell.FromStore->SetGuruLines(on);
  if (addListing_) addListing_->SetGuruLines(on);
}

void TMainWindow::GuruOn() {
  SetGuruMode(true);
  color_ = kPurple;
  ShowControl(MainControl::BirdButton, true);
  host_->SetMainShow(WindowShow::Minimized);
  host_->SetMainShow(WindowShow::Maximized);
  // GuruOn can be called many times, for instance on each entry into Test mode. The size check
  // adds the two extra entries only once, and GuruOff cuts the list back to seven.
  if (modeItems_.size() == 7) {
    modeItems_.push_back("Test");
    modeItems_.push_back("Delete");
  }
  Changed();
}

void TMainWindow::GuruOff() {
  // Leaving guru mode also disarms the unlock, so the background must be double-clicked again
  // before the contact panel offers the toolbox.
  ctx_.shell.UnlockArmed = false;
  SetGuruMode(false);
  color_ = DosFs::DriveLetter(program_.path) == 'E' ? colors::kAqua : colors::kNavy;
  if (modeItems_.size() > 7) modeItems_.resize(7);
  host_->SetMainShow(WindowShow::Minimized);
  host_->SetMainShow(WindowShow::Maximized);
  ShowControl(MainControl::BirdButton, false);
  Changed();
}

// ---- splash and work ------------------------------------------------------------------------

void TMainWindow::SplashTick() {
  ShellState& shell = ctx_.shell;
  // The counter starts at 0, or at -4 when ShowBadge brings the splash back. The splash therefore
  // ends on tick 11, or tick 17 in December, and a badge lasts four ticks longer.
  shell.SplashTicks = static_cast<int16_t>(shell.SplashTicks + 1);
  int year, month, day;
  DecodeDate(ctx_.clock.Today(), year, month, day);
  // From the third tick on December shows the first picture and January 1 to 6 the second.
  if (shell.SplashTicks > 2) {
    if (month == 12)
      ShowControl(MainControl::Picture1, true);
    else if (month == 1 && day < 7)
      ShowControl(MainControl::Picture2, true);
  }
  // From December 26 on the second picture joins the first one tick later, on the fourth.
  if (IsVisible(MainControl::Picture1) && day > 25 && shell.SplashTicks > 3)
    ShowControl(MainControl::Picture2, true);
  Changed();
  if ((month != 12 && shell.SplashTicks > 10) || (month == 12 && shell.SplashTicks > 16))
    LeaveSplash();
}

void TMainWindow::SplashClick() { LeaveSplash(); }

// The check keeps ordinary typing from arranging all windows again, which LeaveSplash would do.
void TMainWindow::KeyPressed() {
  if (IsVisible(MainControl::Splash)) LeaveSplash();
}

void TMainWindow::ShowBadge() {
  ShowControl(MainControl::Splash, true);
  ctx_.shell.SplashTicks = -4;
  timerOn_ = true;
  host_->SetSplashTimer(true);
  Changed();
}

// Ends the splash and sets up the windows for work. The TO store is opened before the layout and
// before ArrangeForMode, whose automatic start looks at whether Go is enabled. It can run more
// than once, after ShowBadge for example.
void TMainWindow::LeaveSplash() {
  ShellState& shell = ctx_.shell;
  ShowControl(MainControl::Splash, false);
  PanelToBottom(0);
  ShowControl(MainControl::Panel, true);
  // The timer stops before the longer work below, so no further tick is asked for while stores
  // open and windows are placed.
  timerOn_ = false;
  host_->SetSplashTimer(false);
  if (hdrForm_) hdrForm_->Show(WindowShow::Normal);
  if (fromDisplay_) fromDisplay_->Host().ShowWindow(WindowShow::Normal);
  hint_.clear();
  if ((shell.RunMode == kModeCopy || shell.RunMode == kModeAddNewFiling) && !shell.ToDirectory.empty()) {
    OpenToStore();
    // Set only after the opening above, which still goes by what the command line asked for. Later
    // openings see the flag.
    shell.AddToExisting = true;
  }
  if (shell.RunMode == kModeCopy)
    CopyLayout();
  else if (shell.RunMode == kModeAddNewFiling)
    AddLayout();
  else
    host_->TileChildren();
  if (shell.GoOnStart && ctx_.criteria.StatusSelectionActive) ShowSelBtnClick();
  Changed();
  // This comes last because it may start a whole run.
  ArrangeForMode();
}

// Arranges the windows for the current mode and, after a GO keyword, starts the run.
void TMainWindow::ArrangeForMode() {
  ShellState& shell = ctx_.shell;
  host_->SetMainShow(WindowShow::Maximized);
  if (shell.RunMode != kModeAddNewFiling) ShowFromVolumes(shell.FromDirText);
  if (shell.RunMode == kModeBrowse)
    EnsureSheetDisplay();
  else if (shell.RunMode == kModeDatabase)
    EnterMode(kModeDatabase);
  else if (shell.RunMode == kModeAddNewFiling)
    AddLayout();
  else if (shell.RunMode == kModeCopy)
    CopyLayout();
  Changed();
  // An automatic start obeys the same limits as a click: with Go hidden or disabled, for want of a
  // store perhaps, nothing starts.
  if (!IsVisible(MainControl::Splash) && shell.GoOnStart && IsVisible(MainControl::Go) &&
      Control(MainControl::Go).enabled && fromDisplay_)
    fromDisplay_->GoDoIt();
}

// The work in the volume, sheet list and sheet windows is told to end first, and only then is the
// quit posted.
void TMainWindow::QuitApplication() {
  if (fromDisplay_) fromDisplay_->finished();
  if (hdrForm_) hdrForm_->CloseSheetList();
  if (sheetDisplay_) sheetDisplay_->StopBtnClick();
  quitting_ = true;
  host_->PostQuit();
}

// ---- buttons --------------------------------------------------------------------------------

void TMainWindow::ChangeClick() {
  EnableControl(MainControl::From, true);
  Changed();
}

void TMainWindow::PickAll() {
  if (ctx_.shell.FromOpened && fromDisplay_) fromDisplay_->MarkAll();
}

void TMainWindow::GoDoIt() {
  if (fromDisplay_) fromDisplay_->GoDoIt();
}

void TMainWindow::SplitBoxClick(bool checked) {
  MutableControl(MainControl::UseSubdirs).checked = checked;
  ctx_.shell.SplitByCompany = checked;
  Changed();
}

void TMainWindow::ShowToVols() {
  if (!ctx_.shell.ToStore) return;
  // The target is a local copy that ends with this method, so the host must not keep a reference
  // to it after the call.
  const TShowTarget target(*ctx_.shell.ToStore);
  host_->ShowTarget(target);
}

// Without an earlier double-click on the background this only shows the contact line. Once armed,
// a click during the splash turns guru mode on directly; later the toolbox asks, where OK turns it
// on and anything else turns it off.
void TMainWindow::ContactPanelClick() {
  if (!ctx_.shell.UnlockArmed) {
    ctx_.prompter.Message(kContactLine);
    return;
  }
  TToolboxDialog toolbox;
  if (IsVisible(MainControl::Splash)) {
    GuruOn();
    return;
  }
  std::optional<bool> ok = host_->RunToolbox(toolbox);
  if (!ok) {
    // No window to show the toolbox in: the same choice as a question.
    ok = ctx_.prompter.ask(MessageKind::Confirmation, TToolboxDialog::kOKHint, Buttons::OKCancel) == Answer::OK;
  }
  if (*ok)
    GuruOn();
  else
    GuruOff();
}

// ---- the control panel ----------------------------------------------------------------------

void TMainWindow::SetPanelParts(const PanelGeometry& sizes) {
  auto resize = [](Rect& r, const Rect& from) {
    r.right = r.left + from.Width();
    r.bottom = r.top + from.Height();
  };
  // A mode group of zero width means that no sizes have arrived yet, so the first set is taken
  // whole, positions included. Later sets change only widths and heights, and LayoutPanel moves
  // the parts to fit.
  const bool first = panel_.modeGrp.Width() == 0;
  if (first) {
    panel_ = sizes;
  } else {
    resize(panel_.modeGrp, sizes.modeGrp);
    resize(panel_.selectors, sizes.selectors);
    resize(panel_.mainControls, sizes.mainControls);
    resize(panel_.useMenu, sizes.useMenu);
    resize(panel_.selectorsBtn, sizes.selectorsBtn);
    resize(panel_.hideBtn, sizes.hideBtn);
  }
  LayoutPanel();
}

// Places the groups from the mode group outward, then sizes the panel around them. The order of
// the steps matters, because each part is placed against the edges of parts already moved. Call it
// after any change of visibility or size.
void TMainWindow::LayoutPanel() {
  PanelGeometry& g = panel_;
  // A copy is needed because the panel's old corner is used after the parts have moved.
  const Rect old = g.panel;
  const bool modeVisible = IsVisible(MainControl::ModeGrp);
  const bool selectorsVisible = IsVisible(MainControl::Selectors);

  MoveRect(g.useMenu, g.modeGrp.left, g.modeGrp.top + 1);
  MutableControl(MainControl::UseMenu).hint =
      modeVisible ? "Click to hide this Mode selector" : "Click to show the Mode selector";
  MutableControl(MainControl::SelectorsBtn).hint = selectorsVisible
                                                       ? "Click to hide the sheet selectors panel"
                                                       : "Click to show the sheet selectors panel";
  int width, height;
  // VBtn offers the switch to vertical, so when it is hidden the panel is already vertical.
  if (!IsVisible(MainControl::VBtn)) {  // vertical: the groups stacked
    SetLeft(g.selectorsBtn, g.modeGrp.left);
    width = g.modeGrp.left + g.modeGrp.Width() + 4;
    // A hidden mode group gives up its space: the selectors then start right below the small mode
    // button.
    SetTop(g.selectors, modeVisible ? g.modeGrp.bottom + 1 : g.useMenu.bottom + 1);
    SetLeft(g.selectors, g.selectorsBtn.right + 2);
    SetLeft(g.mainControls, g.selectorsBtn.right + 2);
    SetTop(g.selectorsBtn, g.selectors.top);
    SetTop(g.mainControls, selectorsVisible ? g.selectors.bottom + 1 : g.selectors.top + 1);
    height = g.mainControls.bottom + 4;
    SetLeft(g.hideBtn, g.mainControls.right + 1);
  } else {  // horizontal: the groups side by side
    SetTop(g.selectors, g.modeGrp.top);
    SetTop(g.mainControls, g.modeGrp.top);
    SetLeft(g.selectors, modeVisible ? g.modeGrp.right + 2 : g.useMenu.right);
    MoveRect(g.selectorsBtn, g.selectors.left + 1, g.selectors.top + 1);
    // With the selectors hidden, only the width of their button is kept free before the main
    // controls.
    SetLeft(g.mainControls, selectorsVisible ? g.selectors.right + 2
                                             : g.selectors.left + g.selectorsBtn.Width() + 2);
    width = g.mainControls.right + 2;
    height = g.mainControls.bottom + 4;
    SetLeft(g.hideBtn, g.mainControls.right - g.hideBtn.Width() - 1);
  }
  SetTop(g.hideBtn, g.mainControls.bottom - g.hideBtn.Height());

  // The panel keeps its bottom-right corner, inside the client area.
  int top = old.top + old.Height() - height;
  // A panel from 100 to 400 that shrinks to a width of 200 gets left 100 + 300 - 200 = 200, so its
  // right edge stays at 400. The top is worked out the same way from the height.
  int left = old.left + old.Width() - width;
  g.panel = Rect{left, top, left + width, top + height};
  KeepPanelInside();
  const int topLimit = host_->NonClientHeight();
  // This is applied after KeepPanelInside, so where the two disagree the upper limit wins.
  if (g.panel.top < topLimit) MoveRect(g.panel, g.panel.left, topLimit + 1);
  Changed();
}

void TMainWindow::KeepPanelInside() {
  KeepRectInside(panel_.panel, host_->ClientRect());
}

// extra lifts the panel by that many pixels. In a client area 600 high with its top at 0, a panel
// of 150 and an extra of 1 give a top of 449. With 0 it would be 450, which KeepPanelInside brings
// back to 449.
void TMainWindow::PanelToBottom(int extra) {
  const Rect client = host_->ClientRect();
  MoveRect(panel_.panel, panel_.panel.left, client.Height() - panel_.panel.Height() - extra);
  KeepPanelInside();
  Changed();
}

void KeepRectInside(Rect& r, const Rect& client) {
  // The last pixel row and column stay free, as when the window is resized.
  int left = std::min(r.left, client.right - 1 - r.Width());
  // The right and bottom limits come first and the left and top ones after, so a rectangle too big
  // for the client area keeps its top-left corner in view: 120 wide in 100 gives -21 here and then
  // 0.
  int top = std::min(r.top, client.bottom - 1 - r.Height());
  left = std::max(left, client.left);
  top = std::max(top, client.top);
  MoveRect(r, left, top);
}

// Returns one rectangle per child, in the same order, and none for no children. Widths are shared
// out; each height is that of the client area or the child's minimum if that is larger, so a tall
// child can reach below the bottom.
std::vector<Rect> TileRects(const Rect& client, const std::vector<ChildSize>& children) {
  std::vector<Rect> rects;
  const int n = static_cast<int>(children.size());
  if (n == 0) return rects;
  int least = 0;
  for (const ChildSize& c : children) least += c.minWidth;
  // Each column gets its minimum and an equal share of the width left; where the minimums do
  // not fit side by side the columns overlap: their left edges step evenly from the left edge to
  // where the last one ends at the right, so that each window (raised in order) shows a stripe
  // with its left edge however wide the windows after it are. A window that would pass the right
  // edge there moves back in, but never onto the stripe of the window before it.
  const int spare = std::max(0, client.Width() - least);
  // A single window needs no step, and the test also avoids dividing by zero. Three windows of
  // minimum 300 in a width of 600 give (600 - 300) / 2 = 150, so they start at 0, 150 and 300.
  const int step = n == 1 ? 0 : std::max(0, client.Width() - children.back().minWidth) / (n - 1);
  int left = client.left;
  int previousLeft = client.left;
  for (int i = 0; i < n; ++i) {
    const ChildSize& c = children[static_cast<size_t>(i)];
    // The last column takes what the division leaves over. Three minimums of 300 in a width of
    // 1000 leave 100 spare, which gives 333, 333 and 334.
    int width = c.minWidth + spare / n + (i == n - 1 ? spare % n : 0);
    if (least > client.Width()) {
      width = c.minWidth;
      left = std::min(client.left + i * step, client.right - width);
      // With a step of 150, a second window 580 wide in a width of 600 would move back to 20. It
      // is held at 75, half a step past the first, and passes the right edge instead.
      if (i > 0) left = std::max(left, previousLeft + step / 2);
      previousLeft = left;
    }
    const int height = std::max(c.minHeight, client.Height());
    rects.push_back(Rect{left, client.top, left + width, client.top + height});
    left += width;
  }
  return rects;
}

// Each window starts step pixels further right and down, and gets its wanted size cut to the room
// left, but never less than its minimum.
std::vector<Rect> CascadeRects(const Rect& client, const std::vector<ChildSize>& children, int step) {
  std::vector<Rect> rects;
  for (size_t i = 0; i < children.size(); ++i) {
    const ChildSize& c = children[i];
    int left = client.left + static_cast<int>(i) * step, top = client.top + static_cast<int>(i) * step;
    const int width = std::max(c.minWidth, std::min(c.wantWidth, client.right - left));
    const int height = std::max(c.minHeight, std::min(c.wantHeight, client.bottom - top));
    // A window that would pass the edge at its minimum moves back in as far as it can.
    if (left + width > client.right) left = std::max(client.left, client.right - width);
    if (top + height > client.bottom) top = std::max(client.top, client.bottom - height);
    rects.push_back(Rect{left, top, left + width, top + height});
  }
  return rects;
}

// Finds places for count icons of one size, going on from the last one placed. The panel is
// avoided as long as a higher row remains. Icon sizes of zero or less give an empty list, since
// the search could not advance with them.
std::vector<Rect> MinimizedIconPlaces(const Rect& client, const Rect& panel, int count, int iconWidth,
                                      int iconHeight) {
  std::vector<Rect> places;
  if (iconWidth <= 0 || iconHeight <= 0) return places;
  int x = client.left, y = client.bottom - iconHeight;
  auto overlaps = [&panel](const Rect& r) {
    // Edges that only touch do not count as overlapping, so an icon placed exactly at the panel's
    // right edge is accepted.
    return r.left < panel.right && panel.left < r.right && r.top < panel.bottom && panel.top < r.bottom;
  };
  for (int n = 0; n < count; ++n) {
    Rect r{x, y, x + iconWidth, y + iconHeight};
    // Along the bottom from the left, past the panel, then a row higher; the top row takes what
    // is left when the client area is full.
    while (y > client.top) {
      // With a client area 500 wide, a panel from 200 to 400 and icons of 150, the first stands at
      // 0. The second would cover 150 to 300, jumps to 400, would end at 550 and so starts the
      // next row. The loop ends because each row brings y nearer to the top, where it stops.
      if (r.right > client.right) {
        x = client.left;
        y = std::max(client.top, y - iconHeight);
      } else if (overlaps(r)) {
        x = panel.right;
      } else {
        break;
      }
      r = Rect{x, y, x + iconWidth, y + iconHeight};
    }
    places.push_back(r);
    x = r.right;
  }
  return places;
}

void TMainWindow::HideModeClick() {
  ShowControl(MainControl::ModeGrp, !IsVisible(MainControl::ModeGrp));
  LayoutPanel();
}

void TMainWindow::ClickSelectors() {
  const bool show = !IsVisible(MainControl::Selectors);
  ShowControl(MainControl::Selectors, show);
  showSelectorsCaption_ = show ? "Hide Selectors" : "Show Selectors";
  LayoutPanel();
}

void TMainWindow::VBtnClick() {
  // After a click exactly one of the two buttons is visible, and LayoutPanel reads the arrangement
  // from that.
  ShowControl(MainControl::VBtn, false);
  ShowControl(MainControl::HBtn, true);
  LayoutPanel();
}

void TMainWindow::HBtnClick() {
  ShowControl(MainControl::HBtn, false);
  ShowControl(MainControl::VBtn, true);
  LayoutPanel();
}

void TMainWindow::HideBtnClick() {
  const bool show = !IsVisible(MainControl::Panel);
  ShowControl(MainControl::Panel, show);
  if (show) {
    hint_.clear();
    hidePanelCaption_ = "Hide Control panel";
  } else {
    hint_ = "Mouse Click to show the main control panel";
    hidePanelCaption_ = "Show Control panel";
  }
  Changed();
}

// The offset of the mouse within the panel is kept so that the panel does not jump under it. The
// child windows stay disabled until PanelDropped or PanelDragCancelled enables them again.
void TMainWindow::PanelGrabbed(int grabX, int grabY) {
  grabX_ = grabX;
  grabY_ = grabY;
  dragging_ = true;
  host_->EnableChildren(false);
  Changed();
}

void TMainWindow::FormDragOver(int x, int y) {
  if (!dragging_) return;
  const int left = x - grabX_, top = y - grabY_;
  // Only the outline moves during the drag. Grabbed at (10, 5) with the mouse now at (300, 200),
  // it has its corner at (290, 195); the panel itself moves in PanelDropped.
  dragFrame_ = Rect{left, top, left + panel_.panel.Width(), top + panel_.panel.Height()};
  Changed();
}

void TMainWindow::PanelDropped(int x, int y) {
  MoveRect(panel_.panel, x - grabX_, y - grabY_);
  dragging_ = false;
  dragFrame_.reset();
  ShowControl(MainControl::Panel, true);
  EnableControl(MainControl::Panel, true);
  host_->EnableChildren(true);
  // LayoutPanel also brings a panel dropped too far out back into the client area.
  LayoutPanel();
}

void TMainWindow::PanelDragCancelled() {
  // A cancel that comes after the drop is ignored. A real one leaves the panel where it was, since
  // its rectangle has not been touched.
  if (!dragging_) return;
  dragging_ = false;
  dragFrame_.reset();
  ShowControl(MainControl::Panel, true);
  EnableControl(MainControl::Panel, true);
  host_->EnableChildren(true);
  Changed();
}

void TMainWindow::FormMouseDown(int x, int y) {
  downX_ = x;
  downY_ = y;
  if (backgroundFrame_) {
    backgroundFrame_.reset();
    Changed();
  }
}

void TMainWindow::FormMouseUp(int x, int y) {
  // The corners are sorted, so a drag up and to the left works too: pressed at (50, 80) and
  // released at (20, 30), the frame runs from (20, 30) to (50, 80).
  backgroundFrame_ = Rect{std::min(downX_, x), std::min(downY_, y), std::max(downX_, x), std::max(downY_, y)};
  Changed();
}

void TMainWindow::FormClick() {
  hint_ = "Click the red cross to hide the control panel";
  // The panel's bottom-right corner goes to the point where the button was pressed, so
  // FormMouseDown must have come first.
  MoveRect(panel_.panel, downX_ - panel_.panel.Width(), downY_ - panel_.panel.Height());
  // A click near the top-left corner would push the panel out of sight.
  KeepPanelInside();
  host_->EnableChildren(true);
  EnableControl(MainControl::Panel, true);
  ShowControl(MainControl::Panel, true);
  Changed();
}

void TMainWindow::FormDblClick() { ctx_.shell.UnlockArmed = true; }

void TMainWindow::FormResize() {
  const Rect client = host_->ClientRect();
  Rect& p = panel_.panel;
  if (p.bottom > client.Height() - 1) MoveRect(p, p.left, client.Height() - 1 - p.Height());
  if (p.right > client.Width() - 1) MoveRect(p, client.Width() - 1 - p.Width(), p.top);
  KeepPanelInside();
  Changed();
}

// ---- "Select Sheets" ------------------------------------------------------------------------

namespace {

// How a selector dialog ended, where it was shown: None when there was no window to show it.
Answer DialogEnd(bool shown, const TSelectorDialog& dialog) {
  if (!shown) return Answer::None;
  // Any result other than OK or All, such as that of a dialog merely closed, counts as Cancel.
  return dialog.Result() == Answer::OK || dialog.Result() == Answer::All ? dialog.Result() : Answer::Cancel;
}

}  // namespace

// Ticks or unticks one selector box, runs its dialog and brings the selection criteria in line
// with it. Dialogs work on the criteria directly, so Cancel switches the test off.
void TMainWindow::SelectorBoxClick(MainControl box, bool checked) {
  SelectionCriteria& c = ctx_.criteria;
  ControlState& state = MutableControl(box);
  // It stays None when no window could be shown. That is not a Cancel, so the box keeps its tick
  // and the criteria keep the values they had.
  Answer end = Answer::None;  // how the box's dialog ended
  switch (box) {
    case MainControl::ByStatus:
      state.checked = checked;
      if (checked) {
        TStatusDlg dialog(c, ctx_.shell.GuruMode);
        end = DialogEnd(host_->RunStatusDialog(dialog), dialog);
        if (end == Answer::Cancel) {
          state.checked = false;
          // Cancelling the status dialog also drops the docket selection and its tick.
          MutableControl(MainControl::ByDocket).checked = false;
          c.ClearDocketSelection();
        }
      }
      c.StatusSelectionActive = state.checked;
      break;
    case MainControl::ByDate:
      state.checked = checked;
      if (checked) {
        TbyDatesDlg dialog(c, ctx_.intl, ctx_.prompter);
        end = DialogEnd(host_->RunDatesDialog(dialog), dialog);
        if (end == Answer::Cancel) state.checked = false;
      }
      c.EffectiveDateRangeActive = state.checked;
      // An unticked box leaves no date range in force, the filing and updated ranges included.
      if (!state.checked) c.FilingDateRangeActive = false;
      break;
    case MainControl::ByType:
      state.checked = checked;
      if (checked) {
        TbyTypeDlg dialog(c);
        end = DialogEnd(host_->RunTypeDialog(dialog), dialog);
        if (end == Answer::Cancel) state.checked = false;
      }
      c.TypeSelectionActive = state.checked;
      break;
    case MainControl::BySheet:
      state.checked = checked;
      c.SheetRangeActive = checked;
      if (checked) {
        TPickSheetno dialog(c, ctx_.prompter);
        end = DialogEnd(host_->RunSheetNoDialog(dialog), dialog);
        if (end == Answer::Cancel) c.SheetRangeActive = false;
      }
      break;
    case MainControl::ByDocket:
      if (checked) {
        // A tick, not the picker opened again by unticking a docket selection.
        const bool ticking = !c.DocketSelectionActive;
        Answer picked = Answer::None;
        if (fromDisplay_) {
          picked = fromDisplay_->PickDockets();
        } else {
          // Without the volume window no picker can run, so picked stays None, which the test
          // below treats like Cancel.
          ctx_.prompter.Message("Select a pipeline company first");
        }
        // A tick whose picker chose nothing (Cancel, or no picker at all) leaves no docket test
        // in force, so the list is not emptied by a selection of no dockets.
        if (ticking && picked != Answer::OK && picked != Answer::All) c.ClearDocketSelection();
      } else if (c.DocketSelectionActive) {
        // The box follows the docket selection: ticking it again opens the picker once more,
        // where OK with nothing chosen or Cancel ends the selection.
        SelectorBoxClick(box, true);
        return;
      }
      state.checked = c.DocketSelectionActive;
      break;
    default:
      return;
  }
  Changed();
  // All in a dialog means select and go. The run starts only here, after the dialog is gone and
  // the new state has been shown.
  if (end == Answer::All) GoDoIt();
}

void TMainWindow::ShowSelBtnClick() { host_->ShowSelectorDisplay(TSelectorDisplay(ctx_.criteria, ctx_.intl)); }

void TMainWindow::ExtBtnClick() {
  ShowControl(MainControl::ExtPanel, true);
  Changed();
}

void TMainWindow::ECloseBtnClick() {
  ShowControl(MainControl::ExtPanel, false);
  Changed();
}

// Handles the orientation boxes, which add or remove a letter in a set, and the refund pair. With
// only RefYes ticked RefundWanted is true and RefundEither false; with only RefNo both are false;
// with both boxes RefundEither is true.
void TMainWindow::OtherBoxClick(MainControl box, bool checked) {
  SelectionCriteria& c = ctx_.criteria;
  ControlState& yes = MutableControl(MainControl::RefYes);
  ControlState& no = MutableControl(MainControl::RefNo);
  switch (box) {
    case MainControl::XPortrait:
      MutableControl(box).checked = checked;
      c.OrientationSet.set(static_cast<uint8_t>('P'), checked);
      break;
    case MainControl::XLandscape:
      MutableControl(box).checked = checked;
      c.OrientationSet.set(static_cast<uint8_t>('L'), checked);
      break;
    case MainControl::RefYes:
      yes.checked = checked;
      if (!yes.checked) no.checked = true;  // one of the two always stays ticked
      c.RefundWanted = yes.checked;
      c.RefundEither = yes.checked && no.checked;
      break;
    case MainControl::RefNo:
      no.checked = checked;
      if (!no.checked) yes.checked = true;
      c.RefundWanted = !no.checked;
      c.RefundEither = yes.checked && no.checked;
      break;
    default:
      return;
  }
  Changed();
}

void TMainWindow::ShowRedline(const std::string& caption, const TRedline& redline, const SheetPtr& older,
                              const SheetPtr& newer) {
  // The printable page is an extra: without a store, without both sheets or when making it fails,
  // the pointer stays empty and the redline is shown all the same.
  std::shared_ptr<TRedlinePage> page;
  TFileCluster* store = hdrForm_ ? hdrForm_->Store() : nullptr;
  if (store && older && newer) {
    page = std::make_shared<TRedlinePage>();
    if (!MakeRedlinePage(ctx_, *store, *older, newer, *page)) page.reset();
  }
  host_->ShowRedline(caption, redline, std::move(page));
}

namespace {
// The print dialog of a window's Print: the printer, or none after Cancel or without one.
TPrinterPort* AskPrinter(PrinterDesk* dialogs) {
  // Print desk and printer can both be lacking, so callers must test the result.
  if (!dialogs || !dialogs->ShowPrintDialog(false)) return nullptr;
  return &dialogs->Printer();
}
}  // namespace

std::string TMainWindow::PrintFace(PrinterDesk* dialogs) {
  std::string face = hdrForm_ ? hdrForm_->PrintFontName() : std::string(kDefaultPrintFont);
  // In guru mode the printer fonts dialog comes first, as for the sheet list's print; the face
  // chosen is the sheet list's from then on.
  if (dialogs && ctx_.shell.GuruMode) {
    std::string chosen = face;
    // The dialog works on a copy, so Cancel or an empty name leaves the face as it was.
    if (dialogs->ShowPrinterFonts(chosen) && !chosen.empty()) {
      face = chosen;
      if (hdrForm_) hdrForm_->SetPrintFontName(face);
    }
  }
  return face;
}

void TMainWindow::PrintRedline(const TRedlinePage& page) {
  PrintOnAskedPrinter([&](TPrinterPort& printer, const std::string& face) { PrintRedlinePage(ctx_, page, printer, face); });
}

void TMainWindow::PrintTextLines(const std::string& caption, const std::vector<std::string>& lines) {
  PrintOnAskedPrinter(
      [&](TPrinterPort& printer, const std::string& face) { PrintListing(ctx_, printer, caption, lines, face); });
}

// Asks for the font and then for the printer, and calls print only when there is one. A font
// chosen in the first dialog stays chosen even if the second is cancelled. File errors during
// printing become a message; other exceptions pass on.
void TMainWindow::PrintOnAskedPrinter(const std::function<void(TPrinterPort&, const std::string&)>& print) {
  PrinterDesk* dialogs = PrinterDialogs();
  const std::string face = PrintFace(dialogs);
  TPrinterPort* printer = AskPrinter(dialogs);
  if (!printer) return;
  try {
    print(*printer, face);
  } catch (const EInOutError& e) {
    ctx_.prompter.Message(e.what());
  }
}

std::unique_ptr<TverifyW> TMainWindow::MakeVerifyWindow(AppContext& ctx) { return host_->MakeVerifyWindow(ctx); }

std::unique_ptr<TTimeScanner> TMainWindow::MakeTimeScanner(AppContext& ctx, TDatePickerPort& picker) {
  return host_->MakeTimeScanner(ctx, picker);
}

std::unique_ptr<TCopyErrorsHost> TMainWindow::MakeCopyErrorsWindow(TCopyErrors& report) {
  return host_->MakeCopyErrorsWindow(report);
}

bool TMainWindow::SelectorsShown() const {
  // Both are tested because hiding the whole panel leaves the selectors' own flag as it was.
  return Control(MainControl::Selectors).visible && Control(MainControl::Panel).visible;
}

void TMainWindow::ClearDocketSelection() {
  ctx_.criteria.ClearDocketSelection();
  EnableControl(MainControl::ByDocket, true);
  MutableControl(MainControl::ByDocket).checked = false;
  Changed();
}

// ---- menus ----------------------------------------------------------------------------------

void TMainWindow::SendListToFile() {
  if (!fromDisplay_) return;
  FileDialogRequest request;
  request.save = true;
  request.title = lastDialogTitle_;
  request.initialDir = ctx_.shell.FromDirectory;
  request.fileName = "TVolumes.txt";
  request.filter = kStoreFilter;
  std::optional<std::string> chosen = ctx_.prompter.chooseFile(request);
  if (!chosen) return;
  const std::string name = ctx_.fs.Canonical(*chosen);
  try {
    // A failed write shows its error and returns, so the message that the list was saved appears
    // only when it was.
    fromDisplay_->SaveList(name);
  } catch (const EInOutError& e) {
    ctx_.prompter.ask(MessageKind::Error, e.what(), Buttons::OK);
    return;
  }
  ctx_.prompter.Message("Saved to " + name);
}

void TMainWindow::ShowSheetTextClick() {
  if (hdrForm_ && hdrForm_->Count() > 0 && ctx_.shell.RunMode == kModeBrowse)
    EnsureSheetDisplay().ShowNormal();
}

void TMainWindow::ShowSheetListClick() {
  if (hdrForm_)
    hdrForm_->Show(WindowShow::Normal);
  else if (ctx_.shell.RunMode == kModeBrowse)
    GoDoIt();
}

// Puts the volume window and the sheet list side by side, below the higher of their two present
// tops. In a client area 1000 wide with a list width of 400, the volumes take 4 to 504 and the
// list 508 to 912. Nothing happens until both windows exist.
void TMainWindow::CopyLayout() {
  if (!fromDisplay_ || !hdrForm_) return;
  host_->SetMainShow(WindowShow::Maximized);
  const Rect client = host_->ClientRect();
  const Rect vol = host_->ChildRect(ChildWindow::FromDisplay);
  const Rect list = host_->ChildRect(ChildWindow::HdrForm);
  const int top = std::min(vol.top, list.top);
  const int height = client.Height() - 2;
  const int volWidth = client.Width() / 2;
  const Rect volRect{4, top, 4 + volWidth, top + height};
  const int listWidth = hdrForm_->ListWidth() + 4;
  const Rect listRect{volRect.right + 4, top, volRect.right + 4 + listWidth, top + height};
  fromDisplay_->Host().ShowWindow(WindowShow::Normal);
  host_->PlaceChild(ChildWindow::FromDisplay, volRect);
  host_->PlaceChild(ChildWindow::HdrForm, listRect);
}

// Works on numbers alone. For a client area of 1001 by 600 at the origin and a list width of 400,
// the filing window gets 0 to 500 across and 0 to 150 down, the volumes 500 to 1000 across and 0
// to 598 down, and the sheets 0 to 404 across and 152 to 600 down.
AddLayoutRects TMainWindow::AddLayoutGeometry(const Rect& client, int listWidth) {
  const int width = client.Width(), height = client.Height();
  const int half = width / 2;
  AddLayoutRects out;
  out.filing = Rect{client.left, client.top, client.left + half, client.top + height / 4};
  out.volumes = Rect{client.left + half, client.top, client.left + 2 * half, client.top + height - 2};
  const int sheetsTop = out.filing.bottom + 2;
  const int sheetsHeight = height - out.filing.Height() - 2;
  out.sheets = Rect{client.left, sheetsTop, client.left + listWidth + 4, sheetsTop + sheetsHeight};
  return out;
}

void TMainWindow::AddLayout() {
  // The window is maximised before the client area is measured, so the rectangles fit the final
  // size.
  host_->SetMainShow(WindowShow::Maximized);
  if (!fromDisplay_ || !hdrForm_ || !addSheets_) return;
  const AddLayoutRects r = AddLayoutGeometry(host_->ClientRect(), hdrForm_->ListWidth());
  host_->PlaceChild(ChildWindow::AddSheets, r.filing);
  fromDisplay_->Host().ShowWindow(WindowShow::Normal);
  host_->PlaceChild(ChildWindow::FromDisplay, r.volumes);
  host_->PlaceChild(ChildWindow::HdrForm, r.sheets);
  host_->ShowChild(ChildWindow::AddSheets, WindowShow::Minimized);
}

// ---- the Add New Filing run -------------------------------------------------------------------

namespace {

// The sheets a store's volume entries count (Deleted sheets not counted).
int StoredSheets(const TFileCluster& store) {
  // Items without a volume object are passed over, and each count is taken as a signed 16-bit
  // number.
  int n = 0;
  for (const auto& item : store.VolumeList().Items())
    if (item.object) n += static_cast<int16_t>(item.object->Entry.SheetCount());
  return n;
}

}  // namespace

// Gets the windows and the TO store ready and hands the store over to the caller. None means that
// there is nothing to run on: a window is missing, no store was chosen or it did not open.
std::unique_ptr<TFileCluster> TMainWindow::PrepareAddRun() {
  ShellState& shell = ctx_.shell;
  if (!hdrForm_ || !fromDisplay_) return nullptr;
  // The volume window may still list the store read again after the last run: it goes now.
  if (addListing_ && fromDisplay_->ListedStore() == addListing_.get()) fromDisplay_->ClearList();
  addListing_.reset();

  if (!addSheets_) {
    VerifyDialogView* verify = host_->VerifyDialog();
    if (!verify) {
      if (!fallbackVerify_)
        fallbackVerify_ = std::make_unique<AnsweringVerifyView>(AnsweringVerifyView::Mode::Reject);
      verify = fallbackVerify_.get();
    }
    DocketQuestion* docket = host_->DocketDialog();
    if (!docket) {
      if (!fallbackDocket_) fallbackDocket_ = std::make_unique<FixedDocketAnswer>(std::nullopt);
      docket = fallbackDocket_.get();
    }
    addSheets_ = std::make_unique<TAddSheets>(ctx_, hdrForm_->Items(), *verify, *docket,
                                              TVerifyDlg::VerifierDirFromParameters(params_));
    TAddSheets& add = *addSheets_;
    // The filing window's run shows its volumes in the volume window and its sheets in the sheet
    // list window; the windows hear of it as the run goes on.
    add.OnShowVolumes = [this](TFileCluster& store) {
      if (fromDisplay_) fromDisplay_->LoadVolumes(&store);
    };
    add.OnVolumeCaption = [this](const std::string& caption) {
      if (fromDisplay_) fromDisplay_->SetCaption(ShownPathText(caption));
    };
    // The lambda remembers the last caption and count, so the sheet list is told only of real
    // changes. Starting at -1 makes the first call count as a change even for an empty list.
    add.OnChanged = [this, listed = -1, caption = std::string()]() mutable {
      if (!addSheets_) return;
      if (hdrForm_) {
        const std::string& wanted = addSheets_->SheetListCaption;
        if (!wanted.empty() && wanted != caption) {
          caption = wanted;
          hdrForm_->SetCaption(wanted);
        } else if (hdrForm_->Count() != listed) {
          hdrForm_->Host().Changed();
        }
        listed = hdrForm_->Count();
      }
      host_->AddSheetsChanged(*addSheets_);
    };
    // The host hears of the filing window once its callbacks are in place. AddLayout follows
    // because it does nothing before addSheets_ is set.
    host_->AddSheetsCreated(add);
    AddLayout();
  }
  hdrForm_->GoPlain();

  // A directory that is already known is opened without asking. Otherwise the dialog is shown, but
  // not over the splash.
  if (!shell.ToDirectory.empty())
    OpenToStore();
  else if (!IsVisible(MainControl::Splash))
    ToClick();
  if (!shell.ToStore) return nullptr;
  // The run releases the store itself: nothing may list it once the run has ended.
  if (fromDisplay_->ListedStore() == shell.ToStore.get()) fromDisplay_->ClearList();
  // Path, compression and sheet count are noted now, because the store is released by the time
  // FinishAddRun needs them.
  addStorePath_ = shell.ToStore->PrimePath();
  addStoreCompressed_ = shell.ToStore->Compressed();
  addSheetsBefore_ = StoredSheets(*shell.ToStore);
  return std::move(shell.ToStore);
}

void TMainWindow::RunAddFiling() {
  // An empty path tells FinishAddRun that no run took place, so a path left from before must go
  // first.
  addStorePath_.clear();
  RunWithCleanUp(
      [this] {
        std::unique_ptr<TFileCluster> store = PrepareAddRun();
        // Without a TO store there is nothing to add the filing to: no filing is asked for.
        if (store && addSheets_) addSheets_->RunFiling(std::move(store));
      },
      [this] { FinishAddRun(); });
}

// Cleans up after the run and sums it up: it saves the figures, releases the filing window, lists
// the store again from its files and reports the result.
void TMainWindow::FinishAddRun() {
  ShellState& shell = ctx_.shell;
  // The path is forgotten on every way out, also when reading the store again throws.
  ScopeExit forget([this] { addStorePath_.clear(); });
  // What the run did, said once the store has been read again.
  const std::string filingName = addSheets_ ? ShownPathText(addSheets_->Caption) : std::string();
  const size_t logLines = addSheets_ ? addSheets_->ErrorBox.size() : 0;
  const int refused = addSheets_ ? addSheets_->RefusedSheets : 0;
  if (addSheets_) {
    host_->AddSheetsReleased();
    addSheets_.reset();  // also releases a TO store that a failed run still held
  }
  // The automatic start is used up; otherwise a later ArrangeForMode would begin another run.
  shell.GoOnStart = false;
  // It stays empty when the store cannot be opened again, and the summary then leaves out the
  // number of sheets instead of giving a wrong one.
  std::optional<int> sheetsAfter;
  if (fromDisplay_ && !addStorePath_.empty()) {
    // The run listed its store in the volume window and has released it: the volume lines are
    // read again from the files, so that no line refers to the released store.
    fromDisplay_->ClearList();
    auto listing = std::make_unique<TFileCluster>(ctx_, addStoreCompressed_);
    listing->SetGuruLines(shell.GuruMode);
    const bool opened = listing->Open(addStorePath_, false);
    if (opened) {
      sheetsAfter = StoredSheets(*listing);
      // The member keeps the store alive as long as the volume window lists it. PrepareAddRun
      // clears that list before releasing it.
      addListing_ = std::move(listing);
      fromDisplay_->LoadVolumes(addListing_.get());
    }
  }
  if (addStorePath_.empty()) {
    RunEnded("Add New Filing: nothing done");
  } else {
    std::string line = "Add New Filing: ";
    if (sheetsAfter) {
      // With 120 sheets before and 123 after, the line says 3 sheets added; a difference of 1
      // gives the singular.
      const int added = *sheetsAfter - addSheetsBefore_;
      line += std::to_string(added) + (added == 1 ? " sheet" : " sheets") + " added from " + filingName + ", ";
    } else {
      line += "from " + filingName + ", ";
    }
    line += std::to_string(logLines) + (logLines == 1 ? " log line" : " log lines");
    if (refused > 0) line += ", " + std::to_string(refused) + " refused";
    line += ", in " + ShownPath(ctx_.fs, addStorePath_);
    RunEnded(line);
  }
  Changed();
}

// ---- the runs' progress ------------------------------------------------------------------------

void TMainWindow::RunStarted(const std::string& mode, int volumes) {
  // Number and volume are cleared so that ProgressText shows just the mode until the first volume
  // starts. The summary line of the run before stays until RunEnded replaces it.
  runStatus_.running = true;
  runStatus_.mode = mode;
  runStatus_.volumes = volumes;
  runStatus_.number = 0;
  runStatus_.volume.clear();
  host_->RunStatusChanged();
}

void TMainWindow::VolumeStarted(int number, const std::string& line) {
  runStatus_.number = number;
  // The line's columns are padded with blanks: one blank between its parts is enough here.
  runStatus_.volume.clear();
  // A blank is taken only after a character that is not blank, which also drops those at the
  // start: a line of two blanks, 12, three blanks and AB becomes 12 AB with a single blank.
  for (char c : TrimRight(line))
    if (c != ' ' || (!runStatus_.volume.empty() && runStatus_.volume.back() != ' ')) runStatus_.volume += c;
  host_->RunStatusChanged();
}

void TMainWindow::RunEnded(const std::string& summary) {
  runStatus_.running = false;
  runStatus_.line = summary;
  host_->RunStatusChanged();
}

// Empty when no run is on. During one it grows with what is known, for example Copy, then Copy:
// volume 2 of 5, then the same with the volume's line after another colon.
std::string TMainWindow::ProgressText() const {
  if (!runStatus_.running) return {};
  std::string text = runStatus_.mode;
  if (runStatus_.number > 0) {
    text += ": volume " + std::to_string(runStatus_.number) + " of " + std::to_string(runStatus_.volumes);
    if (!runStatus_.volume.empty()) text += ": " + runStatus_.volume;
  }
  return text;
}

}  // namespace korva
