#include "selection/DeleteSheets.h"

#include <map>

#include "platform/DosFs.h"
#include "platform/Prompter.h"
#include "shell/AppContext.h"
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
  // Sheets newly marked, per volume: the sheet count of a volume counts the sheets not Deleted.
  std::map<const PrimeObject*, int> newlyDeleted;
  try {
    for (const auto& sheet : sheets) {
      if (sheet->Body.Status() != kStatusDeleted) ++newlyDeleted[sheet->Volume.get()];
      sheet->Body.SetStatus(kStatusDeleted);
      store.WriteRecordAt(sheet->ToRecord(), sheet->Position);
    }
  } catch (...) {
    store.CloseHdr();
    throw;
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
  return true;
}

}  // namespace korva
