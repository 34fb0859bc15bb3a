/*
 * Walks a whole store without changing it and gathers what is wrong as a list of fault texts,
 * carrying on after a fault wherever later checks can still run. File-level checks come first,
 * then the chain of HDR records behind each volume entry, then the text of each sheet met on a
 * chain. The chain checks lean on tables built beforehand: the DBF chunk map or block count, the
 * raw PRIME bytes, and a per-record owner table that shows where two chains meet. Sheet text goes
 * through the ordinary text reader, whose message boxes are captured and turned into faults.
 */
#include "store/StoreCheck.h"

#include <map>
#include <memory>
#include <optional>

#include "dcl/Dcl.h"
#include "platform/DosFs.h"
#include "platform/Prompter.h"
#include "platform/Services.h"
#include "store/Cluster.h"
#include "store/Codes.h"
#include "store/Fields.h"
#include "store/Records.h"
#include "store/TextReader.h"

namespace korva {

namespace {

// Answers every box without a user: the check turns what the text reader would have shown into
// fault texts instead.
class CollectingPrompter : public Prompter {
 public:
  // Picks the answer that gives up soonest, in the order Cancel, Abort, No, so a question from the
  // reader ends its attempt; OK is left for boxes offering none of these.
  Answer ask(MessageKind, const std::string& text, Buttons buttons) override {
    texts.push_back(text);
    if (buttons.Has(Buttons::Cancel)) return Answer::Cancel;
    if (buttons.Has(Buttons::Abort)) return Answer::Abort;
    if (buttons.Has(Buttons::No)) return Answer::No;
    return Answer::OK;
  }
  std::optional<std::string> chooseFile(const FileDialogRequest&) override { return std::nullopt; }
  void busy(bool) override {}
  void pump() override {}
  void setClipboard(const std::string&) override {}
  void waitUntil(const std::function<bool()>&) override {}

  // The texts shown since the last call, joined by "; ".
  std::string Take() {
    std::string joined;
    for (const auto& t : texts) joined += (joined.empty() ? "" : "; ") + t;
    texts.clear();
    return joined;
  }

  std::vector<std::string> texts;  // texts shown and not yet taken
};

// A text reader whose opening the check controls: a first chunk that fails its check must not
// lose the reader.
class CheckReader : public TDataBuffer {
 public:
  CheckReader(DosFs& fs, Prompter& prompter, const std::string& path, bool compressed)
      : TDataBuffer(fs, prompter, path, compressed, NoOpen{}) {}
};

// Starts as unsound with no blocks; ScanDbf overwrites that only after a chunk has passed all its
// tests.
struct Chunk {
  bool sound = false;  // length inside the file, decompresses to whole blocks
  int blocks = 0;      // blocks it decompresses to
};

// The layout of one sheet's blocks, read as the text reader reads them. Answers what is wrong, or
// an empty text.
std::string CheckLayout(const uint8_t* p, int count) {
  const size_t total = size_t(count) * kBlockSize;
  size_t pos = 0;
  size_t endBlock;
  for (;;) {
    const size_t block = pos / kBlockSize, off = pos % kBlockSize;
    // A line may end exactly at the last byte, leaving pos equal to total; this stops the loop
    // before it reads past the buffer.
    if (block >= size_t(count)) return "text runs past its " + std::to_string(count) + " blocks";
    // A marker in byte 255 ends the sheet once fewer than four bytes remain from pos. This must
    // precede the test for offset 255, where the marker itself would otherwise be reported as a
    // length byte.
    if (off >= 252 && p[block * kBlockSize + 255] == kEndMarker) {
      endBlock = block;
      break;
    }
    if (off == 255)
      return "a line's length byte lies at byte 255 of block " + std::to_string(block + 1) + " of the text";
    const size_t len = p[pos];
    // Comes before the look at the line's content: with len 2 it guarantees that pos + 1 and pos +
    // 2 lie inside the buffer.
    if (pos + 1 + len > total) return "text runs past its " + std::to_string(count) + " blocks";
    // The other way a sheet ends: a two-byte line of carriage return and form feed. The block
    // counted is the one holding its length byte.
    if (len == 2 && p[pos + 1] == 0x0D && p[pos + 2] == 0x0C) {
      endBlock = block;
      break;
    }
    pos += 1 + len;
  }
  // endBlock counts from 0, so a sheet of 3 blocks must end with endBlock 2; ending at 1 is
  // reported as block 2 of its 3.
  if (endBlock != size_t(count) - 1)
    return "text ends in block " + std::to_string(endBlock + 1) + " of its " + std::to_string(count);
  // Matters for sheets ended by the form feed line; those ended by the marker have just had this
  // byte tested.
  if (p[total - 1] != kEndMarker) return "end marker missing at byte 255 of the last block";
  return "";
}

class Checker {
 public:
  explicit Checker(TFileCluster& store) : store_(store), fs_(store.Context().fs) {}

  // Order matters: ScanDbf fills the tables that CheckText consults, and the HDR file must be open
  // before its record count sizes owner_. The result is moved out, so a Checker serves for one
  // run.
  StoreCheckResult Run() {
    fs_.SetFileMode(FileMode::ReadOnlyShared);
    CheckFileSizes();
    ReadPrimeBytes();
    for (const std::string& path : fs_.StrandedReplacements(store_.PrimePath()))
      Fault("", -1, "temporary PRIME file " + path + " is left from a rewrite that did not finish");
    for (const auto& stopped : TFileCluster::StoppedReplacements(fs_, store_.Directory()))
      Fault("", -1, stopped.ready ? "a replacement of the store stopped while its files were swapped in (" +
                                        stopped.directory + "): the store's files are of two stores"
                                  : "an unfinished replacement of the store is left in " + stopped.directory);
    ScanDbf();
    // Without the HDR file no chain can be followed, so the file-level faults found so far are the
    // whole result.
    if (!store_.OpenHdr()) {
      Fault("", -1, "the HDR file cannot be opened");
      return std::move(result_);
    }
    // Constructing and opening are separate steps so that reader_ is already set if Open throws;
    // later sheets can then still be read through it.
    reader_ = std::make_unique<CheckReader>(fs_, quiet_, store_.DbfPath(), store_.Compressed());
    try {
      reader_->Open();
    } catch (const EKorvaError&) {
    } catch (const EAbort&) {
    }
    quiet_.Take();  // the chunk scan has reported the first chunk already
    owner_.assign(size_t(store_.RecordCount()), -1);

    // Numbering runs on from the listed volumes into the left-out ones, giving each entry its own
    // number in owner_.
    int index = 0;
    for (const auto& item : store_.VolumeList().Items()) CheckVolume(*item.object, item.line, index++);
    for (const auto& object : store_.VolumeList().LeftOut) {
      PrimeObject copy = *object;
      CheckVolume(*object, copy.VolumeLine(), index++);
    }
    reader_.reset();
    store_.CloseHdr();
    store_.CloseDataBuffer();
    return std::move(result_);
  }

 private:
  // Records the fault and returns; a caller that cannot go on after it has to return by itself.
  void Fault(const std::string& volume, int32_t record, const std::string& text) {
    result_.faults.push_back(StoreFault{volume, record, text});
  }

  void CheckFileSizes() {
    struct File {
      std::string path;
      int64_t unit;
      const char* fault;
    };
    // For a compressed store the DBF unit is 1, so the remainder is 0 and no size is wrong, but a
    // failure to get the size is still reported. The try sits inside the loop so that one failing
    // file does not hide the others.
    const File files[] = {
        {store_.PrimePath(), kPrimeRecordSize, "the PRIME file ends in a partial record"},
        {store_.HdrPath(), kHdrRecordSize, "the HDR file ends in a partial record"},
        {store_.DbfPath(), store_.Compressed() ? 1 : kBlockSize, "the DBF file ends in a partial block"},
    };
    for (const auto& f : files) {
      try {
        if (fs_.FileSize(f.path) % f.unit != 0) Fault("", -1, f.fault);
      } catch (const EInOutError& e) {
        Fault("", -1, e.what());
      }
    }
  }

  // The PRIME file as stored: the volume list holds its entries after the company name rule.
  void ReadPrimeBytes() {
    try {
      ByteFile prime(fs_);
      prime.OpenReadOnly(store_.PrimePath());
      primeBytes_.resize(size_t(prime.Size()));
      // Cuts the buffer to the bytes actually read. CheckVolume tests its offset against this
      // size, so after a failed open the buffer is empty and the name check is skipped.
      primeBytes_.resize(prime.ReadAt(0, primeBytes_.data(), primeBytes_.size()));
    } catch (const EInOutError& e) {
      Fault("", -1, e.what());
    }
  }

  // Plain kind: the number of blocks. Compressed kind: every chunk from the start of the file to
  // its end, each decompressed once.
  void ScanDbf() {
    ByteFile dbf(fs_);
    try {
      dbf.Open(store_.DbfPath());
      const int64_t size = dbf.Size();
      if (!store_.Compressed()) {
        // Division drops a trailing partial block, which CheckFileSizes has reported.
        dbfBlocks_ = size / kBlockSize;
        return;
      }
      std::vector<uint8_t> packed, out(kChunkBytes);
      int64_t offset = 0;
      // The next chunk is found only through the length of the current one, so a bad length or
      // short read ends the scan, while a chunk that merely fails to decompress does not. Chunks
      // beyond the stopping point stay out of chunks_, and sheets pointing there are reported as
      // not at a chunk start.
      while (offset < size) {
        uint8_t word[2];
        if (dbf.ReadAt(offset, word, 2) != 2) {
          Fault("", -1, "DBF chunk at byte " + std::to_string(offset) + " is cut off");
          break;
        }
        // The length is stored low byte first and includes its own two bytes: 0x10 0x01 gives 16 +
        // 256 = 272, so 270 packed bytes follow and the next chunk starts 272 further on.
        const int64_t length = word[0] | (word[1] << 8);
        // Requiring more than 2 leaves at least one packed byte and keeps offset moving forward,
        // so the loop ends.
        if (length <= 2 || offset + length > size) {
          Fault("", -1, "DBF chunk at byte " + std::to_string(offset) + " has length " +
                            std::to_string(length) + ", which does not fit the file");
          break;
        }
        packed.resize(size_t(length - 2));
        if (dbf.ReadAt(offset + 2, packed.data(), packed.size()) != packed.size()) {
          Fault("", -1, "DBF chunk at byte " + std::to_string(offset) + " cannot be read");
          break;
        }
        size_t got = 0;
        const int rc = ExplodeBuffer(packed.data(), packed.size(), out.data(), out.size(), &got);
        Chunk chunk;
        ++result_.chunks;
        if (rc == kDclOutputStopped)
          Fault("", -1, "DBF chunk at byte " + std::to_string(offset) + " holds more than 100 blocks");
        else if (rc != kDclOk)
          Fault("", -1, "DBF chunk at byte " + std::to_string(offset) +
                            " does not decompress (code " + std::to_string(rc) + ")");
        else if (got % kBlockSize != 0)
          Fault("", -1, "DBF chunk at byte " + std::to_string(offset) + " decompresses to " +
                            std::to_string(got) + " bytes, not whole blocks");
        else
          chunk = Chunk{true, int(got / kBlockSize)};
        // Unsound chunks are entered too, which lets CheckText tell a damaged chunk from an offset
        // where no chunk starts.
        chunks_[offset] = chunk;
        offset += length;
      }
    } catch (const EInOutError& e) {
      Fault("", -1, e.what());
    }
  }

  // A target of -1 means no pointer and passes. The range test must come before the read: with 10
  // records, 0 to 9 are valid.
  void CheckPointer(const std::string& line, int32_t recNo, const char* what, int32_t target,
                    uint8_t type) {
    if (target == -1) return;
    if (target < 0 || target >= store_.RecordCount()) {
      Fault(line, recNo, std::string(what) + " record " + std::to_string(target) + " is outside the HDR file");
      return;
    }
    HdrRecord r;
    store_.ReadRecordAt(target, r);
    if (r.Type() != type)
      Fault(line, recNo, std::string(what) + " record " + std::to_string(target) + " is of type " +
                             std::to_string(r.Type()) + ", not " + std::to_string(type));
  }

  // Tests the count, then the location, then reads the blocks and checks their layout. It returns
  // at the first failure, so a sheet yields at most one text fault.
  void CheckText(const std::string& line, int32_t recNo, const SheetBody& sheet) {
    const int count = sheet.BlockCount();
    const int32_t pos = sheet.TextPos();
    const int index = sheet.BlockIndex();
    if (count < 1 || count > kMaxChunkBlocks) {
      Fault(line, recNo, "BlockCount " + std::to_string(count) + " is outside 1..100");
      return;
    }
    // TextPos is a byte offset of a chunk in the compressed kind, with BlockIndex counting blocks
    // inside it; in the plain kind it is a block number in the file.
    if (store_.Compressed()) {
      auto it = chunks_.find(pos);
      if (it == chunks_.end()) {
        Fault(line, recNo, "TextPos " + std::to_string(pos) + " is not the start of a DBF chunk");
        return;
      }
      if (!it->second.sound) {
        Fault(line, recNo, "text lies in the damaged DBF chunk at byte " + std::to_string(pos));
        return;
      }
      // With 5 blocks in the chunk, index 3 and count 2 just fit; count 3 reaches 6 and is
      // reported as blocks 3..5.
      if (index + count > it->second.blocks) {
        Fault(line, recNo, "blocks " + std::to_string(index) + ".." + std::to_string(index + count - 1) +
                               " lie outside the DBF chunk at byte " + std::to_string(pos) + " of " +
                               std::to_string(it->second.blocks) + " blocks");
        return;
      }
    } else if (pos < 0 || int64_t(pos) + count > dbfBlocks_) {
      // Summed in 64 bits because a damaged TextPos near the 32-bit limit would overflow when the
      // count is added.
      Fault(line, recNo, "text blocks " + std::to_string(pos) + ".." + std::to_string(int64_t(pos) + count - 1) +
                             " lie outside the DBF file of " + std::to_string(dbfBlocks_) + " blocks");
      return;
    }
    const uint8_t* blocks = nullptr;
    std::string why;
    try {
      blocks = reader_->SheetBlocks(pos, index, count);
    } catch (const std::exception& e) {
      why = e.what();
    } catch (const EAbort&) {
    }
    // Taken after successful reads as well, or a text shown for this sheet would turn up in the
    // fault of a later one. An exception's message is preferred; the shown texts serve when there
    // is none.
    std::string shown = quiet_.Take();
    if (!blocks) {
      if (why.empty()) why = shown;
      Fault(line, recNo, "text cannot be read" + (why.empty() ? std::string() : ": " + why));
      return;
    }
    std::string layout = CheckLayout(blocks, count);
    if (!layout.empty()) Fault(line, recNo, layout);
  }

  // Follows one entry's chain from FirstRecord, checks the records on it, then compares the totals
  // with the entry's statistics. If FirstRecord is unusable it returns early, since there is no
  // chain to compare with.
  void CheckVolume(const PrimeObject& object, const std::string& listLine, int index) {
    ++result_.volumes;
    const std::string line = TrimRight(listLine);
    const PrimeEntry& entry = object.Entry;
    // Position of the name's length byte in the raw PRIME file. A negative RecordNo would wrap
    // here, so the result is used only after the sign test below.
    const size_t stored = size_t(object.RecordNo) * kPrimeRecordSize + PrimeEntry::kCompanyName;
    if (object.RecordNo >= 0 && stored < primeBytes_.size() &&
        primeBytes_[stored] > PrimeEntry::kCompanyNameCapacity)
      Fault(line, -1, "the company name's length byte is " + std::to_string(primeBytes_[stored]) +
                          ", above " + std::to_string(PrimeEntry::kCompanyNameCapacity));
    const int32_t first = entry.FirstRecord();
    if (first < 0 || first >= store_.RecordCount()) {
      Fault(line, -1, "FirstRecord " + std::to_string(first) + " is outside the HDR file");
      return;
    }
    HdrRecord record;
    store_.ReadRecordAt(first, record);
    if (record.Type() != kVolumeRecordType) {
      Fault(line, first, "FirstRecord is a record of type " + std::to_string(record.Type()) +
                             ", not a volume record");
      return;
    }

    int live = 0;
    std::vector<std::string> sheetNos;
    std::map<int, bool> sharedWith;  // volumes whose chains this one ran into, reported once
    TChainWalker walker(store_, first);
    int32_t n;
    uint8_t lastType = kVolumeRecordType;
    int32_t lastContinueAt = -1;
    while (walker.Next(record, n)) {
      ++result_.records;
      // The first chain to read a record keeps it. If volume 0 holds records 4 to 9 and volume 2
      // runs into 6, volume 2 gets one fault for volume 0, yet the shared records are still
      // checked and counted for it.
      int& owner = owner_[size_t(n)];
      if (owner >= 0 && owner != index) {
        if (!sharedWith[owner])
          Fault(line, n, "the chain runs into the chain of another volume entry");
        sharedWith[owner] = true;
      } else {
        owner = index;
      }
      const uint8_t type = record.Type();
      lastType = type;
      if (type == kContinuationRecordType) lastContinueAt = ContinuationRecord(record).ContinueAt();
      if (type == kVolumeRecordType && n != first) {
        Fault(line, n, "a volume record inside the chain (its end record is missing)");
      } else if (type == kSheetRecordType) {
        ++result_.sheets;
        SheetBody sheet = SheetBody::FromRecord(record);
        // Status 5 is Deleted. A sheet with an invalid status still counts as live, besides
        // getting its own fault.
        if (sheet.Status() != 5) ++live;
        if (sheet.Status() >= kStatusCount)
          Fault(line, n, "status " + std::to_string(sheet.Status()) + " is not a status code 0.." +
                             std::to_string(kStatusCount - 1));
        // Deleted sheets are included, so LowSheetNo and HighSheetNo may name one of them.
        sheetNos.push_back(sheet.SheetNo());
        CheckPointer(line, n, "issuer", sheet.IssuerRecord(), kIssuerRecordType);
        CheckPointer(line, n, "docket", sheet.DocketRecord(), kDocketRecordType);
        CheckText(line, n, sheet);
      } else if (type > kContinuationRecordType) {
        Fault(line, n, "record of unknown type " + std::to_string(type));
      }
    }
    // A chain stops through damage, at its end record, or by running off the file; damage is
    // tested first, so at most one of these faults is given.
    if (walker.Damaged()) {
      Fault(line, walker.DamageRecord(), walker.Damage());
    } else if (!walker.EndedByEndRecord()) {
      // The readers refuse such a chain, and the next record appended would join it.
      if (lastType == kContinuationRecordType)
        Fault(line, walker.LastRecord(), "continuation points to record " + std::to_string(lastContinueAt) +
                                             ", the end of the HDR file: the chain has no end record");
      else
        Fault(line, walker.LastRecord(), "the chain ends at the end of the HDR file without an end record");
    }

    // Read as signed 16-bit, so a stored 65535 compares as -1.
    const int sheetCount = static_cast<int16_t>(entry.SheetCount());
    if (sheetCount != live)
      Fault(line, -1, "SheetCount is " + std::to_string(sheetCount) + " but the chain holds " +
                          std::to_string(live) + " sheets not marked Deleted");
    CheckBound(line, "LowSheetNo", entry.LowSheetNo(), sheetNos);
    CheckBound(line, "HighSheetNo", entry.HighSheetNo(), sheetNos);
  }

  // Tests membership, not order: with sheets 3 and 5, a low bound of 5 passes. Equality is decided
  // by CompareSheetNo rather than by comparing the strings. A bound that is not blank on a volume
  // without sheets is a fault.
  void CheckBound(const std::string& line, const char* name, const std::string& bound,
                  const std::vector<std::string>& sheetNos) {
    if (bound == kBlankSheetNo) return;
    for (const auto& s : sheetNos)
      if (CompareSheetNo(bound, s) == 0) return;
    Fault(line, -1, std::string(name) + " \"" + TrimBoth(bound) + "\" is not the number of a sheet of the volume");
  }

  TFileCluster& store_;
  DosFs& fs_;
  // Declared before reader_, which is built on it, so that it is destroyed after the reader.
  CollectingPrompter quiet_;
  std::unique_ptr<CheckReader> reader_;
  std::map<int64_t, Chunk> chunks_;  // compressed kind: chunks by byte offset
  int64_t dbfBlocks_ = 0;            // plain kind: whole blocks in the DBF file
  std::vector<int> owner_;           // per HDR record: the volume whose chain read it first
  std::vector<uint8_t> primeBytes_;  // the PRIME file as stored
  StoreCheckResult result_;
};

}  // namespace

StoreCheckResult CheckStore(TFileCluster& store) { return Checker(store).Run(); }

// The separator is added only when something precedes it: volume "A", record 12 and text "x" give
// "A: record 12: x", and without a volume "record 12: x".
std::string FaultLine(const StoreFault& fault) {
  std::string line = fault.volume;
  if (fault.record >= 0) line += (line.empty() ? "" : ": ") + std::string("record ") + std::to_string(fault.record);
  if (!fault.text.empty()) line += (line.empty() ? "" : ": ") + fault.text;
  return line;
}

}  // namespace korva
