/*
 * Runs the modes that work through the marked volumes of the volume window, and writes the batch
 * file offered by the scanner. RunCurrentMode calls a mode's Prepare, lets RunMarkedVolumes hand
 * it the marked lines one by one through DoVolume, then calls Finish and builds the closing line
 * from its Summary. The VolumeStep that DoVolume returns tells the loop whether to go on, unmark
 * the line, stay at the same index after a removal, or stop. Messages run between volumes, so the
 * stop flag, the window's lines and the scanner can change while a run is under way.
 */
#include "copy/Runs.h"

#include <algorithm>

#include "copy/Verifier.h"
#include "editing/Delvol.h"
#include "export/Fileprnt.h"
#include "desk/SheetListPort.h"
#include "export/HtmlSite.h"
#include "platform/CodePage.h"
#include "platform/DosFs.h"
#include "platform/Errors.h"
#include "platform/Prompter.h"
#include "platform/TextLines.h"
#include "selection/DeleteSheets.h"
#include "selection/Whenunit.h"
#include "desk/AppContext.h"
#include "desk/Desk.h"
#include "store/Cluster.h"
#include "store/Codes.h"
#include "store/Fields.h"
#include "store/Headers.h"
#include "store/TextReader.h"

namespace korva {

// ---- The volume window ------------------------------------------------------------------------

int TVolumeWindowPort::MarkedCount() const {
  int n = 0;
  for (int i = 0; i < LineCount(); ++i)
    if (Marked(i)) ++n;
  return n;
}

void TVolumeWindowPort::MarkAll() {
  for (int i = 0; i < LineCount(); ++i) SetMarked(i, true);
}

void TVolumeWindowPort::UnmarkAll() {
  for (int i = 0; i < LineCount(); ++i) SetMarked(i, false);
}

// Takes a copy of the store's lines with all marks off; later changes to the store's list show
// here only after another load.
void TVolumeListBuffer::LoadVolumes(TFileCluster& store) {
  store_ = &store;
  lines_.clear();
  for (const auto& item : store.VolumeList().Items()) lines_.push_back({item.line, item.object, false});
}

std::string TVolumeListBuffer::Line(int i) const { return lines_.at(static_cast<size_t>(i)).line; }

std::shared_ptr<PrimeObject> TVolumeListBuffer::Object(int i) const {
  return lines_.at(static_cast<size_t>(i)).object;
}

bool TVolumeListBuffer::Marked(int i) const { return lines_.at(static_cast<size_t>(i)).marked; }

void TVolumeListBuffer::SetMarked(int i, bool marked) {
  lines_.at(static_cast<size_t>(i)).marked = marked;
}

// The lines behind i move down by one index. RunMarkedVolumes relies on this when a step answers
// Removed.
void TVolumeListBuffer::RemoveLine(int i) {
  lines_.at(static_cast<size_t>(i));  // range check
  lines_.erase(lines_.begin() + i);
}

// ---- The loop -----------------------------------------------------------------------------------

RunTally RunMarkedVolumes(RunWindows w, ModeRun& run, const bool& stopRun) {
  TVolumeWindowPort& volumes = w.volumes;
  RunTally tally;
  // Counted before the first step, because unmarking and removing lines lowers the count while the
  // closing line needs the number at the start.
  tally.marked = volumes.MarkedCount();
  // The bound stays at the starting count while removals shorten the list, so the loop also tests
  // the present LineCount. With five lines of which 1 and 3 are marked and removed, i reaches 3
  // when three lines are left: the loop ends there with done = 2, and a mode that reports it shows
  // the message with 3.
  const int count = volumes.LineCount();
  int i = 0;
  while (i < count) {
    if (i >= volumes.LineCount()) {
      if (run.ReportsRanOutOfList()) w.ctx.prompter.Message(kRanOutOfList + std::to_string(i));
      return tally;
    }
    // Skipping an unmarked line takes no time worth letting messages run for.
    if (!volumes.Marked(i)) {
      ++i;
      continue;
    }
    volumes.ScrollTo(i);
    // This copy of the pointer keeps the volume alive through DoVolume, even when the step removes
    // its line from the window.
    const std::shared_ptr<PrimeObject> volume = volumes.Object(i);
    volumes.SetActiveVolume(volume);
    // Keeps the store's current volume in step with the window's line before the mode works on it.
    if (TFileCluster* store = volumes.ListedStore()) store->SetCurrentIndex(i);
    VolumeStep step = VolumeStep::Next;
    if (!volumes.Quitting()) {
      ++tally.done;
      if (w.progress) w.progress->VolumeStarted(tally.done, volumes.Line(i));
      step = run.DoVolume(i, volumes.Line(i), volume);
    }
    if (step == VolumeStep::Unmark) volumes.SetMarked(i, false);
    volumes.RunChanged();
    // Messages run here, so a click on the stop button or a closing window takes effect between
    // two volumes. stopRun is a reference so that the test below sees the change.
    w.ctx.prompter.pump();
    // A stop asked for by the mode itself leaves tally.stopped false; the mode tells the reason
    // through its Summary. Only the user's stop or a closing window gives the words "stopped
    // after".
    if (step == VolumeStep::Stop) return tally;
    if (stopRun || volumes.Quitting()) {
      tally.stopped = true;
      return tally;
    }
    // A removed line's successor now has its index and is examined next.
    if (step != VolumeStep::Removed) ++i;
  }
  return tally;
}

bool RunCurrentMode(RunWindows w, ModeRun& run, bool& stopRun) {
  // When Prepare declines, neither Finish nor Abandon is called, so a mode has to undo its own
  // half-made preparation before it answers false.
  if (!run.Prepare()) {
    // A run whose preparation is the whole run has said its own end.
    if (w.progress && run.LoopsOverVolumes()) w.progress->RunEnded(run.Name() + ": nothing done");
    return false;
  }
  TVolumeWindowPort& volumes = w.volumes;
  // Resets the window on every way out from here, the rethrown error included. It is declared
  // before the busy cursor and so is destroyed after it.
  struct Ended {
    TVolumeWindowPort& volumes;
    ~Ended() {
      volumes.ShowEnough(false);
      volumes.SetActiveVolume(nullptr);
      volumes.RunChanged();
    }
  } ended{volumes};
  if (run.ShowsEnough()) {
    // A stop left over from an earlier run would otherwise end this one after its first volume.
    stopRun = false;
    volumes.ShowEnough(true);
  }
  if (w.progress) w.progress->RunStarted(run.Name(), run.LoopsOverVolumes() ? volumes.MarkedCount() : 0);
  volumes.RunChanged();
  BusyCursor busy(w.ctx.prompter);
  RunTally tally;
  // Finish is inside the try, so Abandon can also follow a Finish that failed halfway and must
  // cope with what that already released.
  try {
    if (run.LoopsOverVolumes()) tally = RunMarkedVolumes(w, run, stopRun);
    run.Finish();
  } catch (...) {
    run.Abandon();
    if (w.progress) w.progress->RunEnded(run.Name() + ": ended by an error");
    throw;
  }
  // Summary is asked only after Finish, because some modes settle their counts and their failed
  // flag there.
  if (w.progress) w.progress->RunEnded(RunEndLine(run.Name(), tally, run.Summary(), &w.ctx.fs));
  return true;
}

namespace {

std::string Counted(int n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

}  // namespace

// A path that cannot be resolved is shown as it was given; an empty one stays empty.
std::string ShownPath(const DosFs& fs, const std::string& pathText) {
  if (pathText.empty()) return pathText;
  if (std::optional<std::string> native = fs.Resolve(pathText)) return *native;
  return pathText;
}

// Builds the closing line from the parts that are present: a negative sheet or file count leaves
// its part out, while 0 is shown. Mode "X" with 2 volumes done, 31 sheets "written", 1 file and
// the place OUT gives "X: 2 volumes, 31 sheets written, 1 file written in OUT"; stopped after 1 of
// 3 volumes it begins "X stopped after 1 of 3 volumes".
std::string RunEndLine(const std::string& mode, const RunTally& tally, const RunSummary& summary,
                       const DosFs* fs) {
  std::string line = mode;
  if (tally.stopped)
    line += " stopped after " + std::to_string(tally.done) + " of " + Counted(tally.marked, "volume", "volumes");
  else
    line += ": " + Counted(tally.done, "volume", "volumes");
  if (summary.sheets >= 0) {
    line += ", " + Counted(summary.sheets, "sheet", "sheets");
    if (!summary.sheetsDone.empty()) line += " " + summary.sheetsDone;
  }
  if (summary.files >= 0) line += ", " + Counted(summary.files, "file", "files") + " written";
  // Without a file count there is no "written" for the place to follow, so it is set off by a
  // comma.
  if (!summary.where.empty()) line += (summary.files >= 0 ? " in " : ", in ") + (fs ? ShownPath(*fs, summary.where) : summary.where);
  if (!summary.note.empty()) line += "; " + summary.note;
  if (summary.failed) line += "; not finished: see the message shown";
  return line;
}

// ---- Verify -------------------------------------------------------------------------------------

VerifyRun::VerifyRun(RunWindows windows, std::unique_ptr<TverifyW>& slot, Factory make)
    : w_(windows), slot_(slot), make_(std::move(make)) {}

// The window lives in the caller's slot and outlasts the run. While the slot is taken no second
// verification starts, and the run ends with "nothing done".
bool VerifyRun::Prepare() {
  if (slot_) return false;
  slot_ = make_ ? make_(w_.ctx) : std::make_unique<TverifyW>(w_.ctx);
  slot_->Show();
  return true;
}

VolumeStep VerifyRun::DoVolume(int, const std::string& line,
                               const std::shared_ptr<PrimeObject>& volume) {
  // A volume for which VerifyVolume answers true loses its mark; the others stay marked after the
  // run.
  return slot_->VerifyVolume(line, volume) ? VolumeStep::Unmark : VolumeStep::Next;
}

RunSummary VerifyRun::Summary() const {
  RunSummary s;
  if (slot_) s.note = Counted(static_cast<int>(slot_->FlawList.size()), "disagreement", "disagreements") + " listed";
  return s;
}

void VerifyRun::Finish() {
  w_.ctx.prompter.busy(false);
  slot_->FinishVerification();
  w_.sheets.BringToFront();
}

// ---- Scan Updates -------------------------------------------------------------------------------

ScanRun::ScanRun(RunWindows windows, std::unique_ptr<TTimeScanner>& slot, TDatePickerPort& picker,
                 Factory make)
    : w_(windows), slot_(slot), picker_(picker), make_(std::move(make)) {}

bool ScanRun::Prepare() {
  // Fewer than three marks count as no choice: with 0, 1 or 2 marked volumes the whole list is
  // scanned, with 3 or more just those.
  if (w_.volumes.MarkedCount() < 3) w_.volumes.MarkAll();
  // A scanner still open from an earlier run is used again, together with the lines it already
  // shows.
  if (!slot_) slot_ = make_ ? make_(w_.ctx, picker_) : std::make_unique<TTimeScanner>(w_.ctx, picker_);
  AppContext& ctx = w_.ctx;
  TVolumeWindowPort& volumes = w_.volumes;
  // The scanner can outlive this run, so its handlers hold references to the context, the window
  // and the slot, not to the run. That is why the slot gets a local name below: using slot_ in the
  // lambda would capture this.
  slot_->OnCopyToMain = [&ctx, &volumes](const std::vector<std::string>& codes) {
    WriteArchiveBatch(ctx, volumes, codes);
  };
  std::unique_ptr<TTimeScanner>& slot = slot_;
  slot_->OnClose = [&slot] { slot.reset(); };
  slot_->Show();
  slot_->PickScanDate();
  // The slot is tested again because the scanner may have been closed while the date was being
  // picked. The length is kept since a reused scanner brings older lines, which Summary must not
  // count.
  linesBefore_ = slot_ ? slot_->ShowList.size() : 0;
  return true;
}

RunSummary ScanRun::Summary() const {
  RunSummary s;
  // "Quit" in the scanner releases it and its list with it.
  if (slot_) {
    const size_t now = slot_->ShowList.size();
    // The sizes are unsigned, so a list that became shorter is counted as 0 instead of wrapping
    // round: 12 lines before and 9 now give 0, 12 and 15 give 3.
    s.note = Counted(static_cast<int>(now > linesBefore_ ? now - linesBefore_ : 0), "volume", "volumes") +
             " updated since the date chosen";
  }
  return s;
}

VolumeStep ScanRun::DoVolume(int, const std::string&, const std::shared_ptr<PrimeObject>& volume) {
  // "Quit" may release the scanner while the run lets messages run: the run then ends.
  if (!slot_ || slot_->StopFlag) return VolumeStep::Stop;
  slot_->ScanVolume(*volume);
  return VolumeStep::Next;
}

void ScanRun::Finish() {
  // The scanner may be gone by now, in which case there is nothing to finish.
  if (slot_) slot_->ScanFinished();
}

// ---- Database -----------------------------------------------------------------------------------

DatabaseRun::DatabaseRun(RunWindows windows) : w_(windows) {}

DatabaseRun::~DatabaseRun() = default;

// Asks for the output file and opens it before a volume is read, so a cancelled dialog or a file
// that cannot be opened ends the run before it starts.
bool DatabaseRun::Prepare() {
  AppContext& ctx = w_.ctx;
  FileDialogRequest request;
  request.save = true;
  request.title = "Save delimited file as:";
  request.initialDir = ctx.shell.FromDirectory;
  request.fileName = "KORVA.TXT";
  request.filter = "*.txt|*.txt";
  const std::optional<std::string> chosen = ctx.prompter.chooseFile(request);
  if (!chosen) return false;
  DelimitedName = ctx.fs.Canonical(*chosen);
  try {
    file_ = std::make_unique<TextFileWriter>(ctx.fs, DelimitedName);
  } catch (const EInOutError& e) {
    ctx.prompter.Message(e.what());
    return false;
  }
  // The marked volumes' chunks exploded ahead of the titles read, on more than one core.
  if (TFileCluster* store = w_.volumes.ListedStore()) {
    std::vector<std::shared_ptr<PrimeObject>> marked;
    for (int i = 0; i < w_.volumes.LineCount(); ++i)
      if (w_.volumes.Marked(i)) marked.push_back(w_.volumes.Object(i));
    // Takes the volumes in the order the loop will visit them. It is made last, so the earlier
    // returns leave no read-ahead behind.
    ahead_ = std::make_unique<TExplodeAhead>(*store, marked, ctx.criteria);
  }
  return true;
}

VolumeStep DatabaseRun::DoVolume(int, const std::string& line,
                                 const std::shared_ptr<PrimeObject>& volume) {
  try {
    ExportVolume(w_.ctx, w_.sheets, line, *file_, volume);
    // The sheet list holds the volume's sheets just written.
    sheets_ += w_.sheets.Items().Count();
  } catch (const EInOutError& e) {
    // The file cannot take more (a full disk): said, and the run ends here.
    w_.ctx.prompter.Message(e.what());
    failed_ = true;
    return VolumeStep::Stop;
  }
  return VolumeStep::Next;
}

// After an error the read-ahead is dropped at once, without waiting for the run object to be
// destroyed.
void DatabaseRun::Abandon() { ahead_.reset(); }

void DatabaseRun::Finish() {
  ahead_.reset();
  if (file_) {
    // Moving the writer out empties file_ before Close can throw, and the writer is destroyed at
    // the end of this block either way.
    std::unique_ptr<TextFileWriter> closing = std::move(file_);
    try {
      closing->Close();
    } catch (const EInOutError& e) {
      // After a failed write the close often fails for the same reason; the user has been told
      // once and is not told again.
      if (!failed_) w_.ctx.prompter.Message(e.what());
      failed_ = true;
    }
  }
  // A file that could not be written whole is not reported as saved.
  if (!failed_) w_.ctx.prompter.Message("Saved to file " + DelimitedName);
}

RunSummary DatabaseRun::Summary() const {
  RunSummary s;
  s.sheets = sheets_;
  s.sheetsDone = "written";
  s.files = DelimitedName.empty() ? 0 : 1;
  s.where = DelimitedName;
  s.failed = failed_;
  return s;
}

// ---- HTML ---------------------------------------------------------------------------------------

HtmlRun::HtmlRun(RunWindows windows, TFilePrintDialogPort& dialog, THTMLDockets* dockets)
    : w_(windows), dialog_(dialog), dockets_(dockets) {}

HtmlRun::~HtmlRun() = default;

bool HtmlRun::Prepare() {
  AppContext& ctx = w_.ctx;
  // A reference to the shell's setting, not a copy: the backslash is cut from the setting itself
  // ("C:\SITE\" becomes "C:\SITE"), and the directory chosen below is stored there for the next
  // time.
  std::string& htmlDir = ctx.shell.HtmlOutDirectory;
  if (!htmlDir.empty() && htmlDir.back() == '\\') htmlDir.pop_back();

  TFilePrintDialogSetup setup;
  setup.startDirectory = htmlDir;
  setup.noSheetsBoxVisible = false;
  const int marked = w_.volumes.MarkedCount();
  // The box for all volumes is offered with 0 or 1 marked volume and starts ticked only with 0.
  setup.noVolsBoxVisible = marked < 2;
  setup.allVolsTicked = marked == 0;
  const TFilePrintDialogResult result = dialog_.ShowModal(setup);

  bool go = false;
  if (result.ok) {
    TFileCluster* store = w_.volumes.ListedStore();
    if (store != nullptr) {
      store->DataBuffer();
      outputDirectory_ = OutputDirectoryOf(result.directory);
      htmlDir = outputDirectory_;
      try {
        writer_ = std::make_unique<HTMLPrintThing>(ctx, *store, outputDirectory_, &w_.sheets, dockets_);
        go = true;
      } catch (const EInOutError& e) {
        // "tariffs.htm" cannot be written (or was left unopened by Cancel): the run does not
        // start.
        writer_.reset();
        ctx.prompter.Message(e.what());
      }
    }
  }
  // The answer counts only when the box was shown, so a choice of two or more marked volumes is
  // never widened to the whole list.
  if (setup.noVolsBoxVisible && result.allVols) w_.volumes.MarkAll();
  return go;
}

VolumeStep HtmlRun::DoVolume(int, const std::string&, const std::shared_ptr<PrimeObject>& volume) {
  try {
    writer_->WriteVolume(volume);
  } catch (const EInOutError& e) {
    // A page that cannot be written (a full disk, a page left unopened by Cancel) ends the run
    // with its message; the pages written so far stay.
    return Fail(e.what());
  } catch (const EUnzipError& e) {
    damaged_ = true;
    return Fail(e.what());
  } catch (const EmptyBufError& e) {
    damaged_ = true;
    return Fail(e.what());
  }
  return VolumeStep::Next;
}

// Common end of the failures in DoVolume: failed_ keeps Finish from showing a second message and
// makes Summary report the run as not finished.
VolumeStep HtmlRun::Fail(const std::string& message) {
  w_.ctx.prompter.Message(message);
  failed_ = true;
  return VolumeStep::Stop;
}

void HtmlRun::Finish() {
  // After a failure the pages are still ended as far as they can be; the failure was said once.
  if (writer_) {
    // The counts are read before the writer is finished, so they are there for Summary even when
    // Finish throws.
    files_ = static_cast<int>(writer_->Files().FilesWritten().size());
    sheets_ = writer_->SheetsWritten();
    try {
      writer_->Finish();
    } catch (const EInOutError& e) {
      if (!failed_) w_.ctx.prompter.Message(e.what());
      failed_ = true;
    }
  }
  if (dockets_ != nullptr) dockets_->Visible = false;
}

RunSummary HtmlRun::Summary() const {
  RunSummary s;
  s.sheets = sheets_;
  s.sheetsDone = "written";
  s.files = files_;
  s.where = outputDirectory_;
  s.failed = failed_;
  return s;
}

// ---- Delete volumes -----------------------------------------------------------------------------

bool DeleteVolumesRun::Prepare() {
  // The user is asked before the lock is sought, so a refusal leaves the store untouched.
  if (!ConfirmDeleteVolumes(w_.ctx.prompter)) return false;
  removed_.clear();
  TFileCluster* store = w_.volumes.ListedStore();
  // The write lock taken here is held over the whole loop until Finish commits or abandons it.
  // Without a listed store there is nothing to lock, and the run only removes lines from the
  // window.
  if (store == nullptr || writing_.TryBegin(*store)) return true;
  failed_ = writing_.LockFailed();
  return false;
}

VolumeStep DeleteVolumesRun::DoVolume(int index, const std::string&,
                                      const std::shared_ptr<PrimeObject>& volume) {
  // Only the window's line goes now; the store changes in Finish, which needs the volumes
  // collected in removed_. A line without a volume is counted but has nothing to delete there.
  w_.volumes.RemoveLine(index);
  if (volume) removed_.push_back(volume);
  ++Removed;
  return VolumeStep::Removed;
}

void DeleteVolumesRun::Finish() {
  TFileCluster* store = w_.volumes.ListedStore();
  if (store == nullptr) return;
  // The window's lines were read before the lock and may be out of date: the store's list as
  // read under the lock is kept, less the volumes removed, so that what another writer added or
  // changed meanwhile is not lost.
  TVolumeList remaining;
  for (const auto& item : store->VolumeList().Items()) {
    // Volumes are compared by content, not by pointer, because the list read under the lock may
    // hold other objects than the window's lines.
    const bool gone = std::any_of(removed_.begin(), removed_.end(), [&](const std::shared_ptr<PrimeObject>& r) {
      return SamePrimeVolume(*item.object, *r);
    });
    if (!gone) remaining.Add(item.line, item.object);
  }
  try {
    // The list is replaced while the lock is still held, and Commit comes only after that has
    // succeeded.
    ReplaceVolumes(*store, remaining);
    writing_.Commit();
  } catch (const EInOutError& e) {
    // The PRIME file cannot be rewritten: the old one stays whole, and nothing was deleted.
    writing_.Abandon();
    w_.ctx.prompter.Message(e.what());
    // The lines are already gone from the window, but the summary has to say that 0 volumes were
    // deleted from the store.
    Removed = 0;
    failed_ = true;
  }
}

RunSummary DeleteVolumesRun::Summary() const {
  RunSummary s;
  s.note = Counted(Removed, "volume", "volumes") + " deleted from the store";
  s.failed = failed_;
  return s;
}

// ---- Delete sheets ------------------------------------------------------------------------------

bool DeleteSheetsRun::Prepare() {
  TFileCluster* store = w_.volumes.ListedStore();
  if (store == nullptr || writing_.TryBegin(*store)) return true;
  failed_ = writing_.LockFailed();
  return false;
}

// RunCurrentMode also calls this after a stop, so the sheets marked up to then are committed.
void DeleteSheetsRun::Finish() { writing_.Commit(); }

RunSummary DeleteSheetsRun::Summary() const {
  RunSummary s;
  s.sheets = Marked;
  s.sheetsDone = "marked Deleted";
  s.failed = failed_;
  return s;
}

VolumeStep DeleteSheetsRun::DoVolume(int, const std::string&,
                                     const std::shared_ptr<PrimeObject>& volume) {
  // The sheet list is emptied first, so that the sheets gathered from it below belong to this
  // volume alone.
  w_.sheets.ClearSheetList();
  w_.sheets.BringToFront();
  THdrList list(volume, w_.ctx.criteria);
  try {
    list.Load();
    w_.sheets.SetStore(volume->Store);
    w_.sheets.LoadSheetList(list);
  } catch (const EListNotAdded&) {
    // The sheet list is full: the sheets it took are asked about.
  } catch (const EConvertError& e) {
    // A volume whose records cannot be converted is reported and passed over; the run goes on with
    // the next one.
    w_.ctx.prompter.Message(e.what());
    return VolumeStep::Next;
  }
  // Gathered from the window and not from list, since a full window holds only part of the volume
  // and just the sheets shown may be asked about.
  std::vector<SheetPtr> sheets;
  for (const auto& item : w_.sheets.Items().Items())
    if (item.sheet) sheets.push_back(item.sheet);
  auto notDeleted = [&sheets] {
    int n = 0;
    for (const auto& s : sheets)
      if (s->Body.Status() != kStatusDeleted) ++n;
    return n;
  };
  // The number marked is the difference of two counts, so sheets already Deleted are left out and
  // a write that fails partway still counts what was done: 10 before and 7 after add 3.
  const int before = notDeleted();
  bool goOn = true;
  try {
    goOn = MarkSheetsDeleted(w_.ctx, *volume->Store, sheets);
    // False after OK: the HDR file could not be opened for writing (the store has said so), and
    // nothing was marked.
    if (!goOn && !volume->Store->FileFault().empty()) {
      failed_ = true;
      writeFault_ = volume->Store->FileFault();
    }
  } catch (const EInOutError& e) {
    // A sheet record cannot be written: said, and the run ends (the sheets written stay Deleted).
    w_.ctx.prompter.Message(e.what());
    failed_ = true;
    writeFault_ = e.what();
    goOn = false;
  }
  Marked += before - notDeleted();
  return goOn ? VolumeStep::Next : VolumeStep::Stop;
}

// ---- The archive batch file ---------------------------------------------------------------------

namespace {

// text in double quotes without the characters a command interpreter treats specially, so it
// stays one argument and runs nothing.
std::string BatchArgument(const std::string& text) {
  // Trailing blanks and the listed characters are dropped, not escaped: AB&C%1 becomes "ABC1" with
  // its quotes. A text with nothing left gives just the two quotes, which ArchiveBatchLines tests
  // for.
  std::string out = "\"";
  for (char c : TrimRight(text)) {
    const auto u = static_cast<unsigned char>(c);
    if (u < 0x20 || u == 0x7F) continue;
    switch (c) {
      case '"': case '%': case '!': case '^': case '&': case '|': case '<': case '>':
      case '(': case ')':
        continue;
      default:
        out += c;
    }
  }
  return out + "\"";
}

constexpr size_t kBatchCodeWidth = 8;     // a code is compared as a text of at most 8 characters
constexpr size_t kBatchNameWidth = 45;    // the company name part of a volume line

}  // namespace

std::vector<std::string> ArchiveBatchLines(TVolumeWindowPort& volumes,
                                           const std::vector<std::string>& codes,
                                           std::vector<std::string>* leftOut) {
  // Old marks are cleared, so that afterwards exactly the volumes of the codes handled are marked.
  volumes.UnmarkAll();
  std::vector<std::string> lines;
  for (const auto& code : codes) {
    const std::string argument = BatchArgument(code);
    if (argument == "\"\"") {
      if (leftOut != nullptr) leftOut->push_back(code);
      continue;
    }
    // The search uses the code as given, not the cleaned argument, because it has to equal the
    // code stored in the volume's entry.
    const std::string wanted = code.substr(0, kBatchCodeWidth);
    std::string name;
    bool found = false;
    for (int i = 0; i < volumes.LineCount(); ++i) {
      const auto object = volumes.Object(i);
      if (!object || object->Entry.CompanyCode() != wanted) continue;
      // The first volume found supplies the name, but all volumes with the code are marked. A code
      // without a volume still gets its line, with an empty name in quotes.
      if (!found) name = volumes.Line(i).substr(0, kBatchNameWidth);
      found = true;
      volumes.SetMarked(i, true);
    }
    lines.push_back("call Razevi " + argument + " " + BatchArgument(name));
  }
  return lines;
}

std::optional<std::string> WriteArchiveBatch(AppContext& ctx, TVolumeWindowPort& volumes,
                                             const std::vector<std::string>& codes) {
  volumes.BringToFront();
  std::vector<std::string> leftOut;
  // This marks the volumes before the file is asked for, so the marks stay even when the user
  // cancels the dialog.
  const std::vector<std::string> lines = ArchiveBatchLines(volumes, codes, &leftOut);
  for (const auto& code : leftOut)
    ctx.prompter.Message("Company code \"" + VisibleControls(TrimRight(code)) +
                         "\" is left out of the batch file: none of its characters can stand there");
  FileDialogRequest request;
  request.save = true;
  request.title = "save pkzip bat file as:";
  request.initialDir = ctx.shell.FromDirectory;
  request.fileName = "ZIPPEM.Bat";
  request.filter = "*.txt|*.txt";
  const std::optional<std::string> chosen = ctx.prompter.chooseFile(request);
  if (!chosen) return std::nullopt;
  const std::string path = ctx.fs.Canonical(*chosen);
  try {
    TextFileWriter file(ctx.fs, path);
    for (const auto& line : lines) file.WriteLine(line);
    // Closed explicitly inside the try, so an error in writing out the last lines is reported and
    // "Saved to" is not shown.
    file.Close();
  } catch (const EInOutError& e) {
    ctx.prompter.Message(e.what());
    return std::nullopt;
  }
  ctx.prompter.Message("Saved to " + path);
  return path;
}

}  // namespace korva
