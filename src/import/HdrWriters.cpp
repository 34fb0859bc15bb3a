#include "import/HdrWriters.h"

#include <vector>

#include "platform/Convert.h"
#include "platform/Prompter.h"
#include "platform/ScopeExit.h"
#include "desk/SheetItems.h"
#include "desk/AppContext.h"
#include "store/Cluster.h"
#include "store/Fields.h"
#include "store/TextWriter.h"

namespace korva {

// ---- TNewHdrObject ----------------------------------------------------------------------------

void TNewHdrObject::WriteSheets() {
  // The texts' locations become final here: the chunks they lie in may still have been with the
  // store's workers (see TAddSheets). The filing's text is complete, so its last chunk is
  // written out now, imploded here while the workers finish the ones before it.
  OutDataBuffer* text = Store.DataOpen() ? Store.OutBuffer() : nullptr;
  if (text != nullptr) text->FinishText();
  // The sheet records go out together, in one write at the end of the file.
  std::vector<HdrRecord> records;
  std::vector<TSheet*> written;
  records.reserve(static_cast<size_t>(sheetList_.Count()));
  for (int i = 0; i < sheetList_.Count(); ++i) {
    const SheetPtr& sheet = sheetList_.Sheet(i);
    if (!sheet) continue;
    sheetList_.SetTopIndex(i);
    sheet->Body.SetIssuerRecord(sheet->IssuerEntry ? sheet->IssuerEntry->Position : -1);
    sheet->Body.SetDocketRecord(sheet->DocketEntry ? sheet->DocketEntry->Position : -1);
    if (text != nullptr) sheet->Body.SetTextPos(text->FinalTextPos(sheet->Body.TextPos()));
    records.push_back(sheet->ToRecord());
    written.push_back(sheet.get());
    ctx_.prompter.pump();
  }
  const int32_t first = Store.AppendRecords(records);
  for (size_t i = 0; i < written.size(); ++i) written[i]->Position = first + static_cast<int32_t>(i);
}

void TNewHdrObject::CleanUp() {
  DocketEntries.Clear();
  IssuerEntries.Clear();
  sheetList_.Clear();
  Store.CloseHdr();
  Store.CloseDataBuffer();
  ctx_.prompter.busy(false);
}

void TNewHdrObject::AbandonFiling() {
  sheetList_.Clear();
  RunWithCleanUp(
      [this] {
        Store.ReopenHdrForWrite();
        WriteChainEnd();
      },
      [this] { CleanUp(); });
}

void TNewHdrObject::CommitFiling() {
  // Clean-up runs however the commit ends.
  RunWithCleanUp(
      [this] {
        Offered = sheetList_.Count();
        if (Offered > 0) {
          Store.ReadVolumeList();
          VolumeEntry = Store.CurrentVolume();
          if (!VolumeEntry) {
            ctx_.prompter.Message("Cannot find Prime buffer");
          } else {
            // The range of sheet numbers widens to the lowest and highest of the new sheets,
            // whatever order the filing gave them in.
            std::string low, high;
            int count = 0;
            for (const auto& item : sheetList_.Items()) {
              if (!item.sheet) continue;
              const std::string no = item.sheet->Body.SheetNo();
              if (count == 0 || CompareSheetNo(no, low) < 0) low = no;
              if (count == 0 || CompareSheetNo(no, high) > 0) high = no;
              ++count;
            }
            VolumeEntry->AddStatistics(count, low, high);
            // The entry's statistics go back into the volume list, which RewritePrime writes out.
            Store.RewritePrime();
            Store.ReopenHdrForWrite();
            Store.SeekRecord(Store.RecordCount());
            WriteIssuerEntries();
            WriteDocketEntries();
            WriteSheets();
          }
        }
        Store.ReopenHdrForWrite();
        WriteChainEnd();
      },
      [this] { CleanUp(); });
}

}  // namespace korva
