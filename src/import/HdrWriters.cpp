#include "import/HdrWriters.h"

#include <vector>

#include "platform/Convert.h"
#include "platform/Prompter.h"
#include "platform/ScopeExit.h"
#include "desk/SheetItems.h"
#include "import/OutSheet.h"
#include "desk/AppContext.h"
#include "store/Cluster.h"
#include "store/Fields.h"
#include "store/TextWriter.h"

namespace korva {

// ---- TNewHdrObject ----------------------------------------------------------------------------

void TNewHdrObject::StartNewVolume(std::shared_ptr<PrimeObject> entry) {
  newVolume_ = std::move(entry);
  chainEnd_ = -1;
  liveSheets_ = -1;
}

void TNewHdrObject::StartExtension(int32_t chainEnd, int liveSheets) {
  newVolume_.reset();
  // Kept (KeepText), the commit may come after other volumes changed the store's current one.
  extended_ = Store.CurrentVolume();
  chainEnd_ = chainEnd;
  liveSheets_ = liveSheets;
}

void TNewHdrObject::KeepText() {
  if (textKept_) return;
  sheets_->MoveItemsTo(kept_);
  sheets_ = &kept_;
  // The texts are stored: the records are all the commit needs of the sheets. The import's sheet
  // list holds the filing's sheets only (TOutSheet).
  for (const auto& item : kept_.Items())
    if (item.sheet) static_cast<TOutSheet&>(*item.sheet).Lines.release();
  if (OutDataBuffer* text = Store.DataOpen() ? Store.OutBuffer() : nullptr) text->EndText();
  textKept_ = true;
}

void TNewHdrObject::WriteSheets() {
  // The texts' locations are final already (FinalizeTextPositions). The sheet records go out
  // together, in one write at the end of the file.
  std::vector<HdrRecord> records;
  std::vector<TSheet*> written;
  records.reserve(static_cast<size_t>(sheets_->Count()));
  for (int i = 0; i < sheets_->Count(); ++i) {
    const SheetPtr& sheet = sheets_->Sheet(i);
    if (!sheet) continue;
    sheets_->SetTopIndex(i);
    sheet->Body.SetIssuerRecord(sheet->IssuerEntry ? sheet->IssuerEntry->Position : -1);
    sheet->Body.SetDocketRecord(sheet->DocketEntry ? sheet->DocketEntry->Position : -1);
    records.push_back(sheet->ToRecord());
    written.push_back(sheet.get());
    ctx_.prompter.pump();
  }
  const int32_t first = Store.AppendRecords(records);
  for (size_t i = 0; i < written.size(); ++i) written[i]->Position = first + static_cast<int32_t>(i);
}

void TNewHdrObject::FinalizeTextPositions() {
  OutDataBuffer* text = Store.DataOpen() ? Store.OutBuffer() : nullptr;
  if (text == nullptr) return;
  // The filing's text is complete: its last chunk goes to the workers beside the ones before it.
  if (!textKept_) text->FinishText();
  for (int i = 0; i < sheets_->Count(); ++i)
    if (const SheetPtr& sheet = sheets_->Sheet(i))
      sheet->Body.SetTextPos(text->FinalTextPos(sheet->Body.TextPos()));
}

void TNewHdrObject::CleanUp() {
  DocketEntries.Clear();
  IssuerEntries.Clear();
  sheets_->Clear();
  Store.CloseHdr();
  // A kept text's writer holds the next filing's text already: it stays open.
  if (!textKept_) Store.CloseDataBuffer();
  ctx_.prompter.busy(false);
}

void TNewHdrObject::AbandonFiling() {
  sheets_->Clear();
  RunWithCleanUp([] {}, [this] { CleanUp(); });
}

void TNewHdrObject::CommitFiling() {
  // Clean-up runs however the commit ends.
  RunWithCleanUp(
      [this] {
        Offered = sheets_->Count();
        // The texts go first: every one is on disk before a record points at it. Their
        // locations are made final while the text writer is still open (the chunks may have
        // been with the store's workers).
        FinalizeTextPositions();
        if (!textKept_) {
          Store.CloseDataBufferToDisk();
        } else if (OutDataBuffer* text = Store.DataOpen() ? Store.OutBuffer() : nullptr) {
          // The writer stays open with the next filing's text: this filing's chunks are written
          // out (FinalizeTextPositions), and the segment's publication flushes the file before
          // anything reaches them (the store's run). A lost write-out stops the commit here.
          text->SettleEnded();
        }
        // The entry the statistics go to: the store's list is kept up to date by the run, which
        // holds the store's writer lock, so it is not read again. What the list takes for this
        // filing is put back unless the segment is published.
        TListChange change(Store);
        bool rewritePrime = newVolume_ != nullptr;
        if (newVolume_) {
          VolumeEntry = newVolume_;
        } else {
          VolumeEntry = textKept_ ? extended_ : Store.CurrentVolume();
          change.Changes(VolumeEntry);
          if (!VolumeEntry && Offered > 0) ctx_.prompter.Message("Cannot find Prime buffer");
          // The count starts from the sheets the chain holds, which is the stored count unless
          // a commit stopped between linking its segment and rewriting the PRIME file.
          if (VolumeEntry && liveSheets_ >= 0 &&
              static_cast<int16_t>(VolumeEntry->Entry.SheetCount()) != liveSheets_) {
            VolumeEntry->Entry.SetSheetCount(static_cast<uint16_t>(liveSheets_));
            rewritePrime = true;
          }
        }
        // The segment, at the end of the HDR file, where no chain reaches it yet.
        Store.ReopenHdrForWrite();
        const int32_t segmentStart = Store.RecordCount();
        Store.SeekRecord(segmentStart);
        // The segment's records go out together, in one write after its end record.
        Store.HoldAppends();
        if (newVolume_) {
          VolumeHeader.SetType(kVolumeRecordType);
          newVolume_->Entry.SetFirstRecord(Store.AppendRecord(VolumeHeader));
        }
        if (Offered > 0 && VolumeEntry) {
          WriteIssuerEntries();
          WriteDocketEntries();
          WriteSheets();
          // The range of sheet numbers widens to the lowest and highest of the new sheets,
          // whatever order the filing gave them in.
          SheetNoRange range;
          for (const auto& item : sheets_->Items())
            if (item.sheet) range.Add(item.sheet->Body.SheetNo());
          VolumeEntry->AddStatistics(range.Count(), range.Low(), range.High());
          rewritePrime = true;
        }
        WriteChainEnd();
        Store.WriteHeldAppends();
        if (newVolume_) {
          Store.ListNewVolume(newVolume_, VolumeHeader);
          change.Adds(newVolume_);
        }
        Store.PublishSegment(chainEnd_, segmentStart, rewritePrime);
        change.Published();
      },
      [this] { CleanUp(); });
}

}  // namespace korva
