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
// - One writer at a time: a run that writes the store holds the store's writer lock
//   (platform/StoreLock.h) from BeginWriting to EndWriting (TStoreWriting), and reads the volume
//   list again once it holds it. Making a new store's files takes the lock too.
// - Replacing a store (ExistingStore::Replace, or "Delete and rewrite these files?") never
//   deletes the old files: the new store is built beside them and swapped in only when the run
//   that writes it ends well (see StartReplacement in Cluster.cpp).
#pragma once

#include <chrono>
#include <cstdint>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include "platform/Dates.h"
#include "platform/Errors.h"
#include "store/Records.h"

namespace korva {

struct Services;
class DosFs;
class TypedFile;
class TDataBuffer;
class TExplodedChunks;
class OutDataBuffer;
class TFileCluster;
class TCopyWriter;
class StoreLock;
class ChunkImploder;

// A chain end that is neither an end record nor a continuation record.
// Why a chain that runs into the end of the HDR file is damaged.
inline constexpr char kChainWithoutEnd[] = "the chain ends at the end of the HDR file without an end record";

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

// True when a and b stand for the same volume of a store, whichever list read them: the same
// first HDR record (the volume record, which no writer moves), company code, VolID and revision.
bool SamePrimeVolume(const PrimeObject& a, const PrimeObject& b);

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
  // Index of the listed entry that is the same PRIME volume as volume (SamePrimeVolume), or -1.
  // An entry read from the same PRIME record is preferred when several match. Lists read again
  // hold new objects for the same volumes: this finds them where the object itself would not.
  int IndexOfVolume(const PrimeObject& volume) const;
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
  // file": Yes keeps, Cancel fails, No asks "Delete and rewrite these files?": Yes replaces the
  // store, No/Cancel fail; Replace replaces it without asking). Replacing starts a new, empty
  // store beside the old one, which stays as it is until the run writing the new one ends well
  // (EndWriting). A missing PRIME file creates the three files empty, under the store's writer
  // lock. For input a missing PRIME file shows "Can't find " + path. An I/O error shows "Can't
  // open " + path. True when the store is open and its volume list is read (or the files were
  // created).
  // A replacement being built for this same PRIME path is kept: it is the store now, and an
  // existing store is handled as above (Replace starts it anew). A replacement built for another
  // store is swapped in first when a run is writing (split stores: the run has moved on) and
  // dropped otherwise; an I/O error of the swap passes.
  // During a run (Writing) the writer lock moves to the new store's directory before its files
  // are looked at. EStoreBusy passes when another writer holds the lock that is needed.
  bool Open(const std::string& primePath, bool forOutput, ExistingStore existing = ExistingStore::Ask);
  // Closes the data buffer and the HDR file and opens for output the split store BaseDirectory +
  // name (blanks trimmed, at most 8 characters) + "\PRIME". existing is the run's choice for
  // existing stores: the same name again extends the store without a question; afterwards
  // existing becomes Replace when it was Replace and Add otherwise, so every later split store of
  // the run is replaced or extended without a question. A name that is not one safe path
  // component (separators, "..", control characters, empty) shows "Can't open " + the path and
  // answers false; so does a name that is a symbolic link in the base directory, after the
  // refusal's text naming it.
  bool OpenSplitStore(const std::string& name, ExistingStore& existing);
  // Parent directory of split output stores.
  void SetBaseDirectory(const std::string& text);
  const std::string& BaseDirectory() const { return baseDirectory_; }
  // Directory of the PRIME file, ending with a backslash (empty for a bare file name).
  const std::string& Directory() const { return directory_; }
  // The store's files (while a replacement is being built, the files it will replace).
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

  // ---- one writer at a time ----

  // Begins a run that writes the store. The outermost of nested calls takes the writer lock of
  // the store's directory (a store not opened yet takes it when Open is called) and reads the
  // volume list again, since another writer may have changed the store since it was read.
  // Throws EStoreBusy (nothing begun) when another writer holds the lock.
  void BeginWriting();
  // Ends what BeginWriting began. The outermost end writes what the text buffer holds, closes
  // the files, swaps a replacement in (commit) or drops it, leaving the old store as it was
  // (commit false), and gives the lock up, also when the swap fails (its EInOutError passes).
  void EndWriting(bool commit);
  bool Writing() const { return writingDepth_ > 0; }
  // A replacement of the store is being built beside it.
  bool Replacing() const { return !buildDirectory_.empty(); }

  // A replacement is built in a directory of the store's directory whose name starts with
  // kReplacementDirPrefix; once the new store in it is complete and on disk, an empty file
  // kReplacementReadyName in it says so, and the swap of the files begins.
  static constexpr char kReplacementDirPrefix[] = ".KORVA-NEW-";
  static constexpr char kReplacementReadyName[] = "READY";
  // The build directories of replacements left in directory (a store directory text ending in a
  // backslash) by runs that stopped: each as a directory text ending in a backslash, and whether
  // its new store was complete (the swap had begun).
  struct StoppedReplacement {
    std::string directory;
    bool ready = false;
  };
  static std::vector<StoppedReplacement> StoppedReplacements(DosFs& fs, const std::string& directory);
  // Ends a stopped replacement of the store of that kind in directory: a complete one is finished
  // (the files still in the build directory renamed over the store's, text file, header file,
  // PRIME file last, as the swap does), an incomplete one removed, the old store left as it was.
  // The build directory is removed. Answers what was done, as one line.
  static std::string EndStoppedReplacement(DosFs& fs, const std::string& directory, bool compressed,
                                           const StoppedReplacement& stopped);
  // Takes over the replacement that other (a store object of the same kind, not writing) is
  // building, for a caller that gives one store object up for another: other no longer drops
  // it, and Open decides (the same PRIME path keeps it, another drops it). Nothing when other
  // builds none or is of the other kind.
  void AdoptReplacement(TFileCluster& other);

  // ---- the volume list ----

  // Rebuilds the volume list from the PRIME file (company name rule, pro forma, output-store keys,
  // guru form). The files are opened for reading only; the process's file mode is not changed.
  // An entry whose FirstRecord lies outside the HDR file is listed without the pro forma test. On
  // an I/O error shows "Error in reading Prime file" (after the refusal's own text when a store
  // file is not a regular file, ERefusedFile) and answers false; the entries read so far stay in
  // the list. The HDR file is closed afterwards.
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
  // Lists entry, a new volume whose volume record volumeRecord is written at its FirstRecord,
  // under the line ReadVolumeList would give it (pro forma test included), and answers its index,
  // which becomes CurrentIndex. A writer lists the volumes it adds so: the list is not read again.
  int ListNewVolume(std::shared_ptr<PrimeObject> entry, const HdrRecord& volumeRecord);
  // The volume list takes the lines and entries of list, then RewritePrime. Entries the store's
  // list had left out as duplicates are kept.
  void ReplaceVolumeList(const TVolumeList& list);
  // Writes every listed entry in list order, then the left-out entries, to a new PRIME file beside
  // the old one (in one write) and renames it over the old one; then ReadVolumeList. New files
  // that earlier rewrites stopped before their rename left beside it are removed first. File
  // errors raise EInOutError and leave the old file intact. After a ReadVolumeList that could not
  // read the whole file it raises EInOutError and writes nothing, since the unread entries would
  // be lost.
  void RewritePrime();
  // True when the volume list holds entries or statistics that segments published during this
  // run reach and the PRIME file does not have yet (see PublishSegment).
  bool PrimePending() const { return primePending_; }
  // Writes the PRIME file from the list when PrimePending, as RewritePrime does but without
  // reading the list again: each entry then remembers the record it was written to. The
  // segments published since it was last written are flushed to disk first, then the links held
  // for them are written and flushed (see PublishSegment). When the rewrite fails, the
  // continuations linked since the PRIME file was last written are put back (as far as that
  // works), the list is read again from the old file and the error goes on.
  void FlushPrime();
  // How long a run may hold published volumes back from the PRIME file (one second unless a test
  // sets it; zero rewrites the file at every publish).
  void SetPrimeRewriteInterval(std::chrono::milliseconds interval) { primeInterval_ = interval; }
  // Times this object has read the PRIME file (ReadVolumeList), for tests.
  int PrimeReads() const { return primeReads_; }
  // Writes entry over the PRIME record that the entry at list index was read from (FlushPrime
  // first), then ReadVolumeList; when the change moved the entry in the sorted list, RewritePrime follows.
  // An index outside the list raises EInOutError.
  void UpdateVolumeRecord(const PrimeEntry& entry, int index);
  // Adds n (negative to lower) to the current volume's SheetCount and writes that entry over the
  // PRIME record it was read from; while PrimePending the PRIME file is written whole instead
  // (FlushPrime). The list is not re-read. No current volume raises EInOutError.
  void AdjustSheetCount(int n);

  // ---- HDR records (record numbers 0-based; file errors raise EInOutError) ----

  // Opens the HDR file in the current file mode; "Can't open the HDR file" and false on failure.
  bool OpenHdr();
  // Why the store's last opening of its PRIME or HDR file (Open, ReadVolumeList, OpenHdr) failed:
  // the I/O error's text, which names the file; empty when the last one succeeded. The messages
  // the store shows keep the desktop's texts, which do not name the file.
  const std::string& FileFault() const { return fileFault_; }

  // ---- damage met while reading ----

  // Damage a reader met in a volume and went on past: a chain that is damaged or has no end (the
  // header lists, the update-date scan), a sheet whose title could not be read (TSheet's
  // TitleLine). Noted here so that a run can name it at its end; each volume line and reason
  // once, in the order met.
  struct DamageNote {
    std::string line;    // the volume's line up to its ":" (VolumeKey)
    std::string reason;  // what is wrong
  };
  void NoteDamage(const PrimeObject& volume, const std::string& reason);
  const std::vector<DamageNote>& DamageMet() const { return damageMet_; }
  void CloseHdr();
  bool HdrOpen() const { return hdrFile_ != nullptr; }
  // Switch to read/write and open (OpenHdr: a file open for writing now serves on).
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
  // From here on, appends (AppendRecord, AppendRecords, WriteRecordAt at the end) are gathered
  // in memory and counted at once (RecordCount, the numbers they answer), so that a segment's
  // records go out in one write: WriteHeldAppends writes them; any other use of the HDR file
  // (a read, a write elsewhere, a flush, a publication, closing or opening the file) writes
  // them first, and closing or opening the file ends the gathering.
  // REQUIRES: the HDR file is open.
  void HoldAppends();
  // Writes the gathered appends in one write and ends the gathering. A failed write leaves none
  // of them in the file (nor counted) and raises EInOutError; so does a write that the closing
  // or opening of the file since HoldAppends could not make.
  void WriteHeldAppends();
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

  // ---- extending the store ----

  // Flushes to disk what a writer has appended: the output text buffer's file (raising
  // EDiskOverrun when a write-out of it failed, see OutDataBuffer::LostText), or the DBF file by
  // its path when the segments of this run left it unflushed and the buffer is closed, and the
  // HDR file (opened for writing when it is not open).
  void SyncSegment();
  // Makes a segment that a writer has appended at the end of the HDR file part of the store, in
  // the order every writer that extends a store keeps (see Cluster.cpp): SyncSegment; when
  // chainEnd >= 0, the old chain's last record at chainEnd (an end record, or a continuation that
  // ran to the end of the file) becomes a continuation to segmentStart, the segment's first
  // record, flushed to disk; then, when rewritePrime (the list's entries changed), the PRIME file
  // is written from the list: at once outside a run (Writing), and during a run when the oldest
  // change not yet written is a PrimeRewriteInterval old; the rest is written by FlushPrime at the
  // end of the run (EndWriting), before another store is opened, or when the list is read again.
  // A new volume has no old chain (chainEnd -1): its PRIME entry, in the rewritten file, is what
  // reaches it. During a run whose PRIME write is pending, a segment is only written out (the
  // text buffer's chunks) and an extended volume's continuation is held in memory (ReadRecordAt
  // gives it, a write over that record writes the held links first): the PRIME write flushes the
  // HDR and DBF files once for every segment it names, writes the held links and flushes them,
  // then writes the PRIME file. Outside that, the segment is flushed and linked at once. A chain end of another type, or a segment start that is not after it inside the
  // file, raises EBadContinuation before anything is written. When the continuation fails, the
  // old record is written back (as far as that works) and the error goes on; a failed PRIME
  // rewrite is handled as FlushPrime says.
  void PublishSegment(int32_t chainEnd, int32_t segmentStart, bool rewritePrime);

  // ---- volume reads ----

  // Reads one volume's chain and hands every record to consumer by type; continuations are
  // followed. Answers false when the chain is damaged (the consumer's Damaged was called) or the
  // HDR file could not be opened.
  bool WalkVolume(const PrimeObject& entry, TVolumeConsumer& consumer);
  // The volume's distinct docket lines (equal ignoring case counts as the same), sorted with
  // AnsiCompareText: docket records of the chain, and a sheet's docket record that lies ahead of
  // it. A damaged chain gives the lines found before the damage.
  std::vector<std::string> VolumeDockets(const PrimeObject& entry);
  // The sheet records of the entry's chain not marked Deleted, which is what its SheetCount
  // counts; -1 when the chain does not run soundly to an end record or cannot be read. The HDR
  // file is opened for reading when it is not open, and then closed again.
  int LiveSheets(const PrimeObject& entry);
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
  // The same, with the output buffer's file flushed to disk before it is closed: raises
  // EDiskOverrun when a write-out of the buffer failed (its texts are lost) and EInOutError when
  // the flush fails. The buffer is closed and freed in every case. During a run (Writing) the
  // text is written out but the flush is left to the segment's PublishSegment, which flushes
  // the file by its path before anything reaches the text.
  void CloseDataBufferToDisk();
  bool DataOpen() const { return dataOpen_; }
  // Opens the output buffer again (back at the end of the file, empty; blocks it held are written
  // first) and answers its position; -1 for a store not opened for output. A buffer opened and
  // handed to no one since is already there: it is not opened a second time.
  int32_t DataPosition();
  // The worker threads that implode this store's chunks for a writer that hands them over
  // (OutDataBuffer::SetImploder), made at the first call; nullptr for the plain kind or when
  // one thread is to do the work. As many threads, the writer's among them, as SetWorkerThreads
  // said, else WorkerThreads().
  ChunkImploder* Imploder();
  // Threads for compressing text (1: none besides the writer's); takes effect at the first
  // Imploder().
  void SetWorkerThreads(int n) { workerThreads_ = n; }
  int WorkerThreadCount() const;  // SetWorkerThreads's, else WorkerThreads()
  // Where the readers this store makes from now on (and the open one) take exploded chunks
  // from (TDataBuffer::SetExplodedChunks); nullptr: none. REQUIRES: chunks outlives its use.
  void SetExplodedChunks(TExplodedChunks* chunks);

  // ---- adding a volume to an output store ----

  // Copies the volume whose line (in the FROM store) is line and whose entry is entry into this
  // store: merges it into the volume with the same key (writer.MergeIntoVolume) or adds a new
  // volume (writer.CopyNewVolume), then PublishSegment with the PRIME file rewritten.
  // A writer that KeepsNewVolume writes a new volume in two steps: CopyNewVolume stores its texts
  // and keeps it (KeptVolume), and AddVolume answers its entry, not listed and with nothing of
  // it in the HDR file; ListKeptVolume then lists it, has its records written and publishes it.
  // Answers nullptr when nothing was kept.
  std::shared_ptr<PrimeObject> AddVolume(const std::string& line, TCopyWriter& writer,
                                         const PrimeEntry& entry);
  // The second step of a kept new volume (see AddVolume): object, the entry AddVolume answered,
  // is listed under line's key and becomes the current volume, writer.WriteKeptVolume writes its
  // records at the end of the HDR file, and the segment is published with the PRIME file
  // rewritten. Kept volumes go through this in the order they were kept, before any other
  // volume of the store is added or merged. When an exception passes, the volume is not listed.
  void ListKeptVolume(const std::string& line, TCopyWriter& writer,
                      const std::shared_ptr<PrimeObject>& object);

  // Test seam: called with the path text of the temporary PRIME file just before RewritePrime
  // renames it over the old file; an exception thrown here aborts the rewrite.
  std::function<void(const std::string& tempPath)> BeforePrimeRename;

 private:
  friend class TChainWalker;
  // The next read of record n starts a run of reads one after another, its first read ahead
  // fetching about records records (a chain's segment that starts there).
  void ReadAheadFrom(int32_t n, int32_t records);
  // After a new volume's records: relists object under the line reading the list would give it,
  // or unlists it when it got no volume record.
  void ListWrittenVolume(const std::string& key, const std::shared_ptr<PrimeObject>& object);
  // The files written and read: the store's own, or those of the replacement being built.
  std::string PrimeName() const;
  std::string HdrName() const;
  std::string DbfName() const;
  void CreateStoreFiles();
  // Holds the writer lock of the store's directory (taken when it is another's or none).
  void LockDirectory();
  void StartReplacement();
  // Swaps the replacement in (commit) or drops it; nothing when none is being built.
  void FinishReplacement(bool commit);
  void WritePrimeRecord(const PrimeEntry& entry, int32_t recNo);
  // The list line of object as ReadVolumeList makes it; volumeRecord is the volume's first HDR
  // record when it could be read (the pro forma test), else nullptr.
  std::string ListLine(PrimeObject& object, const HdrRecord* volumeRecord) const;
  // Writes the PRIME file from the list, one write, and renames it into place; every entry then
  // remembers the record it went to. Nothing is read again.
  void WritePrimeFile();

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
  // The HDR file CloseHdr closed last, kept open for the next OpenHdr; dropped (with the spare
  // output writer and its descriptor) wherever the program replaces the store's files, and at
  // the end of a run.
  std::unique_ptr<TypedFile> idleHdr_;
  void DropIdleFiles();
  // The reader CloseDataBuffer closed last (a store not opened for output), its file kept open
  // for the next OpenDataBuffer, as idleHdr_ is; dropped with it.
  std::unique_ptr<TDataBuffer> idleReader_;
  int32_t hdrPos_ = 0;
  int64_t hdrCount_ = 0;             // records of hdrFile_ (see RecordCount)
  std::vector<uint8_t> readAhead_;   // records read ahead, from readAheadFirst_
  int32_t readAheadFirst_ = 0;       // number of the first record in readAhead_
  int32_t readAheadCount_ = 0;       // records held in readAhead_ (0: none)
  int32_t lastRead_ = -2;            // the record ReadRecordAt read last
  bool holdAppends_ = false;         // appends are gathered (HoldAppends)
  std::vector<uint8_t> heldAppends_; // the records gathered, in order, from record heldFrom_
  int64_t heldFrom_ = 0;
  std::exception_ptr heldLost_;      // the failed write of held appends at a close, for WriteHeldAppends
  // Gathers count records as appends (HoldAppends), counted at once.
  void HoldRecords(const HdrRecord* records, size_t count);
  // Starts write-back of the whole quarter megabytes of count records appended from first.
  void StartHdrWriteBack(int64_t first, int64_t count);
  // Writes the gathered appends, if any (see WriteHeldAppends); the gathering goes on.
  void WriteOutAppends();
  // Ends the gathering at a close or opening of the file: what is held is written, a failure
  // kept in heldLost_.
  void EndHolding();
  int32_t readAheadNext_ = 32;       // records the next read ahead fetches (see ReadRecordAt)
  int workerThreads_ = 0;                   // 0: WorkerThreads()
  TExplodedChunks* exploded_ = nullptr;     // given to each reader made, or none
  bool imploderMade_ = false;
  std::unique_ptr<ChunkImploder> imploder_;  // outlives the buffer that hands it chunks
  std::unique_ptr<TDataBuffer> dataBuffer_;
  bool dataOpen_ = false;
  // A plain output buffer closed cleanly, kept for the next OpenDataBuffer on the same file,
  // with its file's descriptor (OutDataBuffer::KeepFileWhenClosed).
  std::unique_ptr<TDataBuffer> spareOutput_;
  void KeepSpareOutput(std::unique_ptr<TDataBuffer> buffer);
  bool dataUnused_ = false;  // dataBuffer_ was opened by OpenDataBuffer and handed to no one since
  bool forOutput_ = false;
  bool newlyCreated_ = false;
  bool listComplete_ = true;  // the last ReadVolumeList read every entry of the PRIME file
  int primeReads_ = 0;        // ReadVolumeList reads of the PRIME file
  // Published changes of the list not yet in the PRIME file, since when, and the chain ends
  // linked since the PRIME file was last written (record number and the record it replaced).
  bool primePending_ = false;
  std::chrono::steady_clock::time_point pendingSince_;
  std::chrono::milliseconds primeInterval_{1000};
  std::vector<std::pair<int32_t, HdrRecord>> pendingLinks_;
  // Segments (and texts) written during the run whose flush to disk waits for the next PRIME
  // write or link (see PublishSegment).
  bool unsynced_ = false;
  // Links of extended volumes held for the next PRIME write (chain end record number and the
  // continuation it becomes); ReadRecordAt gives them as if written.
  std::map<int32_t, HdrRecord> unwrittenLinks_;
  // Writes the held links to the HDR file and flushes it; the segments they reach must be on
  // disk already (FlushSegmentsToDisk).
  void WriteHeldLinks();
  // Flushes the DBF and HDR files to disk as SyncSegment does, without opening the HDR file for
  // the store (files not open are opened for the flush only).
  void FlushSegmentsToDisk();
  std::unique_ptr<StoreLock> writerLock_;  // the writer lock held, or none
  int writingDepth_ = 0;                   // BeginWriting calls not yet ended
  std::string buildDirectory_;  // where a replacement is built (ends with '\'), or ""
  std::string fileFault_;     // why the last opening of the PRIME or HDR file failed, or empty
  std::vector<DamageNote> damageMet_;  // damage readers met
  std::unordered_set<std::string> damageSeen_;  // line "\n" reason of each of damageMet_
};

// A run's hold on the store it writes: BeginWriting when it begins, EndWriting when it ends.
// Commit ends it well; an object that goes without Commit (a run ended by an exception) ends it
// with commit false, so a replacement it was building is dropped.
class TStoreWriting {
 public:
  TStoreWriting() = default;
  // Begin(store).
  explicit TStoreWriting(TFileCluster& store) { Begin(store); }
  ~TStoreWriting();
  TStoreWriting(const TStoreWriting&) = delete;
  TStoreWriting& operator=(const TStoreWriting&) = delete;

  // Begins writing store (what this object held before is abandoned). EStoreBusy passes.
  void Begin(TFileCluster& store);
  // Begin, but a busy store, or a lock file that cannot be made or locked (EInOutError), is said
  // (the exception's message, as an error) and answered false.
  bool TryBegin(TFileCluster& store);
  // EndWriting(true); EInOutError of a failed swap passes (the lock is given up all the same).
  void Commit();
  // EndWriting(false); errors are dropped.
  void Abandon();
  bool Active() const { return store_ != nullptr; }
  // The last TryBegin found the store busy.
  bool Refused() const { return refused_; }
  // The last TryBegin could not take the lock for another reason (an I/O error).
  bool LockFailed() const { return lockFailed_; }

 private:
  TFileCluster* store_ = nullptr;  // the store being written, or none
  bool refused_ = false;
  bool lockFailed_ = false;
};

// What a writer changes in its store's volume list for one segment before it publishes the
// segment: the entry of the volume it extends, and the new volume it lists. Unless Published is
// called, the destructor puts the entry back as it was and takes the new volume out of the list
// again: a segment that failed before it was published leaves the list as the segments published
// before it made it, which the PRIME file gets later.
class TListChange {
 public:
  explicit TListChange(TFileCluster& store) : store_(store) {}
  ~TListChange();
  TListChange(const TListChange&) = delete;
  TListChange& operator=(const TListChange&) = delete;

  // The entry of entry is kept as it is now (once; later calls for it keep nothing new).
  void Changes(const std::shared_ptr<PrimeObject>& entry);
  // entry is a new volume listed for the segment.
  void Adds(const std::shared_ptr<PrimeObject>& entry) { added_ = entry; }
  void Published() { published_ = true; }

 private:
  TFileCluster& store_;
  std::shared_ptr<PrimeObject> changed_;
  PrimeEntry before_;
  std::shared_ptr<PrimeObject> added_;
  bool published_ = false;
};

// Cuts a volume line before its first ":" and removes trailing blanks; a line without ":" is
// returned as it is.
std::string VolumeKey(const std::string& line);

}  // namespace korva
