// The writer of new filings' volumes, TNewHdrObject, on the base of the header writers
// (TOutHdrObject, copy/OutHdr.h). It writes the sheets of a new filing, collected in the sheet
// list, as a new volume or as an extension of an existing one.
#pragma once

#include "copy/OutHdr.h"

namespace korva {

// The writer of a new filing's volume. Calling order: create, WriteVolumeHeader (new volume) or
// ExtendVolume (existing volume), IssuerEntryFor and DocketEntryFor while the filing is read,
// CommitFiling, free.
class TNewHdrObject : public TOutHdrObject {
 public:
  using TOutHdrObject::TOutHdrObject;

  // For each sheet of the sheet list in list order: IssuerRecord and DocketRecord from its
  // entries (-1 for a sheet without one), then its sheet record appended; the sheet takes its
  // record number. REQUIRES: the entries were written; the HDR file is open for writing.
  void WriteSheets() override;

  // Writes the filing's segment of the volume: when the sheet list holds sheets, the current
  // volume entry's statistics are raised by them and the PRIME file rewritten, then the issuer,
  // docket and sheet records are appended; the end record is appended in every case (also for a
  // filing without sheets). When the store has no current volume, shows "Cannot find Prime
  // buffer" and writes only the end record. Afterwards, also when an exception passes: both
  // entry lists and the sheet list are cleared, the HDR file and the text buffer are closed (the
  // text still held is written out) and the cursor is normal.
  void CommitFiling();

  // Closes the volume's segment with its end record and drops the sheets collected: for a run
  // that stops midway, so that the chain stays closed. Clean-up as CommitFiling.
  void AbandonFiling();

 private:
  // Clears both entry lists and the sheet list, closes the HDR file and the text buffer.
  void CleanUp();
};

}  // namespace korva
