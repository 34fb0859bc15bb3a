#include "selection/DeleteSheets.h"

#include <cstdint>
#include <exception>
#include <map>

#include "platform/DosFs.h"
#include "platform/Prompter.h"
#include "desk/AppContext.h"
#include "store/Cluster.h"
#include "store/Codes.h"

namespace korva {

bool MarkSheetsDeleted(AppContext& ctx, TFileCluster& store, const std::vector<SheetPtr>& sheets) {
  if (sheets.empty()) return true;
  const Answer answer =
      ctx.prompter.ask(MessageKind::Warning,
                       "Mark these " + std::to_string(sheets.size()) + " sheets Deleted",
                       Buttons::OKCancelAbort);
  if (answer == Answer::Abort) return false;
  if (answer != Answer::OK) return true;

  if (!store.ReopenHdrForWrite()) return false;
  // Sheets newly marked and written, per volume, and every volume the sheets belong to.
  std::map<const PrimeObject*, int> newlyDeleted;
  std::exception_ptr failure;
  try {
    for (const auto& sheet : sheets) {
      newlyDeleted.emplace(sheet->Volume.get(), 0);
      const uint8_t status = sheet->Body.Status();
      sheet->Body.SetStatus(kStatusDeleted);
      try {
        store.WriteRecordAt(sheet->ToRecord(), sheet->Position);
      } catch (...) {
        sheet->Body.SetStatus(status);  // the sheet stays as stored
        throw;
      }
      if (status != kStatusDeleted) ++newlyDeleted[sheet->Volume.get()];
    }
    // The records are on disk before the counts that follow them are.
    store.SyncSegment();
  } catch (...) {
    failure = std::current_exception();
  }
  store.CloseHdr();

  // The sheets' volume objects may be older than the store's list (a run reads the list again
  // when it takes the store's lock, a PRIME rewrite reads it again): each volume is found in the
  // list by its PRIME identity, and the entry read from the file now is the one adjusted. The
  // sheet count counts the sheets not Deleted, and it follows the records written even when a
  // write fails part of the way: it is counted again from the chain, which also mends a count
  // that an earlier run stopped before lowering; a chain that cannot be counted loses the sheets
  // newly marked.
  const int current = store.CurrentIndex();
  const TVolumeList& list = store.VolumeList();
  for (const auto& [volume, count] : newlyDeleted) {
    const int i = list.IndexOfVolume(*volume);
    if (i < 0) continue;  // no longer in the store's PRIME file: no count to keep
    const std::shared_ptr<PrimeObject> entry = list.Object(static_cast<size_t>(i));
    const int stored = static_cast<int16_t>(entry->Entry.SheetCount());
    const int live = store.LiveSheets(*entry);
    const int target = live >= 0 ? live : stored - count;
    store.SetCurrentIndex(i);
    if (target != stored) store.AdjustSheetCount(target - stored);
  }
  store.SetCurrentIndex(current);
  if (failure) std::rethrow_exception(failure);
  return true;
}

}  // namespace korva
