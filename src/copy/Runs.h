// The runs over marked volumes of the modes Verify, Scan Updates, Database, HTML, Delete volumes
// and Delete sheets: for each mode its preparation, its work on one marked volume and its finish,
// as engine code that the volume window's Go drives.
//
// Every mode's run is a ModeRun: Prepare (false: the run does not start), then DoVolume for every
// marked line in list order, then Finish. RunCurrentMode and RunMarkedVolumes are the one run and
// the one loop over the marked lines, for the desktop's volume window, korvatool and tests alike.
// What the runs and the loop need of the volume window is TVolumeWindowPort (the window itself
// on the desktop; TVolumeListBuffer, the volume list without a window, elsewhere), of the sheet
// list window TSheetListPort.
//
// The archive batch file: WriteArchiveBatch writes one "call Razevi" line per company code. Codes
// and company names are put in double quotes with every character a command interpreter treats
// specially (" % ! ^ & | < > ( ) and control characters) left out, so no stored name can run a
// command.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "store/Cluster.h"

namespace korva {

struct AppContext;
class TFileCluster;
class PrimeObject;
class TExplodeAhead;
class TextFileWriter;
class TSheetListPort;
class TFilePrintDialogPort;
class HTMLPrintThing;
class THTMLDockets;
class TverifyW;
class TTimeScanner;
class TDatePickerPort;
class RunProgress;
class DosFs;

// What the runs need of the volume window: its lines with their volumes, the marks, and removing
// a line; and what a run shows in it while it goes.
class TVolumeWindowPort {
 public:
  virtual ~TVolumeWindowPort() = default;

  // The store whose volumes are listed; none before a store is listed.
  virtual TFileCluster* ListedStore() = 0;
  virtual int LineCount() const = 0;
  // Line i and its volume. REQUIRES: 0 <= i < LineCount().
  virtual std::string Line(int i) const = 0;
  virtual std::shared_ptr<PrimeObject> Object(int i) const = 0;
  virtual bool Marked(int i) const = 0;
  virtual void SetMarked(int i, bool marked) = 0;
  // Removes line i; the lines after it move up one. REQUIRES: 0 <= i < LineCount().
  virtual void RemoveLine(int i) = 0;

  // ---- what a run shows; a list without a window ignores these ----
  // Brings the window to the front; scrolls line i to the top.
  virtual void BringToFront() {}
  virtual void ScrollTo(int i) {}
  // The volume a run is working on; none when the run has ended.
  virtual void SetActiveVolume(const std::shared_ptr<PrimeObject>& volume) {}
  // Shows or hides "Enough!" (shown while a run that offers it goes).
  virtual void ShowEnough(bool visible) {}
  // A run changed the lines, their marks or what the window shows: after the preparation, after
  // every volume and at the end of the run.
  virtual void RunChanged() {}
  // Whether the application is terminating: the loop does no more work and ends.
  virtual bool Quitting() const { return false; }

  int MarkedCount() const;
  void MarkAll();
  void UnmarkAll();
};

// The volume list of a store without a window: the store's volume list lines and objects, each
// with a mark.
class TVolumeListBuffer : public TVolumeWindowPort {
 public:
  TVolumeListBuffer() = default;
  // Lists the store's volume list (LoadVolumes), nothing marked.
  explicit TVolumeListBuffer(TFileCluster& store) { LoadVolumes(store); }

  // Takes the lines and objects of the store's volume list; every mark cleared.
  void LoadVolumes(TFileCluster& store);

  TFileCluster* ListedStore() override { return store_; }
  int LineCount() const override { return static_cast<int>(lines_.size()); }
  std::string Line(int i) const override;
  std::shared_ptr<PrimeObject> Object(int i) const override;
  bool Marked(int i) const override;
  void SetMarked(int i, bool marked) override;
  void RemoveLine(int i) override;

 private:
  struct Entry {
    std::string line;
    std::shared_ptr<PrimeObject> object;
    bool marked = false;
  };
  std::vector<Entry> lines_;        // the listed lines
  TFileCluster* store_ = nullptr;  // the listed store; not owned
};

// What DoVolume tells the loop to do with the line it was given.
enum class VolumeStep {
  Next,     // go on with the next line
  Unmark,   // unmark the line, then go on with the next line
  Removed,  // the line was removed: the next line now has its index and is examined next
  Stop,     // the run ends after this volume
};

// What a run did, for the status line that ends it.
struct RunSummary {
  int sheets = -1;           // sheets the run acted on; -1: the run does not count sheets
  std::string sheetsDone;    // what was done to them ("listed", "copied", ...)
  int files = -1;            // files written; -1: the run writes none
  std::string where;         // the file or directory written, as a path text; empty: none
  std::string note;          // anything else worth saying, e.g. "back in Browse mode"
  bool failed = false;       // an error (already said) ended the run or spoiled its output
};

// One mode's run: prepared once, its work done for every marked volume in list order, finished
// once.
class ModeRun {
 public:
  virtual ~ModeRun() = default;
  // The mode's preparation; false: the run does not start (nothing else is done).
  virtual bool Prepare() = 0;
  // The mode's work on the marked line index (line and its volume); the volume is the listed
  // store's current volume and the window's active volume.
  virtual VolumeStep DoVolume(int index, const std::string& line,
                              const std::shared_ptr<PrimeObject>& volume) = 0;
  // The mode's finish, after the last volume or after the run was stopped or ran out of lines.
  virtual void Finish() = 0;
  // False for a mode whose preparation only asks: "Enough!" is not shown and the stop flag is
  // not cleared.
  virtual bool ShowsEnough() const { return true; }
  // False for a mode whose loop runs out of lines on purpose (lines are removed): no
  // "Ran out of list at " message.
  virtual bool ReportsRanOutOfList() const { return true; }
  // False for a mode whose preparation is the whole run (Add New Filing): no loop over the lines.
  virtual bool LoopsOverVolumes() const { return true; }
  // True for a mode that Go starts without a marked and focused line (Add New Filing, Scan
  // Updates, HTML).
  virtual bool NeedsNoSelection() const { return false; }
  // The run is ended by an exception after a successful Prepare: what it holds (the writer lock
  // of the store it writes) is given up without finishing, so a store it was building to replace
  // another is dropped and the old one stays.
  virtual void Abandon() {}
  // True for a mode that writes the store it works on (the volume window lists it again after
  // the run).
  virtual bool WritesStore() const { return false; }
  // The mode's name as the status line says it.
  virtual std::string Name() const { return "Run"; }
  // What the run did, once it has finished.
  virtual RunSummary Summary() const { return {}; }
};

// The windows a run works with.
struct RunWindows {
  AppContext& ctx;            // the application
  TVolumeWindowPort& volumes;  // the volume window
  TSheetListPort& sheets;      // the sheet list window
  RunProgress* progress = nullptr;  // told of the volumes and of the end; none: nobody listens
};

// How far the loop over the marked lines got.
struct RunTally {
  int marked = 0;        // marked lines when the loop started
  int done = 0;          // volumes DoVolume was called for
  bool stopped = false;  // "Enough!" (or the end of the application) ended the loop early
};

// The status line of a run that has ended: the mode, the volumes worked on (of how many when it
// was stopped), then the summary's sheets, files, where (its native path when fs maps it) and
// note. For example "Copy: 3 volumes, 412 sheets copied, 1 file written in /srv/to".
std::string RunEndLine(const std::string& mode, const RunTally& tally, const RunSummary& summary,
                       const DosFs* fs = nullptr);
// The path as the user's system writes it: the native path the path text names, else the text.
std::string ShownPath(const DosFs& fs, const std::string& pathText);

// The message of a loop whose list has become shorter than it was at the start.
inline constexpr const char* kRanOutOfList = "Ran out of list at ";

// The loop over the marked lines: for every line of the count taken at the start, when it is
// marked: scroll it to the top, make its volume the window's active volume and the listed store's
// current one, DoVolume (not once the application is terminating), act on its step (Unmark
// unmarks the line, Removed examines the same index again), show the change and let pending
// messages run; then end when DoVolume said Stop, stopRun is set or the application is
// terminating. Unmarked lines are passed over. A line index past the end ends the loop with
// "Ran out of list at " + index (unless the run says otherwise). The progress, when there is one,
// hears of every volume before its work.
RunTally RunMarkedVolumes(RunWindows windows, ModeRun& run, const bool& stopRun);

// Prepare (false: answers false), then "Enough!" shown and stopRun cleared when the run offers
// it, and with the hourglass cursor the loop (when the run loops over the lines) and Finish (Abandon
// when an exception ends them). However the run ends, "Enough!" is hidden and no volume is active
// any more. The progress, when there is one, hears of the start and of the end: RunEndLine, or
// the mode + ": nothing done" when the preparation of a run over the lines refused. Answers whether the run started.
bool RunCurrentMode(RunWindows windows, ModeRun& run, bool& stopRun);

// ---- Verify ---------------------------------------------------------------------------------

// Prepare: answers no when the verification window exists already (slot holds one), else makes
// it (with make, or a plain TverifyW) and shows it. Per volume: VerifyVolume; a volume it answers
// true for is unmarked. Finish: FinishVerification, then the sheet list window to the front.
class VerifyRun : public ModeRun {
 public:
  using Factory = std::function<std::unique_ptr<TverifyW>(AppContext&)>;
  VerifyRun(RunWindows windows, std::unique_ptr<TverifyW>& slot, Factory make = nullptr);
  bool Prepare() override;
  VolumeStep DoVolume(int index, const std::string& line,
                      const std::shared_ptr<PrimeObject>& volume) override;
  void Finish() override;
  std::string Name() const override { return "Verify"; }
  // The disagreements the verification window lists.
  RunSummary Summary() const override;

 private:
  RunWindows w_;
  std::unique_ptr<TverifyW>& slot_;  // the one verification window of the program
  Factory make_;
};

// ---- Scan Updates ----------------------------------------------------------------------------

// Prepare: fewer than 3 marked lines mark every line; the scanner is made once (with make, or a
// plain TTimeScanner on picker) into slot and shown; its date dialog asks; the run goes on
// whatever the answer. The scanner's "Copy to Main" writes the archive batch file of this volume
// window, and its "Quit" empties slot (the scanner is released; the next run makes a new one).
// Per volume: Stop when the scanner's stop flag is set or the scanner has been released, else
// ScanVolume. Finish: ScanFinished, unless the scanner has been released. Go starts it without
// a marked line.
class ScanRun : public ModeRun {
 public:
  using Factory = std::function<std::unique_ptr<TTimeScanner>(AppContext&, TDatePickerPort&)>;
  ScanRun(RunWindows windows, std::unique_ptr<TTimeScanner>& slot, TDatePickerPort& picker,
          Factory make = nullptr);
  bool Prepare() override;
  VolumeStep DoVolume(int index, const std::string& line,
                      const std::shared_ptr<PrimeObject>& volume) override;
  void Finish() override;
  bool NeedsNoSelection() const override { return true; }
  std::string Name() const override { return "Scan Updates"; }
  // The volumes this run added to the scanner's list.
  RunSummary Summary() const override;

 private:
  RunWindows w_;
  std::unique_ptr<TTimeScanner>& slot_;  // the scanner window, kept between runs
  TDatePickerPort& picker_;
  Factory make_;
  size_t linesBefore_ = 0;               // the scanner's lines when the run started
};

// ---- Database ---------------------------------------------------------------------------------

// Prepare: the save dialog "Save delimited file as:" in FromDirectory with "KORVA.TXT"; the file
// chosen is created (an existing one overwritten); cancelled, the run does not start. Per
// volume: ExportVolume. Finish: closes the file and says "Saved to file " + its name. A file
// that cannot be written (a full disk) ends the run with the I/O error's message, and then
// "Saved to file " is not said.
class DatabaseRun : public ModeRun {
 public:
  explicit DatabaseRun(RunWindows windows);
  ~DatabaseRun() override;
  bool Prepare() override;
  VolumeStep DoVolume(int index, const std::string& line,
                      const std::shared_ptr<PrimeObject>& volume) override;
  void Finish() override;
  void Abandon() override;
  std::string Name() const override { return "Database"; }
  RunSummary Summary() const override;

  std::string DelimitedName;  // the delimited file chosen
  bool Failed() const { return failed_; }

 private:
  RunWindows w_;
  std::unique_ptr<TExplodeAhead> ahead_;  // workers exploding the run's chunks, while it runs
  std::unique_ptr<TextFileWriter> file_;  // DelimitedFile while the run writes
  bool failed_ = false;                   // the file could not be written whole
  int sheets_ = 0;                        // lines written
};

// ---- HTML -------------------------------------------------------------------------------------

// Prepare (the HTML dialog step): the print-to-file dialog starts in HtmlOutDirectory (one
// trailing backslash removed) with "No Sheets Selected" hidden and, when fewer than two lines
// are marked, "Fewer than two Volumes Selected" shown, its box ticked when none is marked. OK:
// HtmlOutDirectory := the directory chosen and the writer is made for the listed store; Cancel:
// the run does not start. Whatever the answer, a ticked "Print-to-file all volumes" marks every
// line. Per volume: the writer's WriteVolume. Finish: the writer's Finish; the docket form goes.
// I/O errors (a full disk, a page left unopened by Cancel on "Add to existing file") and text
// that cannot be decompressed are said with their message: from "tariffs.htm" the run does not
// start, from a volume the run ends after it; the pages are ended as far as they can be. Go
// starts it without a marked line.
class HtmlRun : public ModeRun {
 public:
  HtmlRun(RunWindows windows, TFilePrintDialogPort& dialog, THTMLDockets* dockets = nullptr);
  ~HtmlRun() override;
  bool Prepare() override;
  VolumeStep DoVolume(int index, const std::string& line,
                      const std::shared_ptr<PrimeObject>& volume) override;
  void Finish() override;
  bool NeedsNoSelection() const override { return true; }
  std::string Name() const override { return "HTML"; }
  RunSummary Summary() const override;

  HTMLPrintThing* HtmlWriter() const { return writer_.get(); }
  const std::string& OutputDirectory() const { return outputDirectory_; }
  bool Failed() const { return failed_; }
  // The failure that ended the run was the store's text, which could not be read (Failed too).
  bool Damaged() const { return damaged_; }

 private:
  // Says message and ends the run.
  VolumeStep Fail(const std::string& message);

  RunWindows w_;
  TFilePrintDialogPort& dialog_;
  THTMLDockets* dockets_;  // the docket form, or none
  std::string outputDirectory_;
  std::unique_ptr<HTMLPrintThing> writer_;
  bool failed_ = false;   // a failure has ended the run
  bool damaged_ = false;  // it was text that cannot be read
  int files_ = 0;         // pages written, counted at the finish
  int sheets_ = 0;        // sheets written to them, counted at the finish
};

// ---- Delete volumes -----------------------------------------------------------------------------

// Prepare: "Press OK to delete marked company tariff volumes" (OK, Cancel), then the listed
// store's writer lock (a busy store is said and the run does not start; the volume list is read
// again under the lock). Per volume: the line is removed. Finish: the volumes of the removed
// lines (found by their PRIME identity, SamePrimeVolume) go from the store's volume list as read
// under the lock, whatever else it now holds stays, and the PRIME file is rewritten; when it
// cannot be, the I/O error is said, the old file stays and Removed goes back to 0.
class DeleteVolumesRun : public ModeRun {
 public:
  explicit DeleteVolumesRun(RunWindows windows) : w_(windows) {}
  bool Prepare() override;
  VolumeStep DoVolume(int index, const std::string& line,
                      const std::shared_ptr<PrimeObject>& volume) override;
  void Finish() override;
  bool ShowsEnough() const override { return false; }
  bool ReportsRanOutOfList() const override { return false; }
  void Abandon() override { writing_.Abandon(); }
  bool WritesStore() const override { return true; }
  std::string Name() const override { return "Delete volumes"; }
  RunSummary Summary() const override;
  // The PRIME file could not be rewritten, or the store's lock could not be taken (I/O error).
  bool Failed() const { return failed_; }
  // The run did not start: another writer holds the store's lock.
  bool StoreBusy() const { return writing_.Refused(); }

  int Removed = 0;  // lines removed by this run

 private:
  RunWindows w_;
  TStoreWriting writing_;                             // the listed store, from Prepare to Finish
  std::vector<std::shared_ptr<PrimeObject>> removed_;  // volumes of the removed lines
  bool failed_ = false;                               // the PRIME file could not be rewritten
};

// ---- Delete sheets -------------------------------------------------------------------------------

// Prepare: the listed store's writer lock (a busy store is said and the run does not start; the
// volume list is read again under the lock). Per volume: the sheet list is emptied and comes to
// the front, the volume's sheets are listed as in Browse (through the selectors), and
// MarkSheetsDeleted asks about them; its false (Abort) ends the run, and so do an HDR file that
// cannot be opened for writing and an I/O error writing a sheet record (said with its message).
// Finish: the lock is given up.
class DeleteSheetsRun : public ModeRun {
 public:
  explicit DeleteSheetsRun(RunWindows windows) : w_(windows) {}
  bool Prepare() override;
  VolumeStep DoVolume(int index, const std::string& line,
                      const std::shared_ptr<PrimeObject>& volume) override;
  void Finish() override;
  void Abandon() override { writing_.Abandon(); }
  bool WritesStore() const override { return true; }
  std::string Name() const override { return "Delete sheets"; }
  RunSummary Summary() const override;
  // The HDR file could not be opened for writing, a sheet record could not be written, or the
  // store's lock could not be taken (I/O error).
  bool Failed() const { return failed_; }
  // Why: the I/O error's text, which names the file.
  const std::string& WriteFault() const { return writeFault_; }
  // The run did not start: another writer holds the store's lock.
  bool StoreBusy() const { return writing_.Refused(); }

  int Marked = 0;  // sheets marked Deleted by this run

 private:
  RunWindows w_;
  TStoreWriting writing_;   // the listed store, from Prepare to Finish
  bool failed_ = false;     // the HDR file could not be opened for writing or written
  std::string writeFault_;  // why, or empty
};

// ---- The archive batch file ---------------------------------------------------------------------

// The batch lines for codes, in order: "call Razevi " + the quoted code + " " + the quoted
// company name of the first line whose volume's company code equals the code (trailing blanks
// removed; "" when no line has it). Every line with one of the codes is marked, every other
// line unmarked. A code of which nothing is left once the characters a batch file cannot carry
// are taken out (a blank code too) would give the archiver an empty name: it gets no line, its
// volumes are not marked, and it is added to leftOut when one is given.
std::vector<std::string> ArchiveBatchLines(TVolumeWindowPort& volumes,
                                           const std::vector<std::string>& codes,
                                           std::vector<std::string>* leftOut = nullptr);

// The volume window's WriteArchiveBatch: brings the window to the front, makes the lines (and
// the marks) as ArchiveBatchLines, says of each code left out that it is left out (the code in
// quotes, control bytes as visible escapes), and after the save dialog "save pkzip bat file as:"
// (in FromDirectory, "ZIPPEM.Bat") writes them and says "Saved to " + the file name. Answers the
// file written, nullopt when cancelled or the file cannot be written (the error is shown).
std::optional<std::string> WriteArchiveBatch(AppContext& ctx, TVolumeWindowPort& volumes,
                                             const std::vector<std::string>& codes);

}  // namespace korva
