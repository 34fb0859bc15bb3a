#include "copy/CopyRun.h"

#include <algorithm>
#include <cstdio>
#include <utility>

#include "copy/CopyHdr.h"
#include "copy/Edoppels.h"
#include "platform/Clock.h"
#include "platform/CodePage.h"
#include "platform/DosFs.h"
#include "platform/Prompter.h"
#include "platform/StoreLock.h"
#include "platform/TextLines.h"
#include "desk/AppContext.h"
#include "store/Cluster.h"
#include "store/Fields.h"
#include "store/Headers.h"

namespace korva {

namespace {

constexpr size_t kNameEnd = 46;       // the company name field ends before this character
constexpr size_t kDesignationEnd = 61;  // the volume designation ends with this character
constexpr int kSecondsPerDay = 24 * 60 * 60;

}  // namespace

std::string CopyLogLine(const std::string& line, const std::string& summary,
                        const std::string& elapsed) {
  // p: the 1-based position of the first three blanks, which end the company name.
  const size_t found = line.find("   ");
  const size_t p = found == std::string::npos ? kNameEnd : found + 1;
  const std::string name = line.substr(0, std::min(p - 1, line.size()));
  const std::string designation =
      p < line.size() && p < kDesignationEnd ? line.substr(p, kDesignationEnd - p) : std::string();
  return "\"" + name + "\",\"" + designation + "\"," + summary + ", " + elapsed;
}

std::string ElapsedText(const TimeOfDay& start, const TimeOfDay& end) {
  const int from = start.hour * 3600 + start.minute * 60 + start.second;
  const int to = end.hour * 3600 + end.minute * 60 + end.second;
  const int seconds = ((to - from) % kSecondsPerDay + kSecondsPerDay) % kSecondsPerDay;
  const int hour = seconds / 3600;
  // The time the copy took, as a time of day on the 12-hour clock.
  char text[32];
  std::snprintf(text, sizeof text, "%d:%02d:%02d %s", hour % 12 == 0 ? 12 : hour % 12,
                seconds / 60 % 60, seconds % 60, hour < 12 ? "AM" : "PM");
  std::string t = text;
  // "12:01:07 AM" becomes "00,01,07 ": the hour and the colon after it, then the colon before
  // the seconds (the sixth character once the hour has two digits).
  if (t.compare(0, 3, "12:") == 0) t.replace(0, 3, "00,");
  if (t.size() >= 6 && t[5] == ':') t[5] = ',';
  if (t.size() > 9) t.resize(9);
  return t;
}

CopyRun::CopyRun(RunWindows windows, CopyRunPorts ports) : w_(windows), ports_(std::move(ports)) {}

CopyRun::~CopyRun() = default;

void CopyRun::Abandon() {
  kept_.reset();
  writing_.Abandon();
}

bool CopyRun::Prepare() {
  ShellState& shell = w_.ctx.shell;
  // Every split store after the first is replaced when the run replaces stores and extended
  // without a question otherwise.
  if (shell.SplitByCompany) shell.ReplaceExisting = !shell.AddToExisting;
  if (TFileCluster* to = shell.ToStore.get(); to != nullptr && !writing_.TryBegin(*to)) return false;
  report_ = std::make_unique<TCopyErrors>(w_.ctx);
  report_->SetHost(ports_.report);
  CopyLog.clear();
  Failures.clear();
  reportLines_.clear();
  logWritten_ = false;
  w_.volumes.BringToFront();
  return true;
}

VolumeStep CopyRun::DoVolume(int index, const std::string& line,
                             const std::shared_ptr<PrimeObject>& volume) {
  // A kept volume is unmarked when its records are written (CommitKept).
  return CopyVolume(line, volume, index) ? VolumeStep::Unmark : VolumeStep::Next;
}

bool CopyRun::CopyVolume(const std::string& line, const std::shared_ptr<PrimeObject>& volume,
                         int index) {
  AppContext& ctx = w_.ctx;
  TFileCluster* from = volume ? volume->Store : nullptr;
  TFileCluster* to = ctx.shell.ToStore.get();
  // A new volume of a compressed TO store with workers is kept: its records are written while
  // the next volume's texts go in (see CommitKept). Anything else writes the kept volume first,
  // so that the stores, the failures and the copy log come in run order.
  bool keep = index >= 0 && from != nullptr && to != nullptr && !ctx.shell.SplitByCompany &&
              to->Compressed() && to->Imploder() != nullptr;
  if (!keep) CommitKept();
  if (from == nullptr || to == nullptr) {
    Failures.push_back({line, to == nullptr ? "there is no TO store" : "the volume has no store"});
    return false;
  }
  // The header list reads the store's current volume.
  if (const int i = from->VolumeList().IndexOfVolume(*volume); i >= 0) from->SetCurrentIndex(i);

  auto list = std::make_unique<THdrList>(volume, ctx.criteria);
  std::string logLine;
  SheetItems& sheetItems = Items();
  if (ports_.progress) ports_.progress->ArrangeForCopy();
  const TimeOfDay start = ctx.clock.Now();
  if (report_) report_->BeginVolume(line);

  bool whole = true;
  const bool loaded = list->Load() >= 0;
  if (!loaded || list->IsEmpty()) CommitKept();
  if (!loaded) {
    const std::string fault =
        list->LoadFault().empty() ? std::string("its volume record cannot be found") : list->LoadFault();
    if (!list->LoadEndedAtFileEnd() || list->IsEmpty()) {
      // A chain damaged in another way may have been read in part twice (a loop) or into another
      // volume's records: nothing of it is copied.
      Failures.push_back({line, fault});
      return false;
    }
    // Every record up to the end of the file was read once: the sheets read are copied, and the
    // missing end is named.
    Failures.push_back({line, fault + "; the " + std::to_string(list->SheetCount()) +
                                  " sheets read before it were copied", "", true});
    whole = false;
  }
  if (!list->IsEmpty()) {
    from->OpenDataBuffer();
    ExistingStore existing = ExistingStoreChoice(ctx.shell);
    bool opened = true;
    if (ctx.shell.SplitByCompany) {
      try {
        opened = to->OpenSplitStore(volume->Entry.CompanyCode(), existing);
      } catch (const EStoreBusy& e) {
        ctx.prompter.ask(MessageKind::Error, e.what(), Buttons::OK);
        CopyFailure failure(line, e.what());
        failure.busy = true;
        Failures.push_back(std::move(failure));
        return false;
      }
      SetExistingStoreChoice(ctx.shell, existing);
    }
    if (!opened) {
      Failures.push_back({line, "the store of company " + volume->Entry.CompanyCode() +
                                    " cannot be opened"});
      return false;
    }
    // A merge reads the TO store's volume, which may be the kept one: that is written first.
    const std::string key = VolumeKey(line);
    if (keep && (to->VolumeList().IndexOf(key) >= 0 ||
                 (kept_ && AnsiSameText(VolumeKey(kept_->line), key)))) {
      CommitKept();
      keep = false;
    }
    auto writer = std::make_unique<TCopyHdrObject>(ctx, list->GetVolumeRecord(), *to, sheetItems,
                                                   report_.get(), ports_.progress);
    if (keep) writer->KeepNewVolumes([this] { CommitKept(true); }, kept_ != nullptr);
    writer->LoadSource(*list, from->DataBuffer());
    std::shared_ptr<PrimeObject> added;
    try {
      added = to->AddVolume(line, *writer, volume->Entry);
    } catch (const EBadContinuation& e) {
      // The TO store's volume of this key has a chain that cannot be extended; the other
      // volumes of the run are copied all the same.
      std::string reason = std::string(e.what()) +
                           ": the TO store's volume chain does not end in an end record; nothing "
                           "was appended to it";
      if (writer->Replaced > 0)
        reason += " (" + std::to_string(writer->Replaced) + " of its sheets were replaced in place)";
      Failures.push_back({line, reason});
      return false;
    } catch (const EInOutError& e) {
      CommitKept();
      Failures.push_back({line, std::string("writing the TO store failed: ") + e.what()});
      writeFailed_ = true;
      return false;
    } catch (...) {
      // The run stops. The volume kept before this one is written unless its text was lost.
      if (kept_) {
        try {
          CommitKept();
        } catch (...) {
          // Its records are not written: nothing points at the lost text.
        }
      }
      throw;
    }
    if (added) {
      kept_ = std::make_unique<KeptCopy>(KeptCopy{line, std::move(list), std::move(writer), to,
                                                  std::move(added), start, whole, index});
      return false;
    }
    whole = Account(line, *writer, start) && whole;
  }
  return whole;
}

bool CopyRun::Account(const std::string& line, TCopyHdrObject& writer, const TimeOfDay& start) {
  bool whole = true;
  SheetsCopied += writer.Added + writer.Replaced;
  for (const auto& dropped : writer.Dropped) {
    Failures.push_back({line, dropped.reason, dropped.sheet});
    whole = false;
  }
  if (!writer.IsEmpty())
    CopyLog.push_back(CopyLogLine(line, writer.Summary(), ElapsedText(start, w_.ctx.clock.Now())));
  return whole;
}

void CopyRun::CommitKept(bool followed) {
  if (!kept_) return;
  const std::unique_ptr<KeptCopy> kept = std::move(kept_);
  try {
    kept->store->ListKeptVolume(kept->line, *kept->writer, kept->entry);
  } catch (const EInOutError& e) {
    Failures.push_back({kept->line, std::string("writing the TO store failed: ") + e.what()});
    writeFailed_ = true;
    return;
  }
  const bool whole = Account(kept->line, *kept->writer, kept->start) && kept->whole;
  if (whole) w_.volumes.SetMarked(kept->index, false);
  if (!followed) {
    Items().Clear();
    // The text writer starts again at the end of its file, as it does before every volume that
    // is not kept; a store closed now ends with the same empty chunk.
    kept->store->DataPosition();
  }
}

RunSummary CopyRun::Summary() const {
  RunSummary s;
  s.sheets = SheetsCopied;
  s.sheetsDone = "copied";
  s.files = logWritten_ ? 1 : 0;
  s.where = w_.ctx.shell.ToDirectory;
  if (!Failures.empty()) s.note = std::to_string(Failures.size()) + " not copied whole (listed)";
  s.note += (s.note.empty() ? "" : "; ") + std::string("back in Browse mode");
  s.failed = writeFailed_;
  return s;
}

std::vector<std::string> CopyRun::FailureLines() const {
  std::vector<std::string> lines;
  for (const auto& f : Failures) {
    const std::string what = !f.sheet.empty() ? f.sheet + " not copied"
                             : f.inPart       ? std::string("copied in part")
                                              : std::string("not copied");
    lines.push_back(TrimRight(f.line) + ": " + what + ": " + f.reason);
  }
  return lines;
}

void CopyRun::Finish() {
  AppContext& ctx = w_.ctx;
  CommitKept();
  ctx.shell.SelectAllVolumes = false;
  const std::string path = ctx.shell.ToDirectory + kLogFileName;
  try {
    TextFileWriter file(ctx.fs, path);
    for (const auto& line : CopyLog) file.WriteLine(line);
    file.Close();
    logWritten_ = true;
  } catch (const EInOutError& e) {
    ctx.prompter.MessageIfRefused(e);
    ctx.prompter.ask(MessageKind::Error, "Can't open " + path, Buttons::OK);
  }
  // The store is complete: a replacement goes in now, and the next writer may come. A
  // replacement that a write failed to complete is dropped: the old store stays as it was.
  TFileCluster* to = ctx.shell.ToStore.get();
  if (writeFailed_ && to != nullptr && to->Replacing()) {
    writing_.Abandon();
    Failures.push_back({to->PrimePath(), "the store was not replaced: writing the new one failed, the old one "
                                         "stays as it was"});
  } else {
    writing_.Commit();
  }
  if (report_ && report_->HasLines()) {
    report_->ShowReport();
    reportLines_ = report_->Lines();
  }
  report_.reset();
  if (ports_.showFailures && !Failures.empty()) ports_.showFailures(FailureLines());
  if (ports_.enterBrowse)
    ports_.enterBrowse();
  else
    ctx.shell.RunMode = kModeBrowse;
}

}  // namespace korva
