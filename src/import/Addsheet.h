// TAddSheets: the Add New Filing run, the engine half of the filing window ("Error Log").
//
// The run reads an ASCII filing line by line (FilingColumns.h lists the records) and adds its
// volumes, sheet headers and sheet texts to the TO store:
//
//   TF00 filing record    opens a filing: its docket and filing date
//   TF01 company record   starts a company, checked against the verifier (TVerifyDlg)
//   TF02 volume record    starts a volume: a new one, or an extension of the stored one
//   TF03 sheet record     starts a sheet; the text lines after it fill the sheet
//   TF04 range record     the range of sheet numbers the sheet stands for, and a text line
//   TF05, TF06, TF07      issuer, docket and cite of the sheets that follow
//
// The sheets of the volume being read are collected in the sheet list's items (checked against
// the sheets already listed and, for a stored volume, against the sheets on disk); their texts go
// to the store's text buffer as each sheet is finished. The next filing, company or volume record
// or the end of the file commits the volume through its writer (TNewHdrObject): issuer, docket,
// sheet and end records. Every finding goes into the error log (Logger); nothing stops the run.
//
// Questions go through interfaces the windows implement: the verifier dialog (VerifyDialogView),
// the docket question (DocketQuestion), and the prompter for messages and file dialogs.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "editing/Type0dlg.h"
#include "import/FilingChecks.h"
#include "copy/Idverify.h"
#include "store/Cluster.h"
#include "store/Records.h"

namespace korva {

struct AppContext;
class SheetItems;
class TDupVerifier;
class TFileCluster;
class TNewHdrObject;
class TOutSheet;
class TextLineReader;
class T5Entry;
class T6Entry;

class TAddSheets {
 public:
  static constexpr const char* kCaption = "Error Log";
  static constexpr const char* kFilingPattern = "*.?SC";  // the open dialog's file name
  static constexpr uint8_t kPendingStatus = 4;            // status of every imported sheet

  // The filing window (FormCreate): the error log on ErrorBox and the verifier dialog, which
  // reads the verifier file found from verifierDir (TVerifyDlg::FormCreate). sheetList is the
  // sheet list window's items; it and the two question interfaces must outlive the window.
  TAddSheets(AppContext& ctx, SheetItems& sheetList, VerifyDialogView& verifyView,
             DocketQuestion& docketQuestion, const std::string& verifierDir);
  ~TAddSheets();
  TAddSheets(const TAddSheets&) = delete;
  TAddSheets& operator=(const TAddSheets&) = delete;

  // The whole import into store (opened for output), which the run owns and releases at its end:
  // the run takes the store's writer lock (a busy store is said, and nothing else is done), the
  // open dialog (starting in the shell's AddFromDirectory with "*.?SC") chooses the filing,
  // the filing is read, the store's writing ends (a replacement of the store is swapped in; an
  // I/O error doing so is said), and when the log holds lines the save dialog offers to save it.
  // Nothing is read when the dialog is cancelled or the file cannot be opened.
  void RunFiling(std::unique_ptr<TFileCluster> store);

  // The same without the two dialogs: reads the filing at path (a path text). Answers false when
  // the filing could not be opened (" not found, try again" or "ASCII file open failed" shown,
  // the latter after the refusal's text for a filing that is not a regular file);
  // the store is released in every case. EStoreBusy passes when another writer holds the store's
  // lock (nothing is read), and so does an I/O error ending the store's writing.
  bool ImportFiling(std::unique_ptr<TFileCluster> store, const std::string& path);

  // Writes the log's lines to path, each ended by CR LF. Shows the I/O error and answers false
  // when the file cannot be written.
  bool SaveErrorLog(const std::string& path);

  // ---- what the window shows ----
  std::vector<std::string> ErrorBox;  // the error log's lines
  // The damage the run met in the TO store (TFileCluster::DamageMet), kept when the run ends.
  std::vector<TFileCluster::DamageNote> DamageMet;
  // Sheets refused because their volume held kMaxVolumeSheets already (each in the error log).
  int RefusedSheets = 0;
  std::string Caption = kCaption;     // the window caption: the filing's name once it is open
  std::string SaveFileName;           // the save dialog's file name: the filing's, ending ".TXT"
  int ErrorTopIndex = 0;              // the first log line shown (the last 10 stay visible)
  bool WindowShown = false;           // the window was brought up because the log has lines
  std::string SheetListCaption;       // the sheet list window's caption: the volume line

  // Called when the volume window should show the store's volume lines again (at the start of
  // the run, when a volume is set up and when it is committed), and with the caption it takes
  // (the store's path) at the start of the run. Either may be empty.
  std::function<void(TFileCluster&)> OnShowVolumes;
  std::function<void(const std::string&)> OnVolumeCaption;
  // Called when what the window shows may have changed (log lines, caption, WindowShown, the
  // sheet list's items and caption): after the filing is opened, after every record and every
  // finished sheet (before messages are let run), and when the run ends. May be empty.
  std::function<void()> OnChanged;

  // FormResize: the width of the error log in a client area of clientWidth; the add layout
  // gives it the client height less 2.
  static int ErrorBoxWidth(int clientWidth) { return clientWidth - 42; }
  static int ErrorBoxHeight(int clientHeight) { return clientHeight - 2; }

  Logger& Log() { return logger_; }
  TVerifyDlg& Verifier() { return verifier_; }

 private:
  // Run state of the filing being read.
  enum : uint8_t {
    kNoFiling = 10,       // no filing record yet, or one without docket
    kFilingSeen = 0,      // a filing record with docket
    kCompanySeen = 1,     // a company record
    kVolumeSetUp = 2,     // a volume record, and its volume is set up
  };

  // Takes the store and its writer lock (EStoreBusy, or EInOutError for a lock file that cannot
  // be made, passes with the store released).
  void Start(std::unique_ptr<TFileCluster> store);
  bool OpenFiling(const std::string& path);
  void ReadFiling();
  void HandleRecord(const std::string& line, bool& pending);
  void HandleFiling(const std::string& line);
  void HandleCompany(const std::string& line);
  void HandleVolume(const std::string& line);
  bool SetUpVolume();
  void HandleSheet(const std::string& line);
  void HandleRange(const std::string& line);
  void HandleIssuer(const std::string& line);
  void HandleDocket(const std::string& line);
  void HandleCite(const std::string& line);
  void AddTextLine(const std::string& line);
  void FinishSheet();
  void DropSheet();
  void CommitVolume();
  // Commits the kept volume, if any; closeText: no volume's text follows it in the text writer.
  void CommitKept(bool closeText = true);
  void AbandonVolume();
  void EndRun();
  void Notify() {
    if (OnChanged) OnChanged();
  }

  AppContext& ctx_;
  SheetItems& sheetList_;               // the sheet list window's items
  DocketQuestion& docketQuestion_;      // the docket dialog
  Logger logger_;                       // the error log, on ErrorBox
  TVerifyDlg verifier_;                 // the company verifier

  std::unique_ptr<TextLineReader> reader_;  // the filing being read
  bool fileOpen_ = false;               // the filing is open
  uint8_t headerState_ = kNoFiling;     // where the filing is (see above)
  bool filingHasDocket_ = false;        // the current filing's record gave a docket
  bool companyOK_ = false;              // the last company record's company was accepted
  bool volumeOpen_ = false;             // a writer is collecting sheets for the current volume
  bool sheetOpen_ = false;              // text lines go to the current sheet
  bool titleStarted_ = false;           // the sheet has its title line and nothing after it yet
  uint16_t filingDate_ = 0;             // packed filing date of every sheet
  int32_t companyNumber_ = 0;           // from the company record or the verifier
  std::string sheetTitle_;              // first text line of the current sheet
  std::string filingDocket_;            // docket of the filing, 20 characters at most
  uint8_t newSheetStatus_ = kPendingStatus;  // status given to every imported sheet
  PrimeEntry newEntry_;                 // the volume entry being built
  VolumeRecord newVolumeRecord_;        // the volume record being built
  std::unique_ptr<TFileCluster> store_;       // the TO store, owned by the run
  TStoreWriting writing_;                     // store_'s writer lock, while the run writes it
  std::unique_ptr<TDupVerifier> dupFinder_;   // sheets of the stored volume being extended
  std::unique_ptr<TNewHdrObject> writer_;     // writer of the current volume
  // The new volume before it, whose text is complete and whose commit waits until the current
  // volume's text is stored, so that its chunks are imploded meanwhile; none when that volume
  // was committed at once (see CommitVolume).
  std::unique_ptr<TNewHdrObject> kept_;
  std::string keptKey_;                       // its key in the store's volume list
  std::string volumeKey_;                     // the current volume's key
  std::shared_ptr<TOutSheet> filingSheet_;    // the sheet being assembled
  int filingSheetItem_ = -1;                  // its item in the sheet list once finished, or -1
  int storedSheets_ = 0;                      // SheetCount of the volume before this filing
  std::shared_ptr<T5Entry> activeIssuer_;     // issuer of the sheets that follow
  std::shared_ptr<T6Entry> activeDocket_;     // docket of the sheets that follow
};

}  // namespace korva
