// The writer that a store's AddVolume hands a copied volume to. The copy run's header writer
// implements it: it writes the volume's records into the output store, as a new volume chain or
// merged into the chain of the volume that already has the same volume key.
#pragma once

#include <cstdint>
#include <string>

namespace korva {

class PrimeObject;

// What a merge appended: the record that ended the volume's old chain and the first record of the
// segment that goes on from it, for the store to link (TFileCluster::PublishSegment). chainEnd
// -1: nothing to link.
struct SegmentLink {
  int32_t chainEnd = -1;
  int32_t segmentStart = -1;
};

class TCopyWriter {
 public:
  virtual ~TCopyWriter() = default;

  // Writes the loaded sheets as a new volume of the output store. entry is the output store's new
  // volume entry (a copy of the source volume's entry, already in the store's volume list and the
  // store's current volume): the writer resets its statistics, writes the volume record (which sets
  // its FirstRecord), issuer and docket records, sheet texts, sheet records and the end record, and
  // raises the statistics by the sheets written. A volume without sheets writes nothing.
  virtual void CopyNewVolume(PrimeObject& entry) = 0;

  // Merges the loaded sheets into the existing volume entry (the store's current volume): reads
  // its chain, rewrites replaced sheets in place and appends the new ones as one segment at the
  // end of the files; raises the statistics by the sheets added. Answers the old chain end and
  // the segment, which the store then links; the writer itself changes no chain.
  virtual SegmentLink MergeIntoVolume(PrimeObject& entry) = 0;

  // A writer that answers true may keep a new volume (TFileCluster::AddVolume): CopyNewVolume
  // then only stores its texts (their locations still provisional) and leaves the volume record,
  // the issuer, docket and sheet records and the end record to WriteKeptVolume.
  virtual bool KeepsNewVolume() const { return false; }
  // CopyNewVolume kept the volume: WriteKeptVolume is still to come.
  virtual bool KeptVolume() const { return false; }
  // Writes a kept volume's records as CopyNewVolume does, once its texts are written out; entry
  // is its entry, now listed and the store's current volume.
  virtual void WriteKeptVolume(PrimeObject& entry) {}

  // The copy-mode caption of the sheet list window while the store adds the volume: "Adding" or
  // "Merging". The default shows nothing.
  virtual void ShowCopyMode(const std::string& caption) {}
};

}  // namespace korva
