// TCopyHdrObject, the header writer of a Copy run: it writes the sheets of one volume of the FROM
// store into the TO store, as a new volume or merged into the TO store's volume of the same volume
// key. The TO store's AddVolume decides which and calls CopyNewVolume or MergeIntoVolume.
//
// Sheets are matched by their identifier: the title line (TitleLine, at most 40 characters) read
// through the text buffer of the store the sheet lies in, compared without regard to letter case.
//
// A new volume is one segment appended at the end of the HDR file: the volume record, the issuer
// and docket records, one sheet record per sheet, the end record (VolumeStartRef 0). The texts are
// copied block by block before the sheet records are written.
//
// A merge reads the existing chain first. Issuer and docket records already there are reused; a
// sheet not marked Deleted whose identifier is among the sheets to copy is never appended: either
// the copied sheet replaces it in place (same filing date and a newer update or a better status,
// dockets agreeing), or it is a false duplicate (another filing date) and goes to the report, or
// it is left alone. A copied sheet that replaces a stored one keeps the stored text; it takes the
// stored issuer record only when that names the same issuer, because its issuer entry is shared
// with the copied sheets still to be appended. The sheets left over form one new segment: issuer
// and docket records, sheet records, an end record whose VolumeStartRef is the volume's
// FirstRecord; the old chain end then becomes a continuation to the segment's first record.
//
// Order of writing (TFileCluster::PublishSegment states it): texts and records of a segment are
// written at the ends of the files first, where no chain reaches them, and flushed to disk; the
// store then turns the old chain end into the continuation and rewrites the PRIME file. A new
// volume is reached only through its PRIME entry. A run killed between the continuation and the
// PRIME rewrite leaves the volume's SheetCount short of the sheets its chain holds (every sheet
// stays readable). The link lives in the HDR file and the count in the PRIME file, so no order of
// the two writes is right in between; the other order would leave a count and a sheet-number
// range that claim sheets no chain reaches. A merge therefore sets the count to the sheets it
// found in the chain plus those it added, which mends a short count the next time the volume is
// merged.
//
// A volume holds at most kMaxVolumeSheets sheets not marked Deleted (its SheetCount is a signed
// 16-bit number): a copy or a merge that would go past it copies the sheets that fit, in list
// order, and names each of the others in Dropped.
//
// Sheet number 0 holds a group of sheets that share one identifier: the first copied sheet of
// the group with the old sheet's filing date replaces it, with no further test, and that sheet
// (not the first of the group) is the one taken out of the sheets to append.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "copy/OutHdr.h"
#include "store/CopyWriter.h"

namespace korva {

class TCopyErrors;
class TDataBuffer;
class THdrList;

// What a copy shows in the sheet list window while it writes. Defaults do nothing; the sheet list
// window's engine half (or a test) implements it.
class TCopyProgress {
 public:
  virtual ~TCopyProgress() = default;
  // The window's arrangement for the Copy mode, before a volume is copied.
  virtual void ArrangeForCopy() {}
  // The window caption: company name, ": " and the volume name.
  virtual void SetCaption(const std::string& caption) {}
  // The copymode label: "Adding" or "Merging".
  virtual void ShowCopyMode(const std::string& text) {}
  // SheetName: the identifier of the sheet whose text is being copied.
  virtual void ShowSheetName(const std::string& identifier) {}
  // CountBox: the number of listed items and " Sheets" ("12 Sheets").
  virtual void ShowCount(const std::string& text) {}
};

class TCopyHdrObject : public TOutHdrObject, public TCopyWriter {
 public:
  // One sheet to copy, with its identifier.
  struct CopyItem {
    std::string identifier;  // TitleLine read through the FROM store's text buffer
    SheetPtr sheet;          // the sheet (shared with the header list it came from)
  };

  // The base creation (volume record copied, the TO store's text buffer and HDR file opened, or
  // "Cannot open output files. Closing down") and no sheets to copy. sheetList is the sheet list
  // window's items (the copy lists the identifiers there as it goes); errors is the run's
  // false-duplicates report (none: false duplicates are not reported); progress is what the
  // sheet list window shows (none: nothing). All must outlive the writer.
  TCopyHdrObject(AppContext& ctx, const HdrRecord& volumeRecord, TFileCluster& store,
                 SheetItems& sheetList, TCopyErrors* errors, TCopyProgress* progress = nullptr);
  ~TCopyHdrObject() override;

  // Takes the sheets of a loaded header list of the FROM volume, in list order, and their issuer
  // and docket entries (each entry object once). sourceText is the FROM store's text buffer and
  // list the source of the sheets' title lines; both must stay as they are while the writer
  // works. The identifiers are read when first needed: by a merge before it reads the existing
  // chain, by a new volume while its texts are copied (the sheet's blocks are then in the
  // reader's window, so each chunk of the source is exploded once).
  void LoadSource(THdrList& list, TDataBuffer* sourceText);
  // Reads the identifier of every sheet to copy, in text order. Nothing when they are read.
  void ReadIdentifiers();

  // The sheet records of CopySheets, in order, appended at the end of the HDR file; each sheet
  // takes its record number. IssuerRecord and DocketRecord come from the entries (-1 without).
  // REQUIRES: the entries were written; the HDR file is open for writing.
  void WriteSheets() override;
  // Drops both entry lists and CopySheets.
  void Release() override;

  // Writes CopySheets as a new volume (see the file comment); entry is the TO store's new entry
  // (its current volume). Nothing at all is written when there is no sheet to copy. Afterwards,
  // also when an exception passes: the lists are cleared and the cursor is normal; the HDR file
  // is left to the store, which closes it.
  void CopyNewVolume(PrimeObject& entry) override;
  // Merges CopySheets into the existing volume entry (the TO store's current volume) and answers
  // the old chain's last record and the first record of the segment appended (none when nothing
  // was appended), which the store links. A chain whose last record is neither an end nor a
  // continuation record, or a damaged chain, raises EBadContinuation "Bad continuation in Hdr
  // file" before anything is appended. Afterwards, also when an exception passes: the lists are
  // cleared and the cursor is normal.
  SegmentLink MergeIntoVolume(PrimeObject& entry) override;
  void ShowCopyMode(const std::string& caption) override;

  // A new volume is kept (TCopyWriter::KeepsNewVolume): CopyNewVolume stores its texts, handing
  // their chunks to the store's workers, calls commitPrevious (which writes the volume kept
  // before this one, while this one's chunks are being imploded; none: there is none), then ends
  // its text without waiting. WriteKeptVolume writes its records once its chunks are written out.
  // followsKept: a volume is kept before this one, so the text writer is open at its end with
  // nothing held and is not opened again (that would wait for every chunk). A merge keeps
  // nothing.
  void KeepNewVolumes(std::function<void()> commitPrevious, bool followsKept);
  bool KeepsNewVolume() const override { return keepNew_; }
  bool KeptVolume() const override { return kept_; }
  // The records of the kept volume, as CopyNewVolume writes them. The text writer's chunks up to
  // this volume's end are written out first; when any text is lost (a failed write-out or
  // implode) nothing is written and EDiskOverrun "Won't fit, new disk needed" (or the abort of
  // the failed implode) passes. Afterwards the lists are cleared, also when an exception passes.
  void WriteKeptVolume(PrimeObject& entry) override;

  // The sheets still to be added, in the order of the source header list; their identifiers are
  // empty until read (ReadIdentifiers).
  const std::vector<CopyItem>& CopySheets() const { return copySheets_; }

  // A sheet of the FROM volume that was not copied, and why.
  struct DroppedSheet {
    std::string sheet;   // its sheet number, revision, FROM record and title where it was read
    std::string reason;  // why it was left out
  };

  TDataBuffer* SourceText = nullptr;  // the FROM store's text buffer (not owned)
  bool AbortRun = false;  // the user answered Abort in one of the merge's boxes
  // Sheets left out because their text could not be copied, in list order. They are named here
  // instead of in a message box per sheet: the run reports them together at its end.
  std::vector<DroppedSheet> Dropped;

 private:
  // Reads the existing chain of entry: binds issuer and docket entries to the records already
  // there, matches every sheet not marked Deleted. Answers whether there is something to add.
  // lastRecord receives the number of the record the chain ended on.
  bool ReadExistingChain(PrimeObject& entry, int32_t& lastRecord);
  // One existing sheet record body at record recNo.
  void MatchExistingSheet(const SheetBody& body, int32_t recNo);
  // Reads the issuer record at recNo of the TO store; false when there is none there.
  bool ReadIssuerRecord(int32_t recNo, HdrRecord& record);
  // The replacement decision for old sheet o against the item at index found; answers the index
  // of the item that replaced o, or -1.
  long DecideReplacement(const TSheet& o, size_t found);
  // The docket check of a replacement: true when n may replace o.
  bool CheckDockets(const TSheet& o, TSheet& n, const std::string& identifier);
  // Lists a false duplicate in the report.
  void RecordFalseDuplicate(const TSheet& o, const TSheet& n, const std::string& identifier);
  // Copies the texts of CopySheets into the TO store; sheets whose text cannot be copied are
  // dropped from CopySheets and listed in Dropped. Unless keep, the texts are written out and
  // the sheets' locations made final; with keep, see KeepNewVolumes.
  void CopyTexts(bool keep = false);
  // Keeps the volume within kMaxVolumeSheets: of the sheets to copy that count (those not marked
  // Deleted), those after the first room are dropped from CopySheets and listed in Dropped.
  void KeepWithin(int room);
  // The FROM store's blocks of a sheet's text, or nullptr with why in reason.
  const uint8_t* SourceBlocks(const TSheet& sheet, std::string& reason);
  // The statistics of the written sheets go to entry.
  void AddStatisticsTo(PrimeObject& entry) const;
  void SetVolumeCaption(const PrimeObject& entry);
  // Both entry lists and CopySheets cleared, the normal cursor.
  void CleanUp();

  // ---- CopySheets with a case-insensitive index ----
  long FindFirst(const std::string& identifier) const;
  void RemoveItem(size_t index);
  void Compact();
  // Makes the index of the items not removed when it is stale (Compact leaves it so: a new
  // volume's copy never looks an identifier up).
  void BuildIndex() const;

  THdrList* source_ = nullptr;  // the header list the sheets came from (it keeps their titles)
  bool identified_ = false;     // the identifiers of CopySheets have been read
  bool chainComplete_ = false;  // the merge read the existing chain to its end
  TCopyErrors* errors_;       // the run's false-duplicates report, or none
  TCopyProgress* progress_;   // what the sheet list window shows, or none
  TCopyProgress noProgress_;  // used when there is none
  std::vector<CopyItem> copySheets_;  // CopySheets; removed items are marked until Compact
  std::vector<char> removed_;         // by index: the item was taken out
  mutable std::unordered_map<std::string, std::vector<size_t>> index_;  // folded identifier -> items
  mutable bool indexStale_ = false;   // index_ is to be made again before it is used
  size_t live_ = 0;                   // items not removed
  int deletedByReplacement_ = 0;      // live old sheets replaced by a sheet marked Deleted
  bool keepNew_ = false;              // a new volume is kept (KeepNewVolumes)
  bool followsKept_ = false;          // a volume was kept before this one
  bool kept_ = false;                 // CopyNewVolume kept the volume; WriteKeptVolume is to come
  std::function<void()> commitPrevious_;  // writes the volume kept before this one
};

// How a copy names a sheet it did not copy: its sheet number, revision, HDR record in the FROM
// store, and its title when one was read, e.g. sheet 2 revision 0 (HDR record 13) "Original Sheet
// No. 2".
std::string DroppedSheetName(const TSheet& sheet, const std::string& title);

}  // namespace korva
