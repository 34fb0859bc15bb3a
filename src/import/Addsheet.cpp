#include "import/Addsheet.h"

#include <exception>

#include "copy/Dupcheck.h"
#include "import/FilingColumns.h"
#include "import/HdrWriters.h"
#include "import/OutSheet.h"
#include "platform/CodePage.h"
#include "platform/Convert.h"
#include "platform/DosFs.h"
#include "platform/Errors.h"
#include "platform/Prompter.h"
#include "platform/StoreLock.h"
#include "platform/TextLines.h"
#include "desk/SheetItems.h"
#include "desk/AppContext.h"
#include "store/Cluster.h"
#include "store/Fields.h"
#include "store/Sheets.h"
#include "store/TextWriter.h"

namespace korva {

namespace {

constexpr size_t kTextLineMax = 170;     // characters of a sheet's text line
constexpr size_t kIssuerTextMax = 54;    // characters of an issuer's name and title
constexpr size_t kVolumeLineMax = 61;    // characters of the volume line of a new volume
constexpr int kSheetListScroll = 20;     // a new sheet is kept this many lines below the top
constexpr int kLogLinesShown = 10;       // the log keeps its last lines in view
const char kMissingDocket[] = "*****************";  // docket of a filing without one

std::string Cut(std::string text, size_t n) {
  if (text.size() > n) text.resize(n);
  return text;
}

// The issuer text of a TF05 record, cleaned: trimmed at both ends, no blank after a period, every
// run of blanks one blank.
std::string CleanIssuer(std::string text) {
  text = TrimRight(Cut(std::move(text), kIssuerTextMax));
  size_t first = text.find_first_not_of(' ');
  text.erase(0, first == std::string::npos ? text.size() : first);
  for (size_t p; (p = text.find(". ")) != std::string::npos;) text.erase(p + 1, 1);
  for (size_t p; (p = text.find("  ")) != std::string::npos;) text.erase(p + 1, 1);
  return text;
}

// The name of a file with its extension replaced by ".TXT" (appended when it has none).
std::string LogNameFor(const std::string& path) {
  size_t slash = path.find_last_of("\\/:");
  size_t dot = path.find_last_of('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return path + ".TXT";
  return path.substr(0, dot) + ".TXT";
}

}  // namespace

TAddSheets::TAddSheets(AppContext& ctx, SheetItems& sheetList, VerifyDialogView& verifyView,
                       DocketQuestion& docketQuestion, const std::string& verifierDir)
    : ctx_(ctx),
      sheetList_(sheetList),
      docketQuestion_(docketQuestion),
      logger_(ErrorBox),
      verifier_(ctx, verifyView) {
  verifier_.FormCreate(verifierDir);
}

TAddSheets::~TAddSheets() = default;

// ---- the run ------------------------------------------------------------------------------------

void TAddSheets::Start(std::unique_ptr<TFileCluster> store) {
  ctx_.shell.AddToExisting = true;
  writing_.Abandon();  // a run that an exception ended still held its store
  RefusedSheets = 0;
  DamageMet.clear();
  store_ = std::move(store);
  if (store_) {
    try {
      // Under the lock the run reads the volume list again, once; the chain ends it extends are
      // read when it extends them.
      writing_.Begin(*store_);
    } catch (...) {
      EndRun();
      throw;
    }
    if (OnVolumeCaption) OnVolumeCaption(store_->PrimePath());
    if (OnShowVolumes) OnShowVolumes(*store_);
  }
}

void TAddSheets::RunFiling(std::unique_ptr<TFileCluster> store) {
  try {
    Start(std::move(store));
  } catch (const EStoreBusy& e) {
    ctx_.prompter.ask(MessageKind::Error, e.what(), Buttons::OK);
    return;
  } catch (const EInOutError& e) {
    // The lock file cannot be made (a store on a medium that cannot be written).
    ctx_.prompter.ask(MessageKind::Error, e.what(), Buttons::OK);
    return;
  }
  FileDialogRequest open;
  open.initialDir = ctx_.shell.AddFromDirectory;
  open.fileName = kFilingPattern;
  // The dialog lists the filings only, as the file name's wildcard asks.
  open.filter = std::string(kFilingPattern) + "|" + kFilingPattern;
  std::optional<std::string> chosen = ctx_.prompter.chooseFile(open);
  if (chosen && OpenFiling(ctx_.fs.Canonical(*chosen))) ReadFiling();
  try {
    EndRun();
  } catch (const EInOutError& e) {
    ctx_.prompter.Message(e.what());
  } catch (const EKorvaError& e) {  // the texts held last did not fit on the disk
    ctx_.prompter.Message(e.what());
  }
  if (ErrorBox.empty()) return;
  FileDialogRequest save;
  save.save = true;
  save.fileName = SaveFileName;
  save.defaultExt = "log";
  save.filter = "*.log|*.log";
  save.overwritePrompt = true;
  if (std::optional<std::string> target = ctx_.prompter.chooseFile(save))
    SaveErrorLog(ctx_.fs.Canonical(*target));
}

bool TAddSheets::ImportFiling(std::unique_ptr<TFileCluster> store, const std::string& path) {
  Start(std::move(store));
  bool opened = OpenFiling(path);
  if (opened) ReadFiling();
  EndRun();
  return opened;
}

bool TAddSheets::OpenFiling(const std::string& path) {
  fileOpen_ = false;
  reader_.reset();
  if (!ctx_.fs.FileExists(path)) {
    ctx_.prompter.Message(path + " not found, try again");
    return false;
  }
  try {
    reader_ = std::make_unique<TextLineReader>(ctx_.fs, path, kFilingLineMax);
  } catch (const EInOutError& e) {
    ctx_.prompter.MessageIfRefused(e);
    ctx_.prompter.Message("ASCII file open failed");
    return false;
  }
  fileOpen_ = true;
  Caption = path;
  SaveFileName = LogNameFor(path);
  Notify();
  ctx_.prompter.pump();
  return true;
}

void TAddSheets::ReadFiling() {
  BusyCursor busy(ctx_.prompter);
  TDocketQuestionImport question(docketQuestion_);
  headerState_ = kNoFiling;
  filingHasDocket_ = false;
  newSheetStatus_ = kPendingStatus;
  sheetOpen_ = false;
  bool pending = false;
  try {
    std::string line;
    while (fileOpen_) {
      try {
        if (!reader_->ReadLine(line)) break;
      } catch (const EInOutError& e) {
        // A filing that cannot be read on is taken as ending there.
        ctx_.prompter.Message(e.what());
        break;
      }
      if (IsFilingRecord(line)) {
        HandleRecord(line, pending);
        Notify();
      } else if (sheetOpen_) {
        AddTextLine(line);
        pending = true;
      }
    }
    if (pending) FinishSheet();
    if (writer_) CommitVolume();
    CommitKept();
  } catch (...) {
    // The run stops: the open volume keeps a closed chain, without the sheets not yet written.
    // A volume whose text was complete before is committed first, as it would have been before
    // this volume began, unless the text writer lost text since.
    try {
      if (kept_) {
        OutDataBuffer* out = store_ ? store_->OutBuffer() : nullptr;
        if (out != nullptr && !out->Failed()) {
          CommitKept();
        } else {
          kept_->AbandonFiling();
        }
      }
    } catch (...) {
    }
    kept_.reset();
    try {
      AbandonVolume();
    } catch (...) {
    }
    fileOpen_ = false;
    reader_.reset();
    throw;
  }
  fileOpen_ = false;
  reader_.reset();
}

void TAddSheets::EndRun() {
  if (store_) DamageMet = store_->DamageMet();
  writer_.reset();
  kept_.reset();
  dupFinder_.reset();
  filingSheet_.reset();
  activeIssuer_.reset();
  activeDocket_.reset();
  // The store's texts are written out and a replacement swapped in before the lock goes; the
  // store is released whatever that answers.
  std::exception_ptr failure;
  try {
    writing_.Commit();
  } catch (...) {
    failure = std::current_exception();
  }
  store_.reset();
  ctx_.prompter.busy(false);
  Notify();
  if (failure) std::rethrow_exception(failure);
}

bool TAddSheets::SaveErrorLog(const std::string& path) {
  try {
    TextFileWriter out(ctx_.fs, path);
    for (const auto& line : ErrorBox) out.WriteLine(line);
    out.Close();
    return true;
  } catch (const EInOutError& e) {
    ctx_.prompter.Message(e.what());
    return false;
  }
}

// ---- records --------------------------------------------------------------------------------------

void TAddSheets::HandleRecord(const std::string& line, bool& pending) {
  if (pending && sheetOpen_) FinishSheet();
  pending = false;
  const char t = FilingColumn(line, 4);
  // Before a volume is open only filing, company and volume records count.
  if (!volumeOpen_ && t != '0' && t != '1' && t != '2') return;
  if (!((t >= '0' && t <= '7') || t == '9')) {
    logger_.Log("******* This is not a tariff record *******");
    logger_.Log("******* Error is in Record Type field *******");
    logger_.Log(line);
  } else if (line.size() < static_cast<size_t>(FilingRecordMinLength(t))) {
    if (line.size() == 4) {
      if (t != '4' && t != '7') logger_.Log("Null TF: " + line);
    } else {
      logger_.Log("Wrong Length Record");
      logger_.Log(line);
      if (t <= '2') {
        volumeOpen_ = false;
        sheetOpen_ = false;
      }
    }
  } else {
    switch (t) {
      case '0': HandleFiling(line); break;
      case '1': HandleCompany(line); break;
      case '2': HandleVolume(line); break;
      case '3': HandleSheet(line); break;
      case '4': HandleRange(line); break;
      case '5': HandleIssuer(line); break;
      case '6': HandleDocket(line); break;
      case '7': HandleCite(line); break;
      default: break;  // TF09: only its length counts
    }
  }
  if (!ErrorBox.empty()) WindowShown = true;
}

void TAddSheets::HandleFiling(const std::string& line) {
  // Whatever volume is still open ends with the filing, also one whose records a damaged record
  // has closed: its sheets are written and its chain is closed.
  if (writer_) CommitVolume();
  volumeOpen_ = false;
  filingDocket_ = TrimRight(FilingColumns(line, 5, 24));
  filingDate_ = FilingDateFromText(FilingColumns(line, 25, 30));
  filingHasDocket_ = !filingDocket_.empty();
  headerState_ = filingHasDocket_ ? kFilingSeen : kNoFiling;
  sheetOpen_ = false;
}

void TAddSheets::HandleCompany(const std::string& line) {
  // The previous company's open volume ends here, as it does at a filing record.
  if (writer_) CommitVolume();
  volumeOpen_ = false;
  sheetOpen_ = false;

  newEntry_.SetSheetCount(0);
  newEntry_.SetFirstRecord(-1);
  newEntry_.SetLowSheetNo(kBlankSheetNo);
  newEntry_.SetHighSheetNo(kBlankSheetNo);
  newEntry_.SetVolumeKind(PrimeEntry::kImportVolumeKind);
  newEntry_.SetReserved33(0);

  int number;
  if (!TryStrToInt(FilingColumns(line, 5, 10), number)) {
    // A company without a readable number is left out, with its volumes and sheets.
    logger_.Log("Conversion error in " + TrimRight(line));
    companyOK_ = false;
    headerState_ = kCompanySeen;
    return;
  }
  companyNumber_ = number;
  // Columns 11-16 hold a date that the import does not use.
  newEntry_.SetCompanyName(Cut(TitleCase(FilingColumnsToEnd(line, 17)), PrimeEntry::kCompanyNameCapacity));

  companyOK_ = verifier_.CheckCompany(newEntry_, companyNumber_);

  // A filing whose filing record gave no docket asks for one for each company.
  if (!filingHasDocket_) {
    if (std::optional<DocketAnswer> answer = docketQuestion_.AskDocket(newEntry_.CompanyName())) {
      std::string date = Cut(answer->filingDate, 6);
      date.resize(6, ' ');
      filingDate_ = FilingDateFromText(date);
      filingDocket_ = Cut(answer->docket, 20);
    } else {
      ErrorBox.push_back("**** Missing type 0 record ****");
      filingDate_ = 0;
      filingDocket_ = kMissingDocket;
    }
  }
  headerState_ = kCompanySeen;
}

void TAddSheets::HandleVolume(const std::string& line) {
  sheetOpen_ = false;
  // A volume record with no company record before it in its filing is reported, also when no
  // company has been accepted yet in the run.
  if (headerState_ == kFilingSeen || headerState_ == kNoFiling) {
    ErrorBox.push_back("**** Missing type 1 record ****");
    volumeOpen_ = false;
    return;
  }
  volumeOpen_ = companyOK_;
  if (!companyOK_) return;  // the volume's records are ignored until the next company
  if (writer_) CommitVolume();  // the previous volume of the same company ends

  newVolumeRecord_.SetCompanyCode(newEntry_.CompanyCode());
  newVolumeRecord_.SetVolIDText(FilingColumns(line, 5, 8));
  newVolumeRecord_.SetVolRevText(FilingColumns(line, 9, 11));
  std::string title = Cut(TrimLeadingZeros(FilingColumns(line, 12, 51)), 40);
  logger_.SetVolume(companyNumber_, newEntry_.CompanyName(), title);
  if (title.empty()) {
    logger_.Log("Volume ID string is required");
    title = "Bozo Volume No. 1";
  }
  newVolumeRecord_.SetVolumeName(title);

  std::string volId = TrimLeadingZeros(FilingColumns(line, 5, 8));
  if (volId.size() >= 3) volId = std::string{volId[0], volId[2]};
  newEntry_.SetVolID(volId);
  int revision;
  if (TryStrToInt(FilingColumns(line, 9, 11), revision)) {
    newEntry_.SetVolRevNo(static_cast<uint8_t>(revision));
  } else {
    logger_.Log("Conversion error in " + TrimRight(line));
  }

  if (SetUpVolume()) {
    headerState_ = kVolumeSetUp;
  } else {
    volumeOpen_ = false;
    headerState_ = kCompanySeen;
  }
}

bool TAddSheets::SetUpVolume() {
  activeIssuer_.reset();
  activeDocket_.reset();
  if (!store_) return false;

  auto object = std::make_shared<PrimeObject>(newEntry_, store_.get());
  std::string line = Cut(object->VolumeLine(), kVolumeLineMax);
  if (UpperCaseAZ(newVolumeRecord_.VolumeName()).find("PRO FORMA") != std::string::npos &&
      line.size() >= 54)
    line.replace(46, 8, "ProForma");
  SheetListCaption = line;

  // A kept volume is committed before a volume of the same key: that volume's chain may be the
  // kept one's.
  volumeKey_ = VolumeKey(line);
  if (kept_ && AnsiSameText(volumeKey_, keptKey_)) CommitKept();

  // The store's list is the run's own (read once it held the writer lock, and kept up to date
  // by every volume committed since): it is not read again.
  storedSheets_ = 0;
  try {
    // Nothing is written yet: the volume's records and its PRIME entry or continuation come when
    // it is committed, after its texts.
    if (store_->FindVolumeLine(line) < 0) {
      dupFinder_.reset();
      writer_ = std::make_unique<TNewHdrObject>(ctx_, newVolumeRecord_, *store_, sheetList_);
      writer_->StartNewVolume(object);
    } else {
      writer_ = std::make_unique<TNewHdrObject>(ctx_, newVolumeRecord_, *store_, sheetList_);
      dupFinder_ = std::make_unique<TDupVerifier>(*store_, store_->CurrentVolume());
      // The chain read is another volume's than the kept one, whose chunks go on meanwhile.
      dupFinder_->KeepTextWriterOpen(kept_ != nullptr);
      const int32_t end = dupFinder_->GetHeaders();
      // A chain that does not end in its end record (damaged, or cut off by a crash) is not
      // extended: what was appended to it could join another volume's chain.
      if (end < 0) throw EBadContinuation();
      writer_->StartExtension(end, dupFinder_->LiveSheets());
      // The volume's room is what its chain holds now (not marked Deleted), as the count starts.
      storedSheets_ = dupFinder_->LiveSheets();
    }
  } catch (const EBadContinuation& e) {
    // The stored volume's chain cannot be extended: its records in this filing are left out.
    logger_.Log(std::string(e.what()) + ": its sheets in this filing are left out");
    ctx_.prompter.Message(e.what());
    writer_.reset();
    dupFinder_.reset();
    store_->CloseHdr();
    return false;
  }
  // The text writer of a kept volume stays open: this volume's text follows its chunks.
  if (!kept_) {
    store_->OpenDataBuffer();
    store_->DataPosition();
  }
  // The store's workers implode the filing's chunks while it is read; the header writer makes
  // the sheets' text locations final as it writes their records.
  if (OutDataBuffer* out = store_->OutBuffer()) out->SetImploder(store_->Imploder());
  if (OnShowVolumes) OnShowVolumes(*store_);
  return true;
}

void TAddSheets::HandleSheet(const std::string& line) {
  if (!companyOK_) return;
  sheetOpen_ = headerState_ == kVolumeSetUp && writer_ != nullptr;
  if (sheetOpen_) {
    std::shared_ptr<TOutSheet> previous = std::move(filingSheet_);
    filingSheet_ = TOutSheet::FromRecord(line, TodayPacked(ctx_.clock), filingDate_, newSheetStatus_);
    if (previous) previous->HandOnText(*filingSheet_);
    filingSheetItem_ = -1;
    titleStarted_ = true;
    sheetTitle_ = filingSheet_->Title();
    logger_.CheckTitle(filingSheet_->Body, sheetTitle_);
    if (sheetList_.HasLine(sheetTitle_)) {
      logger_.Log("Duplicate Sheet in input: " + sheetTitle_);
      DropSheet();
    } else if (dupFinder_ && dupFinder_->isDuplicate(sheetTitle_)) {
      logger_.Log("Duplicate Sheet on Disk: " + sheetTitle_);
      DropSheet();
    }
  }
  if (static_cast<int>(ErrorBox.size()) > kLogLinesShown)
    ErrorTopIndex = static_cast<int>(ErrorBox.size()) - kLogLinesShown;
}

void TAddSheets::HandleRange(const std::string& line) {
  if (!sheetOpen_ || !filingSheet_) return;
  titleStarted_ = false;
  filingSheet_->Body.SetRangeFrom(FilingColumns(line, 5, 12));
  filingSheet_->Body.SetRangeTo(FilingColumns(line, 13, 20));
  filingSheet_->Lines.push_back(TrimRight(FilingColumnsToEnd(line, 21)));
}

void TAddSheets::HandleIssuer(const std::string& line) {
  if (!companyOK_ || !writer_) return;
  std::string text = line.size() == 5 ? std::string() : FilingColumnsToEnd(line, 5);
  activeIssuer_ = writer_->IssuerEntryFor(CleanIssuer(std::move(text)));
}

void TAddSheets::HandleDocket(const std::string& line) {
  if (!companyOK_ || !writer_) return;
  DocketBody data;  // every byte 0: OrderDate 0
  data.SetIssueDate(FilingDateFromText(FilingColumns(line, 5, 10)));
  const std::string compliance = FilingColumns(line, 11, 16);
  const std::string trimmed = TrimLeadingZeros(compliance);
  data.SetComplianceDate(trimmed.empty() || trimmed == "0" ? 0 : FilingDateFromText(compliance));
  data.SetComplianceDkt(FilingColumns(line, 17, 36));
  data.SetEffectiveDate(FilingDateFromText(FilingColumns(line, 37, 42)));
  data.SetDocket(PadRight(filingDocket_, 20));
  data.SetComplianceCite(Cite::None());
  activeDocket_ = writer_->DocketEntryFor(data);
}

void TAddSheets::HandleCite(const std::string& line) {
  if (!activeDocket_) {
    ErrorBox.push_back("Type 6 record must precede type 7");
    return;
  }
  activeDocket_->SetComplianceCite(line.size() >= 40 ? FilingColumns(line, 44, 52)
                                                      : FilingColumns(line, 5, 13));
}

// ---- sheets -------------------------------------------------------------------------------------

void TAddSheets::AddTextLine(const std::string& raw) {
  if (!filingSheet_) return;
  if (titleStarted_) {
    filingSheet_->Lines.push_back(TOutSheet::kEmptyLine);
    titleStarted_ = false;
  }
  // Cut in place, one copy into the sheet's buffer: the filing's text lines are most of its
  // lines.
  std::string_view line = raw;
  if (!line.empty() && (line[0] == '\n' || line[0] == '\f')) line.remove_prefix(1);
  line = TrimRightView(line).substr(0, kTextLineMax);
  if (line.empty())
    filingSheet_->Lines.push_back(TOutSheet::kEmptyLine);
  else
    filingSheet_->Lines.push_back(line);
}

void TAddSheets::DropSheet() {
  filingSheet_.reset();
  filingSheetItem_ = -1;
  sheetOpen_ = false;
}

void TAddSheets::FinishSheet() {
  if (!filingSheet_ || !store_) {
    DropSheet();
    return;
  }
  TOutSheet& sheet = *filingSheet_;
  sheetTitle_ = sheet.Title();
  if (sheet.Body.SheetNo() == kBlankSheetNo) {
    logger_.Log("Blank SheetNo field, sheet rejected ");
    DropSheet();
    return;
  }
  if (activeIssuer_) sheet.AttachIssuer(activeIssuer_);
  if (activeDocket_) sheet.AttachDocket(activeDocket_);
  for (size_t i = TOutSheet::kMaxLines; i < sheet.Lines.size(); ++i)
    if (sheet.Lines[i] != TOutSheet::kEmptyLine) logger_.Log(std::string(sheet.Lines[i]) + " Lost");
  sheet.CheckPageFit(logger_);

  const std::string sheetNo = sheet.Body.SheetNo();
  const std::string from = sheet.Body.RangeFrom();
  const std::string to = sheet.Body.RangeTo();
  if ((from != kBlankSheetNo && CompareSheetNo(from, sheetNo) > 0) ||
      (to != kBlankSheetNo && CompareSheetNo(sheetNo, to) > 0)) {
    logger_.Log("** Bad TF04 **");
    logger_.Log(sheetNo + " not in range:" + from + ".." + to);
  }

  // A sheet already listed (its text goes on after another record) has its place; a new one
  // needs room in the volume.
  const bool listed = filingSheetItem_ >= 0 && filingSheetItem_ < sheetList_.Count() &&
                      sheetList_.Sheet(filingSheetItem_) == filingSheet_;
  if (!listed && storedSheets_ + sheetList_.Count() >= kMaxVolumeSheets) {
    logger_.Log("Volume holds 32,767 sheets, refused: " + sheetTitle_);
    ++RefusedSheets;
    DropSheet();
    return;
  }

  TextLocation where;
  try {
    OutDataBuffer* out = store_->OutBuffer();
    if (!out || !out->WriteSheet(sheet.Lines, where)) {
      DropSheet();
      return;
    }
  } catch (const EInOutError&) {
    DropSheet();
    return;
  }
  sheet.Body.SetTextPos(where.TextPos);
  sheet.Body.SetBlockIndex(where.BlockIndex);
  sheet.Body.SetBlockCount(where.BlockCount);

  // A sheet whose text goes on after another record is finished again: its new text replaces
  // the old, and it stays one item of the list.
  if (listed) {
    sheetList_.SetLine(filingSheetItem_, sheetTitle_);
  } else {
    filingSheetItem_ = sheetList_.Add(sheetTitle_, filingSheet_);
    if (filingSheetItem_ > kSheetListScroll) sheetList_.SetTopIndex(filingSheetItem_ - kSheetListScroll);
  }
  Notify();
  ctx_.prompter.pump();
}

// ---- volumes --------------------------------------------------------------------------------------

void TAddSheets::CommitVolume() {
  std::unique_ptr<TNewHdrObject> writer = std::move(writer_);
  filingSheet_.reset();
  filingSheetItem_ = -1;
  sheetOpen_ = false;
  if (!writer) return;
  // A volume of a compressed store whose chunks go to worker threads is kept: its commit
  // waits until the next volume's text is stored (or the filing ends), so that the workers go on
  // imploding while that text is read, instead of running dry at every volume. The commit then
  // waits only for this volume's chunks. Everything else is committed at once, as is the kept
  // volume before it.
  // The kept volume goes first; its commit waits for its own chunks, not for this volume's.
  bool keep = false;
  try {
    CommitKept(false);
    keep = store_ && store_->Writing() && store_->Imploder() != nullptr && store_->DataOpen();
    if (keep) writer->KeepText();
  } catch (...) {
    try {
      writer->AbandonFiling();
    } catch (...) {
    }
    throw;
  }
  if (keep) {
    kept_ = std::move(writer);
    keptKey_ = volumeKey_;
    return;
  }
  writer->CommitFiling();
  // A new volume is in the store's list from its commit on.
  if (OnShowVolumes && store_) OnShowVolumes(*store_);
}

void TAddSheets::CommitKept(bool closeText) {
  std::unique_ptr<TNewHdrObject> kept = std::move(kept_);
  if (!kept) return;
  kept->CommitFiling();
  // Without a volume's text after it the writer is closed, as a volume committed at once leaves
  // it (it adds nothing: the kept volume's text was ended).
  if (closeText && store_) store_->CloseDataBufferToDisk();
  if (OnShowVolumes && store_) OnShowVolumes(*store_);
}

void TAddSheets::AbandonVolume() {
  std::unique_ptr<TNewHdrObject> writer = std::move(writer_);
  filingSheet_.reset();
  filingSheetItem_ = -1;
  sheetOpen_ = false;
  if (writer) writer->AbandonFiling();
}

}  // namespace korva
