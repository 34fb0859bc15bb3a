/*
 * Searches through a second TFileCluster opened on the FROM store's files, and sends a
 * double-clicked hit to the viewer. Each stage sets status_ and calls Changed(), so the host can
 * show progress while the search is still on the stack. Window messages run inside the progress
 * callback, which is where Stop or another Find can arrive.
 */
#include "search/Findstore.h"

#include "desk/AppContext.h"
#include "desk/ShellState.h"
#include "platform/DosFs.h"
#include "platform/Errors.h"
#include "platform/Prompter.h"
#include "search/SearchIndex.h"
#include "store/Cluster.h"

namespace korva {

TFindInStore::TFindInStore(Desk& desk) : desk_(desk) {}

TFindInStore::~TFindInStore() = default;

void TFindInStore::FindBtnClick(const std::string& phrase) {
  // Pumped messages can bring a second click in the middle of a search; it must not clear hits_ or
  // replace store_ under the first.
  if (running_) return;
  AppContext& ctx = desk_.Context();
  TFileCluster* from = ctx.shell.FromStore.get();
  hits_.clear();
  store_ = nullptr;
  if (!from) {
    status_ = kNoStore;
    Changed();
    return;
  }
  // The search reads the FROM store's files through a store of its own: while it lets window
  // messages run, the desktop may close or replace its FROM store.
  auto own = std::make_unique<TFileCluster>(ctx, from->Compressed());
  own->SetGuruLines(from->GuruLines());
  if (!own->Open(from->PrimePath(), false)) {
    status_ = kNoStore;
    Changed();
    return;
  }
  // The vector may move its pointers as it grows, but the stores stay where they are, so store_
  // and older hits remain valid.
  stores_.push_back(std::move(own));
  TFileCluster* store = store_ = stores_.back().get();
  running_ = true;
  stop_ = false;
  status_ = "Searching...";
  Changed();
  ctx.prompter.busy(true);

  TStoreSearch search(*store, ctx.criteria);
  std::vector<int> scope;
  if (VolumeWindow* volumes = desk_.FromDisplay())
    for (const auto& v : volumes->MarkedVolumes()) {
      // Marked volumes belong to the desktop's store, so each is looked up in the search's own
      // list; one not found there is left out.
      const int i = store->VolumeList().IndexOfVolume(*v);
      if (i >= 0) scope.push_back(i);
    }
  search.SetVolumes(scope);
  search.SetProgress([&](size_t done, size_t total) {
    status_ = (search.Indexing() ? "Bringing the word index up to date: " : "Reading the sheets: ") +
              std::to_string(done) +
              " of " + std::to_string(total) + " volumes";
    Changed();
    ctx.prompter.pump();
    return stop_ || desk_.Quitting();
  });
  std::string path = indexPath_;
  if (path.empty()) {
    try {
      path = TSearchIndex::DefaultPathFor(ctx.fs.NativeOrThrow(store->PrimePath()));
    } catch (const EInOutError&) {
    }
  }
  TSearchIndex index(path);
  try {
    hits_ = search.Indexed(phrase, index);
  } catch (const EAbort&) {
    hits_.clear();
  }
  ctx.prompter.busy(false);
  running_ = false;
  if (search.Stopped())
    status_ = "Stopped: " + std::to_string(hits_.size()) + " lines found so far";
  else if (hits_.empty())
    status_ = kNoHits;
  else
    status_ = std::to_string(hits_.size()) + (hits_.size() == 1 ? " line found" : " lines found");
  // With an empty path, for instance, Update gives the reason "no cache directory for the index",
  // and the status carries it after the count.
  if (!search.UsedIndex() && !index.Why().empty()) status_ += " (without the word index: " + index.Why() + ")";
  Changed();
}

void TFindInStore::HitDoubleClick(int i) {
  if (i < 0 || static_cast<size_t>(i) >= hits_.size() || running_) return;
  AppContext& ctx = desk_.Context();
  TFileCluster* from = ctx.shell.FromStore.get();
  // The two stores are separate objects even for the same files, so paths are compared, not
  // pointers.
  if (!from || !store_ || from->PrimePath() != store_->PrimePath()) {
    // The FROM store was closed or replaced since: these hits are of another store.
    status_ = kNoStore;
    hits_.clear();
    Changed();
    return;
  }
  // The viewer reads its text from the sheet list's store.
  if (desk_.SheetListStore() != from) desk_.SetSheetListStore(from);
  const TStoreHit& hit = hits_[static_cast<size_t>(i)];
  desk_.EnsureSheetDisplay().ShowSheetLine(hit.sheet, hit.ViewerLine());
}

std::vector<std::string> TFindInStore::HitColumns(int i) const {
  const TStoreHit& h = hits_.at(static_cast<size_t>(i));
  return {h.volumeLine, h.title, std::to_string(h.line), h.text};
}

}  // namespace korva
