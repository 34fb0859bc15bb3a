// TDupVerifier: the titles of the sheets that a stored volume already holds, so that a filing
// that adds to the volume can drop the sheets already on disk.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "platform/CodePage.h"

namespace korva {

class PrimeObject;
class TFileCluster;

class TDupVerifier {
 public:
  // A finder on the volume entry of store; both must outlive it. The list starts empty.
  TDupVerifier(TFileCluster& store, std::shared_ptr<PrimeObject> entry);
  TDupVerifier(const TDupVerifier&) = delete;
  TDupVerifier& operator=(const TDupVerifier&) = delete;

  // Reads the volume's chain and lists the title line of every sheet record in it, whatever its
  // status. Answers the record number of the chain's end record, or -1 when the chain has none
  // (it ends at the end of the file, or is damaged), the text buffer or the HDR file cannot be
  // opened, or the entry's first record is not a volume record ("Bad PRIME file entry. Can't find
  // Volume record"). Files are read shared read-only; the file mode is read/write again and the
  // cursor normal on every way out. The HDR file and the text buffer are closed afterwards.
  int32_t GetHeaders();
  // The store's open text writer holds text whose records are still to be written: GetHeaders
  // reads through it and, instead of closing it afterwards, ends its text (the chunk the close
  // would write, see OutDataBuffer::EndText), so that it stays open.
  void KeepTextWriterOpen(bool keep) { keepWriterOpen_ = keep; }

  // True when the list holds title, letter case ignored.
  bool isDuplicate(const std::string& title) const;

  // The titles read, in chain order.
  const std::vector<std::string>& Titles() const { return titles_; }
  // The sheets read that are not marked Deleted: what the volume's SheetCount counts.
  int LiveSheets() const { return live_; }

 private:
  TFileCluster& store_;                   // the store whose volume is read
  std::shared_ptr<PrimeObject> entry_;    // the volume's PRIME entry
  std::vector<std::string> titles_;       // title lines of the volume's sheets
  // The titles in titles_, letter case ignored, for the lookup (made once they are all read).
  std::unordered_set<std::string_view, AnsiTextHasher, AnsiTextEqual> folded_;
  int live_ = 0;                          // sheets read not marked Deleted
  bool keepWriterOpen_ = false;           // see KeepTextWriterOpen
};

}  // namespace korva
