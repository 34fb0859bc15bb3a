/*
 * Appends the records of one volume's segment to the store's HDR file and keeps the lists of
 * issuer and docket entries that its sheets share. The lookups give equal texts or bodies one
 * common entry; the write functions later give each entry in use its record number. Entries must
 * therefore be written before the sheet records that refer to them.
 */
#include "copy/OutHdr.h"

#include "platform/Convert.h"
#include "platform/Prompter.h"
#include "platform/ScopeExit.h"
#include "desk/SheetItems.h"
#include "desk/AppContext.h"
#include "store/Cluster.h"
#include "store/Fields.h"

namespace korva {

// ---- TOutHdrObject ----------------------------------------------------------------------------

TOutHdrObject::TOutHdrObject(AppContext& ctx, const HdrRecord& volumeRecord, TFileCluster& store,
                             SheetItems& sheetList)
    : VolumeHeader(volumeRecord), Store(store), ctx_(ctx), sheetList_(sheetList) {
  // Both opens are tried before the test, so a failure of the first does not skip the second.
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

namespace {

// Position is set before ShareWritten, which passes the number on to later equal entries; the
// other way round they would get the old one. Entries not in use keep their place in the list but
// are not written.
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
  // The text is cut to the record's capacity before comparing, so a longer text and its own first
  // 54 characters find the same entry instead of making two equal records.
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

}  // namespace korva
