#include "import/HdrWriters.h"

#include "platform/Convert.h"
#include "platform/Prompter.h"
#include "platform/ScopeExit.h"
#include "selection/SheetItems.h"
#include "shell/AppContext.h"
#include "store/Cluster.h"
#include "store/Fields.h"

namespace korva {

// ---- TOutHdrObject ----------------------------------------------------------------------------

TOutHdrObject::TOutHdrObject(AppContext& ctx, const HdrRecord& volumeRecord, TFileCluster& store,
                             SheetItems& sheetList)
    : VolumeHeader(volumeRecord), Store(store), ctx_(ctx), sheetList_(sheetList) {
  bool dataOpen = Store.OpenDataBuffer();
  bool hdrOpen = Store.ReopenHdrForWrite();
  if (!dataOpen || !hdrOpen) ctx_.prompter.Message("Cannot open output files. Closing down");
}

TOutHdrObject::~TOutHdrObject() = default;

void TOutHdrObject::Release() {
  IssuerEntries.Clear();
  DocketEntries.Clear();
}

std::string TOutHdrObject::Summary() const {
  return IntToStr(Offered) + ", " + IntToStr(Existing) + ", " + IntToStr(Replaced) + ", " +
         IntToStr(Added) + ", " + IntToStr(TotalSheets);
}

void TOutHdrObject::WriteVolumeHeader() {
  VolumeHeader.SetType(kVolumeRecordType);
  Store.WriteVolumeRecord(VolumeHeader);
}

void TOutHdrObject::WriteChainEnd() {
  EndRecord end;
  end.SetVolumeStartRef(VolumeStart);
  end.CopyVolumeFields(VolumeHeader);
  Store.AppendRecord(end);
}

void TOutHdrObject::ExtendVolume(int32_t recordNo) { Store.ExtendChain(recordNo); }

namespace {

template <class E>
void WriteEntries(TAuxList<E>& list, TFileCluster& store) {
  for (size_t i = 0; i < list.Count(); ++i) {
    E& entry = *list[i];
    if (!entry.InUse) continue;
    entry.Position = entry.Write(store);
    list.ShareWritten(static_cast<int>(i));
  }
}

}  // namespace

void TOutHdrObject::WriteIssuerEntries() { WriteEntries(IssuerEntries, Store); }

void TOutHdrObject::WriteDocketEntries() { WriteEntries(DocketEntries, Store); }

std::shared_ptr<T5Entry> TOutHdrObject::IssuerEntryFor(const std::string& text) {
  const std::string key = text.size() > kIssuerCapacity ? text.substr(0, kIssuerCapacity) : text;
  for (const auto& e : IssuerEntries)
    if (e->Issuer == key) return e;
  auto entry = T5Entry::Create(-1, key);
  entry->InUse = true;
  IssuerEntries.Add(entry);
  return entry;
}

std::shared_ptr<T6Entry> TOutHdrObject::DocketEntryFor(const DocketBody& data) {
  auto same = [&](const DocketBody& b) {
    for (int i = 0; i < kDocketBodySize; ++i)
      if (b.bytes[static_cast<size_t>(i)] != data.bytes[static_cast<size_t>(i)]) return false;
    return true;
  };
  for (const auto& e : DocketEntries)
    if (same(e->Body)) return e;
  auto entry = T6Entry::Create(-1, data);
  entry->InUse = true;
  DocketEntries.Add(entry);
  return entry;
}

// ---- TNewHdrObject ----------------------------------------------------------------------------

void TNewHdrObject::WriteSheets() {
  for (int i = 0; i < sheetList_.Count(); ++i) {
    const SheetPtr& sheet = sheetList_.Sheet(i);
    if (!sheet) continue;
    sheetList_.SetTopIndex(i);
    sheet->Body.SetIssuerRecord(sheet->IssuerEntry ? sheet->IssuerEntry->Position : -1);
    sheet->Body.SetDocketRecord(sheet->DocketEntry ? sheet->DocketEntry->Position : -1);
    sheet->Position = Store.AppendRecord(sheet->ToRecord());
    ctx_.prompter.pump();
  }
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
