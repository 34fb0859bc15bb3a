#include "store/Cluster.h"

#include <algorithm>
#include <new>
#include <set>

#include "platform/CodePage.h"
#include "platform/DosFs.h"
#include "platform/Prompter.h"
#include "platform/ScopeExit.h"
#include "platform/Services.h"
#include "platform/Settings.h"
#include "store/ChunkImploder.h"
#include "store/CopyWriter.h"
#include "store/Fields.h"
#include "store/TextReader.h"
#include "store/TextWriter.h"

namespace korva {

namespace {

constexpr int kCompanyNameCapacity = PrimeEntry::kCompanyNameCapacity;

// Replaces the first occurrence of byte from by byte to.
void ReplaceFirst(std::string& text, char from, char to) {
  auto pos = text.find(from);
  if (pos != std::string::npos) text[pos] = to;
}

}  // namespace

// ---- PrimeObject ----------------------------------------------------------------------------------

PrimeObject::PrimeObject(const PrimeEntry& entry, TFileCluster* store, int32_t recordNo)
    : Entry(entry), Store(store), RecordNo(recordNo) {
  // Company name rule: the old data entry spelled these two abbreviations in any case.
  std::string name = Entry.CompanyName();
  std::string upper = UpperCaseAZ(name);
  if (upper.compare(0, 3, "ANR") == 0) {
    name.replace(0, 3, "ANR");
  } else if (auto pos = upper.find("LNG"); pos != std::string::npos) {
    name.replace(pos, 3, "LNG");
  }
  if (name.size() > static_cast<size_t>(kCompanyNameCapacity)) name.resize(kCompanyNameCapacity);
  Entry.SetCompanyName(name);
}

std::string OrdinalWord(int volRevNo) {
  static const char* const kWords[] = {"Original", "First",   "Second", "Third",  "Fourth",
                                       "Fifth",    "Sixth",   "Seventh", "Eighth", "Ninth",
                                       "Tenth",    "Eleventh", "Twelfth"};
  if (volRevNo >= 0 && volRevNo <= 12) return kWords[volRevNo];
  return std::to_string(volRevNo) + "'th";
}

std::string PrimeObject::VolumeLine() {
  // Company names may still hold the DOS letters n-tilde (0xA4) and N-tilde (0xA5); the entry
  // keeps the Windows letters from here on.
  std::string name = Entry.CompanyName();
  ReplaceFirst(name, '\xA4', '\xF1');
  ReplaceFirst(name, '\xA5', '\xD1');
  Entry.SetCompanyName(name);

  std::string line = PadRight(name, 46);
  line += PadLeft(OrdinalWord(Entry.VolRevNo()), 8);
  line += " Vol " + Entry.VolID() + ":";
  line += PadLeft(std::to_string(static_cast<int16_t>(Entry.SheetCount())), 6) + " Sheets, ";
  std::string range = TrimLeadingZeros(Entry.LowSheetNo()).substr(0, 4) + "-" +
                      TrimLeadingZeros(Entry.HighSheetNo()).substr(0, 4);
  line += PadRight(range, 10) + "; ";
  line += Entry.CompanyCode();
  return line;
}

std::string PrimeObject::DisplayCompanyName() const {
  std::string name = Entry.CompanyName();
  ReplaceFirst(name, '\xA4', '\xF1');
  return name;
}

void PrimeObject::ResetStatistics() {
  Entry.SetSheetCount(0);
  Entry.SetLowSheetNo(kBlankSheetNo);
  Entry.SetHighSheetNo(kBlankSheetNo);
}

void PrimeObject::AddStatistics(int count, const std::string& firstSheetNo,
                                const std::string& lastSheetNo) {
  if (count <= 0) return;
  Entry.SetSheetCount(static_cast<uint16_t>(Entry.SheetCount() + count));
  std::string low = Entry.LowSheetNo();
  if (low == kBlankSheetNo || CompareSheetNo(low, firstSheetNo) > 0) Entry.SetLowSheetNo(firstSheetNo);
  if (CompareSheetNo(Entry.HighSheetNo(), lastSheetNo) < 0) Entry.SetHighSheetNo(lastSheetNo);
}

void PrimeObject::AddStatistics(const std::vector<std::string>& sheetNos) {
  if (sheetNos.empty()) return;
  AddStatistics(static_cast<int>(sheetNos.size()), sheetNos.front(), sheetNos.back());
}

std::string VolumeKey(const std::string& line) {
  auto colon = line.find(':');
  if (colon == std::string::npos) return line;
  return TrimRight(line.substr(0, colon));
}

// ---- TVolumeList ----------------------------------------------------------------------------------

int TVolumeList::IndexOf(const std::string& line) const {
  auto it = std::lower_bound(items_.begin(), items_.end(), line, [](const Item& a, const std::string& b) {
    return AnsiCompareText(a.line, b) < 0;
  });
  if (it != items_.end() && AnsiCompareText(it->line, line) == 0) return static_cast<int>(it - items_.begin());
  return -1;
}

int TVolumeList::Add(const std::string& line, std::shared_ptr<PrimeObject> object) {
  auto it = std::lower_bound(items_.begin(), items_.end(), line, [](const Item& a, const std::string& b) {
    return AnsiCompareText(a.line, b) < 0;
  });
  if (it != items_.end() && AnsiCompareText(it->line, line) == 0) {
    LeftOut.push_back(std::move(object));
    return static_cast<int>(it - items_.begin());
  }
  it = items_.insert(it, Item{line, std::move(object)});
  return static_cast<int>(it - items_.begin());
}

void TVolumeList::Delete(size_t i) {
  if (i < items_.size()) items_.erase(items_.begin() + static_cast<std::ptrdiff_t>(i));
}

void TVolumeList::Clear() {
  items_.clear();
  LeftOut.clear();
}

// ---- TChainWalker ---------------------------------------------------------------------------------

TChainWalker::TChainWalker(TFileCluster& store, int32_t firstRecord)
    : store_(store), next_(firstRecord), limit_(store.RecordCount()) {}

bool TChainWalker::Next(HdrRecord& record, int32_t& recNo) {
  if (done_) return false;
  const int32_t count = store_.RecordCount();
  const bool first = steps_ == 0;
  if (next_ < 0 || next_ > count || (first && next_ == count)) {
    damage_ = first ? "volume record number " + std::to_string(next_) + " is outside the HDR file"
                    : "continuation at record " + std::to_string(last_) + " points to record " +
                          std::to_string(next_) + ", outside the HDR file";
    damageRecord_ = first ? next_ : last_;
    done_ = true;
    return false;
  }
  if (next_ == count) {  // the end of the file ends the chain
    done_ = true;
    return false;
  }
  // A sound chain reads every record at most once; more steps than records means it loops.
  if (++steps_ > std::max(limit_, count)) {
    damage_ = "chain loops back to record " + std::to_string(next_);
    damageRecord_ = last_;
    done_ = true;
    return false;
  }
  store_.ReadRecordAt(next_, record);
  recNo = next_;
  last_ = next_;
  switch (record.Type()) {
    case kEndRecordType:
      endRecord_ = recNo;
      done_ = true;
      break;
    case kContinuationRecordType:
      next_ = ContinuationRecord(record).ContinueAt();
      break;
    default:
      next_ = recNo + 1;
  }
  return true;
}

// ---- TFileCluster ---------------------------------------------------------------------------------

TFileCluster::TFileCluster(Services& services, bool compressed) : ctx_(services), compressed_(compressed) {}

TFileCluster::~TFileCluster() {
  try {
    CloseDataBuffer();
  } catch (...) {
    // An output buffer that cannot write what it holds at the end has nobody left to tell.
  }
  CloseHdr();
}

std::string TFileCluster::PrimeName() const { return primePath_; }
std::string TFileCluster::HdrName() const {
  return directory_ + (compressed_ ? kZipHdrFileName : kTarHdrFileName);
}
std::string TFileCluster::DbfName() const {
  return directory_ + (compressed_ ? kZipDbfFileName : kTarDbfFileName);
}
std::string TFileCluster::HdrPath() const { return HdrName(); }
std::string TFileCluster::DbfPath() const { return DbfName(); }

void TFileCluster::SetBaseDirectory(const std::string& text) { baseDirectory_ = text; }

void TFileCluster::DeleteStoreFiles() {
  for (const std::string& path : {PrimeName(), HdrName(), DbfName()})
    if (ctx_.fs.FileExists(path)) ctx_.fs.DeleteFile(path);
}

void TFileCluster::CreateStoreFiles() {
  ctx_.fs.SetFileMode(FileMode::ReadWrite);
  TypedFile prime(ctx_.fs, kPrimeRecordSize);
  prime.Create(PrimeName());
  TypedFile hdr(ctx_.fs, kHdrRecordSize);
  hdr.Create(HdrName());
  ByteFile dbf(ctx_.fs);
  dbf.Create(DbfName());
}

bool TFileCluster::Open(const std::string& primePath, bool forOutput, ExistingStore existing) {
  Prompter& prompter = ctx_.prompter;
  CloseDataBuffer();
  CloseHdr();
  primePath_ = primePath;
  auto sep = primePath.find_last_of("\\/");
  directory_ = sep == std::string::npos ? std::string() : primePath.substr(0, sep + 1);
  forOutput_ = forOutput;

  try {
    if (forOutput && !directory_.empty() && !ctx_.fs.FileExists(directory_ + "NUL"))
      ctx_.fs.CreateDirs(directory_.substr(0, directory_.size() - 1));

    if (forOutput && ctx_.fs.FileExists(PrimeName())) {
      if (existing == ExistingStore::Replace) {
        DeleteStoreFiles();
      } else if (existing == ExistingStore::Ask) {
        Answer a = prompter.ask(MessageKind::Confirmation, "Add to existing file", Buttons::YesNoCancel);
        if (a == Answer::Cancel || a == Answer::None) return false;
        if (a == Answer::No) {
          Answer b = prompter.ask(MessageKind::Warning, "Delete and rewrite these files?",
                                  Buttons::YesNoCancel);
          if (b != Answer::Yes) return false;
          DeleteStoreFiles();
        }
      }
    }
  } catch (const EInOutError&) {
    prompter.ask(MessageKind::Error, "Can't open " + primePath, Buttons::OK);
    return false;
  }
  BusyCursor busy(prompter);

  newlyCreated_ = false;
  try {
    if (ctx_.fs.FileExists(PrimeName())) return ReadVolumeList();
    if (!forOutput) {
      prompter.Message("Can't find " + primePath);
      return false;
    }
    volumeList_.Clear();
    listComplete_ = true;
    CreateStoreFiles();
    newlyCreated_ = true;
    return true;
  } catch (const EInOutError&) {
    prompter.ask(MessageKind::Error, "Can't open " + primePath, Buttons::OK);
    return false;
  }
}

bool TFileCluster::OpenSplitStore(const std::string& name, ExistingStore& existing) {
  std::string name8 = name.substr(0, 8);
  CloseDataBuffer();
  CloseHdr();
  const ExistingStore forThisOpen = name8 == splitName_ ? ExistingStore::Add : existing;
  splitName_ = name8;
  const std::string component = TrimBoth(name8);
  const std::string path = baseDirectory_ + component + "\\PRIME";
  bool result;
  if (!IsSafePathComponent(component)) {
    // The name comes from stored data (a company code): it must not climb out of the base
    // directory or name another place.
    ctx_.prompter.ask(MessageKind::Error, "Can't open " + path, Buttons::OK);
    result = false;
  } else {
    result = Open(path, true, forThisOpen);
  }
  existing = existing == ExistingStore::Replace ? ExistingStore::Replace : ExistingStore::Add;
  return result;
}

// ---- the volume list ------------------------------------------------------------------------------

bool TFileCluster::ReadVolumeList() {
  volumeList_.Clear();
  listComplete_ = false;
  bool result = true;
  try {
    // Both files are opened for reading only, whatever the process's file mode, which stays as
    // the caller set it: writers read the list in the middle of their work.
    // The PRIME file is small (91 bytes a volume) and read whole, in one read: writers read the
    // list again after every volume they add.
    ByteFile prime(ctx_.fs);
    prime.OpenReadOnly(PrimeName());
    std::vector<uint8_t> primeBytes(static_cast<size_t>(prime.Size()));
    primeBytes.resize(prime.ReadAt(0, primeBytes.data(), primeBytes.size()));
    prime.Close();
    if (!hdrFile_) {
      auto hdr = std::make_unique<TypedFile>(ctx_.fs, kHdrRecordSize);
      hdr->OpenReadOnly(HdrName());
      SetHdrFile(std::move(hdr));
    }
    const int64_t count = static_cast<int64_t>(primeBytes.size() / kPrimeRecordSize);
    const int64_t hdrCount = hdrCount_;
    for (int64_t i = 0; i < count; ++i) {
      PrimeEntry entry;
      std::copy_n(primeBytes.begin() + i * kPrimeRecordSize, kPrimeRecordSize, entry.bytes.begin());
      auto object = std::make_shared<PrimeObject>(entry, this, static_cast<int32_t>(i));
      std::string line = object->VolumeLine();
      // A FirstRecord outside the HDR file is a damaged entry: it is listed (so it can be seen,
      // checked and deleted) without the pro forma test, and the other entries still are.
      const int32_t first = object->Entry.FirstRecord();
      if (first >= 0 && first < hdrCount) {
        HdrRecord record;
        ReadRecordAt(first, record);
        if (UpperCaseAZ(VolumeRecord(record).VolumeName()).find("PRO FORMA") != std::string::npos &&
            line.size() >= 54)
          line.replace(46, 8, "ProForma");
      }
      if (forOutput_)
        line = VolumeKey(line);
      else if (!guruLines_)
        line.resize(line.size() - 8);
      volumeList_.Add(line, std::move(object));
    }
    listComplete_ = true;
  } catch (const EInOutError&) {
    ctx_.prompter.Message("Error in reading Prime file");
    result = false;
  }
  CloseHdr();
  return result;
}

std::shared_ptr<PrimeObject> TFileCluster::CurrentVolume() const {
  if (currentIndex_ < 0 || static_cast<size_t>(currentIndex_) >= volumeList_.Count()) return nullptr;
  return volumeList_.Object(static_cast<size_t>(currentIndex_));
}

int TFileCluster::FindVolumeLine(const std::string& line) {
  currentIndex_ = volumeList_.IndexOf(VolumeKey(line));
  return currentIndex_;
}

int TFileCluster::InsertVolumeLine(const std::string& line, std::shared_ptr<PrimeObject> entry) {
  currentIndex_ = volumeList_.Add(VolumeKey(line), std::move(entry));
  return currentIndex_;
}

void TFileCluster::ReplaceVolumeList(const TVolumeList& list) {
  TVolumeList replacement = list;
  replacement.LeftOut = volumeList_.LeftOut;
  volumeList_ = std::move(replacement);
  RewritePrime();
}

void TFileCluster::RewritePrime() {
  // A list that could not be read whole would drop the unread entries from the file.
  if (!listComplete_)
    throw EInOutError(EInOutError::kReadPastEnd, "Error in reading Prime file: " + PrimeName() + " not rewritten");
  ctx_.fs.SetFileMode(FileMode::ReadWrite);
  ctx_.fs.ReplaceTypedFile(PrimeName(), kPrimeRecordSize, [&](TypedFile& file) {
    int64_t n = 0;
    for (const auto& item : volumeList_.Items()) file.Write(n++, item.object->Entry.bytes.data());
    for (const auto& object : volumeList_.LeftOut) file.Write(n++, object->Entry.bytes.data());
    if (BeforePrimeRename) BeforePrimeRename(file.PathText());
  });
  ReadVolumeList();
}

void TFileCluster::WritePrimeRecord(const PrimeEntry& entry, int32_t recNo) {
  ctx_.fs.SetFileMode(FileMode::ReadWrite);
  TypedFile prime(ctx_.fs, kPrimeRecordSize);
  prime.Open(PrimeName());
  if (recNo < 0 || recNo >= prime.RecordCount())
    throw EInOutError(EInOutError::kReadPastEnd,
                      "PRIME record " + std::to_string(recNo) + " is outside " + PrimeName());
  prime.Write(recNo, entry.bytes.data());
}

void TFileCluster::UpdateVolumeRecord(const PrimeEntry& entry, int index) {
  if (index < 0 || static_cast<size_t>(index) >= volumeList_.Count())
    throw EInOutError(EInOutError::kReadPastEnd, "List index out of bounds (" + std::to_string(index) + ")");
  auto object = volumeList_.Object(static_cast<size_t>(index));
  const int32_t recNo = object->RecordNo;
  if (recNo < 0) {  // not in the file yet: the whole file is written with it
    object->Entry = entry;
    RewritePrime();
    return;
  }
  WritePrimeRecord(entry, recNo);
  ReadVolumeList();
  // Keep the file in list order when the change moved the entry in the sorted list.
  const auto& items = volumeList_.Items();
  auto it = std::find_if(items.begin(), items.end(),
                         [&](const TVolumeList::Item& item) { return item.object->RecordNo == recNo; });
  if (it != items.end() && it - items.begin() != index) RewritePrime();
}

void TFileCluster::AdjustSheetCount(int n) {
  auto object = CurrentVolume();
  if (!object)
    throw EInOutError(EInOutError::kReadPastEnd,
                      "List index out of bounds (" + std::to_string(currentIndex_) + ")");
  object->Entry.SetSheetCount(static_cast<uint16_t>(static_cast<int16_t>(object->Entry.SheetCount()) + n));
  WritePrimeRecord(object->Entry, object->RecordNo);
}

// ---- HDR records ----------------------------------------------------------------------------------

bool TFileCluster::OpenHdr() {
  CloseHdr();
  try {
    auto hdr = std::make_unique<TypedFile>(ctx_.fs, kHdrRecordSize);
    hdr->Open(HdrName());
    SetHdrFile(std::move(hdr));
    return true;
  } catch (const EInOutError&) {
    ctx_.prompter.Message("Can't open the HDR file");
    return false;
  }
}

void TFileCluster::SetHdrFile(std::unique_ptr<TypedFile> file) {
  hdrFile_ = std::move(file);
  hdrPos_ = 0;
  hdrCount_ = hdrFile_ ? hdrFile_->RecordCount() : 0;
  readAheadCount_ = 0;
  lastRead_ = -2;
}

void TFileCluster::CloseHdr() { SetHdrFile(nullptr); }

bool TFileCluster::ReopenHdrForWrite() {
  CloseHdr();
  ctx_.fs.SetFileMode(FileMode::ReadWrite);
  return OpenHdr();
}

int32_t TFileCluster::RecordCount() {
  if (!hdrFile_) throw EInOutError(EInOutError::kFileNotOpen, "File not open: " + HdrName());
  return static_cast<int32_t>(std::min<int64_t>(hdrCount_, INT32_MAX));
}

namespace {
// Records a sequential read fetches at once (about 30 KB).
constexpr int32_t kReadAheadRecords = 512;
}  // namespace

void TFileCluster::ReadRecordAt(int32_t n, HdrRecord& record) {
  auto beyondEnd = [&] {
    return EInOutError(EInOutError::kReadPastEnd,
                       "Read beyond end of file: record " + std::to_string(n) + " of " + HdrName());
  };
  if (!hdrFile_) throw EInOutError(EInOutError::kFileNotOpen, "File not open: " + HdrName());
  if (n < 0) throw beyondEnd();
  if (n >= readAheadFirst_ && n - readAheadFirst_ < readAheadCount_) {
    std::copy_n(readAhead_.begin() + int64_t(n - readAheadFirst_) * kHdrRecordSize, kHdrRecordSize,
                record.bytes.begin());
  } else {
    // A read right after the one before starts a block read ahead; a read elsewhere (a volume
    // record, a docket ahead of its sheet) reads just its record.
    const bool sequential = n == lastRead_ + 1 && n < hdrCount_;
    try {
      if (sequential) {
        const int32_t want =
            static_cast<int32_t>(std::min<int64_t>(kReadAheadRecords, hdrCount_ - n));
        readAhead_.resize(size_t(kReadAheadRecords) * kHdrRecordSize);
        readAheadCount_ = 0;
        const int64_t got = hdrFile_->ReadRecords(n, want, readAhead_.data());
        if (got <= 0) throw beyondEnd();
        readAheadFirst_ = n;
        readAheadCount_ = static_cast<int32_t>(got);
        std::copy_n(readAhead_.begin(), kHdrRecordSize, record.bytes.begin());
      } else {
        hdrFile_->Read(n, record.bytes.data());
      }
    } catch (const EInOutError& e) {
      if (e.Code() == EInOutError::kReadPastEnd) throw beyondEnd();
      throw;
    }
  }
  lastRead_ = n;
  hdrPos_ = n + 1;
}

void TFileCluster::WriteRecordAt(const HdrRecord& record, int32_t n) {
  if (n < 0 || n > RecordCount())
    throw EInOutError(EInOutError::kReadPastEnd,
                      "Write beyond end of file: record " + std::to_string(n) + " of " + HdrName());
  readAheadCount_ = 0;
  lastRead_ = -2;
  hdrFile_->WriteCounted(n, record.bytes.data());
  if (n == hdrCount_) ++hdrCount_;
  hdrPos_ = n + 1;
}

int32_t TFileCluster::AppendRecord(const HdrRecord& record) {
  const int32_t n = RecordCount();
  WriteRecordAt(record, n);
  return n;
}

int32_t TFileCluster::AppendRecords(const std::vector<HdrRecord>& records) {
  const int32_t first = RecordCount();
  if (records.empty()) return first;
  if (records.size() > size_t(INT32_MAX - first))
    throw EInOutError(EInOutError::kDiskFull, "Write beyond the record numbers of " + HdrName());
  std::vector<uint8_t> bytes(records.size() * kHdrRecordSize);
  for (size_t i = 0; i < records.size(); ++i)
    std::copy(records[i].bytes.begin(), records[i].bytes.end(), bytes.begin() + std::ptrdiff_t(i * kHdrRecordSize));
  readAheadCount_ = 0;
  lastRead_ = -2;
  const int64_t count = static_cast<int64_t>(records.size());
  hdrFile_->WriteRecordsCounted(first, count, bytes.data());
  hdrCount_ += count;
  hdrPos_ = static_cast<int32_t>(first + count);
  return first;
}

int32_t TFileCluster::WriteRecordHere(const HdrRecord& record) {
  const int32_t n = hdrPos_;
  WriteRecordAt(record, n);
  return n;
}

int32_t TFileCluster::ReadNext(HdrRecord& record) {
  const int32_t count = RecordCount();
  if (hdrPos_ >= count) return count;
  const int32_t n = hdrPos_;
  ReadRecordAt(n, record);
  return n;
}

bool TFileCluster::AtEnd() { return hdrPos_ >= RecordCount(); }

void TFileCluster::SeekRecord(int32_t n) {
  if (n < 0 || n > RecordCount())
    throw EInOutError(EInOutError::kReadPastEnd,
                      "Seek beyond end of file: record " + std::to_string(n) + " of " + HdrName());
  hdrPos_ = n;
}

int32_t TFileCluster::FindVolumeRecord(HdrRecord& record) {
  auto object = CurrentVolume();
  bool found = false;
  int32_t first = -1;
  try {
    if (object && (hdrFile_ || OpenHdr())) {
      first = object->Entry.FirstRecord();
      if (first >= 0 && first < RecordCount()) {
        SeekRecord(first);
        ReadNext(record);
        found = record.Type() == kVolumeRecordType;
      }
    }
  } catch (const EInOutError&) {
    found = false;
  }
  if (found) return first;
  ctx_.prompter.Message("Bad PRIME file entry. Can't find Volume record");
  CloseHdr();
  CloseDataBuffer();
  return -1;
}

void TFileCluster::WriteVolumeRecord(const HdrRecord& record) {
  auto object = CurrentVolume();
  if (!object)
    throw EInOutError(EInOutError::kReadPastEnd,
                      "List index out of bounds (" + std::to_string(currentIndex_) + ")");
  const int32_t n = AppendRecord(record);
  object->Entry.SetFirstRecord(n);
}

void TFileCluster::ExtendChain(int32_t n) {
  HdrRecord record;
  bool bad = false;
  try {
    const int32_t count = RecordCount();
    if (n >= 0 && n < count) {
      ReadRecordAt(n, record);
      const uint8_t type = record.Type();
      if (type == kEndRecordType || type == kContinuationRecordType)
        WriteRecordAt(ContinuationRecord::FromEnd(record, count), n);
      else
        bad = true;
    } else if (n < 0) {
      // No chain end to turn into a continuation: the same as a record that cannot be read.
      throw EInOutError(EInOutError::kReadPastEnd, "Record " + std::to_string(n) + " of " + HdrName());
    }
    SeekRecord(RecordCount());
  } catch (const EInOutError&) {
    ctx_.prompter.Message("Record type " + std::to_string(record.Type()));
    try {
      if (hdrFile_) SeekRecord(RecordCount());
    } catch (const EInOutError&) {
    }
    return;
  }
  if (bad) throw EBadContinuation();
}

// ---- volume reads ---------------------------------------------------------------------------------

bool TFileCluster::WalkVolume(const PrimeObject& entry, TVolumeConsumer& consumer) {
  BusyCursor busy(ctx_.prompter);
  ctx_.prompter.pump();
  try {
    OpenDataBuffer();
  } catch (const EUnzipError&) {
    // The walk lists records; a text chunk that fails its check does not stop it.
  }
  if (entry.Store != this) ctx_.prompter.Message("input Prime does not point at this cluster");
  ScopeExit cleanup([this] {
    CloseHdr();
    try {
      CloseDataBuffer();
    } catch (...) {
    }
    ctx_.fs.SetFileMode(FileMode::ReadWrite);
  });
  ctx_.fs.SetFileMode(FileMode::ReadOnlyShared);
  if (!OpenHdr()) return false;
  TChainWalker walker(*this, entry.Entry.FirstRecord());
  HdrRecord record;
  int32_t n;
  while (walker.Next(record, n)) {
    switch (record.Type()) {
      case kVolumeRecordType: consumer.Volume(record, n); break;
      case kSheetRecordType:
        if (!consumer.Sheet(record.Body(), n)) return true;
        break;
      case kIssuerRecordType: consumer.Issuer(record.Body(), n); break;
      case kDocketRecordType: consumer.Docket(record.Body(), n); break;
      case kEndRecordType: consumer.End(record, n); break;
      case kContinuationRecordType: consumer.Continuation(record, n); break;
      default: consumer.Other(record, n);
    }
  }
  if (walker.Damaged()) {
    consumer.Damaged(walker.Damage(), walker.DamageRecord());
    return false;
  }
  return true;
}

std::vector<std::string> TFileCluster::VolumeDockets(const PrimeObject& entry) {
  std::set<std::string, AnsiTextLess> dockets;
  FileModeScope mode(ctx_.fs, FileMode::ReadOnlyShared);
  ScopeExit cleanup([this] { CloseHdr(); });
  if (!OpenHdr()) return {};
  TChainWalker walker(*this, entry.Entry.FirstRecord());
  HdrRecord record;
  int32_t n;
  int32_t lastLooked = -1;
  while (walker.Next(record, n)) {
    if (record.Type() == kDocketRecordType) {
      dockets.insert(DocketLine(DocketBody::FromRecord(record), ctx_.intl));
    } else if (record.Type() == kSheetRecordType) {
      // A docket record that lies ahead of its sheet is looked up there (the chain reaches it
      // later, but the list wants it now, as the sheet list does).
      const int32_t d = SheetBody::FromRecord(record).DocketRecord();
      if (d > n && d != lastLooked && d < RecordCount()) {
        lastLooked = d;
        HdrRecord docket;
        ReadRecordAt(d, docket);
        if (docket.Type() == kDocketRecordType)
          dockets.insert(DocketLine(DocketBody::FromRecord(docket), ctx_.intl));
      }
    }
  }
  return {dockets.begin(), dockets.end()};
}

TDate TFileCluster::LatestUpdate(const PrimeObject& entry) {
  uint16_t latest = 0;
  {
    FileModeScope mode(ctx_.fs, FileMode::ReadOnlyShared);
    ScopeExit cleanup([this] { CloseHdr(); });
    if (OpenHdr()) {
      TChainWalker walker(*this, entry.Entry.FirstRecord());
      HdrRecord record;
      int32_t n;
      while (walker.Next(record, n))
        if (record.Type() == kSheetRecordType)
          latest = std::max(latest, SheetBody::FromRecord(record).UpdDate());
    }
  }
  return UnpackDate(latest);
}

// ---- the sheet text buffer ------------------------------------------------------------------------

bool TFileCluster::OpenDataBuffer() {
  if (dataOpen_) return true;
  dataBuffer_.reset();
  try {
    if (forOutput_)
      dataBuffer_ = std::make_unique<OutDataBuffer>(ctx_.fs, ctx_.prompter, DbfName(), compressed_);
    else
      dataBuffer_ = std::make_unique<TDataBuffer>(ctx_.fs, ctx_.prompter, DbfName(), compressed_);
  } catch (const EInOutError&) {
    dataBuffer_.reset();
    ctx_.prompter.Message("Can't open the DBF file");
    return false;
  } catch (const std::bad_alloc&) {
    dataBuffer_.reset();
    ctx_.prompter.Message("Can't allocate the DBF file buffer");
    return false;
  }
  if (!dataBuffer_->IsOpen()) {
    // The buffer has said why; a buffer without its file is no buffer.
    dataBuffer_.reset();
    return false;
  }
  dataOpen_ = true;
  return true;
}

void TFileCluster::CloseDataBuffer() {
  std::unique_ptr<TDataBuffer> buffer = std::move(dataBuffer_);
  const bool wasOpen = dataOpen_;
  dataOpen_ = false;
  if (buffer && wasOpen) buffer->Close();
}

TDataBuffer* TFileCluster::DataBuffer() {
  if (!dataOpen_ && !OpenDataBuffer()) return nullptr;
  return dataBuffer_.get();
}

OutDataBuffer* TFileCluster::OutBuffer() { return dynamic_cast<OutDataBuffer*>(DataBuffer()); }

int32_t TFileCluster::DataPosition() {
  OutDataBuffer* out = OutBuffer();
  if (!out) return -1;
  out->Open();
  return out->Position();
}

ChunkImploder* TFileCluster::Imploder() {
  if (!imploderMade_) {
    imploderMade_ = true;
    const int threads = workerThreads_ > 0 ? workerThreads_ : WorkerThreads();
    if (compressed_ && threads > 1) imploder_ = std::make_unique<ChunkImploder>(threads);
  }
  return imploder_.get();
}

// ---- adding a volume to an output store -----------------------------------------------------------

void TFileCluster::AddVolume(const std::string& line, TCopyWriter& writer, const PrimeEntry& entry) {
  PrimeEntry copy = entry;
  ReadVolumeList();
  const std::string key = VolumeKey(line);
  ctx_.fs.SetFileMode(FileMode::ReadWrite);
  if (!dataOpen_) OpenDataBuffer();
  OpenHdr();
  {
    ScopeExit closeHdr([this] { CloseHdr(); });
    const int index = volumeList_.IndexOf(key);
    if (index >= 0) {
      currentIndex_ = index;
      writer.ShowCopyMode("Merging");
      writer.MergeIntoVolume(*CurrentVolume());
    } else {
      copy.SetFirstRecord(RecordCount());
      auto object = std::make_shared<PrimeObject>(copy, this);
      InsertVolumeLine(key, object);
      writer.ShowCopyMode("Adding");
      writer.CopyNewVolume(*object);
      // A volume that got no records (no sheets to copy) would point at the next volume's first
      // record: it is not added.
      HdrRecord first;
      const int32_t at = object->Entry.FirstRecord();
      bool written = hdrFile_ && at >= 0 && at < RecordCount();
      if (written) {
        ReadRecordAt(at, first);
        written = first.Type() == kVolumeRecordType;
      }
      if (!written) {
        const int i = volumeList_.IndexOf(key);
        if (i >= 0 && volumeList_.Object(static_cast<size_t>(i)) == object) volumeList_.Delete(static_cast<size_t>(i));
        currentIndex_ = -1;
      }
    }
  }
  RewritePrime();
}

}  // namespace korva
