// TFindInStore, the engine half of the "Find in store" window: a phrase searched in every sheet of
// the FROM store (or of its marked volumes) through the selectors in force, with the word index in
// the cache directory brought up to date first; the hits listed with volume, sheet and line, and
// a double click on one showing its sheet in the viewer with the line marked. The Qt window
// (FindstoreView) shows the state after every Changed() and forwards its controls.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "desk/Desk.h"
#include "search/StoreSearch.h"

namespace korva {

class TFileCluster;

// What the window asks of its Qt window. Defaults do nothing.
class TFindInStoreHost {
 public:
  virtual ~TFindInStoreHost() = default;
  // The state changed: re-read the status, the hits and the buttons.
  virtual void Changed() {}
};

class TFindInStore {
 public:
  static constexpr const char* kCaption = "Find in store";
  static constexpr const char* kNoStore = "No store is open";
  static constexpr const char* kNoHits = "Not found";

  // REQUIRES: desk outlives the window.
  explicit TFindInStore(Desk& desk);
  ~TFindInStore();
  TFindInStore(const TFindInStore&) = delete;
  TFindInStore& operator=(const TFindInStore&) = delete;

  void SetHost(TFindInStoreHost* host) { host_ = host ? host : &defaultHost_; }
  // The index file to use instead of the one in the cache directory ("" : the cache's).
  void SetIndexPath(std::string path) { indexPath_ = std::move(path); }

  // Find: the hits of phrase replace the list. While the index is brought up to date the status
  // says how far it got and window messages run; Stop ends a search that reads every sheet.
  void FindBtnClick(const std::string& phrase);
  void StopBtnClick() { stop_ = true; }
  // Double click on hit i: the viewer shows its sheet with the line marked.
  void HitDoubleClick(int i);

  const std::vector<TStoreHit>& Hits() const { return hits_; }
  // The columns of hit i: volume line, sheet title, line number, the line.
  std::vector<std::string> HitColumns(int i) const;
  const std::string& StatusText() const { return status_; }
  bool Running() const { return running_; }

 private:
  void Changed() { host_->Changed(); }

  Desk& desk_;
  TFindInStoreHost defaultHost_;
  TFindInStoreHost* host_ = &defaultHost_;
  std::string indexPath_;          // index file named by the caller, or "" for the cache's
  std::vector<TStoreHit> hits_;    // the hit list
  std::string status_;             // the status line
  TFileCluster* store_ = nullptr;       // the FROM store's files as the last search read them
  // Every store a search opened, kept for the window's life: the sheets of their hits, which the
  // viewer may still hold, refer to their volumes and stores.
  std::vector<std::unique_ptr<TFileCluster>> stores_;
  bool running_ = false;           // a search runs
  bool stop_ = false;              // Stop pressed
};

}  // namespace korva
