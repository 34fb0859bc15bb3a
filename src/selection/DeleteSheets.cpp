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

  const int current = store.CurrentIndex();
  const TVolumeList& list = store.VolumeList();
  for (const auto& [volume, count] : newlyDeleted) {
    if (count == 0) continue;
    for (size_t i = 0; i < list.Count(); ++i)
      if (list.Object(i).get() == volume) {
        store.SetCurrentIndex(static_cast<int>(i));
        store.AdjustSheetCount(-count);
        break;
      }
  }
  store.SetCurrentIndex(current);
  if (failure) std::rethrow_exception(failure);
  return true;
}

}  // namespace korva
