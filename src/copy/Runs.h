// The runs over marked volumes of the modes Verify, Scan Updates, Database, HTML, Delete volumes
// and Delete sheets: for each mode its preparation, its work on one marked volume and its finish,
// as engine code that the volume window's Go drives.
//
// The volume window reaches a mode through ModeRun: Prepare (false: the run does not start), then
// DoVolume for every marked line in list order, then Finish. What the runs need of the volume
// window is TVolumeWindowPort, of the sheet list window TSheetListPort. TVolumeListBuffer is the
// volume list without a window, and RunCurrentMode the loop over the marked lines, for korvatool
// and tests (the desktop application's volume window has its own loop with the same steps).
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

namespace korva {

struct AppContext;
class TFileCluster;
class PrimeObject;
class TextFileWriter;
class TSheetListPort;
class TFilePrintDialogPort;
class HTMLPrintThing;
class THTMLDockets;
class TverifyW;
class TTimeScanner;
class TDatePickerPort;

// What the runs need of the volume window: its lines with their volumes, the marks, and removing
// a line.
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
  // Brings the window to the front; scrolls line i to the top.
  virtual void BringToFront() {}
  virtual void ScrollTo(int i) {}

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

// One mode's run: prepared once, its work done for every marked volume in list order, finished
// once.
class ModeRun {
 public:
  virtual ~ModeRun() = default;
  // The mode's preparation; false: the run does not start (nothing else is done).
  virtual bool Prepare() = 0;
  // The mode's work on the marked line index (line and its volume); the volume is the listed
  // store's current volume.
  virtual VolumeStep DoVolume(int index, const std::string& line,
                              const std::shared_ptr<PrimeObject>& volume) = 0;
  // The mode's finish, after the last volume or after the run was stopped.
  virtual void Finish() = 0;
  // False for a mode whose preparation only asks: "Enough!" is not shown and the stop flag is
  // not cleared.
  virtual bool ShowsEnough() const { return true; }
  // False for a mode whose loop runs out of lines on purpose (lines are removed): no
  // "Ran out of list at " message.
  virtual bool ReportsRanOutOfList() const { return true; }
};

// The windows a run works with.
struct RunWindows {
  AppContext& ctx;            // the application
  TVolumeWindowPort& volumes;  // the volume window
  TSheetListPort& sheets;      // the sheet list window
};

// The loop over the marked lines: for every line of the count taken at the start, when it is
// marked: scroll it to the top, make its volume the listed store's current one, DoVolume, then
// let pending messages run; ends when stopRun is set or DoVolume says Stop. A line index past
// the end ends the loop with "Ran out of list at " + index (unless the run says otherwise).
void RunMarkedVolumes(RunWindows windows, ModeRun& run, const bool& stopRun);

// Prepare (false: answers false), then with the hourglass cursor the loop and Finish. stopRun is
// cleared after a preparation that shows "Enough!". Answers whether the run started.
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
// ScanVolume. Finish: ScanFinished, unless the scanner has been released.
class ScanRun : public ModeRun {
 public:
  using Factory = std::function<std::unique_ptr<TTimeScanner>(AppContext&, TDatePickerPort&)>;
  ScanRun(RunWindows windows, std::unique_ptr<TTimeScanner>& slot, TDatePickerPort& picker,
          Factory make = nullptr);
  bool Prepare() override;
  VolumeStep DoVolume(int index, const std::string& line,
                      const std::shared_ptr<PrimeObject>& volume) override;
  void Finish() override;

 private:
  RunWindows w_;
  std::unique_ptr<TTimeScanner>& slot_;  // the scanner window, kept between runs
  TDatePickerPort& picker_;
  Factory make_;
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

  std::string DelimitedName;  // the delimited file chosen
  bool Failed() const { return failed_; }

 private:
  RunWindows w_;
  std::unique_ptr<TextFileWriter> file_;  // DelimitedFile while the run writes
  bool failed_ = false;                   // the file could not be written whole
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
// start, from a volume the run ends after it; the pages are ended as far as they can be.
class HtmlRun : public ModeRun {
 public:
  HtmlRun(RunWindows windows, TFilePrintDialogPort& dialog, THTMLDockets* dockets = nullptr);
  ~HtmlRun() override;
  bool Prepare() override;
  VolumeStep DoVolume(int index, const std::string& line,
                      const std::shared_ptr<PrimeObject>& volume) override;
  void Finish() override;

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
};

// ---- Delete volumes -----------------------------------------------------------------------------

// Prepare: "Press OK to delete marked company tariff volumes" (OK, Cancel). Per volume: the line
// is removed. Finish: the listed store's volume list becomes the remaining lines and its PRIME
// file is rewritten; when it cannot be, the I/O error is said, the old file stays and Removed
// goes back to 0.
class DeleteVolumesRun : public ModeRun {
 public:
  explicit DeleteVolumesRun(RunWindows windows) : w_(windows) {}
  bool Prepare() override;
  VolumeStep DoVolume(int index, const std::string& line,
                      const std::shared_ptr<PrimeObject>& volume) override;
  void Finish() override;
  bool ShowsEnough() const override { return false; }
  bool ReportsRanOutOfList() const override { return false; }
  // The PRIME file could not be rewritten.
  bool Failed() const { return failed_; }

  int Removed = 0;  // lines removed by this run

 private:
  RunWindows w_;
  bool failed_ = false;  // the PRIME file could not be rewritten
};

// ---- Delete sheets -------------------------------------------------------------------------------

// Prepare: nothing to ask. Per volume: the sheet list is emptied and comes to the front, the
// volume's sheets are listed as in Browse (through the selectors), and MarkSheetsDeleted asks
// about them; its false (Abort) ends the run, and so do an HDR file that cannot be opened for
// writing and an I/O error writing a sheet record (said with its message). Finish: nothing.
class DeleteSheetsRun : public ModeRun {
 public:
  explicit DeleteSheetsRun(RunWindows windows) : w_(windows) {}
  bool Prepare() override { return true; }
  VolumeStep DoVolume(int index, const std::string& line,
                      const std::shared_ptr<PrimeObject>& volume) override;
  void Finish() override {}
  // The HDR file could not be opened for writing, or a sheet record could not be written.
  bool Failed() const { return failed_; }
  // Why: the I/O error's text, which names the file.
  const std::string& WriteFault() const { return writeFault_; }

  int Marked = 0;  // sheets marked Deleted by this run

 private:
  RunWindows w_;
  bool failed_ = false;     // the HDR file could not be opened for writing or written
  std::string writeFault_;  // why, or empty
};

// ---- The archive batch file ---------------------------------------------------------------------

// The batch lines for codes, in order: "call Razevi " + the quoted code + " " + the quoted
// company name of the first line whose volume's company code equals the code (trailing blanks
// removed; "" when no line has it). Every line with one of the codes is marked, every other
// line unmarked.
std::vector<std::string> ArchiveBatchLines(TVolumeWindowPort& volumes,
                                           const std::vector<std::string>& codes);

// The volume window's WriteArchiveBatch: brings the window to the front, makes the lines (and
// the marks) as ArchiveBatchLines, and after the save dialog "save pkzip bat file as:" (in
// FromDirectory, "ZIPPEM.Bat") writes them and says "Saved to " + the file name. Answers the file
// written, nullopt when cancelled or the file cannot be written (the error is shown).
std::optional<std::string> WriteArchiveBatch(AppContext& ctx, TVolumeWindowPort& volumes,
                                             const std::vector<std::string>& codes);

}  // namespace korva
