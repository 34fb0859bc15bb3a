// The writer of new filings' volumes, TNewHdrObject, on the base of the header writers
// (TOutHdrObject, copy/OutHdr.h). It writes the sheets of a new filing, collected in the sheet
// list, as a new volume or as an extension of an existing one.
#pragma once

#include <memory>
#include <string>

#include "copy/OutHdr.h"
#include "desk/SheetItems.h"

namespace korva {

// The writer of a new filing's volume. Calling order: create, StartNewVolume (new volume) or
// StartExtension (existing volume), IssuerEntryFor and DocketEntryFor while the filing is read,
// CommitFiling, free. Nothing reaches what the writer writes before CommitFiling publishes it.
class TNewHdrObject : public TOutHdrObject {
 public:
  using TOutHdrObject::TOutHdrObject;

  // The filing's sheets make a new volume: entry, whose line in the volume list is line, is not
  // in the store's list or PRIME file yet. CommitFiling writes its chain and then adds it.
  void StartNewVolume(std::shared_ptr<PrimeObject> entry);
  // The filing's sheets extend the store's current volume, whose chain ends at the end record
  // chainEnd and holds liveSheets sheets not marked Deleted (-1: not counted).
  void StartExtension(int32_t chainEnd, int liveSheets);

  // For each sheet of the sheet list in list order: IssuerRecord and DocketRecord from its
  // entries (-1 for a sheet without one), then its sheet record appended; the sheet takes its
  // record number. REQUIRES: the entries were written; the HDR file is open for writing.
  void WriteSheets() override;

  // Writes the filing's segment of the volume and publishes it. The texts the sheets point at
  // are written out and flushed to disk first (a text write-out that failed raises EDiskOverrun
  // and nothing is added). Then, at the end of the HDR file: the volume record of a new volume,
  // the issuer, docket and sheet records when the sheet list holds sheets, and the end record in
  // every case (also for a filing without sheets). The store then publishes the segment
  // (TFileCluster::PublishSegment): an extended volume's old chain end becomes the continuation
  // to it, and the store's list (and with it the PRIME file, at once or within the second, see
  // PublishSegment) takes the new volume's entry, or the extended volume's statistics raised by
  // the new sheets (its SheetCount first set to the sheets not marked Deleted that its chain
  // held). The list is not read again; a commit that fails before it publishes puts back what
  // it changed in the list. When an extended volume is not in the store's list any
  // more, shows "Cannot find Prime buffer" and writes only the end record. Afterwards, also when
  // an exception passes: both entry lists and the sheet list are cleared, the HDR file and the
  // text buffer are closed and the cursor is normal. A kept filing (KeepText) leaves the text
  // buffer open, and its commit waits only for its own chunks.
  void CommitFiling();

  // The filing's text is complete and its commit comes later, while the next filing's text goes
  // into the same open text writer: the sheets go from the sheet list into the writer's own list
  // (the sheet list is left empty for the next filing), and the writer's text is ended
  // (OutDataBuffer::EndText) without waiting for the chunks with the store's workers.
  // CommitFiling then makes the locations final, waiting only for this filing's chunks, and
  // leaves the text writer open. For a run (the store's writer lock held) only: the segment's
  // publication is what flushes the texts before anything reaches them.
  void KeepText();

  // Drops the sheets collected, for a run that stops midway: nothing was published, so nothing
  // is written and every chain stays as it was. Clean-up as CommitFiling.
  void AbandonFiling();

 private:
  // Clears both entry lists and the sheet list, closes the HDR file and the text buffer.
  void CleanUp();
  // Gives every sheet of the sheet list the final form of its TextPos (OutDataBuffer::
  // FinalTextPos) while the store's text writer is open.
  void FinalizeTextPositions();

  SheetItems kept_;                         // the sheets, once KeepText took them
  SheetItems* sheets_ = &sheetList_;        // the sheets being written: the sheet list or kept_
  bool textKept_ = false;                   // KeepText was called
  std::shared_ptr<PrimeObject> newVolume_;  // the new volume's entry, or none
  std::shared_ptr<PrimeObject> extended_;   // the extended volume's entry, or none
  int32_t chainEnd_ = -1;                   // the extended volume's end record, or -1
  int liveSheets_ = -1;                     // sheets not Deleted in its chain, or -1
};

}  // namespace korva
