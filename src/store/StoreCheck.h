// The integrity check of a whole store, run before a store is copied or merged.
//
// It reads everything a run would read and reports what a run would trip over:
// - the files: a PRIME or HDR file that ends in a partial record, a plain DBF file that ends in a
//   partial block, compressed chunks whose length runs past the file or which do not decompress
//   to whole blocks (at most 100);
// - a temporary PRIME file left beside the PRIME file by a rewrite that was stopped before its
//   rename;
// - each volume entry (also those left out of the list as duplicates): a company name whose
//   length byte is above 45, a FirstRecord that is not a volume record, a chain that points
//   outside the file or loops, a chain that reaches the end of the file without an end record
//   (also through a continuation to the end of the file), which the readers refuse and the next
//   record appended would join, a chain that runs into another volume's chain or holds a volume
//   record or an unknown record type;
// - each sheet record of a chain: a status that is no status code (0..6), issuer and docket
//   pointers (-1 or a record of that type), its
//   text location (BlockCount 1..100; plain: blocks inside the file; compressed: a chunk start and
//   blocks inside that chunk) and the text itself as the text reader gives it (lines inside the
//   sheet's blocks, no length byte at byte 255, the end of the sheet in its last block, the end
//   marker there);
// - the statistics of each entry: SheetCount (signed) equals the sheet records of the chain not
//   marked Deleted, which is what adding and deleting sheets keep it at; LowSheetNo and
//   HighSheetNo, when not blank, are sheet numbers of the volume's sheets.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace korva {

class TFileCluster;

struct StoreFault {
  std::string volume;  // the volume's line (trailing blanks removed); empty for a file fault
  int32_t record;      // the HDR record concerned, -1 when none
  std::string text;    // what is wrong
};

struct StoreCheckResult {
  std::vector<StoreFault> faults;
  int volumes = 0;  // volume entries checked
  int sheets = 0;   // sheet records checked
  int records = 0;  // chain records read
  int chunks = 0;   // compressed chunks checked

  bool Sound() const { return faults.empty(); }
};

// Checks the store, which is open (for reading) with its volume list read. Lines of the faults are
// the store's volume lines as listed. Leaves the HDR file and the data buffer closed.
StoreCheckResult CheckStore(TFileCluster& store);

// One fault as a line: "<volume>: record <n>: <text>", parts left out when empty or -1.
std::string FaultLine(const StoreFault& fault);

}  // namespace korva
