// TSearchIndex: a word index of every sheet text of one store, an SQLite FTS5 database kept in
// the user's cache directory (store directories are often read-only shares). It only names
// candidate sheets: a sheet holding a phrase holds every term the phrase implies
// (TSearchPhrase::Terms), and the hits are then confirmed on the sheet's own text, so a search
// through the index finds exactly what reading every sheet finds.
//
// The file records what it was built from: the store's PRIME file path, the sizes and change
// times of its three files, and for every volume a fingerprint of its PRIME entry, its chain end
// and the text positions of its sheets. While the files are unchanged the index is current;
// otherwise every volume's fingerprint is taken again and the volumes that differ are indexed
// anew, the others kept. A file that is not such an index, or that SQLite finds damaged, is
// removed and built again. Every statement binds its values; none is put together from data.
//
// Layout: meta(key, value); volumes(first record of the volume, fingerprint, the damage met in
// it when it was indexed); sheets(id, volume,
// sheet record); words, a contentless FTS5 table whose rowid is a sheets id, over the sheet's
// search lines with every character but A-Z, a-z and 0-9 made a blank. The terms of a phrase
// follow one another there (TSearchPhrase::Terms), so they are asked for as one FTS5 phrase. A contentless
// table cannot forget a row, so a volume indexed anew leaves its old rows behind without a
// sheets row (the query joins them away); when these outnumber the live rows, the file is built
// again from nothing.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "store/Searcher.h"

struct sqlite3;

namespace korva {

class TFileCluster;

class TSearchIndex {
 public:
  // Progress of bringing the index up to date: volumes looked at, of total.
  using Progress = std::function<void(size_t done, size_t total)>;

  // The index file of a store in the cache directory: $XDG_CACHE_HOME/winkorva/ (else
  // ~/.cache/winkorva/), one file per store named from the canonical native path of its PRIME
  // file. Empty when there is no such directory and it cannot be made.
  static std::string DefaultPathFor(const std::string& nativePrimePath);

  // An index kept in the file at path (native), not opened yet.
  explicit TSearchIndex(std::string path);
  ~TSearchIndex();
  TSearchIndex(const TSearchIndex&) = delete;
  TSearchIndex& operator=(const TSearchIndex&) = delete;

  // Brings the index up to date with store (open for reading, its volume list read), building
  // the file when it is missing, of another store, of another format or damaged. False with
  // Why() when the file cannot be written at all (then search without it).
  bool Update(TFileCluster& store, const Progress& progress = {});

  // The sheets that may hold phrase, by the first record of their volume: their sheet record
  // numbers, ascending. Only after a successful Update; nullopt when the file turned out damaged
  // (it is removed). REQUIRES: phrase.Terms() not empty.
  std::optional<std::map<int32_t, std::vector<int32_t>>> Candidates(const TSearchPhrase& phrase);

  // The damage met in the volumes when they were indexed (a chain that ends badly, sheet text
  // that cannot be read), by the first record of the volume: reasons, one a line. Valid after a
  // successful Update.
  const std::map<int32_t, std::string>& Damage() const { return damage_; }

  const std::string& Path() const { return path_; }
  const std::string& Why() const { return why_; }
  // What the last Update did: volumes indexed anew, and whether the file was built from nothing.
  size_t VolumesIndexed() const { return volumesIndexed_; }
  bool Rebuilt() const { return rebuilt_; }

  // The text the word table holds for a sheet's search lines: A-Z, a-z and 0-9 kept, every other
  // character a blank, the lines joined by blanks.
  static std::string WordText(const std::vector<std::string>& lines);

 private:
  struct Statements;
  bool OpenFile();
  void CloseFile();
  void Reset();
  bool UpdateOnce(TFileCluster& store, const Progress& progress);
  void LoadDamage();

  std::string path_;                    // native path of the index file
  sqlite3* db_ = nullptr;               // the open file, or none
  std::unique_ptr<Statements> stmts_;   // prepared statements of the open file
  std::string why_;                     // why the last Update failed
  size_t volumesIndexed_ = 0;           // volumes indexed by the last Update
  bool rebuilt_ = false;                // the last Update built the file from nothing
  std::map<int32_t, std::string> damage_;  // the damage recorded, by volume
};

}  // namespace korva
