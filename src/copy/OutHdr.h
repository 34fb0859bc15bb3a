// TOutHdrObject, the base of the header writers that put sheet headers into a store opened for
// output (the TO store): one volume's volume record, the issuer and docket
// entries its sheets refer to, five counters, and the operations that append records and close a
// volume chain. The writer of new filings (TNewHdrObject) and the copy run's writer
// (TCopyHdrObject) derive from it.
//
// A volume is written as a segment appended at the end of the HDR file: the volume record (a new
// volume only), the issuer records not yet in the file, the docket records not yet in the file,
// one sheet record per sheet in the order of the sheet list, and an end record. Only once the
// segment is on disk does the store link it (TFileCluster::PublishSegment): an existing volume's
// old chain end becomes a continuation to the segment's first record, and the PRIME file is
// rewritten.
//
// A writer works on one volume of one store for one run and is then freed. It never creates store
// files; the store is already open for output. While it writes it keeps the sheet list scrolled to
// the sheet being written and lets pending messages run after each sheet.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "store/Records.h"
#include "store/Sheets.h"

namespace korva {

struct AppContext;
class PrimeObject;
class SheetItems;
class TFileCluster;

class TOutHdrObject {
 public:
  // Copies the 58-byte volume record, starts with empty entry lists and zero counters, then
  // opens the store's text buffer and HDR file. When either cannot be opened shows "Cannot open
  // output files. Closing down"; the writer is usable all the same (later writes then fail in
  // the store's file operations). ctx, store and sheetList must outlive the writer.
  TOutHdrObject(AppContext& ctx, const HdrRecord& volumeRecord, TFileCluster& store,
                SheetItems& sheetList);
  virtual ~TOutHdrObject();
  TOutHdrObject(const TOutHdrObject&) = delete;
  TOutHdrObject& operator=(const TOutHdrObject&) = delete;

  // Writes the sheet records of the writer's sheets at the end of the HDR file.
  virtual void WriteSheets() = 0;
  // Drops both entry lists (the entries stay with the sheets that refer to them).
  virtual void Release();
  // "Offered, Existing, Replaced, Added, TotalSheets" as decimal numbers joined by ", ".
  virtual std::string Summary() const;

  // True when no sheet was offered.
  bool IsEmpty() const { return Offered == 0; }

  // Appends the volume record (type byte 0) as the first record of a new chain; the store's
  // current volume entry takes its record number as FirstRecord.
  // REQUIRES: the store's current volume is the new volume; the HDR file is open for writing.
  void WriteVolumeHeader();
  // Appends the end record of the segment: VolumeStartRef = VolumeStart, then bytes 7..54 of the
  // volume record. REQUIRES: the HDR file is open for writing.
  void WriteChainEnd();

  // Writes the issuer (docket) entries that are in use, in list order, by the entry write rule;
  // each written entry's record number goes to every later equal entry of the list, so that each
  // distinct record is written once. REQUIRES: the HDR file is open for writing.
  void WriteIssuerEntries();
  void WriteDocketEntries();

  // The first issuer entry whose issuer text equals text (54 characters at most); when there is
  // none, a new entry for text (record number -1, in use), appended to the list.
  std::shared_ptr<T5Entry> IssuerEntryFor(const std::string& text);
  // The same over the docket entries, keyed by all 53 bytes of a docket record's data.
  std::shared_ptr<T6Entry> DocketEntryFor(const DocketBody& data);

  VolumeRecord VolumeHeader;  // the volume's volume record
  int32_t VolumeStart = 0;    // record number of the volume record; set only by a merge
  int Offered = 0;            // sheets the writer was asked to write
  int Added = 0;              // sheets appended as new sheet records
  int Replaced = 0;           // existing sheets rewritten in place by a merge
  int TotalSheets = 0;        // sheets in the volume after the run
  int Existing = 0;           // sheets not marked deleted found in the existing chain by a merge
  TFileCluster& Store;        // the TO store (not owned)
  std::shared_ptr<PrimeObject> VolumeEntry;  // the store's entry of the volume being written
  TAuxList<T5Entry> IssuerEntries;  // issuer entries of the volume's sheets
  TAuxList<T6Entry> DocketEntries;  // docket entries of the volume's sheets

 protected:
  AppContext& ctx_;        // prompter, clock, file mode
  SheetItems& sheetList_;  // the sheet list window's items: the sheets being written
};

}  // namespace korva
