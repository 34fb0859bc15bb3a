#include "search/StoreSearch.h"

#include <algorithm>
#include <numeric>

#include "platform/Errors.h"
#include "platform/Services.h"
#include "search/SearchIndex.h"
#include "store/Cluster.h"
#include "store/Headers.h"
#include "store/Searcher.h"
#include "store/TextReader.h"

namespace korva {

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
  for (size_t k : order) {
    const SheetPtr& sheet = listed[k];
    try {
      if (!sheet->ReadText(lines, reader, prompter)) continue;
    } catch (const EKorvaError&) {
      continue;  // a chunk that does not explode: its sheets hold nothing to find
    } catch (const EInOutError&) {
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

std::vector<TStoreHit> TStoreSearch::Stream(const std::string& phrase) {
  usedIndex_ = false;
  stopped_ = false;
  std::vector<TStoreHit> hits;
  const TSearchPhrase words(phrase);
  if (words.Words.empty()) return hits;
  const int keep = store_.CurrentIndex();
  const std::vector<int> scope = Scope();
  for (size_t n = 0; n < scope.size(); ++n) {
    SearchVolume(scope[n], words, nullptr, hits);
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
  const bool current = index.Update(store_, [this](size_t done, size_t total) {
    if (progress_) progress_(done, total);
  });
  store_.SetCurrentIndex(keep);
  if (!current) return Stream(phrase);
  const auto candidates = index.Candidates(words);
  if (!candidates) return Stream(phrase);
  usedIndex_ = true;
  std::vector<TStoreHit> hits;
  const TVolumeList& volumes = store_.VolumeList();
  for (int i : Scope()) {
    if (i < 0 || static_cast<size_t>(i) >= volumes.Count()) continue;
    const auto c = candidates->find(volumes.Object(static_cast<size_t>(i))->Entry.FirstRecord());
    if (c == candidates->end()) continue;
    SearchVolume(i, words, &c->second, hits);
  }
  store_.SetCurrentIndex(keep);
  return hits;
}

std::string HitLine(const TStoreHit& hit) {
  return hit.volumeLine + "\t" + hit.title + "\t" + std::to_string(hit.line) + "\t" + hit.text;
}

}  // namespace korva
