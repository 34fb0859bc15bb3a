// Marking sheets Deleted: the per-volume step of a Delete (selected sheets) run, on the sheets
// the sheet list holds for the volume.
#pragma once

#include <vector>

#include "store/Sheets.h"

namespace korva {

struct AppContext;
class TFileCluster;

// Asks "Mark these N sheets Deleted" (warning; OK, Cancel, Abort) for a non-empty list. OK: every
// sheet's status becomes Deleted (5) and its sheet record is written back at its own record
// number in store's HDR file, which is flushed to disk; then each volume's sheet count in its
// PRIME entry is set to the sheets of its chain not marked Deleted (when the chain cannot be
// counted, it goes down by the sheets that were not Deleted before). The volume is found in
// store's volume list by its PRIME identity (TVolumeList::IndexOfVolume), so sheets listed from
// an older reading of the list still set the count of the entry as stored.
// Answers false when the run is to stop: Abort, or the HDR file cannot be opened for writing
// (the store has said so). Cancel and an empty list mark nothing and answer true. I/O errors
// while writing raise EInOutError after the sheet counts have been lowered for the records
// written so far; the sheet whose record failed keeps its status. REQUIRES: the sheets belong to
// store.
bool MarkSheetsDeleted(AppContext& ctx, TFileCluster& store, const std::vector<SheetPtr>& sheets);

}  // namespace korva
