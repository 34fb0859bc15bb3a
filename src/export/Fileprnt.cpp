#include "export/Fileprnt.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstring>
#include <string_view>
#include <utility>
#include <vector>

#include "desk/SheetListPort.h"
#include "platform/CodePage.h"
#include "platform/DosFs.h"
#include "platform/Errors.h"
#include "platform/Intl.h"
#include "platform/ScopeExit.h"
#include "platform/TextLines.h"
#include "desk/AppContext.h"
#include "store/ChunkExploder.h"
#include "store/Cluster.h"
#include "store/Codes.h"
#include "store/Fields.h"
#include "store/Headers.h"
#include "store/Records.h"
#include "store/SheetSelection.h"
#include "store/TextReader.h"

namespace korva {

namespace {

constexpr char kFormFeed[] = "\f";
constexpr char kAddQuestion[] = "Add to existing file";

// The volume line's columns used by the delimited line.
constexpr size_t kVolumeLineNameWidth = 46;
constexpr size_t kVolumeLineDesignationFrom = 46;
constexpr size_t kVolumeLineDesignationWidth = 15;

std::string Decimal(long long v) { return std::to_string(v); }

// The first line of a sheet as a text block shows it: "Title Page" when empty, else title case.
std::string TitleForm(const std::string& raw) {
  return raw.empty() ? std::string(kTitlePage) : TitleCase(raw);
}

// The text block lines from a sheet's raw lines (as read, end line last): first line in title
// form, end line emptied, trailing empty lines dropped.
void ShapeTextBlock(std::vector<std::string>& lines) {
  if (lines.empty()) {
    lines.push_back(kTitlePage);
    return;
  }
  if (lines.back() == kSheetEndLine) lines.back().clear();
  lines[0] = TitleForm(lines[0]);
  while (lines.size() > 1 && lines.back().empty()) lines.pop_back();
}

std::string WithoutTrailingSeparator(std::string dir) {
  if (dir.size() > 1 && (dir.back() == '\\' || dir.back() == '/') &&
      !(dir.size() == 3 && dir[1] == ':'))
    dir.pop_back();
  return dir;
}

}  // namespace

// ---- Dialog -------------------------------------------------------------------------------------

std::string OutputDirectoryOf(const std::string& chosen) { return WithoutTrailingSeparator(chosen); }

// ---- Text blocks --------------------------------------------------------------------------------

std::string SupersedingLine(const std::vector<std::string>& lines) {
  if (lines.size() < 2 || TrimRight(lines[1]).empty()) return "";
  return lines[1];
}

bool ReadSheetLines(TSheet& sheet, TDataBuffer* reader, Prompter& prompter,
                    std::vector<std::string>& lines) {
  if (!sheet.ReadText(lines, reader, prompter)) {
    lines.clear();
    return false;
  }
  // ReadText hands a text of one line or none back as read.
  if (lines.size() <= 1) ShapeTextBlock(lines);
  return true;
}

std::vector<std::string> PlainTextBlock(const std::vector<std::string>& lines, uint8_t status) {
  std::vector<std::string> out;
  const std::string title = lines.empty() ? std::string(kTitlePage) : lines[0];
  out.push_back(title + " :  " + StatusName(status));
  const std::string superseding = SupersedingLine(lines);
  out.push_back(superseding.empty() ? std::string() : "Superseding: " + superseding);
  for (size_t i = 2; i < lines.size(); ++i) out.push_back(lines[i]);
  out.push_back(kFormFeed);
  return out;
}

// ---- OutputFiles --------------------------------------------------------------------------------

std::string CompanyFileStem(const std::string& code) {
  if (code.find_first_not_of(std::string(" \0", 2)) == std::string::npos) return kBlankCodeStem;
  return SafeFileName(code);
}

OutputFiles::OutputFiles(AppContext& ctx, std::string outputDirectory, TSheetListPort* window)
    : ctx_(ctx), window_(window), outputDirectory_(std::move(outputDirectory)) {}

OutputFiles::~OutputFiles() = default;

std::string OutputFiles::PathOf(const std::string& name) const {
  if (outputDirectory_.empty()) return name;
  const char last = outputDirectory_.back();
  if (last == '\\' || last == '/') return outputDirectory_ + name;
  return outputDirectory_ + "\\" + name;
}

void WriteTo(std::unique_ptr<TextFileWriter>& file, const std::string& path, const std::string& line) {
  if (!file) throw EInOutError(EInOutError::kFileNotOpen, "File not open: " + path);
  file->WriteLine(line);
}

void CloseFile(std::unique_ptr<TextFileWriter>& file) {
  if (!file) return;
  std::unique_ptr<TextFileWriter> closing = std::move(file);
  closing->Close();
}

void OutputFiles::Open(std::unique_ptr<TextFileWriter>& file, const std::string& name) {
  CloseFile(file);
  const std::string path = PathOf(name);
  if (window_ != nullptr) window_->ShowOutputPath(path);
  ctx_.prompter.pump();

  const std::string key = UpperCaseAZ(path);
  // A file this writer opened earlier in the run (a company met again) is always extended: the
  // question and the flags are for files that were there before the run.
  const bool ownFile = opened_.count(key) > 0;
  bool append = ownFile;
  if (!ownFile && Exists(name, path)) {
    // A link under the name would take the writes elsewhere: it is refused before any question
    // about it (one that is not listed as a file is refused by the open).
    ctx_.fs.RefuseSymbolicLink(path, "write");
    Answer answer;
    if (ctx_.shell.ReplaceExisting)
      answer = Answer::No;
    else if (ctx_.shell.AddToExisting)
      answer = Answer::Yes;
    else
      answer = ctx_.prompter.ask(MessageKind::Confirmation, kAddQuestion, Buttons::YesNoCancel);
    lastAnswer_ = answer;
    if (answer != Answer::Yes && answer != Answer::No) return;  // Cancel: left unopened
    append = answer == Answer::Yes;
  }
  if (!append && PlainName(name)) {
    // A new or replaced page in the output directory: the directory is resolved once per run.
    if (!outputNative_) outputNative_ = ctx_.fs.Resolve(outputDirectory_);
    if (outputNative_)
      file = std::make_unique<TextFileWriter>(ctx_.fs, path, ctx_.fs.ResolveIn(*outputNative_, name));
  }
  if (!file) file = std::make_unique<TextFileWriter>(ctx_.fs, path, append);
  if (opened_.insert(key).second) filesWritten_.push_back(path);
  if (listed_) present_.insert(UpperCaseAZ(name));
}

bool OutputFiles::PlainName(const std::string& name) const {
  return !outputDirectory_.empty() && IsSafePathComponent(name);
}

bool OutputFiles::Exists(const std::string& name, const std::string& path) {
  // The output directory is listed once: looking up each new name on disk would read the whole
  // directory every time, and a run writes many pages into it.
  if (outputDirectory_.empty() || name.find_first_of("\\/") != std::string::npos)
    return ctx_.fs.FileExists(path);
  if (!listed_) {
    for (const auto& n : ctx_.fs.ListFiles(outputDirectory_, "*.*")) present_.insert(UpperCaseAZ(n));
    listed_ = true;
  }
  return present_.count(UpperCaseAZ(name)) > 0;
}

// ---- FilePrintThing -----------------------------------------------------------------------------

FilePrintThing::FilePrintThing(AppContext& ctx, TFileCluster& store, std::string outputDirectory,
                               TSheetListPort* window)
    : ctx_(ctx), store_(store), window_(window), files_(ctx, std::move(outputDirectory), window) {
  if (window_ != nullptr) window_->ShowTextIDType(false);
}

FilePrintThing::~FilePrintThing() = default;

void FilePrintThing::NewFile() {
  CloseFile(outFile_);
  const std::string name = CompanyFileStem(currentKey_) + ".PRN";
  outPath_ = files_.PathOf(name);
  files_.Open(outFile_, name);
  WriteTo(outFile_, outPath_, currentCaption_);
  if (window_ != nullptr) window_->SetCaption(currentCaption_);
  fileOpen_ = true;
}

void FilePrintThing::PrintSheet(const SheetPtr& sheet) {
  const std::string key = sheet->CompanyCodeText();
  if (!fileOpen_ || key != currentKey_) {
    currentKey_ = key;
    currentCaption_ = sheet->DisplayName();
    NewFile();
  }
  std::vector<std::string> lines;
  if (!ReadSheetLines(*sheet, store_.DataBuffer(), ctx_.prompter, lines)) return;
  for (const auto& line : PlainTextBlock(lines, sheet->Body.Status()))
    WriteTo(outFile_, outPath_, line);
}

void FilePrintThing::Finish() {
  CloseFile(outFile_);
  fileOpen_ = false;
  if (window_ != nullptr) window_->ShowTextIDType(true);
}

int PrintSheetsToFile(AppContext& ctx, TFileCluster& store, const std::string& outputDirectory,
                      const std::vector<SheetPtr>& sheets, TSheetListPort* window) {
  store.DataBuffer();
  FilePrintThing writer(ctx, store, outputDirectory, window);
  int written = 0;
  for (const auto& sheet : sheets) {
    writer.PrintSheet(sheet);
    ++written;
    if (window != nullptr) window->ShowSheetCounter(Decimal(written) + " Sheets printed");
  }
  writer.Finish();
  return written;
}

// ---- The delimited line -------------------------------------------------------------------------

void AppendQuotedField(std::string& out, std::string_view field) {
  // A short field without a quote (nearly every one) goes in with its quotes in one append.
  constexpr size_t kShortField = 256;
  if (field.size() <= kShortField && field.find('"') == std::string_view::npos) {
    char quoted[kShortField + 2];
    quoted[0] = '"';
    std::memcpy(quoted + 1, field.data(), field.size());
    quoted[field.size() + 1] = '"';
    out.append(quoted, field.size() + 2);
    return;
  }
  out += '"';
  // The runs without a quote go in whole.
  for (size_t at = 0; at < field.size();) {
    const size_t quote = field.find('"', at);
    if (quote == std::string_view::npos) {
      out.append(field.substr(at));
      break;
    }
    out.append(field.substr(at, quote + 1 - at));
    out += '"';
    at = quote + 1;
  }
  out += '"';
}

namespace {

// The quoted text of field and a comma, made once for a value many lines share.
std::string QuotedAndComma(std::string_view field) {
  std::string out;
  out.reserve(field.size() + 3);
  AppendQuotedField(out, field);
  out += ',';
  return out;
}

// The company and designation fields of a volume's lines, quoted, each followed by its comma.
std::string VolumeFields(const std::string& volumeLine) {
  std::string designation;
  if (volumeLine.size() > kVolumeLineDesignationFrom)
    designation = volumeLine.substr(kVolumeLineDesignationFrom, kVolumeLineDesignationWidth);
  // A one-character volume number leaves the line's ":" inside these columns.
  designation = TrimBoth(designation.substr(0, designation.find(':')));
  return QuotedAndComma(TrimRight(volumeLine.substr(0, kVolumeLineNameWidth))) + QuotedAndComma(designation);
}

// The quoted fields of one volume's lines that many of its sheets share, each made once: the
// date texts (a volume's sheets and dockets have few dates) and the status names, each followed
// by its comma, and the three docket fields of the docket last met (a filing's sheets come one
// after another), which end the line.
class TSharedFields {
 public:
  explicit TSharedFields(const Intl& intl) : intl_(intl) {}

  // The date field of packed, quoted, and a comma.
  const std::string& Date(uint16_t packed) {
    for (const auto& k : dates_)
      if (k.first == packed) return k.second;
    if (dates_.size() < kMostDates) {
      dates_.emplace_back(packed, QuotedAndComma(DateTextOrMask(packed, intl_)));
      return dates_.back().second;
    }
    spareDate_ = QuotedAndComma(DateTextOrMask(packed, intl_));
    return spareDate_;
  }

  // The status name of code, quoted, and a comma.
  const std::string& Status(uint8_t code) {
    if (code >= statuses_.size()) return spareStatus_ = QuotedAndComma(StatusName(code));
    std::string& s = statuses_[code];
    if (s.empty()) s = QuotedAndComma(StatusName(code));
    return s;
  }

  // The effective date, order date and docket fields of docket (none: the missing docket's),
  // quoted and separated by commas. docket must stay alive while it is the last one asked for.
  const std::string& Docket(const T6Entry* docket) {
    if (docketKnown_ && docket == lastDocket_) return docketFields_;
    std::shared_ptr<T6Entry> missing;
    const T6Entry* d = docket;
    if (d == nullptr) {
      missing = T6Entry::CreateMissing();
      d = missing.get();
    }
    docketFields_ = Date(d->Body.EffectiveDate());
    docketFields_ += Date(d->Body.OrderDate());
    AppendQuotedField(docketFields_, TrimLeadingZeros(d->DocketTxt));
    lastDocket_ = docket;
    docketKnown_ = true;
    return docketFields_;
  }

 private:
  static constexpr size_t kMostDates = 32;
  const Intl& intl_;
  std::vector<std::pair<uint16_t, std::string>> dates_;
  std::string spareDate_;  // a date past the kept ones, until the next
  std::array<std::string, 8> statuses_;
  std::string spareStatus_;  // a status past the table, until the next
  const T6Entry* lastDocket_ = nullptr;
  bool docketKnown_ = false;  // docketFields_ are those of lastDocket_
  std::string docketFields_;
};

void AppendDelimitedLine(std::string& line, const std::string& volumeFields, std::string_view listLine,
                         const TSheet& sheet, TSharedFields& shared) {
  const SheetBody& b = sheet.Body;
  // The sheet number and the sheet type between commas.
  char middle[8 + 8];
  char* m = middle;
  *m++ = ',';
  m = std::to_chars(m, middle + sizeof middle - 1, int(b.SheetType())).ptr;
  *m++ = ',';

  line += volumeFields;
  line += shared.Date(b.UpdDate());
  AppendQuotedField(line, b.SheetNo());
  line.append(middle, size_t(m - middle));
  AppendQuotedField(line, listLine);
  line += b.Refund() != 0 ? ",\"Y\"," : ",\"N\",";
  line += shared.Date(b.FilingDate());
  line += shared.Status(b.Status());
  line += shared.Docket(sheet.CurrentDocket());
}

}  // namespace

std::string DelimitedLine(const std::string& volumeLine, const std::string& listLine,
                          const TSheet& sheet, const Intl& intl) {
  TSharedFields shared(intl);
  std::string line;
  line.reserve(256);
  AppendDelimitedLine(line, VolumeFields(volumeLine), listLine, sheet, shared);
  return line;
}

void LoadAndExport(TSheetListPort& window, THdrList& list, const std::string& volumeLine,
                   TextFileWriter& file, const Intl& intl) {
  window.ClearSheetList();
  window.SetPlainStyle();
  window.LoadSheetList(list);
  // The lines go straight into the file's buffer; the fields the volume's lines share are made
  // once. The listed sheets (and so their docket entries) live until the window is cleared.
  const std::string volume = VolumeFields(volumeLine);
  TSharedFields shared(intl);
  for (const auto& item : window.Items().Items()) {
    if (!item.sheet) continue;
    std::string& out = file.Buffer();
    AppendDelimitedLine(out, volume, item.line, *item.sheet, shared);
    out += "\r\n";
    file.Commit();
  }
}

void ExportVolume(AppContext& ctx, TSheetListPort& window, const std::string& volumeLine,
                  TextFileWriter& file, const std::shared_ptr<PrimeObject>& volume) {
  THdrList list(volume, ctx.criteria);
  try {
    list.Load();
    if (list.SheetCount() == 0) return;
    window.SetStore(volume->Store);
    LoadAndExport(window, list, volumeLine, file, ctx.intl);
  } catch (const EListNotAdded&) {
    // The sheet list is full: this volume ends here, the run goes on.
  } catch (const EConvertError& e) {
    // An impossible date met by the selectors: said, and the volume is passed over.
    ctx.prompter.Message(e.what());
  }
}

// ---- Chunks exploded ahead ------------------------------------------------------------------------

namespace {

// Workers at most, and the chunks below which a run goes without them.
constexpr int kExplodeWorkers = 4;
constexpr size_t kChunksBeforeWorkers = 8;

}  // namespace

std::vector<int64_t> TitleChunksOf(TFileCluster& store,
                                   const std::vector<std::shared_ptr<PrimeObject>>& volumes,
                                   const SheetSelection& selection) {
  std::vector<int64_t> offsets;
  std::vector<int32_t> at;  // the text positions (chunk offsets) of a volume's sheets
  for (const auto& volume : volumes) {
    if (!volume) continue;
    at.clear();
    try {
      TChainWalker walker(store, volume->Entry.FirstRecord());
      HdrRecord r;
      int32_t n = -1;
      while (walker.Next(r, n)) {
        if (r.Type() != kSheetRecordType) continue;
        const SheetBody body = SheetBody::FromRecord(r);
        if (selection.SheetTest(body)) at.push_back(body.TextPos());
      }
    } catch (const EInOutError&) {
      continue;
    } catch (const EConvertError&) {
      continue;
    }
    // The order the header list reads its titles in.
    std::sort(at.begin(), at.end());
    at.erase(std::unique(at.begin(), at.end()), at.end());
    offsets.insert(offsets.end(), at.begin(), at.end());
  }
  return offsets;
}

TExplodeAhead::TExplodeAhead(TFileCluster& store, const std::vector<std::shared_ptr<PrimeObject>>& volumes,
                             const SheetSelection& selection)
    : store_(store) {
  const int workers = std::min(kExplodeWorkers, store.WorkerThreadCount());
  if (!store.Compressed() || workers <= 1) return;
  std::vector<int64_t> offsets;
  {
    FileModeScope readOnly(store.Context().fs, FileMode::ReadOnlyShared);
    if (!store.OpenHdr()) return;
    ScopeExit close([&store] { store.CloseHdr(); });
    offsets = TitleChunksOf(store, volumes, selection);
  }
  if (offsets.size() < kChunksBeforeWorkers) return;
  std::string native;
  try {
    native = store.Context().fs.NativeOrThrow(store.DbfPath());
  } catch (const EInOutError&) {
    return;  // the reader reads every chunk itself, and says what it meets
  }
  exploder_ = std::make_unique<ChunkExploder>(native, std::move(offsets), workers);
  store.SetExplodedChunks(exploder_.get());
}

TExplodeAhead::~TExplodeAhead() {
  if (exploder_) store_.SetExplodedChunks(nullptr);
}

}  // namespace korva
