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
  // Sheets newly marked and written, per volume: the sheet count of a volume counts the sheets
  // not Deleted, and it follows the records written even when a write fails part of the way.
  std::map<const PrimeObject*, int> newlyDeleted;
  std::exception_ptr failure;
  try {
    for (const auto& sheet : sheets) {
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
  } catch (...) {
    failure = std::current_exception();
  }
  store.CloseHdr();

  // The sheets' volume objects may be older than the store's list (a run reads the list again
  // when it takes the store's lock, a PRIME rewrite reads it again): each volume is found in the
  // list by its PRIME identity, and the entry read from the file now is the one adjusted.
  const int current = store.CurrentIndex();
  const TVolumeList& list = store.VolumeList();
  for (const auto& [volume, count] : newlyDeleted) {
    if (count == 0) continue;
    const int i = list.IndexOfVolume(*volume);
    if (i < 0) continue;  // no longer in the store's PRIME file: no count to keep
    store.SetCurrentIndex(i);
    store.AdjustSheetCount(-count);
  }
  store.SetCurrentIndex(current);
  if (failure) std::rethrow_exception(failure);
  return true;
}

}  // namespace korva
