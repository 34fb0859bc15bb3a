// TStoreSearch: a phrase searched in every sheet of a store, or of some of its volumes, through
// the selection in force, with the word rules of the sheet-by-sheet search (store/Searcher): the
// same lines, the same hits. With a word index (TSearchIndex) only the sheets it names are read;
// without one the store is read once, each compressed chunk exploded once.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "store/Sheets.h"

namespace korva {

class TFileCluster;
class TSearchIndex;
class SheetSelection;

// One line of a sheet on which the phrase begins.
struct TStoreHit {
  int volumeIndex = -1;      // in the store's volume list
  std::string volumeLine;    // the volume line
  SheetPtr sheet;            // the sheet, loaded under its volume
  std::string title;         // the sheet's title line
  int line = 0;              // the line's number in the sheet's text, the title being line 1
  std::string text;          // the line as the viewer shows it

  // The index of the line among the lines the viewer shows under its caption.
  int ViewerLine() const { return line - 2; }
};

class TStoreSearch {
 public:
  // Progress: volumes done of total. Answering true stops the search after that volume.
  using Progress = std::function<bool(size_t done, size_t total)>;

  // A search of store (open for reading, its volume list read) through selection. REQUIRES:
  // both outlive the search.
  TStoreSearch(TFileCluster& store, const SheetSelection& selection);

  // Only the volumes of these indices of the volume list (the default: every volume).
  void SetVolumes(std::vector<int> indices) { volumes_ = std::move(indices); }
  void SetProgress(Progress progress) { progress_ = std::move(progress); }

  // Every hit, in volume-list order, then in sheet-list order, then by line.
  std::vector<TStoreHit> Stream(const std::string& phrase);
  // The same through index, brought up to date first. Without an index to use (it cannot be
  // written, or the phrase implies no term) the store is read whole; UsedIndex() says which.
  std::vector<TStoreHit> Indexed(const std::string& phrase, TSearchIndex& index);
  bool UsedIndex() const { return usedIndex_; }
  // Whether the index is being brought up to date (for the progress: otherwise volumes are read).
  bool Indexing() const { return indexing_; }
  // Whether a Progress answer stopped the last search.
  bool Stopped() const { return stopped_; }

 private:
  // Searches the listed sheets of volume i (all, or those whose record numbers are in only).
  void SearchVolume(int i, const class TSearchPhrase& phrase, const std::vector<int32_t>* only,
                    std::vector<TStoreHit>& hits);
  // The sheet records of a volume's chain that the selection passes, in text order, and the
  // damage met reading the chain.
  struct Chain {
    std::vector<std::pair<int32_t, SheetBody>> records;
    std::vector<std::string> damage;
  };
  Chain ChainOf(int i);
  // Searches the sheets of volume i's chain, in the order their text is stored, and makes the
  // volume's header list only when a sheet holds the phrase.
  void StreamVolume(int i, const class TSearchPhrase& phrase, Chain& chain, std::vector<TStoreHit>& hits);
  std::vector<int> Scope() const;

  TFileCluster& store_;
  const SheetSelection& selection_;
  std::vector<int> volumes_;  // empty: every volume
  Progress progress_;
  bool usedIndex_ = false;
  bool indexing_ = false;
  bool stopped_ = false;
};

// The damage note that the text of the sheet of body (sheet record n) cannot be read, and why;
// and noting it in store for volume.
std::string UnreadableSheet(const class SheetBody& body, int32_t n, const std::string& why);
void NoteUnreadableSheet(TFileCluster& store, const class PrimeObject& volume, const SheetBody& body, int32_t n,
                         const std::string& why);

// One hit as korvatool prints it: volume line, title, line number and the line, tab-separated.
std::string HitLine(const TStoreHit& hit);

}  // namespace korva
