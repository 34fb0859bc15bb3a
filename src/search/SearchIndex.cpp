#include "search/SearchIndex.h"

#include <sqlite3.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <set>

#include "platform/DosFs.h"
#include "platform/Errors.h"
#include "platform/Services.h"
#include "platform/Settings.h"
#include "search/StoreSearch.h"
#include "store/Cluster.h"
#include "store/Headers.h"
#include "store/SheetSelection.h"
#include "store/TextReader.h"

namespace korva {

namespace {

constexpr const char* kFormat = "korva-words-3";  // meta 'format': the layout of this file

// The error of an SQLite call, raised inside the index and caught at its edges.
struct ESql {
  int code;
  std::string text;
};

bool IsDamage(int code) {
  const int primary = code & 0xFF;
  return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB || primary == SQLITE_SCHEMA ||
         primary == SQLITE_MISMATCH || primary == SQLITE_ERROR || primary == SQLITE_RANGE;
}

void Check(sqlite3* db, int rc) {
  if (rc != SQLITE_OK && rc != SQLITE_ROW && rc != SQLITE_DONE) throw ESql{rc, sqlite3_errmsg(db)};
}

void Exec(sqlite3* db, const char* sql) {
  char* err = nullptr;
  const int rc = sqlite3_exec(db, sql, nullptr, nullptr, &err);
  if (rc != SQLITE_OK) {
    ESql e{rc, err ? err : sqlite3_errmsg(db)};
    sqlite3_free(err);
    throw e;
  }
}

// One prepared statement; every value goes in through Bind.
class Stmt {
 public:
  Stmt(sqlite3* db, const char* sql) : db_(db) { Check(db, sqlite3_prepare_v2(db, sql, -1, &s_, nullptr)); }
  ~Stmt() { sqlite3_finalize(s_); }
  Stmt(const Stmt&) = delete;
  Stmt& operator=(const Stmt&) = delete;
  Stmt& Bind(int i, int64_t v) {
    Check(db_, sqlite3_bind_int64(s_, i, v));
    return *this;
  }
  Stmt& Bind(int i, const std::string& v) {
    Check(db_, sqlite3_bind_text(s_, i, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT));
    return *this;
  }
  // Steps once: true while a row is there.
  bool Step() {
    const int rc = sqlite3_step(s_);
    Check(db_, rc);
    return rc == SQLITE_ROW;
  }
  void Run() {
    Step();
    Reset();
  }
  void Reset() {
    sqlite3_reset(s_);
    sqlite3_clear_bindings(s_);
  }
  int64_t Int(int col) const { return sqlite3_column_int64(s_, col); }
  std::string Text(int col) const {
    const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(s_, col));
    return p ? std::string(p, static_cast<size_t>(sqlite3_column_bytes(s_, col))) : std::string();
  }

 private:
  sqlite3* db_;
  sqlite3_stmt* s_ = nullptr;
};

// FNV-1a, 64 bits: the fingerprint of what a volume's index rows were made from.
struct Fingerprint {
  uint64_t h = 1469598103934665603ull;
  void Add(const void* data, size_t n) {
    const auto* p = static_cast<const uint8_t*>(data);
    for (size_t i = 0; i < n; ++i) h = (h ^ p[i]) * 1099511628211ull;
  }
  void Add(int64_t v) { Add(&v, sizeof v); }
};

// Size and change time of a native file, as text ("-" when it cannot be had).
std::string FileStamp(const std::string& native) {
  struct stat st {};
  if (native.empty() || ::stat(native.c_str(), &st) != 0) return "-";
  return std::to_string(st.st_size) + ":" + std::to_string(st.st_mtim.tv_sec) + "." +
         std::to_string(st.st_mtim.tv_nsec) + ":" + std::to_string(st.st_ino);
}

std::string NativeOf(DosFs& fs, const std::string& text) {
  try {
    return fs.NativeOrThrow(text);
  } catch (const EInOutError&) {
    return {};
  }
}

std::string CanonicalOf(const std::string& native) {
  std::error_code ec;
  const auto p = std::filesystem::canonical(native, ec);
  return ec ? native : p.string();
}

// The fingerprints of every volume of store, by its first record: its PRIME entry, the text
// positions of the sheet records of its chain, and where the chain ended. Reads the chain's
// records only, without making sheets of them. False when the HDR file cannot be opened.
bool VolumePrints(TFileCluster& store, std::vector<int64_t>& prints, std::vector<std::string>& damage) {
  DosFs& fs = store.Context().fs;
  FileModeScope readOnly(fs, FileMode::ReadOnlyShared);
  if (!store.OpenHdr()) return false;
  const TVolumeList& volumes = store.VolumeList();
  prints.assign(volumes.Count(), 0);
  damage.assign(volumes.Count(), std::string());
  try {
    for (size_t i = 0; i < volumes.Count(); ++i) {
      const PrimeObject& v = *volumes.Object(i);
      Fingerprint f;
      f.Add(v.Entry.bytes.data(), v.Entry.bytes.size());
      TChainWalker walker(store, v.Entry.FirstRecord());
      HdrRecord r;
      int32_t n = -1;
      bool first = true;
      while (walker.Next(r, n)) {
        if (first && r.Type() != kVolumeRecordType) damage[i] = "Bad PRIME file entry. Can't find Volume record";
        first = false;
        if (r.Type() != kSheetRecordType) continue;
        const SheetBody b = SheetBody::FromRecord(r);
        f.Add(n);
        f.Add(b.TextPos());
        f.Add(b.BlockIndex());
        f.Add(b.RevNo());
      }
      f.Add(walker.LastRecord());
      f.Add(walker.Damaged());
      prints[i] = static_cast<int64_t>(f.h);
      if (damage[i].empty() && walker.Damaged()) damage[i] = walker.Damage();
      if (damage[i].empty() && !first && !walker.EndedByEndRecord()) damage[i] = kChainWithoutEnd;
    }
  } catch (const EInOutError&) {
    store.CloseHdr();
    return false;
  }
  store.CloseHdr();
  return true;
}

}  // namespace

struct TSearchIndex::Statements {
  explicit Statements(sqlite3* db)
      : getMeta(db, "SELECT value FROM meta WHERE key = ?1"),
        setMeta(db, "INSERT OR REPLACE INTO meta(key, value) VALUES (?1, ?2)"),
        getVolumes(db, "SELECT first, fingerprint FROM volumes"),
        setVolume(db, "INSERT OR REPLACE INTO volumes(first, fingerprint, damage) VALUES (?1, ?2, ?3)"),
        getDamage(db, "SELECT first, damage FROM volumes WHERE damage <> ''"),
        dropVolume(db, "DELETE FROM volumes WHERE first = ?1"),
        countSheets(db, "SELECT count(*) FROM sheets WHERE volume = ?1"),
        dropSheets(db, "DELETE FROM sheets WHERE volume = ?1"),
        addSheet(db, "INSERT INTO sheets(volume, position) VALUES (?1, ?2)"),
        addWords(db, "INSERT INTO words(rowid, text) VALUES (?1, ?2)"),
        liveRows(db, "SELECT count(*) FROM sheets"),
        match(db,
              "SELECT s.volume, s.position FROM words JOIN sheets AS s ON s.id = words.rowid "
              "WHERE words MATCH ?1") {}
  Stmt getMeta, setMeta, getVolumes, setVolume, getDamage, dropVolume, countSheets, dropSheets, addSheet, addWords,
      liveRows, match;
};

std::string TSearchIndex::DefaultPathFor(const std::string& nativePrimePath) {
  std::string base = SettingOr("XDG_CACHE_HOME", "");
  if (base.empty() || base.front() != '/') {
    const std::string home = SettingOr("HOME", "");
    if (home.empty()) return {};
    base = home + "/.cache";
  }
  const std::filesystem::path dir = std::filesystem::path(base) / "winkorva";
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  if (!std::filesystem::is_directory(dir, ec)) return {};
  // The name: the store directory's last name (letters and digits only) and a hash of the whole
  // canonical path, so two stores never share a file and the name is one safe path component.
  const std::string canonical = CanonicalOf(nativePrimePath);
  Fingerprint f;
  f.Add(canonical.data(), canonical.size());
  std::string label;
  for (char c : std::filesystem::path(canonical).parent_path().filename().string())
    if (std::isalnum(static_cast<unsigned char>(c)) && label.size() < 24) label += c;
  char hex[17];
  std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(f.h));
  return (dir / ((label.empty() ? "store" : label) + "-" + hex + ".words")).string();
}

std::string TSearchIndex::WordText(const std::vector<std::string>& lines) {
  std::string out;
  size_t n = 0;
  for (const auto& l : lines) n += l.size() + 1;
  out.reserve(n);
  for (const auto& l : lines) {
    for (char c : l) out += IsWordChar(c) ? c : ' ';
    out += ' ';
  }
  return out;
}

TSearchIndex::TSearchIndex(std::string path) : path_(std::move(path)) {}

TSearchIndex::~TSearchIndex() { CloseFile(); }

void TSearchIndex::CloseFile() {
  stmts_.reset();
  if (db_) sqlite3_close(db_);
  db_ = nullptr;
}

// Removes the file (and SQLite's files beside it).
void TSearchIndex::Reset() {
  CloseFile();
  std::error_code ec;
  for (const char* suffix : {"", "-wal", "-shm", "-journal"}) std::filesystem::remove(path_ + suffix, ec);
}

bool TSearchIndex::OpenFile() {
  if (db_) return true;
  const int rc = sqlite3_open_v2(path_.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOFOLLOW,
                                 nullptr);
  if (rc != SQLITE_OK) {
    ESql e{rc, db_ ? sqlite3_errmsg(db_) : "cannot open"};
    CloseFile();
    throw e;
  }
  sqlite3_busy_timeout(db_, 5000);
  // A cache: a crash may lose the last volumes indexed, never the file's consistency.
  Exec(db_, "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL;");
  Exec(db_,
       "CREATE TABLE IF NOT EXISTS meta(key TEXT PRIMARY KEY, value TEXT);"
       "CREATE TABLE IF NOT EXISTS volumes(first INTEGER PRIMARY KEY, fingerprint INTEGER, damage TEXT);"
       "CREATE TABLE IF NOT EXISTS sheets(id INTEGER PRIMARY KEY, volume INTEGER, position INTEGER);"
       "CREATE INDEX IF NOT EXISTS sheets_volume ON sheets(volume);"
       "CREATE VIRTUAL TABLE IF NOT EXISTS words USING fts5(text, content='', tokenize='ascii');");
  stmts_ = std::make_unique<Statements>(db_);
  return true;
}

bool TSearchIndex::Update(TFileCluster& store, const Progress& progress) {
  why_.clear();
  volumesIndexed_ = 0;
  rebuilt_ = false;
  if (path_.empty()) {
    why_ = "no cache directory for the index";
    return false;
  }
  // A damaged or foreign file is built again once; failing again, the search goes without it.
  for (int attempt = 0; attempt < 2; ++attempt) {
    try {
      return UpdateOnce(store, progress);
    } catch (const ESql& e) {
      why_ = path_ + ": " + e.text;
      if (db_) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
      CloseFile();
      if (!IsDamage(e.code)) return false;  // not writable, full, an I/O error: no index
      Reset();
      rebuilt_ = true;
    }
  }
  return false;
}

bool TSearchIndex::UpdateOnce(TFileCluster& store, const Progress& progress) {
  OpenFile();
  Statements& s = *stmts_;
  DosFs& fs = store.Context().fs;
  const std::string primeNative = NativeOf(fs, store.PrimePath());
  const std::string storeName = CanonicalOf(primeNative);
  // The stamps are taken before the volumes are looked at: a writer that changes the store
  // meanwhile changes them again, and the next search looks again.
  const std::string stamps = FileStamp(primeNative) + " " + FileStamp(NativeOf(fs, store.HdrPath())) + " " +
                             FileStamp(NativeOf(fs, store.DbfPath()));
  auto meta = [&](const char* key) {
    s.getMeta.Bind(1, std::string(key));
    std::string v = s.getMeta.Step() ? s.getMeta.Text(0) : std::string("\x01");
    s.getMeta.Reset();
    return v;
  };
  if (meta("format") != kFormat || meta("store") != storeName) {
    // Not an index of this store in this layout: start from nothing.
    const bool empty = meta("format") == "\x01";
    if (!empty) throw ESql{SQLITE_SCHEMA, "an index of another store or layout"};
    Exec(db_, "BEGIN");
    s.setMeta.Bind(1, std::string("format")).Bind(2, std::string(kFormat)).Run();
    s.setMeta.Bind(1, std::string("store")).Bind(2, storeName).Run();
    Exec(db_, "COMMIT");
    rebuilt_ = true;
  }
  if (meta("stamps") == stamps) {
    LoadDamage();
    return true;
  }

  // Which volumes changed: every volume's fingerprint again.
  std::map<int64_t, int64_t> known;
  while (s.getVolumes.Step()) known[s.getVolumes.Int(0)] = s.getVolumes.Int(1);
  s.getVolumes.Reset();
  std::set<int64_t> present;
  int64_t dead = std::atoll(meta("dead").c_str());
  const TVolumeList& volumes = store.VolumeList();
  std::vector<int64_t> prints;
  std::vector<std::string> chainDamage;
  if (!VolumePrints(store, prints, chainDamage)) {
    why_ = store.FileFault().empty() ? "the store's HDR file cannot be read" : store.FileFault();
    return false;
  }
  const int keepIndex = store.CurrentIndex();
  Prompter& prompter = store.Context().prompter;
  std::vector<std::string> lines;
  // Volumes are indexed in transactions of some thousands of sheets, not one each: every commit
  // writes the word table's new segment and the WAL frames for it, which made a small update
  // cost as much in commits as in indexing. The last transaction also takes the new stamps, so
  // an update of a few volumes commits once. A crash loses at most the volumes of the open
  // transaction; their old fingerprints make the next search index them again.
  constexpr size_t kSheetsPerTransaction = 20000;
  bool inTransaction = false;
  size_t sheetsPending = 0;
  size_t sheetsIndexed = 0;
  for (size_t i = 0; i < volumes.Count(); ++i) {
    if (progress) progress(i, volumes.Count());
    const auto& volume = volumes.Object(i);
    const int64_t first = volume->Entry.FirstRecord();
    const int64_t print = prints[i];
    present.insert(first);
    auto k = known.find(first);
    if (k != known.end() && k->second == print) continue;

    store.SetCurrentIndex(static_cast<int>(i));
    THdrList list(volume, EverySheet());
    list.Load();
    std::vector<SheetPtr> sheets = list.Sheets();
    std::sort(sheets.begin(), sheets.end(), [](const SheetPtr& a, const SheetPtr& b) {
      return std::pair(a->Body.TextPos(), a->Body.BlockIndex()) < std::pair(b->Body.TextPos(), b->Body.BlockIndex());
    });
    if (!inTransaction) {
      Exec(db_, "BEGIN");
      inTransaction = true;
    }
    s.countSheets.Bind(1, first);
    if (s.countSheets.Step()) dead += s.countSheets.Int(0);
    s.countSheets.Reset();
    s.dropSheets.Bind(1, first).Run();
    TDataBuffer* reader = sheets.empty() ? nullptr : list.DataBuffer();
    // The damage met, kept with the volume so that a search through the index names it as a
    // search reading every sheet would.
    std::string damage = chainDamage[i];
    auto unreadable = [&](const SheetPtr& sh, const std::string& why) {
      NoteUnreadableSheet(store, *volume, sh->Body, sh->Position, why);
      if (!damage.empty()) damage += '\n';
      damage += UnreadableSheet(sh->Body, sh->Position, why);
    };
    for (const SheetPtr& sh : sheets) {
      if (!reader || !reader->IsOpen()) break;
      try {
        if (!sh->ReadText(lines, reader, prompter)) {
          unreadable(sh, "File seek failed for this sheet");
          continue;
        }
      } catch (const EKorvaError& e) {
        unreadable(sh, e.what());  // text that cannot be read holds no word for either search
        continue;
      } catch (const EInOutError& e) {
        unreadable(sh, e.what());
        continue;
      }
      SearchLinesOf(lines, sh->Body.RevNo() > 0);
      s.addSheet.Bind(1, first).Bind(2, sh->Position).Run();
      s.addWords.Bind(1, sqlite3_last_insert_rowid(db_)).Bind(2, WordText(lines)).Run();
    }
    s.setVolume.Bind(1, first).Bind(2, print).Bind(3, damage).Run();
    ++volumesIndexed_;
    sheetsPending += sheets.size();
    sheetsIndexed += sheets.size();
    if (sheetsPending >= kSheetsPerTransaction) {
      Exec(db_, "COMMIT");
      inTransaction = false;
      sheetsPending = 0;
    }
  }
  store.SetCurrentIndex(keepIndex);

  if (!inTransaction) Exec(db_, "BEGIN");
  for (const auto& [first, print] : known) {
    if (present.count(first)) continue;
    s.countSheets.Bind(1, first);
    if (s.countSheets.Step()) dead += s.countSheets.Int(0);
    s.countSheets.Reset();
    s.dropSheets.Bind(1, first).Run();
    s.dropVolume.Bind(1, first).Run();
  }
  s.setMeta.Bind(1, std::string("dead")).Bind(2, std::to_string(dead)).Run();
  s.setMeta.Bind(1, std::string("stamps")).Bind(2, stamps).Run();
  Exec(db_, "COMMIT");
  // A transaction of thousands of sheets leaves a WAL file as large as itself: its pages go into
  // the index file now, and the WAL file is emptied, so that the cache holds the index once. A
  // small update leaves the WAL file small, and SQLite's own checkpoints see to it.
  if (sheetsIndexed >= kSheetsPerTransaction / 4) Exec(db_, "PRAGMA wal_checkpoint(TRUNCATE)");
  if (progress) progress(volumes.Count(), volumes.Count());

  // Rows left behind by volumes indexed anew: when they outnumber the live rows, build afresh.
  int64_t live = 0;
  if (s.liveRows.Step()) live = s.liveRows.Int(0);
  s.liveRows.Reset();
  if (dead > live && dead > 1000) {
    Reset();
    const bool ok = UpdateOnce(store, progress);
    rebuilt_ = true;
    return ok;
  }
  LoadDamage();
  return true;
}

void TSearchIndex::LoadDamage() {
  damage_.clear();
  Stmt& d = stmts_->getDamage;
  while (d.Step()) damage_[static_cast<int32_t>(d.Int(0))] = d.Text(1);
  d.Reset();
}

std::optional<std::map<int32_t, std::vector<int32_t>>> TSearchIndex::Candidates(const TSearchPhrase& phrase) {
  std::map<int32_t, std::vector<int32_t>> out;
  if (!stmts_) return std::nullopt;
  // The terms follow one another in the text with nothing but other characters between them, so
  // they form one FTS5 phrase. Each term is letters and digits only, quoted as an FTS5 string;
  // the query is one bound value.
  std::string query;
  for (const auto& t : phrase.Terms()) {
    if (!query.empty()) query += " + ";
    query += "\"" + t.text + "\"" + (t.prefix ? "*" : "");
  }
  Stmt& m = stmts_->match;
  try {
    m.Bind(1, query);
    while (m.Step()) out[static_cast<int32_t>(m.Int(0))].push_back(static_cast<int32_t>(m.Int(1)));
    m.Reset();
  } catch (const ESql& e) {
    // Damaged since it was brought up to date: not believed; the next Update builds it again.
    why_ = path_ + ": " + e.text;
    Reset();
    return std::nullopt;
  }
  for (auto& [v, positions] : out) std::sort(positions.begin(), positions.end());
  return out;
}

}  // namespace korva
