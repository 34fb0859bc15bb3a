// Mending a store that a writer stopped midway (a crash, a kill, a full disk) left damaged, as far
// as what is wrong can be proved from the files; everything else stays as it is.
//
// What is mended, in this order:
// - a temporary PRIME file left beside the PRIME file by a rewrite stopped before its rename is
//   removed;
// - a compressed DBF file that ends in a chunk cut short (its length runs past the end of the
//   file) is cut back to the chunk's start, and an HDR file that ends in a partial record to its
//   whole records: nothing can read those bytes;
// - a chain whose continuation points at or past the end of the HDR file, or at a volume record
//   (the first record of another chain, never a segment's), gets its end record back in place of
//   the continuation; a chain that runs in file order to the end of the file without an end
//   record gets one appended. The end record is rebuilt as the writers write it: VolumeStartRef 0
//   for the end of the volume's first segment and the volume's FirstRecord for a later one (what
//   a merge writes), then bytes 7..54 of the volume record, the rest zero;
// - the SheetCount of each PRIME entry whose chain runs soundly to its end record, shared with no
//   other entry's chain, is set to the chain's sheets not marked Deleted (what check compares).
//
// The writes keep the order of every writer of the store: the HDR records are written and flushed
// to disk first, the PRIME file, when a count changes, is rewritten last, beside the old one and
// renamed over it. Only the SheetCount words change in it: the entries are written back as they
// were stored, in their order.
#pragma once

#include <string>
#include <vector>

namespace korva {

class TFileCluster;

struct StoreRepairResult {
  std::vector<std::string> changes;  // one line per change made, in the order made
  std::string failure;               // the I/O error that stopped the repair; empty when none
};

// Mends the store, which is open with its volume list read (for reading or for output). A file
// that cannot be read or written stops the repair (failure); what was written before stays, as
// each change leaves a store at least as sound as before it. Leaves the HDR file and the data
// buffer closed and the volume list read again.
StoreRepairResult RepairStore(TFileCluster& store);

}  // namespace korva
