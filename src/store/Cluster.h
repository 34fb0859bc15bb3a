// The open tariff store: its three files (PRIME, HDR, DBF), its sorted volume list, record-level
// access to the HDR file, walks along volume chains, the sheet text buffer and the store side of
// adding a volume to an output store.
//
// A store is created for one kind (compressed: ZPRIME, ZIPHDR, ZIPDBF; plain: PRIME, TARHDR,
// TARDBF) and opened on the path text of its PRIME file. Files are opened and closed around each
// operation; every operation sets the process-wide file mode it needs (shared read-only to read,
// read/write to write).
//
// Soundness rules kept everywhere in this module:
// - The PRIME file is rewritten whole beside the old one and renamed over it, so a crash or a full
//   disk midway leaves the old file as it was.
// - Each PrimeObject remembers the PRIME record it was read from; entries written back in place go
//   to that record, never to the list index (a PRIME file written by another program need not be
//   in our sort order).
// - Entries whose lines equal an earlier line (ignoring case) are left out of the list but kept:
//   RewritePrime writes them after the listed ones.
// - Record numbers read from the files are checked before use; chain walks stop after as many
//   steps as the HDR file has records, or at a pointer out of range, and report the damage.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/Dates.h"
#include "platform/Errors.h"
#include "store/Records.h"

namespace korva {

struct Services;
class TypedFile;
class TDataBuffer;
class OutDataBuffer;
class TFileCluster;
class TCopyWriter;
class ChunkImploder;

// A chain end that is neither an end record nor a continuation record.
class EBadContinuation : public EKorvaError {
 public:
  EBadContinuation() : EKorvaError("Bad continuation in Hdr file") {}
};

// One volume entry of a store: its 91-byte PRIME record and the store it belongs to.
class PrimeObject {
 public:
  // Takes a copy of entry and applies the company name rule to it: a name whose first three
  // letters are "anr" in any case gets them as "ANR"; otherwise the first "lng" in any case becomes
  // "LNG"; the name is then cut to 45 characters. recordNo is the PRIME record the entry was read
  // from (-1 for an entry not yet in the file).
  PrimeObject(const PrimeEntry& entry, TFileCluster* store, int32_t recordNo = -1);

  PrimeEntry Entry;       // the PRIME record as held in memory
  TFileCluster* Store;    // the store it belongs to (not owned)
  int32_t RecordNo;       // PRIME record it was read from; -1 when not read from the file

  // The volume line: company name (46), ordinal word (8, right-aligned), " Vol ", VolID, ":",
  // signed SheetCount (6, right-aligned), " Sheets, ", sheet-number range (10), "; ", company code.
  // Replaces the first 0xA4 of the company name by 0xF1 and the first 0xA5 by 0xD1 in Entry first.
  std::string VolumeLine();
  // The company name with its first 0xA4 turned into 0xF1; Entry is not changed.
  std::string DisplayCompanyName() const;
  // SheetCount 0, LowSheetNo and HighSheetNo eight spaces.
  void ResetStatistics();
  // Raises SheetCount by count and widens LowSheetNo / HighSheetNo from the first and last sheet
  // numbers (8-character fields) of the added sheets in their sorted order: the low bound takes
  // firstSheetNo when it is blank or compares greater, the high bound takes lastSheetNo when it
  // compares smaller. Nothing changes when count is 0.
  void AddStatistics(int count, const std::string& firstSheetNo, const std::string& lastSheetNo);
  // The same from the sheet numbers of the added sheets, in their sorted order.
  void AddStatistics(const std::vector<std::string>& sheetNos);
};

// The ordinal word of a volume revision number: "Original", "First" ... "Twelfth", above twelve the
// number followed by "'th".
std::string OrdinalWord(int volRevNo);

// The volume list: lines sorted with AnsiCompareText, each with its PrimeObject. A line equal to
// one already present (ignoring case) is not added; its entry goes to LeftOut so that the PRIME
// file keeps it.
class TVolumeList {
 public:
  struct Item {
    std::string line;
    std::shared_ptr<PrimeObject> object;
  };

  size_t Count() const { return items_.size(); }
  bool Empty() const { return items_.empty(); }
  const std::string& Line(size_t i) const { return items_.at(i).line; }
  const std::shared_ptr<PrimeObject>& Object(size_t i) const { return items_.at(i).object; }
  const std::vector<Item>& Items() const { return items_; }
  // Index of the line (ignoring case), or -1.
  int IndexOf(const std::string& line) const;
  // Adds the line in sorted order and returns its index; when an equal line is present the object
  // goes to LeftOut and the index of the present line is returned.
  int Add(const std::string& line, std::shared_ptr<PrimeObject> object);
  // Removes line i.
  void Delete(size_t i);
  void Clear();

  // Entries left out because their lines equal a listed line, in the order met.
  std::vector<std::shared_ptr<PrimeObject>> LeftOut;

 private:
  std::vector<Item> items_;
};

// Callbacks of WalkVolume, one per record type. Sheet returns false to stop the walk. Damaged is
// called once when the chain is damaged (a pointer out of range, or more steps than the file has
// records) and the walk stops there.
class TVolumeConsumer {
 public:
  virtual ~TVolumeConsumer() = default;
  virtual void Volume(const HdrRecord& record, int32_t recNo) {}
  virtual bool Sheet(const HdrBody& body, int32_t recNo) { return true; }
  virtual void Issuer(const HdrBody& body, int32_t recNo) {}
  virtual void Docket(const HdrBody& body, int32_t recNo) {}
  virtual void End(const HdrRecord& record, int32_t recNo) {}
  virtual void Continuation(const HdrRecord& record, int32_t recNo) {}
  virtual void Other(const HdrRecord& record, int32_t recNo) {}
  virtual void Damaged(const std::string& reason, int32_t recNo) {}
};

// Follows one volume chain record by record: file order, continuations followed, stopping after an
// end record or at the end of the file. Each record is read at its own number, so the caller may
// read other records in between (a docket record ahead of a sheet). It never loops and never reads
// outside the file: a pointer out of range or more steps than the file had records when the walk
// started ends the walk as damaged, with a reason text.
class TChainWalker {
 public:
  // The store's HDR file must be open (else EInOutError, file not open).
  TChainWalker(TFileCluster& store, int32_t firstRecord);
  // Reads the next record of the chain (continuation and end records included). False when the
  // chain has ended or is damaged (see Damaged()). File errors raise EInOutError.
  bool Next(HdrRecord& record, int32_t& recNo);
  bool Damaged() const { return !damage_.empty(); }
  const std::string& Damage() const { return damage_; }  // reason text, empty when sound
  int32_t DamageRecord() const { return damageRecord_; }  // record that pointed out of range or looped
  bool EndedByEndRecord() const { return endRecord_ >= 0; }
  int32_t EndRecord() const { return endRecord_; }  // number of the end record, -1 if none
  int32_t LastRecord() const { return last_; }      // number of the last record read, -1 if none

 private:
  TFileCluster& store_;
  int32_t next_;
  int32_t limit_;
  int32_t steps_ = 0;
  int32_t last_ = -1;
  int32_t endRecord_ = -1;
  int32_t damageRecord_ = -1;
  bool done_ = false;
  std::string damage_;
};

// What opening a store for output does when the store exists already.
enum class ExistingStore {
  Ask,      // "Add to existing file" and, after No, "Delete and rewrite these files?"
  Replace,  // the three files are deleted and created anew, without a question
  Add,      // the store is extended, without a question
};

class TFileCluster {
 public:
  // A store of the compressed kind (ZPRIME, ZIPHDR, ZIPDBF) or the plain kind, with no file open.
  // The services give the files, the date formats, the clock and the prompter.
  TFileCluster(Services& services, bool compressed);
  ~TFileCluster();
  TFileCluster(const TFileCluster&) = delete;
  TFileCluster& operator=(const TFileCluster&) = delete;

  // ---- creation and opening ----

  // Opens or creates the store whose PRIME file is primePath. For output: the directory is
  // created when missing; an existing store is handled as existing says (Ask: "Add to existing
  // file": Yes keeps, Cancel fails, No asks "Delete and rewrite these files?": Yes deletes the
  // three files, No/Cancel fail); a missing PRIME file creates the three files empty. For input a
  // missing PRIME file shows "Can't find " + path. An I/O error shows "Can't open " + path.
  // True when the store is open and its volume list is read (or the files were created).
  bool Open(const std::string& primePath, bool forOutput, ExistingStore existing = ExistingStore::Ask);
  // Closes the data buffer and the HDR file and opens for output the split store BaseDirectory +
  // name (blanks trimmed, at most 8 characters) + "\PRIME". existing is the run's choice for
  // existing stores: the same name again extends the store without a question; afterwards
  // existing becomes Replace when it was Replace and Add otherwise, so every later split store of
  // the run is replaced or extended without a question. A name that is not one safe path
  // component (separators, "..", control characters, empty) shows "Can't open " + the path and
  // answers false.
  bool OpenSplitStore(const std::string& name, ExistingStore& existing);
  // Parent directory of split output stores.
  void SetBaseDirectory(const std::string& text);
  const std::string& BaseDirectory() const { return baseDirectory_; }
  // Directory of the PRIME file, ending with a backslash (empty for a bare file name).
  const std::string& Directory() const { return directory_; }
  const std::string& PrimePath() const { return primePath_; }
  std::string HdrPath() const;
  std::string DbfPath() const;
  const std::string& SplitName() const { return splitName_; }
  bool Compressed() const { return compressed_; }
  bool ForOutput() const { return forOutput_; }
  bool NewlyCreated() const { return newlyCreated_; }
  Services& Context() { return ctx_; }
  // Guru lines: the volume lines of a store opened for input keep their last 8 characters (the
  // company code); otherwise they lose them. Takes effect at the next ReadVolumeList.
  void SetGuruLines(bool on) { guruLines_ = on; }
  bool GuruLines() const { return guruLines_; }

  // ---- the volume list ----

  // Rebuilds the volume list from the PRIME file (company name rule, pro forma, output-store keys,
  // guru form). The files are opened for reading only; the process's file mode is not changed.
  // An entry whose FirstRecord lies outside the HDR file is listed without the pro forma test. On
  // an I/O error shows "Error in reading Prime file" and answers false; the entries read so far
  // stay in the list. The HDR file is closed afterwards.
  bool ReadVolumeList();
  TVolumeList& VolumeList() { return volumeList_; }
  const TVolumeList& VolumeList() const { return volumeList_; }
  // The PrimeObject at CurrentIndex; nullptr when the index is outside the list.
  std::shared_ptr<PrimeObject> CurrentVolume() const;
  int CurrentIndex() const { return currentIndex_; }
  void SetCurrentIndex(int i) { currentIndex_ = i; }
  // Index of line (cut before its first ":" and trailing blanks removed when it has one), or -1;
  // CurrentIndex is set to the result.
  int FindVolumeLine(const std::string& line);
  // Adds line (cut the same way) with entry and answers its index, which becomes CurrentIndex.
  int InsertVolumeLine(const std::string& line, std::shared_ptr<PrimeObject> entry);
  // The volume list takes the lines and entries of list, then RewritePrime. Entries the store's
  // list had left out as duplicates are kept.
  void ReplaceVolumeList(const TVolumeList& list);
  // Writes every listed entry in list order, then the left-out entries, to a new PRIME file beside
  // the old one and renames it over the old one; then ReadVolumeList. File errors raise
  // EInOutError and leave the old file intact. After a ReadVolumeList that could not read the
  // whole file it raises EInOutError and writes nothing, since the unread entries would be lost.
  void RewritePrime();
  // Writes entry over the PRIME record that the entry at list index was read from, then
  // ReadVolumeList; when the change moved the entry in the sorted list, RewritePrime follows.
  // An index outside the list raises EInOutError.
  void UpdateVolumeRecord(const PrimeEntry& entry, int index);
  // Adds n (negative to lower) to the current volume's SheetCount and writes that entry over the
  // PRIME record it was read from. The list is not re-read. No current volume, or one not read
  // from the file, raises EInOutError.
  void AdjustSheetCount(int n);

  // ---- HDR records (record numbers 0-based; file errors raise EInOutError) ----

  // Opens the HDR file in the current file mode; "Can't open the HDR file" and false on failure.
  bool OpenHdr();
  void CloseHdr();
  bool HdrOpen() const { return hdrFile_ != nullptr; }
  // Close, switch to read/write, open.
  bool ReopenHdrForWrite();
  // Reads record n; a number outside the file raises EInOutError (read past the end).
  // Records read one after another (a chain walk, a scan of the file) are read ahead in blocks;
  // what was read ahead is dropped by any write through this object and when the file is
  // closed or opened again.
  void ReadRecordAt(int32_t n, HdrRecord& record);
  // Writes record at n (n = RecordCount appends); n outside 0..RecordCount raises EInOutError.
  void WriteRecordAt(const HdrRecord& record, int32_t n);
  // Appends record; answers its record number.
  int32_t AppendRecord(const HdrRecord& record);
  // Appends the records in order in one write; answers the record number of the first (the
  // record count when there are none).
  int32_t AppendRecords(const std::vector<HdrRecord>& records);
  // Writes record at the current position and answers that record number.
  int32_t WriteRecordHere(const HdrRecord& record);
  // Reads the record at the current position and answers its number; at the end of the file
  // nothing is read and the answer is the record count.
  int32_t ReadNext(HdrRecord& record);
  // The number of records of the open HDR file: counted when the file is opened and kept up to
  // date by this object's appends (another program's appends are seen when it is opened again).
  int32_t RecordCount();
  int32_t Position() const { return hdrPos_; }
  bool AtEnd();
  // Positions the file at record n (0..RecordCount); outside that raises EInOutError.
  void SeekRecord(int32_t n);
  // Reads the current volume's volume record and answers its number. When FirstRecord is not a
  // volume record (or lies outside the file) shows "Bad PRIME file entry. Can't find Volume
  // record", closes the HDR file and the data buffer and answers -1.
  int32_t FindVolumeRecord(HdrRecord& record);
  // Appends a volume record for the current volume and sets the entry's FirstRecord to it.
  void WriteVolumeRecord(const HdrRecord& record);
  // Turns the chain end at record n into a continuation to the end of the file and leaves the file
  // positioned at its end. n at or past the end counts as an end record (nothing is rewritten).
  // A record of another type raises EBadContinuation; an I/O error shows "Record type " + the
  // type byte read.
  void ExtendChain(int32_t n);

  // ---- volume reads ----

  // Reads one volume's chain and hands every record to consumer by type; continuations are
  // followed. Answers false when the chain is damaged (the consumer's Damaged was called) or the
  // HDR file could not be opened.
  bool WalkVolume(const PrimeObject& entry, TVolumeConsumer& consumer);
  // The volume's distinct docket lines (equal ignoring case counts as the same), sorted with
  // AnsiCompareText: docket records of the chain, and a sheet's docket record that lies ahead of
  // it. A damaged chain gives the lines found before the damage.
  std::vector<std::string> VolumeDockets(const PrimeObject& entry);
  // The latest UpdDate of the volume's sheet records as a date; 1 January 1950 when there is none.
  // An impossible packed date raises EConvertError.
  TDate LatestUpdate(const PrimeObject& entry);

  // ---- the sheet text buffer ----

  // The buffer, opened first when needed; nullptr when it cannot be opened.
  TDataBuffer* DataBuffer();
  // The buffer as the output buffer (stores opened for output), opened first when needed.
  OutDataBuffer* OutBuffer();
  // Creates and opens the buffer (an OutDataBuffer for output stores, a TDataBuffer otherwise).
  // "Can't open the DBF file" or "Can't allocate the DBF file buffer" and false on failure.
  bool OpenDataBuffer();
  // Closes the buffer (an output buffer writes what it holds first) and frees it.
  void CloseDataBuffer();
  bool DataOpen() const { return dataOpen_; }
  // Opens the output buffer again (back at the end of the file, empty; blocks it held are written
  // first) and answers its position; -1 for a store not opened for output.
  int32_t DataPosition();
  // The worker threads that implode this store's chunks for a writer that hands them over
  // (OutDataBuffer::SetImploder), made at the first call; nullptr for the plain kind or when
  // one thread is to do the work. As many workers as SetWorkerThreads said, else WorkerThreads().
  ChunkImploder* Imploder();
  // Threads for compressing text (1: none besides the writer's); takes effect at the first
  // Imploder().
  void SetWorkerThreads(int n) { workerThreads_ = n; }

  // ---- adding a volume to an output store ----

  // Copies the volume whose line (in the FROM store) is line and whose entry is entry into this
  // store: merges it into the volume with the same key (writer.MergeIntoVolume) or adds a new
  // volume (writer.CopyNewVolume), then RewritePrime.
  void AddVolume(const std::string& line, TCopyWriter& writer, const PrimeEntry& entry);

  // Test seam: called with the path text of the temporary PRIME file just before RewritePrime
  // renames it over the old file; an exception thrown here aborts the rewrite.
  std::function<void(const std::string& tempPath)> BeforePrimeRename;

 private:
  friend class TChainWalker;
  std::string PrimeName() const;
  std::string HdrName() const;
  std::string DbfName() const;
  void DeleteStoreFiles();
  void CreateStoreFiles();
  void WritePrimeRecord(const PrimeEntry& entry, int32_t recNo);

  Services& ctx_;
  bool guruLines_ = false;  // volume lines in the guru form
  bool compressed_;
  std::string primePath_;
  std::string directory_;
  std::string baseDirectory_;
  std::string splitName_;
  TVolumeList volumeList_;
  int currentIndex_ = -1;
  void SetHdrFile(std::unique_ptr<TypedFile> file);

  std::unique_ptr<TypedFile> hdrFile_;
  int32_t hdrPos_ = 0;
  int64_t hdrCount_ = 0;             // records of hdrFile_ (see RecordCount)
  std::vector<uint8_t> readAhead_;   // records read ahead, from readAheadFirst_
  int32_t readAheadFirst_ = 0;       // number of the first record in readAhead_
  int32_t readAheadCount_ = 0;       // records held in readAhead_ (0: none)
  int32_t lastRead_ = -2;            // the record ReadRecordAt read last
  int workerThreads_ = 0;                   // 0: WorkerThreads()
  bool imploderMade_ = false;
  std::unique_ptr<ChunkImploder> imploder_;  // outlives the buffer that hands it chunks
  std::unique_ptr<TDataBuffer> dataBuffer_;
  bool dataOpen_ = false;
  bool forOutput_ = false;
  bool newlyCreated_ = false;
  bool listComplete_ = true;  // the last ReadVolumeList read every entry of the PRIME file
};

// Cuts a volume line before its first ":" and removes trailing blanks; a line without ":" is
// returned as it is.
std::string VolumeKey(const std::string& line);

}  // namespace korva
