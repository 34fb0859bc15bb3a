#include "copy/CopyHdr.h"

#include <algorithm>
#include <numeric>
#include <utility>
#include <vector>

#include "copy/Edoppels.h"
#include "platform/CodePage.h"
#include "platform/Prompter.h"
#include "platform/ScopeExit.h"
#include "desk/SheetItems.h"
#include "desk/AppContext.h"
#include "store/Cluster.h"
#include "store/Codes.h"
#include "store/Fields.h"
#include "store/Headers.h"
#include "store/TextReader.h"
#include "store/TextWriter.h"

namespace korva {

namespace {

inline constexpr char kSheetNoZero[] = "       0";  // the key of sheet number 0

}  // namespace

std::string DroppedSheetName(const TSheet& sheet, const std::string& title) {
  // The number as stored: SheetNoText would show every number past 32767 as 32767.
  std::string name = "sheet " + TrimBoth(sheet.Body.SheetNo()) + " revision " +
                     std::to_string(sheet.Body.RevNo()) + " (HDR record " +
                     std::to_string(sheet.Position) + ")";
  // A title that could not be read falls back to the sheet number, which is named already.
  const std::string t = TrimBoth(title);
  if (!t.empty() && t != TrimBoth(sheet.SheetNoText())) name += " \"" + t + "\"";
  return name;
}

TCopyHdrObject::TCopyHdrObject(AppContext& ctx, const HdrRecord& volumeRecord, TFileCluster& store,
                               SheetItems& sheetList, TCopyErrors* errors, TCopyProgress* progress)
    : TOutHdrObject(ctx, volumeRecord, store, sheetList),
      errors_(errors),
      progress_(progress ? progress : &noProgress_) {}

TCopyHdrObject::~TCopyHdrObject() { Release(); }

void TCopyHdrObject::Release() {
  TOutHdrObject::Release();
  source_ = nullptr;
  copySheets_.clear();
  removed_.clear();
  index_.clear();
  indexStale_ = false;
  live_ = 0;
}

void TCopyHdrObject::ShowCopyMode(const std::string& caption) { progress_->ShowCopyMode(caption); }

// ---- CopySheets -----------------------------------------------------------------------------

long TCopyHdrObject::FindFirst(const std::string& identifier) const {
  BuildIndex();
  auto it = index_.find(AnsiUpperCase(identifier));
  if (it == index_.end() || it->second.empty()) return -1;
  return static_cast<long>(it->second.front());
}

void TCopyHdrObject::RemoveItem(size_t index) {
  if (index >= copySheets_.size() || removed_[index]) return;
  removed_[index] = 1;
  --live_;
  if (indexStale_) return;  // made without it
  auto it = index_.find(AnsiUpperCase(copySheets_[index].identifier));
  if (it == index_.end()) return;
  auto& items = it->second;
  items.erase(std::find(items.begin(), items.end(), index));
}

void TCopyHdrObject::Compact() {
  std::vector<CopyItem> kept;
  kept.reserve(live_);
  for (size_t i = 0; i < copySheets_.size(); ++i)
    if (!removed_[i]) kept.push_back(std::move(copySheets_[i]));
  copySheets_ = std::move(kept);
  removed_.assign(copySheets_.size(), 0);
  index_.clear();
  indexStale_ = true;
  live_ = copySheets_.size();
}

void TCopyHdrObject::BuildIndex() const {
  if (!indexStale_) return;
  indexStale_ = false;
  index_.clear();
  for (size_t i = 0; i < copySheets_.size(); ++i)
    if (!removed_[i]) index_[AnsiUpperCase(copySheets_[i].identifier)].push_back(i);
}

void TCopyHdrObject::LoadSource(THdrList& list, TDataBuffer* sourceText) {
  SourceText = sourceText;
  source_ = &list;
  identified_ = false;
  for (const SheetPtr& sheet : list.Sheets()) {
    copySheets_.push_back({std::string(), sheet});
    removed_.push_back(0);
    ++live_;
    if (sheet->IssuerEntry && !IssuerEntries.Contains(sheet->IssuerEntry.get()))
      IssuerEntries.Add(sheet->IssuerEntry);
    if (sheet->DocketEntry && !DocketEntries.Contains(sheet->DocketEntry.get()))
      DocketEntries.Add(sheet->DocketEntry);
  }
}

void TCopyHdrObject::ReadIdentifiers() {
  if (identified_) return;
  identified_ = true;
  // In text order, so that each chunk of the source is exploded once; the sheets keep the order
  // of the list.
  std::vector<size_t> order(copySheets_.size());
  std::iota(order.begin(), order.end(), size_t{0});
  std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
    const SheetBody& x = copySheets_[a].sheet->Body;
    const SheetBody& y = copySheets_[b].sheet->Body;
    if (x.TextPos() != y.TextPos()) return x.TextPos() < y.TextPos();
    return x.BlockIndex() < y.BlockIndex();
  });
  for (size_t i : order) {
    const SheetPtr& sheet = copySheets_[i].sheet;
    copySheets_[i].identifier =
        source_ ? source_->TitleOf(sheet, SourceText) : sheet->TitleLine(SourceText);
  }
  indexStale_ = true;
  BuildIndex();
}

// ---- writing --------------------------------------------------------------------------------

void TCopyHdrObject::WriteSheets() {
  Store.SeekRecord(Store.RecordCount());
  // The sheet records go out together, in one write at the end of the file.
  std::vector<HdrRecord> records;
  std::vector<TSheet*> written;
  records.reserve(live_);
  for (size_t i = 0; i < copySheets_.size(); ++i) {
    if (removed_[i]) continue;
    TSheet& sheet = *copySheets_[i].sheet;
    sheetList_.SetTopIndex(static_cast<int>(i));
    ctx_.prompter.pump();
    sheet.Body.SetIssuerRecord(sheet.IssuerEntry ? sheet.IssuerEntry->Position : -1);
    sheet.Body.SetDocketRecord(sheet.DocketEntry ? sheet.DocketEntry->Position : -1);
    records.push_back(sheet.ToRecord());
    written.push_back(&sheet);
  }
  const int32_t first = Store.AppendRecords(records);
  for (size_t i = 0; i < written.size(); ++i) written[i]->Position = first + static_cast<int32_t>(i);
}

const uint8_t* TCopyHdrObject::SourceBlocks(const TSheet& sheet, std::string& reason) {
  const int32_t position = sheet.Body.TextPos();
  const int index = sheet.Body.BlockIndex();
  const int count = sheet.Body.BlockCount();
  if (SourceText == nullptr || !SourceText->IsOpen()) {
    reason = "the FROM store's text file cannot be read";
    return nullptr;
  }
  if (count < 1 || count > kMaxChunkBlocks) {
    // The block count comes from the sheet record: every sheet has 1 to 100 blocks.
    reason = "its block count is " + std::to_string(count) + ", not 1 to " +
             std::to_string(kMaxChunkBlocks);
    return nullptr;
  }
  const std::string where = SourceText->Compressed()
                                ? "the chunk at byte " + std::to_string(position) + ", block " +
                                      std::to_string(index)
                                : "block " + std::to_string(position);
  try {
    if (const uint8_t* blocks = SourceText->SheetBlocks(position, index, count)) return blocks;
    reason = "its " + std::to_string(count) + " text blocks at " + where +
             " cannot be read from the FROM store's text file";
  } catch (const EUnzipError& e) {
    reason = std::string(e.what()) + " (" + where + ")";
  } catch (const EmptyBufError& e) {
    reason = std::string(e.what()) + ": its text at " + where +
             " lies past the end of the FROM store's text file";
  }
  return nullptr;
}

void TCopyHdrObject::CopyTexts(bool keep) {
  sheetList_.Clear();
  if (!Store.OpenDataBuffer()) throw EAbort();  // the store has said why
  // The writer may have been read through (the titles of a merge): it starts again at the end of
  // the file with nothing held. After a kept volume it is there already, and its chunks are
  // still with the workers.
  if (!(keep && followsKept_)) Store.DataPosition();
  OutDataBuffer* out = Store.OutBuffer();
  if (out == nullptr) throw EAbort();
  // The store's workers implode the chunks while the texts go in; the sheets' locations are
  // made final once every chunk is written out. However this ends, the writer implodes on this
  // thread again afterwards, with what it handed over written out. A kept volume leaves the
  // workers to the writer: the locations it handed out are made final later (WriteKeptVolume),
  // which changing the imploder would prevent.
  out->SetImploder(Store.Imploder());
  ScopeExit alone([out, keep] {
    if (keep) return;
    try {
      out->SetImploder(nullptr);
    } catch (...) {
      // Abandoning the volume already: what went wrong has been said.
    }
  });
  for (size_t i = 0; i < copySheets_.size(); ++i) {
    if (removed_[i]) continue;
    CopyItem& item = copySheets_[i];
    TSheet& sheet = *item.sheet;
    const int count = sheet.Body.BlockCount();
    std::string reason;
    const uint8_t* blocks = SourceBlocks(sheet, reason);
    bool copied = false;
    TextLocation where;
    if (blocks != nullptr) {
      // A false answer means that the write-out before this sheet failed (the writer has said
      // so): sheets already placed would point at text that is not there, so the volume is
      // abandoned.
      if (!out->CopyBlocks(blocks, count, where)) throw EAbort();
      copied = true;
    }
    // The sheet's blocks are in the reader's window now, so its title costs no reading.
    if (!identified_) item.identifier = copied ? sheet.TitleLine(SourceText) : sheet.SheetNoText();
    progress_->ShowSheetName(item.identifier);
    sheetList_.Add(item.identifier, nullptr);
    progress_->ShowCount(std::to_string(sheetList_.Count()) + " Sheets");
    ctx_.prompter.pump();
    if (!copied) {
      // Without its text the sheet would point at nothing in this store: it is not copied.
      Dropped.push_back({DroppedSheetName(sheet, item.identifier), reason});
      RemoveItem(i);
      continue;
    }
    sheet.Body.SetTextPos(where.TextPos);
    sheet.Body.SetBlockIndex(where.BlockIndex);
  }
  if (keep) {
    // The volume before this one is written while this one's chunks are imploded; then this
    // one's text ends, and its chunks go on without being waited for.
    if (commitPrevious_) commitPrevious_();
    if (out->BlocksHeld() > 0) out->EndText();
    Compact();
    return;
  }
  // Everything is written out before any sheet record points at it. The writer stays open with
  // nothing held (closing it would append an empty chunk for every volume); the store closes it.
  if (!out->WriteOut()) throw EAbort();
  for (size_t i = 0; i < copySheets_.size(); ++i) {
    if (removed_[i]) continue;
    SheetBody& body = copySheets_[i].sheet->Body;
    body.SetTextPos(out->FinalTextPos(body.TextPos()));
  }
  Compact();
}

void TCopyHdrObject::KeepWithin(int room) {
  int counted = 0;
  for (size_t i = 0; i < copySheets_.size(); ++i) {
    if (removed_[i]) continue;
    const TSheet& sheet = *copySheets_[i].sheet;
    if (sheet.Body.Status() == kStatusDeleted) continue;
    if (++counted <= room) continue;
    Dropped.push_back({DroppedSheetName(sheet, copySheets_[i].identifier),
                       "the volume holds " + std::to_string(kMaxVolumeSheets) +
                           " sheets, the most a volume can hold"});
    RemoveItem(i);
  }
  Compact();
}

void TCopyHdrObject::AddStatisticsTo(PrimeObject& entry) const {
  SheetNoRange range;
  for (size_t i = 0; i < copySheets_.size(); ++i) {
    if (removed_[i]) continue;
    const SheetBody& body = copySheets_[i].sheet->Body;
    // The sheet count of a volume counts the sheets not marked Deleted.
    if (body.Status() == kStatusDeleted) continue;
    range.Add(body.SheetNo());
  }
  entry.AddStatistics(range.Count(), range.Low(), range.High());
}

void TCopyHdrObject::SetVolumeCaption(const PrimeObject& entry) {
  progress_->SetCaption(entry.Entry.CompanyName() + ": " + VolumeHeader.VolumeName());
}

void TCopyHdrObject::CleanUp() {
  IssuerEntries.Clear();
  DocketEntries.Clear();
  copySheets_.clear();
  removed_.clear();
  index_.clear();
  indexStale_ = false;
  live_ = 0;
  ctx_.prompter.busy(false);
}

void TCopyHdrObject::KeepNewVolumes(std::function<void()> commitPrevious, bool followsKept) {
  keepNew_ = true;
  commitPrevious_ = std::move(commitPrevious);
  followsKept_ = followsKept;
}

void TCopyHdrObject::CopyNewVolume(PrimeObject& entry) {
  ctx_.prompter.busy(true);
  // The HDR file stays open: the store reads the new volume's first record after this returns,
  // and closes the file itself. A kept volume keeps its lists for WriteKeptVolume.
  ScopeExit cleanup([this] {
    if (kept_)
      ctx_.prompter.busy(false);
    else
      CleanUp();
  });
  entry.ResetStatistics();
  Offered = Added = TotalSheets = static_cast<int>(live_);
  if (live_ == 0) return;
  KeepWithin(kMaxVolumeSheets);
  if (keepNew_) {
    SetVolumeCaption(entry);
    CopyTexts(true);
    Added = TotalSheets = static_cast<int>(live_);
    kept_ = true;
    return;
  }
  // The volume's records go out together, in one write after its end record.
  Store.HoldAppends();
  WriteVolumeHeader();
  SetVolumeCaption(entry);
  WriteIssuerEntries();
  WriteDocketEntries();
  CopyTexts();
  Added = TotalSheets = static_cast<int>(live_);
  WriteSheets();
  sheetList_.Clear();
  AddStatisticsTo(entry);
  WriteChainEnd();
  Store.WriteHeldAppends();
}

void TCopyHdrObject::WriteKeptVolume(PrimeObject& entry) {
  ctx_.prompter.busy(true);
  ScopeExit cleanup([this] {
    kept_ = false;
    CleanUp();
  });
  OutDataBuffer* out = Store.DataOpen() ? Store.OutBuffer() : nullptr;
  if (out == nullptr) throw EAbort();
  // The chunks up to this volume's end (the next volume's may still be with the workers); a
  // lost write-out raises EDiskOverrun here, before any record is written.
  out->SettleEnded();
  if (out->Failed()) throw EDiskOverrun("Won't fit, new disk needed");
  for (size_t i = 0; i < copySheets_.size(); ++i) {
    if (removed_[i]) continue;
    SheetBody& body = copySheets_[i].sheet->Body;
    body.SetTextPos(out->FinalTextPos(body.TextPos()));
  }
  Store.HoldAppends();
  WriteVolumeHeader();
  WriteIssuerEntries();
  WriteDocketEntries();
  WriteSheets();
  AddStatisticsTo(entry);
  WriteChainEnd();
  Store.WriteHeldAppends();
}

SegmentLink TCopyHdrObject::MergeIntoVolume(PrimeObject& entry) {
  ctx_.prompter.busy(true);
  ScopeExit cleanup([this] { CleanUp(); });
  int32_t last = -1;
  const bool somethingToAdd = ReadExistingChain(entry, last);
  const int16_t stored = static_cast<int16_t>(entry.Entry.SheetCount());
  if (chainComplete_) {
    // The count starts from the sheets the chain really holds, which is the stored count unless
    // a copy stopped between linking a segment and rewriting the PRIME file.
    entry.Entry.SetSheetCount(static_cast<uint16_t>(Existing - deletedByReplacement_));
  } else {
    // Only the sheets rewritten so far change the count of a chain not read to its end.
    entry.Entry.SetSheetCount(static_cast<uint16_t>(stored - deletedByReplacement_));
  }
  if (!somethingToAdd || AbortRun) return {};
  // A count past the 16-bit range reads negative: such a volume has no room left.
  const int held = static_cast<int16_t>(entry.Entry.SheetCount());
  KeepWithin(held < 0 ? 0 : kMaxVolumeSheets - held);
  Added = static_cast<int>(live_);
  if (live_ == 0) return {};

  SetVolumeCaption(entry);
  // The new segment goes at the end of the file, where no chain reaches it yet.
  const int32_t segmentStart = Store.RecordCount();
  Store.SeekRecord(segmentStart);
  Store.HoldAppends();
  WriteIssuerEntries();
  WriteDocketEntries();
  CopyTexts();
  Added = static_cast<int>(live_);
  WriteSheets();
  TotalSheets = Existing + Added;
  sheetList_.Clear();
  AddStatisticsTo(entry);
  WriteChainEnd();
  Store.WriteHeldAppends();
  // The store links the segment once it is on disk (TFileCluster::PublishSegment).
  return SegmentLink{last, segmentStart};
}

// ---- the merge's reading of the existing chain ---------------------------------------------

bool TCopyHdrObject::ReadExistingChain(PrimeObject& entry, int32_t& lastRecord) {
  ReadIdentifiers();
  VolumeStart = entry.Entry.FirstRecord();
  ctx_.prompter.pump();
  Offered = static_cast<int>(live_);
  Store.OpenDataBuffer();

  TChainWalker walker(Store, VolumeStart);
  HdrRecord record;
  int32_t n;
  while (!AbortRun && walker.Next(record, n)) {
    switch (record.Type()) {
      case kVolumeRecordType:
        VolumeHeader = VolumeRecord(record);
        break;
      case kSheetRecordType: {
        const SheetBody body = SheetBody::FromRecord(record);
        if (body.Status() != kStatusDeleted) MatchExistingSheet(body, n);
        break;
      }
      case kIssuerRecordType:
        IssuerEntries.BindFromFile(record, n);
        break;
      case kDocketRecordType:
        DocketEntries.BindFromFile(record, n);
        break;
      default:
        break;
    }
  }
  lastRecord = walker.LastRecord();
  chainComplete_ = !AbortRun && !walker.Damaged();
  Compact();
  Added = static_cast<int>(live_);
  if (AbortRun) Added = 0;  // an aborted merge appends nothing
  if (Added < 1) return false;

  // The segment will be reached through the chain's last record, which must be its end (or a
  // continuation that ends it at the end of the file). Anything else means the chain is damaged:
  // nothing is appended to it.
  if (walker.Damaged() || lastRecord < 0) throw EBadContinuation();
  Store.ReadRecordAt(lastRecord, record);
  if (record.Type() != kEndRecordType && record.Type() != kContinuationRecordType)
    throw EBadContinuation();
  return true;
}

bool TCopyHdrObject::ReadIssuerRecord(int32_t recNo, HdrRecord& record) {
  if (recNo < 0 || recNo >= Store.RecordCount()) return false;
  try {
    Store.ReadRecordAt(recNo, record);
  } catch (const EInOutError&) {
    return false;
  }
  return record.Type() == kIssuerRecordType;
}

void TCopyHdrObject::MatchExistingSheet(const SheetBody& body, int32_t recNo) {
  const auto old = TSheet::Create(body, recNo, Store.CurrentVolume());
  const std::string identifier = old->TitleLine(Store.DataBuffer());
  const long found = FindFirst(identifier);
  if (found >= 0) {
    const long replacer = DecideReplacement(*old, static_cast<size_t>(found));
    if (replacer >= 0) {
      TSheet& n = *copySheets_[static_cast<size_t>(replacer)].sheet;
      n.Body.SetTextPos(old->Body.TextPos());
      n.Body.SetBlockIndex(old->Body.BlockIndex());
      n.Body.SetBlockCount(old->Body.BlockCount());
      // The issuer entry is shared by every copied sheet of that issuer: it takes the old
      // sheet's issuer record only when that record names the same issuer, or the sheets
      // appended after this one would point at another issuer, or at none. A copied sheet
      // without an issuer keeps the old sheet's, and the shared placeholder stays as it is.
      std::shared_ptr<T5Entry> detached;
      if (n.IssuerEntry && n.IssuerEntry->IsMissing()) detached = std::move(n.IssuerEntry);
      if (n.IssuerEntry) {
        HdrRecord issuer;
        if (ReadIssuerRecord(old->Body.IssuerRecord(), issuer) && n.IssuerEntry->Matches(issuer)) {
          n.IssuerEntry->SetStored(old->Body.IssuerRecord());
          n.IssuerEntry->Dirty = false;
        }
      } else {
        n.Body.SetIssuerRecord(old->Body.IssuerRecord());
      }
      if (!n.DocketEntry) n.Body.SetDocketRecord(old->Body.DocketRecord());
      ++Replaced;
      if (n.Body.Status() == kStatusDeleted) ++deletedByReplacement_;
      ScopeExit reattach([&] {
        if (detached) n.IssuerEntry = std::move(detached);
      });
      n.Rewrite(Store, recNo);
    }
    // A sheet whose identifier is already in the volume is never appended. In a group of sheet
    // number 0 the sheet that replaced the old one goes, so that it is not appended as well.
    RemoveItem(static_cast<size_t>(replacer >= 0 ? replacer : found));
  }
  ++Existing;
}

long TCopyHdrObject::DecideReplacement(const TSheet& o, size_t found) {
  const std::string& identifier = copySheets_[found].identifier;
  if (SheetNoKey(o.Body.SheetNo()) == kSheetNoZero) {
    for (size_t i = found; i < copySheets_.size(); ++i) {
      if (removed_[i]) continue;
      if (!AnsiSameText(copySheets_[i].identifier, identifier)) break;
      if (copySheets_[i].sheet->Body.FilingDate() == o.Body.FilingDate()) return static_cast<long>(i);
    }
    return -1;
  }
  TSheet& n = *copySheets_[found].sheet;
  if (n.Body.FilingDate() != o.Body.FilingDate()) {
    RecordFalseDuplicate(o, n, identifier);
    return -1;
  }
  const bool better = n.Body.UpdDate() > o.Body.UpdDate() || n.Body.Status() < o.Body.Status();
  if (n.Body.Status() < kStatusPending && better && CheckDockets(o, n, identifier))
    return static_cast<long>(found);
  return -1;
}

bool TCopyHdrObject::CheckDockets(const TSheet& o, TSheet& n, const std::string& identifier) {
  if (n.DocketEntry && n.DocketEntry->Stored) return true;
  HdrRecord record;
  bool read = false;
  try {
    Store.ReadRecordAt(o.Body.DocketRecord(), record);
    read = record.Type() == kDocketRecordType;
  } catch (const EInOutError&) {
    read = false;
  }
  if (!read) {
    const Answer a = ctx_.prompter.ask(MessageKind::Warning,
                                       "Old Sheet " + identifier + "is missing its type 6 record",
                                       Buttons::OK | Buttons::Abort);
    if (a == Answer::OK) {
      if (n.DocketEntry) {
        n.DocketEntry->Position = -1;
        n.DocketEntry->Stored = false;
      }
    } else {
      AbortRun = true;
    }
    return false;
  }
  if (DocketText(DocketBody::FromRecord(record)) == n.DocketTextOf()) {
    if (n.DocketEntry) {
      n.DocketEntry->SetStored(o.Body.DocketRecord());
      n.DocketEntry->MarkDirty();
    }
    return true;
  }
  const Answer a = ctx_.prompter.ask(MessageKind::Warning,
                                     "Sheet " + identifier + "\rdoes not match dockets",
                                     Buttons::OK | Buttons::Abort);
  if (a == Answer::OK) return true;
  AbortRun = true;
  return false;
}

void TCopyHdrObject::RecordFalseDuplicate(const TSheet& o, const TSheet& n,
                                          const std::string& identifier) {
  if (errors_ == nullptr) return;
  const std::string usedIn = T6Entry::FromFile(Store, o.Body.DocketRecord())->DocketTxt;
  try {
    errors_->NoteDocket(n.DocketTextOf());
    errors_->NoteSheet(identifier);
    errors_->NoteUsedIn(usedIn);
  } catch (const EReportFull&) {
    const Answer a = ctx_.prompter.ask(MessageKind::Error,
                                       identifier + " is a doppelganger, error recording it",
                                       Buttons::Abort | Buttons::Ignore);
    if (a != Answer::Ignore) AbortRun = true;
  }
}

}  // namespace korva
