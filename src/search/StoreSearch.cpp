#include "search/StoreSearch.h"

#include <algorithm>
#include <array>
#include <map>
#include <numeric>
#include <optional>

#include "platform/Errors.h"
#include "platform/ScopeExit.h"
#include "platform/Services.h"
#include "search/SearchIndex.h"
#include "store/ChunkExploder.h"
#include "store/Cluster.h"
#include "platform/DosFs.h"
#include "store/Fields.h"
#include "store/Headers.h"
#include "store/Searcher.h"
#include "store/TextReader.h"

namespace korva {

namespace {

// Workers that explode chunks ahead of the search reading them, at most; and the chunks below
// which a search goes without them.
constexpr int kExplodeWorkers = 4;
constexpr size_t kChunksBeforeWorkers = 8;

std::string NativeOf(DosFs& fs, const std::string& text) {
  try {
    return fs.NativeOrThrow(text);
  } catch (const EInOutError&) {
    return {};
  }
}

// The words of the phrase a sheet must hold somewhere (the empty ones hold anywhere).
std::vector<TFoldedWord> WordsOf(const TSearchPhrase& phrase) {
  std::vector<TFoldedWord> out;
  for (const std::string& w : phrase.Words)
    if (!w.empty()) out.emplace_back(w);
  return out;
}

// What MayHold learnt of the compressed chunk in the reader's window: every line of a sheet of
// the chunk lies in its exploded bytes, so a word those bytes lack is in none of its sheets.
struct ChunkLook {
  int64_t chunk = -1;    // the chunk's offset in the file, -1: none looked at
  bool mayHold = true;   // its bytes hold every word
};

// Whether the sheet's text may hold the phrase: every word of it occurs in some line, whatever
// the case of its a-z (a word is always matched inside one line). A quick look at the stored
// lines that lets most sheets go without being read into lines. Answers true when the text
// cannot be looked at, so that reading it reports why.
//
// views, when given, receives the sheet's lines up to its end line (not included) as views into
// the reader's window, and *viewed says whether they are the whole sheet as ReadText would read
// it (compressed kind, every line in the window, the end line met); when not, read the sheet.
bool MayHold(TDataBuffer& reader, const SheetBody& body, const std::vector<TFoldedWord>& words,
             std::vector<const TFoldedWord*>& missing, ChunkLook& look,
             std::vector<std::string_view>* views = nullptr, bool* viewed = nullptr) {
  if (viewed) *viewed = false;
  const std::string_view superseding = "SUPERSEDING: ";
  const bool revision = body.RevNo() > 0;
  missing.clear();
  for (const TFoldedWord& w : words)
    if (!(revision && superseding.find(w.word) != std::string_view::npos)) missing.push_back(&w);
  if (missing.empty()) return true;
  const uint8_t* first = reader.GetSheet(body.TextPos(), body.BlockIndex());
  if (!first) return true;
  auto lookIn = [&missing](std::string_view text) {
    for (size_t k = 0; k < missing.size();) {
      if (missing[k]->In(text)) {
        missing[k] = missing.back();
        missing.pop_back();
      } else {
        ++k;
      }
    }
    return missing.empty();
  };
  if (!reader.Compressed()) {
    for (size_t n = 0; n < size_t(255) * kBlockSize; ++n) {  // as many lines as ReadText reads
      const std::string_view line = reader.ReadLineView();
      if (line == kSheetEndLine) break;
      if (lookIn(line)) return true;
    }
    return false;
  }
  // The compressed kind: the window holds the whole chunk, its blocks one after another from
  // block 0, and the sheet's lines never leave it.
  const char* window = reinterpret_cast<const char*>(first - size_t(reader.CurrentBlock()) * kBlockSize);
  const char* windowEnd = window + size_t(reader.LastIndex() + 1) * kBlockSize;
  if (look.chunk != reader.FirstBlock()) {
    // A word the chunk's bytes lack is in none of its sheets. Only the words the "Superseding: "
    // of a revision cannot give count: the look holds for every sheet of the chunk.
    const std::string_view bytes(window, size_t(windowEnd - window));
    look.chunk = reader.FirstBlock();
    look.mayHold = true;
    for (const TFoldedWord& w : words)
      if (superseding.find(w.word) == std::string_view::npos) look.mayHold = look.mayHold && w.In(bytes);
  }
  if (!look.mayHold) return false;
  // The lines are stepped over to find the stretch of the window they lie in; the words are then
  // looked for in that stretch at once (the length bytes between the lines hold no word that
  // matters: at worst they let a sheet through to be read).
  const char* from = nullptr;
  const char* to = nullptr;
  bool whole = true;  // every line lies in the window
  bool ended = false;
  if (views) views->clear();
  for (size_t n = 0; n < size_t(255) * kBlockSize; ++n) {  // as many lines as ReadText reads
    const std::string_view line = reader.ReadLineView();
    if (line == kSheetEndLine) {
      ended = true;
      break;
    }
    if (line.data() >= window && line.data() + line.size() <= windowEnd) {
      if (!from || line.data() < from) from = line.data();
      if (!to || line.data() + line.size() > to) to = line.data() + line.size();
      if (views) views->push_back(line);
    } else {
      whole = false;
      if (lookIn(line)) return true;
    }
  }
  const bool may = from && lookIn(std::string_view(from, size_t(to - from)));
  if (viewed) *viewed = may && whole && ended;
  return may;
}

// The lines a search looks at, and the title, from the views of a whole sheet's lines (the end
// line left out), as ReadText and SearchLinesOf make them of the lines read: the title
// title-cased ("Title Page" when empty), the empty lines at the end dropped, and on a revision
// "Superseding: " before the first line (kept in superseding). False when the sheet has no line
// but its end line.
bool SearchViewsOf(std::vector<std::string_view>& views, bool revision, std::string& title,
                   std::string& superseding) {
  if (views.empty()) return false;
  title = views.front().empty() ? std::string(kTitlePage) : TitleCase(views.front());
  views.erase(views.begin());
  while (!views.empty() && views.back().empty()) views.pop_back();
  if (revision && !views.empty()) {
    superseding = kSupersedingPrefix + std::string(views.front());
    views.front() = superseding;
  }
  return true;
}

}  // namespace

TStoreSearch::TStoreSearch(TFileCluster& store, const SheetSelection& selection)
    : store_(store), selection_(selection) {}

std::vector<int> TStoreSearch::Scope() const {
  if (!volumes_.empty()) return volumes_;
  std::vector<int> all(store_.VolumeList().Count());
  std::iota(all.begin(), all.end(), 0);
  return all;
}

void TStoreSearch::SearchVolume(int i, const TSearchPhrase& phrase, const std::vector<int32_t>* only,
                                std::vector<TStoreHit>& hits) {
  const TVolumeList& volumes = store_.VolumeList();
  if (i < 0 || static_cast<size_t>(i) >= volumes.Count()) return;
  const auto& volume = volumes.Object(static_cast<size_t>(i));
  store_.SetCurrentIndex(i);
  THdrList list(volume, selection_);
  list.Load();
  const std::vector<SheetPtr> listed = list.Sheets();
  // The sheets in the order their text is stored, so that each chunk is exploded once; the hits
  // go back into list order afterwards.
  std::vector<size_t> order;
  for (size_t k = 0; k < listed.size(); ++k)
    if (!only || std::binary_search(only->begin(), only->end(), listed[k]->Position)) order.push_back(k);
  if (order.empty()) return;
  std::sort(order.begin(), order.end(), [&](size_t a, size_t b) {
    const SheetBody& x = listed[a]->Body;
    const SheetBody& y = listed[b]->Body;
    return std::pair(x.TextPos(), x.BlockIndex()) < std::pair(y.TextPos(), y.BlockIndex());
  });
  TDataBuffer* reader = list.DataBuffer();
  if (!reader || !reader->IsOpen()) return;
  Prompter& prompter = store_.Context().prompter;
  const std::string volumeLine = volumes.Line(static_cast<size_t>(i));
  std::vector<std::pair<size_t, TStoreHit>> found;
  std::vector<std::string> lines;
  const std::vector<TFoldedWord> words = WordsOf(phrase);
  std::vector<const TFoldedWord*> missing;  // MayHold's, its storage reused
  ChunkLook look;
  for (size_t k : order) {
    const SheetPtr& sheet = listed[k];
    try {
      if (!MayHold(*reader, sheet->Body, words, missing, look)) continue;
      if (!sheet->ReadText(lines, reader, prompter)) continue;
    } catch (const EKorvaError& e) {
      NoteUnreadableSheet(store_, *volume, sheet->Body, sheet->Position, e.what());
      continue;
    } catch (const EInOutError& e) {
      NoteUnreadableSheet(store_, *volume, sheet->Body, sheet->Position, e.what());
      continue;
    }
    if (lines.empty()) continue;
    const std::string title = lines.front();
    SearchLinesOf(lines, sheet->Body.RevNo() > 0);
    for (int at : TSearchPage::MatchingLines(lines, phrase))
      found.push_back({k, TStoreHit{i, volumeLine, sheet, title, at + 2, lines[static_cast<size_t>(at)]}});
  }
  std::stable_sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  for (auto& f : found) hits.push_back(std::move(f.second));
}

// The sheet records of volume i's chain that pass the selection's sheet test, read without
// making a header list (most volumes hold no hit, and their header lists are never made), and
// the damage met on the way, as the header list names it; a volume whose entry points at no
// volume record lists nothing. REQUIRES: the HDR file open.
TStoreSearch::Chain TStoreSearch::ChainOf(int i) {
  Chain chain;
  const auto& volume = store_.VolumeList().Object(static_cast<size_t>(i));
  try {
    TChainWalker walker(store_, volume->Entry.FirstRecord());
    HdrRecord r;
    int32_t n = -1;
    bool first = true;
    while (walker.Next(r, n)) {
      if (first && r.Type() != kVolumeRecordType) {
        chain.damage.push_back("Bad PRIME file entry. Can't find Volume record");
        chain.records.clear();
        break;
      }
      first = false;
      if (r.Type() != kSheetRecordType) continue;
      SheetBody body = SheetBody::FromRecord(r);
      if (selection_.SheetTest(body)) chain.records.emplace_back(n, body);
    }
    if (walker.Damaged())
      chain.damage.push_back(walker.Damage());
    else if (!first && !walker.EndedByEndRecord())
      chain.damage.push_back(kChainWithoutEnd);
  } catch (const EInOutError& e) {
    chain.damage.push_back(e.what());
  }
  // Text order, so that each chunk is exploded once.
  std::sort(chain.records.begin(), chain.records.end(), [](const auto& a, const auto& b) {
    return std::pair(a.second.TextPos(), a.second.BlockIndex()) < std::pair(b.second.TextPos(), b.second.BlockIndex());
  });
  return chain;
}

void TStoreSearch::StreamVolume(int i, const TSearchPhrase& phrase, Chain& chain, std::vector<TStoreHit>& hits) {
  const TVolumeList& volumes = store_.VolumeList();
  if (i < 0 || static_cast<size_t>(i) >= volumes.Count()) return;
  const auto& volume = volumes.Object(static_cast<size_t>(i));
  store_.SetCurrentIndex(i);
  for (const std::string& d : chain.damage) store_.NoteDamage(*volume, d);
  const auto& records = chain.records;
  if (records.empty()) return;
  TDataBuffer* reader = store_.DataBuffer();
  if (!reader || !reader->IsOpen()) return;
  Prompter& prompter = store_.Context().prompter;
  struct Found {
    std::string title;
    std::vector<std::pair<int, std::string>> lines;  // viewer line index, the line
  };
  std::map<int32_t, Found> found;
  const std::vector<TFoldedWord> words = WordsOf(phrase);
  std::vector<const TFoldedWord*> missing;
  ChunkLook look;
  std::vector<std::string> lines;
  std::vector<std::string_view> views;
  std::string superseding;
  for (const auto& [n, body] : records) {
    try {
      bool viewed = false;
      if (!MayHold(*reader, body, words, missing, look, &views, &viewed)) continue;
      if (viewed) {
        // The sheet's lines are in the window already: matched where they lie, copied only
        // when they hold a hit.
        std::string title;
        if (!SearchViewsOf(views, body.RevNo() > 0, title, superseding)) continue;
        const std::vector<int> at = TSearchPage::MatchingLines(views, phrase);
        if (at.empty()) continue;
        Found& f = found[n];
        f.title = std::move(title);
        for (int k : at) f.lines.emplace_back(k, std::string(views[static_cast<size_t>(k)]));
        continue;
      }
      if (!TSheet::Create(body, n, volume)->ReadText(lines, reader, prompter)) continue;
    } catch (const EKorvaError& e) {
      // A chunk that does not explode: its sheets hold nothing to find, and that is damage met.
      NoteUnreadableSheet(store_, *volume, body, n, e.what());
      continue;
    } catch (const EInOutError& e) {
      NoteUnreadableSheet(store_, *volume, body, n, e.what());
      continue;
    }
    if (lines.empty()) continue;
    std::string title = lines.front();
    SearchLinesOf(lines, body.RevNo() > 0);
    const std::vector<int> at = TSearchPage::MatchingLines(lines, phrase);
    if (at.empty()) continue;
    Found& f = found[n];
    f.title = std::move(title);
    for (int k : at) f.lines.emplace_back(k, lines[static_cast<size_t>(k)]);
  }
  if (found.empty()) return;
  // Which of them the volume's sheet list holds, and in which order: its header list.
  THdrList list(volume, selection_);
  list.Load();
  const std::string volumeLine = volumes.Line(static_cast<size_t>(i));
  for (const SheetPtr& sheet : list.Sheets()) {
    const auto f = found.find(sheet->Position);
    if (f == found.end()) continue;
    for (const auto& [k, text] : f->second.lines)
      hits.push_back(TStoreHit{i, volumeLine, sheet, f->second.title, k + 2, text});
  }
}

std::vector<TStoreHit> TStoreSearch::Stream(const std::string& phrase) {
  usedIndex_ = false;
  stopped_ = false;
  std::vector<TStoreHit> hits;
  const TSearchPhrase words(phrase);
  if (words.Words.empty()) return hits;
  const int keep = store_.CurrentIndex();
  const std::vector<int> scope = Scope();
  const TVolumeList& volumes = store_.VolumeList();
  // Every chain first, with the HDR file open once; a volume whose sheets the selection cannot
  // test (a packed date it cannot read) cannot be listed, so it has no hits.
  std::vector<std::optional<Chain>> chains(scope.size());
  {
    FileModeScope readOnly(store_.Context().fs, FileMode::ReadOnlyShared);
    if (store_.OpenHdr()) {
      ScopeExit close([this] { store_.CloseHdr(); });
      for (size_t n = 0; n < scope.size(); ++n) {
        if (scope[n] < 0 || static_cast<size_t>(scope[n]) >= volumes.Count()) continue;
        try {
          chains[n] = ChainOf(scope[n]);
        } catch (const EConvertError&) {
        }
      }
    }
  }
  // The chunks in the order the volumes' sheets ask for them, exploded ahead on worker threads
  // while the sheets of the chunks before are searched here.
  std::unique_ptr<ChunkExploder> exploder;
  const int workers = std::min(kExplodeWorkers, store_.WorkerThreadCount());
  if (store_.Compressed() && workers > 1) {
    std::vector<int64_t> offsets;
    for (const auto& chain : chains) {
      if (!chain) continue;
      const size_t from = offsets.size();
      for (const auto& [n, body] : chain->records)
        if (offsets.size() == from || offsets.back() != body.TextPos()) offsets.push_back(body.TextPos());
    }
    const std::string native = NativeOf(store_.Context().fs, store_.DbfPath());
    if (offsets.size() >= kChunksBeforeWorkers && !native.empty())
      exploder = std::make_unique<ChunkExploder>(native, std::move(offsets), workers);
  }
  store_.SetExplodedChunks(exploder.get());
  ScopeExit forget([this] { store_.SetExplodedChunks(nullptr); });
  for (size_t n = 0; n < scope.size(); ++n) {
    try {
      if (chains[n]) StreamVolume(scope[n], words, *chains[n], hits);
    } catch (const EConvertError&) {
      // A packed date the selection cannot read: the volume cannot be listed, so it has no hits.
    }
    if (progress_ && progress_(n + 1, scope.size())) {
      stopped_ = true;
      break;
    }
  }
  store_.SetCurrentIndex(keep);
  return hits;
}

std::vector<TStoreHit> TStoreSearch::Indexed(const std::string& phrase, TSearchIndex& index) {
  const TSearchPhrase words(phrase);
  usedIndex_ = false;
  stopped_ = false;
  if (words.Words.empty()) return {};
  if (words.Terms().empty()) return Stream(phrase);
  const int keep = store_.CurrentIndex();
  indexing_ = true;
  bool current = false;
  {
    ScopeExit done([this] { indexing_ = false; });
    current = index.Update(store_, [this](size_t done, size_t total) {
      if (progress_) progress_(done, total);
    });
  }
  store_.SetCurrentIndex(keep);
  if (!current) return Stream(phrase);
  const auto candidates = index.Candidates(words);
  if (!candidates) return Stream(phrase);
  usedIndex_ = true;
  std::vector<TStoreHit> hits;
  const TVolumeList& volumes = store_.VolumeList();
  for (int i : Scope()) {
    if (i < 0 || static_cast<size_t>(i) >= volumes.Count()) continue;
    // The damage met when the volume was indexed is named as reading it now would name it.
    if (const auto d = index.Damage().find(volumes.Object(static_cast<size_t>(i))->Entry.FirstRecord());
        d != index.Damage().end()) {
      size_t from = 0;
      while (from <= d->second.size()) {
        const size_t to = std::min(d->second.find('\n', from), d->second.size());
        if (to > from) store_.NoteDamage(*volumes.Object(static_cast<size_t>(i)), d->second.substr(from, to - from));
        from = to + 1;
      }
    }
    const auto c = candidates->find(volumes.Object(static_cast<size_t>(i))->Entry.FirstRecord());
    if (c == candidates->end()) continue;
    try {
      SearchVolume(i, words, &c->second, hits);
    } catch (const EConvertError&) {
      // A packed date the selection cannot read: the volume cannot be listed, so it has no hits.
    }
  }
  store_.SetCurrentIndex(keep);
  return hits;
}

std::string UnreadableSheet(const SheetBody& body, int32_t n, const std::string& why) {
  return "sheet " + TrimBoth(body.SheetNo()) + " revision " + std::to_string(body.RevNo()) + " (HDR record " +
         std::to_string(n) + "): its text cannot be read: " + why;
}

void NoteUnreadableSheet(TFileCluster& store, const PrimeObject& volume, const SheetBody& body, int32_t n,
                         const std::string& why) {
  store.NoteDamage(volume, UnreadableSheet(body, n, why));
}

std::string HitLine(const TStoreHit& hit) {
  return hit.volumeLine + "\t" + hit.title + "\t" + std::to_string(hit.line) + "\t" + hit.text;
}

}  // namespace korva
