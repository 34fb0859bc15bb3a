// The Copy mode of the run over marked volumes: each marked volume of the FROM store (the volume
// window's listed store) is copied into the TO store (the shell's ToStore), or merged into the TO
// store's volume of the same volume key, one store per pipeline company when SplitByCompany is
// set; one copy log line per volume copied; the false duplicates of the merges in one report.
//
// CopyRun is the Copy mode's ModeRun (copy/Runs.h): Prepare makes the report and an empty copy
// log, DoVolume copies one volume (a volume copied is unmarked), Finish writes "CopyLog.Txt" in
// the shell's ToDirectory, shows the report when it has lines and returns the shell to Browse.
//
// The copy log line of a volume (CopyLogLine):
//   "<company name>","<ordinal word> Vol <VolID>:",<offered>, <existing>, <replaced>, <added>,
//   <total>, <elapsed>
// where the first field is the line text up to its first three blanks (45 characters when it has
// none), the second characters p+1..61 of it, and the elapsed time the 12-hour time of day of
// the time the volume took with "12:" turned into "00," and the second ":" into ",", cut to nine
// characters: a volume copied in 1 minute 7 seconds ends in "00,01,07 ".
//
// Split stores: each volume goes into the store BaseDirectory + its CompanyCode + "\PRIME" of the
// TO store (OpenSplitStore). A company code that is not one safe path component (separators,
// "..", control characters) names no store: the volume is not copied and stays marked.
//
// One writer at a time: the run holds the TO store's writer lock from Prepare to Finish (a busy
// TO store is said and the run does not start); moving to a split store moves the lock there,
// and a split store another writer holds is said and its volume not copied (it stays marked).
// A TO store opened to be replaced is swapped in when the run finishes, and dropped (the old
// store stays as it was) when an exception ends the run. A split store being replaced is swapped
// in when the run moves on to another company's store, so that each store is either wholly the
// old one or wholly the new one.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "copy/Runs.h"
#include "platform/Dates.h"
#include "desk/SheetItems.h"
#include "store/Cluster.h"

namespace korva {

class TCopyErrors;
class TCopyErrorsHost;
class TCopyHdrObject;
class TCopyProgress;
class TFileCluster;
class THdrList;

// The windows a Copy run shows its work in, besides those of RunWindows. Each may be none.
struct CopyRunPorts {
  TCopyProgress* progress = nullptr;   // the sheet list window's copy display
  SheetItems* sheetItems = nullptr;    // the sheet list window's items (none: the run keeps its own)
  TCopyErrorsHost* report = nullptr;   // the false-duplicates window
  // Puts the shell back in Browse mode at the finish (the main window's EnterMode); none: the
  // run only sets the shell's RunMode.
  std::function<void()> enterBrowse;
  // Shows the failure lines of the run (FailureLines) at the finish, when there are any; none:
  // the caller reports Failures itself.
  std::function<void(const std::vector<std::string>&)> showFailures;
};

// A volume, or a sheet of a volume, that the run did not copy (or copied only in part), and why.
struct CopyFailure {
  CopyFailure(std::string volumeLine, std::string why, std::string droppedSheet = {},
              bool copiedInPart = false)
      : line(std::move(volumeLine)), reason(std::move(why)), sheet(std::move(droppedSheet)),
        inPart(copiedInPart) {}

  std::string line;    // the volume line
  std::string reason;  // why it was not copied
  bool busy = false;   // its store was held by another writer
  std::string sheet;   // the sheet left out (DroppedSheetName); empty: the volume itself
  bool inPart = false;  // the volume was copied, but not all of it (reason says what is missing)
};

class CopyRun : public ModeRun {
 public:
  static constexpr const char* kLogFileName = "CopyLog.Txt";

  // windows.volumes lists the FROM store; the TO store is the shell's ToStore at the time each
  // volume is copied. ctx and the windows must outlive the run.
  explicit CopyRun(RunWindows windows, CopyRunPorts ports = {});
  ~CopyRun() override;

  // The split flags (with SplitByCompany, ReplaceExisting := not AddToExisting), the TO store's
  // writer lock, a new false-duplicates report and an empty copy log. False (nothing else done)
  // when the TO store is busy.
  bool Prepare() override;
  // CopyVolume; a volume copied is unmarked.
  VolumeStep DoVolume(int index, const std::string& line,
                      const std::shared_ptr<PrimeObject>& volume) override;
  // SelectAllVolumes cleared; "CopyLog.Txt" written in ToDirectory (an old one replaced, an
  // empty file when no line was logged; a file that cannot be written shows "Can't open " + its
  // name); the TO store's writing ended (a replacement swapped in, the lock given up); the report
  // shown when it has lines, then released; the failures shown (showFailures) when there are
  // any; the shell back in Browse mode.
  void Finish() override;
  // A volume kept and not yet written is dropped (it is not listed); then the TO store's writing
  // is given up.
  void Abandon() override;
  bool WritesStore() const override { return true; }
  std::string Name() const override { return "Copy"; }
  // The sheets written into the TO store, the copy log, the TO directory; back in Browse.
  RunSummary Summary() const override;

  // Copies one volume (line: its line in the volume window; volume: its entry, the FROM store's
  // current volume): loads its header list, opens the split store when asked, lets a copy writer
  // and the TO store's AddVolume write it and logs it. False when it was not copied whole, each
  // reason in Failures:
  // - there is no TO store, or the split store could not be opened;
  // - its header list could not be loaded: a chain that ends at the end of the HDR file without
  //   an end record still gives the sheets read before, and those are copied; any other damage
  //   (a loop, a pointer out of range, an I/O error) copies nothing, since sheets read before it
  //   may have been read twice;
  // - the TO store's volume could not take the merge (its chain does not end in an end record:
  //   "Bad continuation in Hdr file"), or writing the TO store failed: the run goes on with the
  //   next volume;
  // - sheets whose text could not be read were left out (each named).
  // A volume without sheets gives no log line and answers true.
  // index is the volume's line in the volume window (-1: none). With a line, a new volume of a
  // compressed TO store with worker threads is kept: its records are written, its failures and
  // log line noted and its line unmarked once the next volume's texts are stored, or when the
  // run finishes or copies a volume that is not kept; until then it answers false.
  bool CopyVolume(const std::string& line, const std::shared_ptr<PrimeObject>& volume,
                  int index = -1);

  // One line per failure, as reported: the volume line (trailing blanks removed), ": ", then
  // "not copied", "copied in part" or the sheet and " not copied", then ": " and the reason.
  std::vector<std::string> FailureLines() const;

  std::vector<std::string> CopyLog;   // one line per volume copied, in run order
  std::vector<CopyFailure> Failures;  // what was not copied, in run order
  int SheetsCopied = 0;               // sheets appended or rewritten in the TO store
  // The false-duplicates report of the run; none before Prepare and after Finish.
  TCopyErrors* Report() const { return report_.get(); }
  // The report's lines as Finish last showed them (kept after the report is released).
  const std::vector<std::string>& ReportLines() const { return reportLines_; }
  // Whether Finish wrote the copy log.
  bool LogWritten() const { return logWritten_; }
  // The run did not start: another writer holds the TO store's lock.
  bool StoreBusy() const { return writing_.Refused(); }

 private:
  // The sheet list window's items, or the run's own without one.
  SheetItems& Items() { return ports_.sheetItems ? *ports_.sheetItems : ownItems_; }

  RunWindows w_;
  CopyRunPorts ports_;
  SheetItems ownItems_;                  // the items when the run has no sheet list window
  std::unique_ptr<TCopyErrors> report_;  // the run's false-duplicates report
  std::vector<std::string> reportLines_;
  bool logWritten_ = false;
  bool writeFailed_ = false;  // writing a volume into the TO store failed (a full disk, an I/O error)
  TStoreWriting writing_;  // the TO store, from Prepare to Finish

  // A new volume whose texts are stored and whose records are still to be written.
  struct KeptCopy {
    std::string line;                        // its line in the volume window
    std::unique_ptr<THdrList> list;          // its header list (the sheets' source)
    std::unique_ptr<TCopyHdrObject> writer;  // its writer, holding its sheets and entries
    TFileCluster* store;                     // the TO store
    std::shared_ptr<PrimeObject> entry;      // its new entry, not yet listed
    TimeOfDay start;                         // when its copy began
    bool whole;                              // nothing of it failed so far
    int index;                               // its line's index
  };
  // The sheets written, failures and log line of a volume that writer copied.
  bool Account(const std::string& line, TCopyHdrObject& writer, const TimeOfDay& start);
  // Writes the kept volume, if any (TFileCluster::ListKeptVolume), accounts for it and unmarks
  // its line when it was copied whole. A failed write of the TO store is noted as for any
  // volume; a lost text (EDiskOverrun) or an abort passes, and the volume is not listed.
  // followed: the next volume's texts are going in (the writer stays as it is).
  void CommitKept(bool followed = false);
  std::unique_ptr<KeptCopy> kept_;  // destroyed before writing_
};

// The caption of the window that lists a run's failures.
inline constexpr char kCopyFailuresCaption[] = "Copy failures";

// The copy log line of a volume: see the file comment. summary is the writer's Summary.
std::string CopyLogLine(const std::string& line, const std::string& summary,
                        const std::string& elapsed);

// The elapsed time text of a copy that started at start and ended at end (a run past midnight
// counts on into the next day).
std::string ElapsedText(const TimeOfDay& start, const TimeOfDay& end);

}  // namespace korva
