#include "store/StoreRepair.h"

#include <map>
#include <optional>

#include "platform/DosFs.h"
#include "platform/Errors.h"
#include "platform/ScopeExit.h"
#include "platform/Services.h"
#include "store/Cluster.h"
#include "store/Codes.h"
#include "store/Fields.h"
#include "store/Records.h"

namespace korva {

namespace {

class Repairer {
 public:
  explicit Repairer(TFileCluster& store) : store_(store), fs_(store.Context().fs) {}

  StoreRepairResult Run() {
    try {
      Mend();
    } catch (const EInOutError& e) {
      result_.failure = e.what();
    }
    store_.ReadVolumeList();
    return std::move(result_);
  }

 private:
  void Mend() {
    fs_.SetFileMode(FileMode::ReadWrite);
    ScopeExit closeFiles([this] {
      store_.CloseHdr();
      try {
        store_.CloseDataBuffer();
      } catch (...) {
      }
    });
    store_.CloseDataBuffer();
    store_.CloseHdr();
    EndStoppedReplacements();
    NoteLines();
    RemoveStrandedPrimeFiles();
    if (store_.Compressed()) TrimDbf();
    TrimHdr();
    ReadPrime();

    if (!store_.ReopenHdrForWrite())
      throw EInOutError(EInOutError::kFileNotOpen, "Can't open the HDR file " + store_.HdrPath());
    for (size_t i = 0; i < entries_.size(); ++i) MendChain(i);
    // The records reach the disk before the counts that follow from them.
    if (hdrWritten_) store_.SyncSegment();
    Recount();
    store_.CloseHdr();
    if (primeChanged_) RewritePrime();
  }

  void Change(const std::string& volume, int32_t record, const std::string& text) {
    std::string line = volume;
    if (record >= 0) line += (line.empty() ? "" : ": ") + std::string("record ") + std::to_string(record);
    line += (line.empty() ? "" : ": ") + text;
    result_.changes.push_back(line);
  }

  // The volume lines of the PRIME entries, by entry, as the store lists them.
  void NoteLines() {
    for (const auto& item : store_.VolumeList().Items())
      if (item.object->RecordNo >= 0) lines_[item.object->RecordNo] = TrimRight(item.line);
    for (const auto& object : store_.VolumeList().LeftOut) {
      PrimeObject copy = *object;
      if (object->RecordNo >= 0) lines_[object->RecordNo] = TrimRight(copy.VolumeLine());
    }
  }
  std::string Line(size_t i) const {
    auto it = lines_.find(static_cast<int32_t>(i));
    return it != lines_.end() ? it->second : "PRIME entry " + std::to_string(i);
  }

  // A replacement that a stopped run left: one whose new store was complete is swapped in, the
  // files of one that was not are removed; then the store is read again as it now is.
  void EndStoppedReplacements() {
    bool ended = false;
    for (const auto& stopped : TFileCluster::StoppedReplacements(fs_, store_.Directory())) {
      Change("", -1, TFileCluster::EndStoppedReplacement(fs_, store_.Directory(), store_.Compressed(), stopped));
      ended = true;
    }
    if (ended && !store_.ReadVolumeList())
      throw EInOutError(EInOutError::kFileNotOpen, "Can't read the PRIME file " + store_.PrimePath());
  }

  void RemoveStrandedPrimeFiles() {
    for (const std::string& path : fs_.StrandedReplacements(store_.PrimePath())) {
      fs_.DeleteFile(path);
      Change("", -1, "temporary PRIME file " + path + " removed");
    }
  }

  // A chunk whose length runs past the end of the file can be read by nobody.
  void TrimDbf() {
    ByteFile dbf(fs_);
    dbf.Open(store_.DbfPath());
    const int64_t size = dbf.Size();
    int64_t offset = 0;
    while (offset < size) {
      uint8_t word[2];
      const size_t got = dbf.ReadAt(offset, word, 2);
      const int64_t length = got == 2 ? (word[0] | (word[1] << 8)) : 0;
      if (got == 2 && length <= 2) return;  // damage inside the file, not a cut-off end
      if (got < 2 || offset + length > size) {
        dbf.Truncate(offset);
        dbf.Sync();
        Change("", -1, "the DBF chunk at byte " + std::to_string(offset) + ", cut short at the end of the file, removed");
        return;
      }
      offset += length;
    }
  }

  // A partial record at the end of the HDR file is read by nobody.
  void TrimHdr() {
    ByteFile hdr(fs_);
    hdr.Open(store_.HdrPath());
    const int64_t size = hdr.Size();
    if (size % kHdrRecordSize == 0) return;
    hdr.Truncate(size - size % kHdrRecordSize);
    hdr.Sync();
    Change("", -1, "the partial record at the end of the HDR file removed");
  }

  // The PRIME entries as stored (the volume list holds them after the company name rule).
  void ReadPrime() {
    ByteFile prime(fs_);
    prime.OpenReadOnly(store_.PrimePath());
    std::vector<uint8_t> bytes(static_cast<size_t>(prime.Size()));
    bytes.resize(prime.ReadAt(0, bytes.data(), bytes.size()));
    for (size_t at = 0; at + kPrimeRecordSize <= bytes.size(); at += kPrimeRecordSize) {
      PrimeEntry e;
      std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(at), kPrimeRecordSize, e.bytes.begin());
      entries_.push_back(e);
    }
    if (bytes.size() % kPrimeRecordSize != 0) {
      primeChanged_ = true;
      Change("", -1, "the partial record at the end of the PRIME file removed");
    }
  }

  // The volume record of entry i, when its FirstRecord is one.
  std::optional<VolumeRecord> VolumeOf(size_t i) {
    const int32_t first = entries_[i].FirstRecord();
    if (first < 0 || first >= store_.RecordCount()) return std::nullopt;
    HdrRecord r;
    store_.ReadRecordAt(first, r);
    if (r.Type() != kVolumeRecordType) return std::nullopt;
    return VolumeRecord(r);
  }

  // The end record as the writers write it.
  EndRecord RebuiltEnd(size_t i, const VolumeRecord& volume, bool firstSegment) {
    EndRecord end;
    end.SetVolumeStartRef(firstSegment ? 0 : entries_[i].FirstRecord());
    end.CopyVolumeFields(volume);
    return end;
  }

  // Mends one defect of entry i's chain per round, until it is sound or nothing more can be
  // proved wrong. Each mend ends the chain earlier, at a record of its own, so the rounds end.
  void MendChain(size_t i) {
    for (int32_t round = 0; round <= store_.RecordCount(); ++round) {
      const std::optional<VolumeRecord> volume = VolumeOf(i);
      if (!volume) return;
      const int32_t first = entries_[i].FirstRecord();
      TChainWalker walker(store_, first);
      HdrRecord record, last;
      int32_t n, lastNo = -1;
      int continuations = 0;  // continuations read before the last record
      bool intoVolume = false;
      while (walker.Next(record, n)) {
        if (record.Type() == kVolumeRecordType && n != first) {
          intoVolume = true;
          break;
        }
        if (lastNo >= 0 && last.Type() == kContinuationRecordType) ++continuations;
        last = record;
        lastNo = n;
      }
      const bool atContinuation = lastNo >= 0 && last.Type() == kContinuationRecordType;
      const int32_t target = atContinuation ? ContinuationRecord(last).ContinueAt() : -1;
      const bool firstSegment = continuations == 0;
      if (intoVolume) {
        // A segment never starts with a volume record: the continuation belongs to no segment.
        if (!atContinuation) return;
        RestoreEnd(i, *volume, lastNo, firstSegment, "a volume record");
      } else if (walker.Damaged()) {
        if (!atContinuation || walker.DamageRecord() != lastNo || (target >= 0 && target < store_.RecordCount()))
          return;  // a loop, or a chain damaged elsewhere
        RestoreEnd(i, *volume, lastNo, firstSegment, "outside the HDR file");
      } else if (!walker.EndedByEndRecord()) {
        if (atContinuation) {
          RestoreEnd(i, *volume, lastNo, firstSegment, "the end of the HDR file");
        } else {
          const int32_t at = store_.AppendRecord(RebuiltEnd(i, *volume, firstSegment));
          hdrWritten_ = true;
          Change(Line(i), at, "end record appended: the chain ran to the end of the HDR file without one");
        }
      } else {
        return;
      }
    }
  }

  void RestoreEnd(size_t i, const VolumeRecord& volume, int32_t at, bool firstSegment, const std::string& where) {
    HdrRecord old;
    store_.ReadRecordAt(at, old);
    store_.WriteRecordAt(RebuiltEnd(i, volume, firstSegment), at);
    hdrWritten_ = true;
    Change(Line(i), at,
           "end record restored in place of a continuation to record " +
               std::to_string(ContinuationRecord(old).ContinueAt()) + ", " + where);
  }

  // SheetCount from the chains that run soundly to their end records and share no record with
  // another entry's chain.
  void Recount() {
    const int32_t count = store_.RecordCount();
    std::vector<int> owner(static_cast<size_t>(count), -1);
    std::vector<bool> shared(entries_.size(), false);
    std::vector<int> live(entries_.size(), -1);
    for (size_t i = 0; i < entries_.size(); ++i) {
      if (!VolumeOf(i)) continue;
      TChainWalker walker(store_, entries_[i].FirstRecord());
      HdrRecord record;
      int32_t n;
      int sheets = 0;
      while (walker.Next(record, n)) {
        int& o = owner[static_cast<size_t>(n)];
        if (o >= 0 && o != static_cast<int>(i)) shared[i] = shared[static_cast<size_t>(o)] = true;
        o = static_cast<int>(i);
        if (record.Type() == kSheetRecordType && SheetBody::FromRecord(record).Status() != kStatusDeleted) ++sheets;
      }
      if (!walker.Damaged() && walker.EndedByEndRecord()) live[i] = sheets;
    }
    for (size_t i = 0; i < entries_.size(); ++i) {
      if (live[i] < 0 || shared[i]) continue;
      const int stored = static_cast<int16_t>(entries_[i].SheetCount());
      if (stored == live[i]) continue;
      entries_[i].SetSheetCount(static_cast<uint16_t>(live[i]));
      primeChanged_ = true;
      Change(Line(i), -1, "SheetCount " + std::to_string(stored) + " set to " + std::to_string(live[i]) +
                              ", the sheets of its chain not marked Deleted");
    }
  }

  // The entries as stored, in their order, with the counts mended: beside the old file, renamed
  // over it.
  void RewritePrime() {
    fs_.ReplaceTypedFile(store_.PrimePath(), kPrimeRecordSize, [&](TypedFile& file) {
      int64_t n = 0;
      for (const auto& e : entries_) file.Write(n++, e.bytes.data());
    });
  }

  TFileCluster& store_;
  DosFs& fs_;
  std::map<int32_t, std::string> lines_;  // volume lines by PRIME entry
  std::vector<PrimeEntry> entries_;        // the PRIME file as stored
  bool hdrWritten_ = false;
  bool primeChanged_ = false;
  StoreRepairResult result_;
};

}  // namespace

StoreRepairResult RepairStore(TFileCluster& store) { return Repairer(store).Run(); }

}  // namespace korva
