#include "store/Cluster.h"

#include <algorithm>
#include <exception>
#include <new>
#include <set>
#include <utility>

#include "platform/CodePage.h"
#include "platform/DosFs.h"
#include "platform/Prompter.h"
#include "platform/ScopeExit.h"
#include "platform/Services.h"
#include "platform/StoreLock.h"
#include "store/Codes.h"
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

bool SamePrimeVolume(const PrimeObject& a, const PrimeObject& b) {
  if (&a == &b) return true;
  return a.Entry.FirstRecord() == b.Entry.FirstRecord() && a.Entry.CompanyCode() == b.Entry.CompanyCode() &&
         a.Entry.VolID() == b.Entry.VolID() && a.Entry.VolRevNo() == b.Entry.VolRevNo();
}

// ---- TVolumeList ----------------------------------------------------------------------------------

int TVolumeList::IndexOfVolume(const PrimeObject& volume) const {
  int found = -1;
  for (size_t i = 0; i < items_.size(); ++i) {
    const PrimeObject& listed = *items_[i].object;
    if (!SamePrimeVolume(listed, volume)) continue;
    if (&listed == &volume || (volume.RecordNo >= 0 && listed.RecordNo == volume.RecordNo))
      return static_cast<int>(i);
    if (found < 0) found = static_cast<int>(i);
  }
  return found;
}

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

namespace {
// Records a sequential read fetches at once (about 30 KB) at most. A run of sequential reads
// starts with kFirstReadAhead and doubles each time: a chain's segments are often short (a
// filing's records), and reading far past their ends would read other volumes' records.
constexpr int32_t kReadAheadRecords = 512;
constexpr int32_t kFirstReadAhead = 32;
}  // namespace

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
      // The segment there is read ahead from its first record on, not that record alone.
      if (next_ >= 0 && next_ < count) store_.ReadAheadFrom(next_, 2 * kFirstReadAhead);
      break;
    default:
      next_ = recNo + 1;
  }
  return true;
}

// ---- TFileCluster ---------------------------------------------------------------------------------

TFileCluster::TFileCluster(Services& services, bool compressed) : ctx_(services), compressed_(compressed) {}

TFileCluster::~TFileCluster() {
  // Volumes published outside a run, or by a run that never ended, reach the PRIME file.
  try {
    if (!Replacing()) FlushPrime();
  } catch (...) {
  }
  try {
    CloseDataBuffer();
  } catch (...) {
    // An output buffer that cannot write what it holds at the end has nobody left to tell.
  }
  CloseHdr();
  DropIdleFiles();
  // A replacement that no run ended well is not swapped in: the old store stays.
  try {
    FinishReplacement(false);
  } catch (...) {
  }
  writerLock_.reset();
}

namespace {

// The file name part of a path text.
std::string FileNamePart(const std::string& path) {
  const auto sep = path.find_last_of("\\/");
  return sep == std::string::npos ? path : path.substr(sep + 1);
}

// Prefix of the directory a replacement is built in, inside the store's directory.
constexpr const char* kBuildDirPrefix = TFileCluster::kReplacementDirPrefix;

}  // namespace

std::string TFileCluster::PrimeName() const {
  return buildDirectory_.empty() ? primePath_ : buildDirectory_ + FileNamePart(primePath_);
}
std::string TFileCluster::HdrName() const {
  return (buildDirectory_.empty() ? directory_ : buildDirectory_) + (compressed_ ? kZipHdrFileName : kTarHdrFileName);
}
std::string TFileCluster::DbfName() const {
  return (buildDirectory_.empty() ? directory_ : buildDirectory_) + (compressed_ ? kZipDbfFileName : kTarDbfFileName);
}
std::string TFileCluster::HdrPath() const { return directory_ + (compressed_ ? kZipHdrFileName : kTarHdrFileName); }
std::string TFileCluster::DbfPath() const { return directory_ + (compressed_ ? kZipDbfFileName : kTarDbfFileName); }

void TFileCluster::SetBaseDirectory(const std::string& text) { baseDirectory_ = text; }

// ---- one writer at a time -------------------------------------------------------------------------

void TFileCluster::LockDirectory() {
  if (writerLock_ && UpperCaseAZ(writerLock_->Directory()) == UpperCaseAZ(directory_)) return;
  writerLock_.reset();
  writerLock_ = std::make_unique<StoreLock>(ctx_.fs, directory_);
}

void TFileCluster::BeginWriting() {
  if (writingDepth_ == 0 && !primePath_.empty()) {
    LockDirectory();
    // What was read before the lock is only a hint: another writer may have changed the store.
    if (ctx_.fs.FileExists(PrimeName())) ReadVolumeList();
  }
  ++writingDepth_;
}

void TFileCluster::EndWriting(bool commit) {
  if (writingDepth_ == 0 || --writingDepth_ > 0) return;
  // Everything this run writes reaches the files before the next writer may come in.
  ScopeExit release([this] { writerLock_.reset(); });
  // The volumes the run published and the PRIME file does not have yet go in first. A run that
  // ends badly keeps what it published, as every run always has, unless it was building a
  // replacement, which is dropped.
  std::exception_ptr primeFailure;
  try {
    if (commit || !Replacing()) FlushPrime();
  } catch (...) {
    primeFailure = std::current_exception();
  }
  primePending_ = false;
  pendingLinks_.clear();
  unsynced_ = false;
  unwrittenLinks_.clear();
  const bool wellEnded = commit && !primeFailure;
  try {
    CloseDataBuffer();
  } catch (...) {
    if (wellEnded) throw;
  }
  CloseHdr();
  DropIdleFiles();
  FinishReplacement(wellEnded);
  if (commit && primeFailure) std::rethrow_exception(primeFailure);
}

// Replacing a store. The new store is built in a directory of its own inside the store's
// directory (".KORVA-NEW-" and six characters), under the store's usual file names, so that
// everything that reads and writes the store works on it unchanged; the old files are not
// touched. When the run that writes it ends well, the new files are flushed to disk and renamed
// over the old ones in the order of every write that extends a store (text file, header file,
// PRIME file last), the directory is flushed and the build directory removed. Each rename is
// atomic and the old store stays whole, byte for byte, until the first one: a full disk or any
// other failure while the new store is built (or before the swap) leaves it exactly as it was,
// and the build directory is removed. Before the first rename an empty file READY is written in
// the build directory and flushed: a crash in the middle of the three renames leaves a store of
// mixed files and that marker, and `repair` (EndStoppedReplacement) finishes the swap, in the same
// order; a build directory without the marker is only removed. The swap happens while the run
// still holds the store's writer lock.
void TFileCluster::StartReplacement() {
  FinishReplacement(false);  // a replacement begun before starts anew
  DropIdleFiles();
  buildDirectory_ = ctx_.fs.CreateUniqueDir(directory_, kBuildDirPrefix) + "\\";
}

void TFileCluster::AdoptReplacement(TFileCluster& other) {
  if (&other == this || other.buildDirectory_.empty() || other.compressed_ != compressed_ || other.Writing()) return;
  other.CloseHdr();
  other.DropIdleFiles();
  try {
    other.CloseDataBuffer();
  } catch (...) {
  }
  CloseHdr();
  DropIdleFiles();
  FinishReplacement(false);
  primePath_ = other.primePath_;
  directory_ = other.directory_;
  buildDirectory_ = std::exchange(other.buildDirectory_, std::string());
}

void TFileCluster::FinishReplacement(bool commit) {
  if (buildDirectory_.empty()) return;
  CloseHdr();
  try {
    CloseDataBuffer();
  } catch (...) {
    DropIdleFiles();
    if (commit) throw;
  }
  // No file of the built store stays open across the swap (nor the kept ones of the old).
  DropIdleFiles();
  const std::string build = buildDirectory_;
  const std::string builtPrime = PrimeName(), builtHdr = HdrName(), builtDbf = DbfName();
  DosFs& fs = ctx_.fs;
  if (commit) {
    for (const std::string& file : {builtDbf, builtHdr, builtPrime}) {
      ByteFile f(fs);
      f.OpenReadOnly(file);
      f.Sync();
    }
    {
      ByteFile ready(fs);
      ready.Create(build + kReplacementReadyName);
      ready.Sync();
    }
    fs.SyncDir(build);
    // From here the replacement is finished, by this run or, when a rename fails or the run
    // stops, by a repair: nothing of the build may be removed any more.
    buildDirectory_.clear();
    fs.RenameFile(builtDbf, DbfPath());
    fs.RenameFile(builtHdr, HdrPath());
    fs.RenameFile(builtPrime, primePath_);
    fs.SyncDir(directory_);
    fs.DeleteFile(build + kReplacementReadyName);
  } else {
    buildDirectory_.clear();
    // The list described the store that was being built.
    primePending_ = false;
    pendingLinks_.clear();
    unsynced_ = false;
    unwrittenLinks_.clear();
    volumeList_.Clear();
    listComplete_ = false;
    currentIndex_ = -1;
    for (const std::string& file : {builtPrime, builtHdr, builtDbf}) {
      try {
        if (fs.FileExists(file)) fs.DeleteFile(file);
      } catch (const EInOutError&) {
      }
    }
  }
  try {
    fs.RemoveDir(build);
  } catch (const EInOutError&) {
    // Something else in the build directory keeps it; it holds no file of the store.
  }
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
  // The store open so far gets the volumes published into it first (split stores).
  try {
    FlushPrime();
  } catch (const EInOutError& e) {
    prompter.Message(e.what());
  }
  CloseDataBuffer();
  CloseHdr();
  DropIdleFiles();
  // A run that moves on to another store (split stores) has finished with the one before; a
  // replacement begun outside a run was never written by one. The same store opened again
  // keeps its replacement: the old files are not the store any more.
  if (UpperCaseAZ(primePath) != UpperCaseAZ(primePath_)) FinishReplacement(Writing());
  primePath_ = primePath;
  auto sep = primePath.find_last_of("\\/");
  directory_ = sep == std::string::npos ? std::string() : primePath.substr(0, sep + 1);
  forOutput_ = forOutput;

  try {
    if (forOutput && !directory_.empty() && !ctx_.fs.FileExists(directory_ + "NUL"))
      ctx_.fs.CreateDirs(directory_.substr(0, directory_.size() - 1));
    // A run takes the lock of each store it writes before it looks at the store's files.
    if (Writing()) LockDirectory();

    if (forOutput && ctx_.fs.FileExists(PrimeName())) {
      if (existing == ExistingStore::Replace) {
        StartReplacement();
      } else if (existing == ExistingStore::Ask) {
        Answer a = prompter.ask(MessageKind::Confirmation, "Add to existing file", Buttons::YesNoCancel);
        if (a == Answer::Cancel || a == Answer::None) return false;
        if (a == Answer::No) {
          Answer b = prompter.ask(MessageKind::Warning, "Delete and rewrite these files?",
                                  Buttons::YesNoCancel);
          if (b != Answer::Yes) return false;
          StartReplacement();
        }
      }
    }
  } catch (const EInOutError& e) {
    fileFault_ = e.what();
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
    // The files are made under the lock (a replacement's own directory needs none): two writers
    // making the same store must not empty each other's files.
    std::unique_ptr<StoreLock> creating;
    if (!Writing() && buildDirectory_.empty()) creating = std::make_unique<StoreLock>(ctx_.fs, directory_);
    if (ctx_.fs.FileExists(PrimeName())) return ReadVolumeList();  // another writer made it first
    CreateStoreFiles();
    newlyCreated_ = true;
    return true;
  } catch (const EInOutError& e) {
    fileFault_ = e.what();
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
  const std::string directory = baseDirectory_ + component;
  if (!IsSafePathComponent(component)) {
    // The name comes from stored data (a company code): it must not climb out of the base
    // directory or name another place.
    ctx_.prompter.ask(MessageKind::Error, "Can't open " + path, Buttons::OK);
    result = false;
  } else {
    try {
      // Nor may a link planted under that name send the company's store elsewhere.
      ctx_.fs.RefuseSymbolicLink(directory, "write the store in");
      result = Open(path, true, forThisOpen);
    } catch (const EStoreBusy&) {
      // Not opened: the next volume of this company tries again, as the run's first would.
      splitName_.clear();
      throw;
    } catch (const ERefusedFile& e) {
      ctx_.prompter.Message(e.what());
      ctx_.prompter.ask(MessageKind::Error, "Can't open " + path, Buttons::OK);
      result = false;
    }
  }
  existing = existing == ExistingStore::Replace ? ExistingStore::Replace : ExistingStore::Add;
  return result;
}

// ---- the volume list ------------------------------------------------------------------------------

std::string TFileCluster::ListLine(PrimeObject& object, const HdrRecord* volumeRecord) const {
  std::string line = object.VolumeLine();
  if (volumeRecord && UpperCaseAZ(VolumeRecord(*volumeRecord).VolumeName()).find("PRO FORMA") != std::string::npos &&
      line.size() >= 54)
    line.replace(46, 8, "ProForma");
  if (forOutput_)
    line = VolumeKey(line);
  else if (!guruLines_)
    line.resize(line.size() - 8);
  return line;
}

bool TFileCluster::ReadVolumeList() {
  fileFault_.clear();
  // The list read must not lose what was published into it.
  if (primePending_) {
    try {
      FlushPrime();
    } catch (const EInOutError& e) {
      ctx_.prompter.Message(e.what());
    }
  }
  volumeList_.Clear();
  listComplete_ = false;
  bool result = true;
  try {
    // Both files are opened for reading only, whatever the process's file mode, which stays as
    // the caller set it: writers read the list in the middle of their work.
    // The PRIME file is small (91 bytes a volume) and read whole, in one read.
    ++primeReads_;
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
      // A FirstRecord outside the HDR file is a damaged entry: it is listed (so it can be seen,
      // checked and deleted) without the pro forma test, and the other entries still are.
      const int32_t first = object->Entry.FirstRecord();
      HdrRecord record;
      const bool inFile = first >= 0 && first < hdrCount;
      if (inFile) ReadRecordAt(first, record);
      std::string line = ListLine(*object, inFile ? &record : nullptr);
      volumeList_.Add(line, std::move(object));
    }
    listComplete_ = true;
  } catch (const EInOutError& e) {
    ctx_.prompter.MessageIfRefused(e);
    fileFault_ = e.what();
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

int TFileCluster::ListNewVolume(std::shared_ptr<PrimeObject> entry, const HdrRecord& volumeRecord) {
  std::string line = ListLine(*entry, &volumeRecord);
  currentIndex_ = volumeList_.Add(line, std::move(entry));
  return currentIndex_;
}

void TFileCluster::ReplaceVolumeList(const TVolumeList& list) {
  TVolumeList replacement = list;
  replacement.LeftOut = volumeList_.LeftOut;
  volumeList_ = std::move(replacement);
  RewritePrime();
}

void TFileCluster::RewritePrime() {
  WritePrimeFile();
  ReadVolumeList();
}

void TFileCluster::WritePrimeFile() {
  // A list that could not be read whole would drop the unread entries from the file.
  if (!listComplete_)
    throw EInOutError(EInOutError::kReadPastEnd, "Error in reading Prime file: " + PrimeName() + " not rewritten");
  ctx_.fs.SetFileMode(FileMode::ReadWrite);
  // A rewrite stopped before its rename left its new file beside the PRIME file; it is no part
  // of the store, and this rewrite supersedes it.
  for (const std::string& stranded : ctx_.fs.StrandedReplacements(PrimeName())) {
    try {
      ctx_.fs.DeleteFile(stranded);
    } catch (const EInOutError&) {
      // The check keeps reporting it; the rewrite does not depend on it.
    }
  }
  std::vector<uint8_t> bytes;
  bytes.reserve((volumeList_.Count() + volumeList_.LeftOut.size()) * kPrimeRecordSize);
  for (const auto& item : volumeList_.Items())
    bytes.insert(bytes.end(), item.object->Entry.bytes.begin(), item.object->Entry.bytes.end());
  for (const auto& object : volumeList_.LeftOut)
    bytes.insert(bytes.end(), object->Entry.bytes.begin(), object->Entry.bytes.end());
  ctx_.fs.ReplaceFileAtomically(PrimeName(), [&](ByteFile& file) {
    if (!bytes.empty()) file.WriteAt(0, bytes.data(), bytes.size());
    if (BeforePrimeRename) BeforePrimeRename(file.PathText());
  });
  // Each entry is now at the record it was written to, which in-place writes go to.
  int32_t n = 0;
  for (const auto& item : volumeList_.Items()) item.object->RecordNo = n++;
  for (const auto& object : volumeList_.LeftOut) object->RecordNo = n++;
  primePending_ = false;
  pendingLinks_.clear();
}

void TFileCluster::FlushPrime() {
  if (!primePending_) return;
  try {
    // The records and texts the new file names reach the disk before it does, and the links
    // to them after them.
    if (unsynced_ || !unwrittenLinks_.empty()) FlushSegmentsToDisk();
    WriteHeldLinks();
    WritePrimeFile();
  } catch (...) {
    // The old PRIME file stays: the chains linked since it was written are put back, newest
    // first, so that no entry counts fewer sheets than its chain reaches (their segments become
    // unreachable records), and the list is the file's again.
    auto links = std::move(pendingLinks_);
    pendingLinks_.clear();
    primePending_ = false;
    unsynced_ = false;  // no entry reaches those segments any more
    unwrittenLinks_.clear();
    try {
      if ((hdrFile_ && hdrFile_->Writable()) || ReopenHdrForWrite()) {
        for (auto it = links.rbegin(); it != links.rend(); ++it) WriteRecordAt(it->second, it->first);
        hdrFile_->Sync();
      }
    } catch (const EInOutError&) {
      // The continuations stay; check reports the short SheetCounts and repair recounts them.
    }
    ReadVolumeList();
    throw;
  }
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
  FlushPrime();  // the in-place write goes to the file as the list has it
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
  if (primePending_)
    FlushPrime();  // the file is behind the list: it is written whole, this change with it
  else
    WritePrimeRecord(object->Entry, object->RecordNo);
}

// ---- HDR records ----------------------------------------------------------------------------------

bool TFileCluster::OpenHdr() {
  fileFault_.clear();
  const bool writable = ctx_.fs.GetFileMode() == FileMode::ReadWrite;
  // A file open now, opened the same way or for writing, serves on as it is (a run's steps open
  // it one after another); its records are counted again, as for a file opened anew.
  if (hdrFile_ && hdrFile_->IsOpen() && (hdrFile_->OpenedWritable() || !writable) && hdrFile_->PathText() == HdrName()) {
    EndHolding();
    std::unique_ptr<TypedFile> file = std::move(hdrFile_);
    file->RefuseWrites(!writable);
    SetHdrFile(std::move(file));
    return true;
  }
  CloseHdr();
  // The file CloseHdr kept serves again while its name still names it (a file renamed over it,
  // a replacement swapped in, or one made anew is opened afresh), when it was opened the same
  // way or for writing: a file opened for writing serves a reading too (a run reads the chain of
  // a volume it extends between its writes), refusing writes meanwhile as the mode asks.
  if (std::unique_ptr<TypedFile> idle = std::move(idleHdr_)) {
    if ((idle->OpenedWritable() || !writable) && idle->PathText() == HdrName() &&
        idle->StillNamedBy(HdrName())) {
      idle->RefuseWrites(!writable);
      SetHdrFile(std::move(idle));
      return true;
    }
  }
  try {
    auto hdr = std::make_unique<TypedFile>(ctx_.fs, kHdrRecordSize);
    hdr->Open(HdrName());
    SetHdrFile(std::move(hdr));
    return true;
  } catch (const EInOutError& e) {
    fileFault_ = e.what();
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

void TFileCluster::CloseHdr() {
  EndHolding();
  // A run opens the HDR file several times a volume: the descriptor is kept for the next
  // OpenHdr, which checks that the file is still the one the store names (DropIdleFiles).
  std::unique_ptr<TypedFile> file = std::move(hdrFile_);
  SetHdrFile(nullptr);
  if (file && file->IsOpen()) idleHdr_ = std::move(file);
}

void TFileCluster::DropIdleFiles() {
  idleHdr_.reset();
  spareOutput_.reset();
  idleReader_.reset();
}

bool TFileCluster::ReopenHdrForWrite() {
  // OpenHdr closes the file first unless it is open for writing already.
  ctx_.fs.SetFileMode(FileMode::ReadWrite);
  return OpenHdr();
}

int32_t TFileCluster::RecordCount() {
  if (!hdrFile_) throw EInOutError(EInOutError::kFileNotOpen, "File not open: " + HdrName());
  return static_cast<int32_t>(std::min<int64_t>(hdrCount_, INT32_MAX));
}


void TFileCluster::ReadAheadFrom(int32_t n, int32_t records) {
  lastRead_ = n - 1;
  readAheadNext_ = std::clamp(records, kFirstReadAhead, kReadAheadRecords);
}

void TFileCluster::ReadRecordAt(int32_t n, HdrRecord& record) {
  auto beyondEnd = [&] {
    return EInOutError(EInOutError::kReadPastEnd,
                       "Read beyond end of file: record " + std::to_string(n) + " of " + HdrName());
  };
  if (!hdrFile_) throw EInOutError(EInOutError::kFileNotOpen, "File not open: " + HdrName());
  if (!heldAppends_.empty()) WriteOutAppends();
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
        const int32_t want = static_cast<int32_t>(std::min<int64_t>(readAheadNext_, hdrCount_ - n));
        readAheadNext_ = std::min(readAheadNext_ * 2, kReadAheadRecords);
        readAhead_.resize(size_t(kReadAheadRecords) * kHdrRecordSize);
        readAheadCount_ = 0;
        const int64_t got = hdrFile_->ReadRecords(n, want, readAhead_.data());
        if (got <= 0) throw beyondEnd();
        readAheadFirst_ = n;
        readAheadCount_ = static_cast<int32_t>(got);
        std::copy_n(readAhead_.begin(), kHdrRecordSize, record.bytes.begin());
      } else {
        hdrFile_->Read(n, record.bytes.data());
        readAheadNext_ = kFirstReadAhead;
      }
    } catch (const EInOutError& e) {
      if (e.Code() == EInOutError::kReadPastEnd) throw beyondEnd();
      throw;
    }
  }
  // A link held for the next PRIME write reads as written.
  if (!unwrittenLinks_.empty())
    if (const auto it = unwrittenLinks_.find(n); it != unwrittenLinks_.end()) record = it->second;
  lastRead_ = n;
  hdrPos_ = n + 1;
}

void TFileCluster::WriteRecordAt(const HdrRecord& record, int32_t n) {
  if (n < 0 || n > RecordCount())
    throw EInOutError(EInOutError::kReadPastEnd,
                      "Write beyond end of file: record " + std::to_string(n) + " of " + HdrName());
  if (holdAppends_ && n == hdrCount_) {
    HoldRecords(&record, 1);
    return;
  }
  if (!heldAppends_.empty()) WriteOutAppends();
  // A write over a record whose link is held writes the held links first, in their order.
  if (unwrittenLinks_.count(n) > 0) {
    FlushSegmentsToDisk();
    WriteHeldLinks();
  }
  readAheadCount_ = 0;
  lastRead_ = -2;
  try {
    hdrFile_->WriteCounted(n, record.bytes.data());
  } catch (const EInOutError&) {
    // An append that failed part of the way leaves no partial record at the end of the file.
    if (n == hdrCount_) {
      try {
        hdrFile_->Truncate(hdrCount_);
      } catch (const EInOutError&) {
      }
    }
    throw;
  }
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
  if (holdAppends_) {
    HoldRecords(records.data(), records.size());
    return first;
  }
  if (!heldAppends_.empty()) WriteOutAppends();
  std::vector<uint8_t> bytes(records.size() * kHdrRecordSize);
  for (size_t i = 0; i < records.size(); ++i)
    std::copy(records[i].bytes.begin(), records[i].bytes.end(), bytes.begin() + std::ptrdiff_t(i * kHdrRecordSize));
  readAheadCount_ = 0;
  lastRead_ = -2;
  const int64_t count = static_cast<int64_t>(records.size());
  hdrFile_->WriteRecordsCounted(first, count, bytes.data());
  StartHdrWriteBack(first, count);
  hdrCount_ += count;
  hdrPos_ = static_cast<int32_t>(first + count);
  return first;
}

void TFileCluster::HoldAppends() {
  if (!hdrFile_) throw EInOutError(EInOutError::kFileNotOpen, "File not open: " + HdrName());
  heldLost_ = nullptr;  // a failure of a gathering never answered for belongs to a step given up
  holdAppends_ = true;
}

void TFileCluster::WriteHeldAppends() {
  holdAppends_ = false;
  // A write the file's closing could not make is answered for here.
  if (std::exception_ptr lost = std::exchange(heldLost_, nullptr)) {
    heldAppends_.clear();
    std::rethrow_exception(lost);
  }
  WriteOutAppends();
}

void TFileCluster::EndHolding() {
  holdAppends_ = false;
  if (heldAppends_.empty()) return;
  // Written as they would have been one by one; a closing on the way out of a failed step
  // cannot raise, so a failed write is kept for WriteHeldAppends to raise (none of the records
  // stays in the file).
  try {
    WriteOutAppends();
  } catch (const EInOutError&) {
    heldLost_ = std::current_exception();
  }
}

void TFileCluster::WriteOutAppends() {
  if (heldAppends_.empty()) return;
  std::vector<uint8_t> bytes = std::move(heldAppends_);
  heldAppends_.clear();
  const int64_t first = heldFrom_;
  const int64_t count = static_cast<int64_t>(bytes.size() / kHdrRecordSize);
  readAheadCount_ = 0;
  lastRead_ = -2;
  try {
    if (!hdrFile_) throw EInOutError(EInOutError::kFileNotOpen, "File not open: " + HdrName());
    hdrFile_->WriteRecordsCounted(first, count, bytes.data());
  } catch (const EInOutError&) {
    // None of them stays: the file ends where they were to begin, and they are not counted.
    hdrCount_ = first;
    if (hdrPos_ > first) hdrPos_ = static_cast<int32_t>(first);
    try {
      if (hdrFile_) hdrFile_->Truncate(first);
    } catch (const EInOutError&) {
    }
    throw;
  }
  StartHdrWriteBack(first, count);
}

void TFileCluster::HoldRecords(const HdrRecord* records, size_t count) {
  if (heldAppends_.empty()) heldFrom_ = hdrCount_;
  heldAppends_.reserve(heldAppends_.size() + count * kHdrRecordSize);
  for (size_t i = 0; i < count; ++i)
    heldAppends_.insert(heldAppends_.end(), records[i].bytes.begin(), records[i].bytes.end());
  hdrCount_ += int64_t(count);
  hdrPos_ = static_cast<int32_t>(hdrCount_);
}

void TFileCluster::StartHdrWriteBack(int64_t first, int64_t count) {
  // The appended records go to disk in the background, each quarter megabyte once the file has
  // passed its end, so that the flush before the PRIME write finds little left to write.
  constexpr int64_t kWriteBackBytes = 256 << 10;
  const int64_t from = first * kHdrRecordSize / kWriteBackBytes * kWriteBackBytes;
  const int64_t to = (first + count) * kHdrRecordSize / kWriteBackBytes * kWriteBackBytes;
  if (to > from) hdrFile_->StartWriteBack(from, to - from);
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
        // The chain is read next, and its first segment mostly follows the volume record: the
        // record is read as the start of a sequential run, fetching about as many records as the
        // volume's sheets and their entries take, so that the walk that follows reads on from
        // there.
        const int32_t sheets = object->Entry.SheetCount();
        ReadAheadFrom(first, sheets + sheets / 4 + kFirstReadAhead);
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

// ---- extending the store ------------------------------------------------------------------------

// Every writer that extends a store writes in this order, so that a kill or an I/O error at any
// write leaves the old chains as they were, with at most unreachable bytes at the ends of the
// files:
//   1. the new texts are appended to the DBF file and the new records (the segment: a new
//      volume's volume record, issuer, docket and sheet records, an end record) to the HDR file,
//      where no chain reaches them; both files are flushed to disk;
//   2. an existing volume's old chain end becomes the continuation to the segment's first
//      record, flushed to disk;
//   3. the PRIME file is rewritten beside the old one and renamed over it: a new volume's entry
//      and the new statistics appear at once.
// A failed write in 2 or 3 puts the old chain end back. Only a process stopped between 2 and 3
// leaves something to mend: the volume's SheetCount short of the sheets its chain reaches, which
// the next writer of the volume recounts, and perhaps the rewrite's new file beside the PRIME
// file, which the next rewrite removes.
//
// During a run, step 3 is not taken for every segment: the list in memory takes each change at
// once (the entry a new volume gets, the statistics of an extended one), and the PRIME file is
// written from it when the oldest change it lacks is a second old (PrimeRewriteInterval), before
// the run moves on to another store and when the run ends; each write is whole and atomic, as
// above. The segments of that second are flushed together and their links held in memory until
// then: the write flushes the DBF and HDR files (step 1 for all of them), writes the held links
// and flushes them (step 2), then writes the PRIME file (step 3), so the file never names a
// record that is not on disk and no link reaches one. A kill before the links are written leaves
// the new segments of that second unreachable (records at the end of the HDR and DBF files, which
// no reader sees and check does not count against the store) and the extended volumes as they
// were; a kill between the links and the PRIME file leaves the window between 2 and 3: extended
// volumes whose chains already reach their new sheets while their PRIME entries still hold the
// old SheetCount and sheet-number range. Check reports each such SheetCount as short of its
// chain, and repair recounts it, as the next import of that volume also does. When a deferred
// rewrite fails instead, every chain end linked since the last rewrite is put back, so an I/O
// error still leaves the store as the last rewrite had it.
void TFileCluster::SyncSegment() {
  if (!hdrFile_) {
    ctx_.fs.SetFileMode(FileMode::ReadWrite);
    if (!OpenHdr()) throw EInOutError(EInOutError::kFileNotOpen, "File not open: " + HdrName());
  }
  FlushSegmentsToDisk();
}

void TFileCluster::FlushSegmentsToDisk() {
  WriteOutAppends();
  auto* out = dataOpen_ ? dynamic_cast<OutDataBuffer*>(dataBuffer_.get()) : nullptr;
  if (out) {
    dataUnused_ = false;
    out->SyncToDisk();
  } else if (unsynced_) {
    // The buffer that wrote the text is closed; a flush through any descriptor of the file
    // takes its written data to disk.
    ByteFile dbf(ctx_.fs);
    dbf.OpenReadOnly(DbfName());
    dbf.Sync();
  }
  if (hdrFile_) {
    hdrFile_->Sync();
  } else {
    TypedFile hdr(ctx_.fs, kHdrRecordSize);
    hdr.OpenReadOnly(HdrName());
    hdr.Sync();
  }
  unsynced_ = false;
}

void TFileCluster::WriteHeldLinks() {
  if (unwrittenLinks_.empty()) return;
  WriteOutAppends();
  const auto links = std::move(unwrittenLinks_);
  unwrittenLinks_.clear();
  readAheadCount_ = 0;
  lastRead_ = -2;
  if (hdrFile_ && hdrFile_->Writable()) {
    for (const auto& [n, record] : links) hdrFile_->WriteCounted(n, record.bytes.data());
    hdrFile_->Sync();
    return;
  }
  FileModeScope mode(ctx_.fs, FileMode::ReadWrite);
  TypedFile hdr(ctx_.fs, kHdrRecordSize);
  hdr.Open(HdrName());
  for (const auto& [n, record] : links) hdr.Write(n, record.bytes.data());
  hdr.Sync();
}

void TFileCluster::PublishSegment(int32_t chainEnd, int32_t segmentStart, bool rewritePrime) {
  WriteHeldAppends();
  ctx_.fs.SetFileMode(FileMode::ReadWrite);
  if ((!hdrFile_ || !hdrFile_->Writable()) && !ReopenHdrForWrite())
    throw EInOutError(EInOutError::kFileNotOpen, "File not open: " + HdrName());
  HdrRecord old;
  if (chainEnd >= 0) {
    // Checked before anything is written: the segment must lie after the chain end, in the file.
    if (chainEnd >= RecordCount() || segmentStart <= chainEnd || segmentStart >= RecordCount())
      throw EBadContinuation();
    ReadRecordAt(chainEnd, old);
    if (old.Type() != kEndRecordType && old.Type() != kContinuationRecordType) throw EBadContinuation();
  }
  // During a run whose PRIME write is to follow, the segment waits for it: nothing on disk
  // reaches a new volume's segment before the PRIME file lists it, and an extended volume's link
  // is held in memory (ReadRecordAt gives it) until then. That write flushes the texts and
  // records of every segment, then writes and flushes the links, then the PRIME file: the
  // order holds for all of them with three flushes instead of three for each segment.
  bool held = false;
  if (Writing() && (rewritePrime || primePending_)) {
    held = chainEnd >= 0;
    if (dataOpen_)
      if (auto* out = dynamic_cast<OutDataBuffer*>(dataBuffer_.get())) {
        dataUnused_ = false;
        // A writer whose volume texts are ended one by one may hold the next volume's chunks
        // already: only the ones up to the last end are needed by this segment.
        out->SettleEnded();
      }
    unsynced_ = true;
    if (chainEnd >= 0) {
      unwrittenLinks_[chainEnd] = ContinuationRecord::FromEnd(old, segmentStart);
      readAheadCount_ = 0;
      pendingLinks_.emplace_back(chainEnd, old);
    }
  } else {
    SyncSegment();
  }
  if (chainEnd >= 0 && !held) {
    try {
      WriteRecordAt(ContinuationRecord::FromEnd(old, segmentStart), chainEnd);
      hdrFile_->Sync();
    } catch (...) {
      try {
        if ((hdrFile_ && hdrFile_->Writable()) || ReopenHdrForWrite()) {
          WriteRecordAt(old, chainEnd);
          hdrFile_->Sync();
        }
      } catch (const EInOutError&) {
        // The continuation stays; check reports the short SheetCount and repair recounts it.
      }
      throw;
    }
    pendingLinks_.emplace_back(chainEnd, old);
  }
  const auto now = std::chrono::steady_clock::now();
  if (rewritePrime && !primePending_) {
    primePending_ = true;
    pendingSince_ = now;
  }
  if (primePending_ && (!Writing() || now - pendingSince_ >= primeInterval_)) FlushPrime();
  // A link that no pending change goes with is final.
  if (!primePending_) pendingLinks_.clear();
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

int TFileCluster::LiveSheets(const PrimeObject& entry) {
  const bool openedHere = !hdrFile_;
  FileModeScope mode(ctx_.fs, openedHere ? FileMode::ReadOnlyShared : ctx_.fs.GetFileMode());
  ScopeExit cleanup([this, openedHere] {
    if (openedHere) CloseHdr();
  });
  if (openedHere && !OpenHdr()) return -1;
  int live = 0;
  try {
    TChainWalker walker(*this, entry.Entry.FirstRecord());
    HdrRecord record;
    int32_t n;
    while (walker.Next(record, n))
      if (record.Type() == kSheetRecordType && SheetBody::FromRecord(record).Status() != kStatusDeleted) ++live;
    if (walker.Damaged() || !walker.EndedByEndRecord()) return -1;
  } catch (const EInOutError&) {
    return -1;
  }
  return live;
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
      bool first = true;
      while (walker.Next(record, n)) {
        if (first && record.Type() != kVolumeRecordType)
          NoteDamage(entry, "Bad PRIME file entry. Can't find Volume record");
        first = false;
        if (record.Type() == kSheetRecordType)
          latest = std::max(latest, SheetBody::FromRecord(record).UpdDate());
      }
      // The latest date of the sheets read stands; the damage is noted.
      if (walker.Damaged())
        NoteDamage(entry, walker.Damage());
      else if (!walker.EndedByEndRecord())
        NoteDamage(entry, kChainWithoutEnd);
    }
  }
  return UnpackDate(latest);
}

void TFileCluster::NoteDamage(const PrimeObject& volume, const std::string& reason) {
  PrimeObject named = volume;  // VolumeLine changes the entry's DOS letters
  std::string line = VolumeKey(named.VolumeLine());
  // A volume is read more than once in a run (loaded, then its titles read): each damage once.
  if (!damageSeen_.insert(line + '\n' + reason).second) return;
  damageMet_.push_back({std::move(line), reason});
}

// ---- the sheet text buffer ------------------------------------------------------------------------

bool TFileCluster::OpenDataBuffer() {
  if (dataOpen_) return true;
  dataBuffer_.reset();
  std::unique_ptr<TDataBuffer> spare = std::move(spareOutput_);
  std::unique_ptr<TDataBuffer> idle = std::move(idleReader_);
  try {
    if (!forOutput_ && idle && idle->Path() == DbfName() && idle->Compressed() == compressed_ &&
        idle->StillNamesItsFile()) {
      // The reader the last CloseDataBuffer closed serves again (a run loads volume after volume):
      // its file is the one the store names, and it starts again with nothing read.
      dataBuffer_ = std::move(idle);
      dataBuffer_->Restart();
    } else if (spare && spare->Path() == DbfName()) {
      // The plain writer the last volume closed starts again on the same file (Open puts it at
      // the end of the file, empty, as a new one would be): its two windows are not made anew.
      dataBuffer_ = std::move(spare);
      dataBuffer_->Open();
    } else if (forOutput_) {
      auto out = std::make_unique<OutDataBuffer>(ctx_.fs, ctx_.prompter, DbfName(), compressed_);
      // The spare writer (see KeepSpareOutput) keeps its descriptor too.
      if (!compressed_) out->KeepFileWhenClosed();
      dataBuffer_ = std::move(out);
    } else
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
  if (!forOutput_) dataBuffer_->SetExplodedChunks(exploded_);
  dataOpen_ = true;
  dataUnused_ = true;
  return true;
}

void TFileCluster::SetExplodedChunks(TExplodedChunks* chunks) {
  exploded_ = chunks;
  if (dataBuffer_ && !forOutput_) dataBuffer_->SetExplodedChunks(chunks);
}

int TFileCluster::WorkerThreadCount() const { return workerThreads_ > 0 ? workerThreads_ : WorkerThreads(); }

void TFileCluster::CloseDataBuffer() {
  std::unique_ptr<TDataBuffer> buffer = std::move(dataBuffer_);
  const bool wasOpen = dataOpen_;
  dataOpen_ = false;
  if (buffer && wasOpen && !forOutput_ && buffer->IsOpen()) {
    // A reader has nothing to write: its descriptor is kept for the next OpenDataBuffer, which
    // checks that the file is still the one the store names (DropIdleFiles drops it).
    idleReader_ = std::move(buffer);
    return;
  }
  if (buffer && wasOpen) buffer->Close();
  KeepSpareOutput(std::move(buffer));
}

void TFileCluster::KeepSpareOutput(std::unique_ptr<TDataBuffer> buffer) {
  // Only a plain writer that closed cleanly: it holds nothing, and nothing of it was lost.
  auto* out = dynamic_cast<OutDataBuffer*>(buffer.get());
  if (compressed_ || !forOutput_ || out == nullptr || out->IsOpen() || out->LostText()) return;
  spareOutput_ = std::move(buffer);
}

void TFileCluster::CloseDataBufferToDisk() {
  std::unique_ptr<TDataBuffer> buffer = std::move(dataBuffer_);
  const bool wasOpen = dataOpen_;
  dataOpen_ = false;
  if (!buffer || !wasOpen) return;
  auto* out = dynamic_cast<OutDataBuffer*>(buffer.get());
  if (!out) {
    buffer->Close();
  } else if (Writing()) {
    // The segment that reaches these texts flushes the file before it is linked or named.
    unsynced_ = true;
    out->CloseSettled();
  } else {
    out->CloseToDisk();
  }
  KeepSpareOutput(std::move(buffer));
}

TDataBuffer* TFileCluster::DataBuffer() {
  if (!dataOpen_ && !OpenDataBuffer()) return nullptr;
  dataUnused_ = false;
  return dataBuffer_.get();
}

OutDataBuffer* TFileCluster::OutBuffer() { return dynamic_cast<OutDataBuffer*>(DataBuffer()); }

int32_t TFileCluster::DataPosition() {
  // A buffer just opened stands empty at the end of its file, as Open would leave it: opening
  // the file a second time would change nothing (a run sets up each volume this way).
  const bool unused = dataOpen_ && dataUnused_;
  OutDataBuffer* out = OutBuffer();
  if (!out) return -1;
  if (!unused) out->Open();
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

std::shared_ptr<PrimeObject> TFileCluster::AddVolume(const std::string& line, TCopyWriter& writer,
                                                     const PrimeEntry& entry) {
  PrimeEntry copy = entry;
  // The list is the store's as this run keeps it (read when the run began): not read again.
  const std::string key = VolumeKey(line);
  ctx_.fs.SetFileMode(FileMode::ReadWrite);
  if (!dataOpen_) OpenDataBuffer();
  OpenHdr();
  SegmentLink link;
  {
    ScopeExit closeHdr([this] { CloseHdr(); });
    TListChange change(*this);
    const int index = volumeList_.IndexOf(key);
    if (index >= 0) {
      currentIndex_ = index;
      change.Changes(CurrentVolume());
      writer.ShowCopyMode("Merging");
      link = writer.MergeIntoVolume(*CurrentVolume());
    } else if (writer.KeepsNewVolume()) {
      // The volume is listed only when its records are written (ListKeptVolume): until then no
      // PRIME write can name it.
      auto object = std::make_shared<PrimeObject>(copy, this);
      writer.ShowCopyMode("Adding");
      writer.CopyNewVolume(*object);
      if (writer.KeptVolume()) return object;
      // No sheets: nothing written, nothing listed.
      currentIndex_ = -1;
      return nullptr;
    } else {
      copy.SetFirstRecord(RecordCount());
      auto object = std::make_shared<PrimeObject>(copy, this);
      InsertVolumeLine(key, object);
      change.Adds(object);
      writer.ShowCopyMode("Adding");
      writer.CopyNewVolume(*object);
      ListWrittenVolume(key, object);
    }
    PublishSegment(link.chainEnd, link.segmentStart, true);
    change.Published();
  }
  return nullptr;
}

void TFileCluster::ListKeptVolume(const std::string& line, TCopyWriter& writer,
                                  const std::shared_ptr<PrimeObject>& object) {
  const std::string key = VolumeKey(line);
  ctx_.fs.SetFileMode(FileMode::ReadWrite);
  if (!dataOpen_) OpenDataBuffer();
  // Inside the next volume's AddVolume the HDR file is open already, and stays so.
  const bool opened = !hdrFile_;
  if (opened) OpenHdr();
  ScopeExit closeHdr([this, opened] {
    if (opened) CloseHdr();
  });
  TListChange change(*this);
  object->Entry.SetFirstRecord(RecordCount());
  InsertVolumeLine(key, object);
  change.Adds(object);
  writer.WriteKeptVolume(*object);
  ListWrittenVolume(key, object);
  PublishSegment(-1, -1, true);
  change.Published();
}

void TFileCluster::ListWrittenVolume(const std::string& key, const std::shared_ptr<PrimeObject>& object) {
  // A volume that got no records (no sheets to copy) would point at the next volume's first
  // record: it is not added.
  HdrRecord first;
  const int32_t at = object->Entry.FirstRecord();
  bool written = hdrFile_ && at >= 0 && at < RecordCount();
  if (written) {
    ReadRecordAt(at, first);
    written = first.Type() == kVolumeRecordType;
  }
  const int i = volumeList_.IndexOf(key);
  const bool listed = i >= 0 && volumeList_.Object(static_cast<size_t>(i)) == object;
  if (!written) {
    if (listed) volumeList_.Delete(static_cast<size_t>(i));
    currentIndex_ = -1;
  } else if (listed) {
    // Listed under the line that reading the list would give it.
    const std::string stored = ListLine(*object, &first);
    if (stored != volumeList_.Line(static_cast<size_t>(i))) {
      volumeList_.Delete(static_cast<size_t>(i));
      currentIndex_ = volumeList_.Add(stored, object);
    }
  }
}

// ---- TListChange ----------------------------------------------------------------------------------

void TListChange::Changes(const std::shared_ptr<PrimeObject>& entry) {
  if (!entry || changed_) return;
  changed_ = entry;
  before_ = entry->Entry;
}

TListChange::~TListChange() {
  if (published_) return;
  if (changed_) changed_->Entry = before_;
  if (!added_) return;
  TVolumeList& list = store_.VolumeList();
  for (size_t i = 0; i < list.Count(); ++i) {
    if (list.Object(i) == added_) {
      list.Delete(i);
      store_.SetCurrentIndex(-1);
      return;
    }
  }
  auto& leftOut = list.LeftOut;
  leftOut.erase(std::remove(leftOut.begin(), leftOut.end(), added_), leftOut.end());
}

// ---- TStoreWriting --------------------------------------------------------------------------------

TStoreWriting::~TStoreWriting() { Abandon(); }

void TStoreWriting::Begin(TFileCluster& store) {
  Abandon();
  refused_ = false;
  lockFailed_ = false;
  store.BeginWriting();
  store_ = &store;
}

bool TStoreWriting::TryBegin(TFileCluster& store) {
  try {
    Begin(store);
    return true;
  } catch (const EStoreBusy& e) {
    refused_ = true;
    store.Context().prompter.ask(MessageKind::Error, e.what(), Buttons::OK);
    return false;
  } catch (const EInOutError& e) {
    lockFailed_ = true;
    store.Context().prompter.ask(MessageKind::Error, e.what(), Buttons::OK);
    return false;
  }
}

void TStoreWriting::Commit() {
  TFileCluster* store = std::exchange(store_, nullptr);
  if (store) store->EndWriting(true);
}

void TStoreWriting::Abandon() {
  TFileCluster* store = std::exchange(store_, nullptr);
  if (!store) return;
  try {
    store->EndWriting(false);
  } catch (...) {
  }
}

// ---- replacements that a stopped run left ---------------------------------------------------------

std::vector<TFileCluster::StoppedReplacement> TFileCluster::StoppedReplacements(DosFs& fs,
                                                                               const std::string& directory) {
  std::vector<StoppedReplacement> found;
  const std::string prefix = kReplacementDirPrefix;
  for (const std::string& name : fs.ListDirectories(directory)) {
    if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0) continue;
    StoppedReplacement stopped;
    stopped.directory = directory + name + "\\";
    stopped.ready = fs.FileExists(stopped.directory + kReplacementReadyName);
    found.push_back(std::move(stopped));
  }
  return found;
}

std::string TFileCluster::EndStoppedReplacement(DosFs& fs, const std::string& directory, bool compressed,
                                                const StoppedReplacement& stopped) {
  const std::string names[] = {compressed ? kZipDbfFileName : kTarDbfFileName,
                               compressed ? kZipHdrFileName : kTarHdrFileName,
                               compressed ? kZPrimeFileName : kPrimeFileName};
  std::string done;
  if (stopped.ready) {
    for (const std::string& name : names)
      if (fs.FileExists(stopped.directory + name)) fs.RenameFile(stopped.directory + name, directory + name);
    fs.SyncDir(directory);
    done = "the replacement of the store stopped in " + stopped.directory + " is finished";
  } else {
    done = "the unfinished replacement in " + stopped.directory + " is removed; the store stays as it was";
  }
  for (const std::string& name : fs.ListFiles(stopped.directory, "*")) fs.DeleteFile(stopped.directory + name);
  fs.RemoveDir(stopped.directory);
  return done;
}

}  // namespace korva
