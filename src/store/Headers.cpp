#include "store/Headers.h"

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <map>
#include <memory>

#include "platform/CodePage.h"
#include "platform/DosFs.h"
#include "platform/Prompter.h"
#include "platform/ScopeExit.h"
#include "platform/Services.h"
#include "store/Cluster.h"
#include "store/Codes.h"
#include "store/Fields.h"
#include "store/TextReader.h"

namespace korva {

namespace {

constexpr size_t kCompareTitleWidth = 20;  // title characters that tell repeated sheets apart
constexpr size_t kMatchKeyWidth = 16;      // characters of a match name (SheetNoKey)

// The store's text reader, opening it when needed; none when it cannot be opened. A first chunk
// that fails its check leaves the store without a reader: the titles then fall back to the plain
// lines instead of ending the load.
TDataBuffer* ReaderOf(TFileCluster& store) {
  try {
    return store.DataBuffer();
  } catch (const EUnzipError&) {
    return nullptr;
  }
}

bool ReaderOpen(const TDataBuffer* reader) { return reader != nullptr && reader->IsOpen(); }

// A stable sort of v for sequences made of a few ascending runs (a volume's sheets come filing
// by filing, each in number order): the runs are found and merged pairwise, so that two runs
// cost one merge instead of a whole sort.
template <typename Less>
void SortRuns(std::vector<uint32_t>& v, Less less) {
  std::vector<size_t> bounds{0};
  for (size_t i = 1; i < v.size(); ++i)
    if (less(v[i], v[i - 1])) bounds.push_back(i);
  bounds.push_back(v.size());
  while (bounds.size() > 2) {
    std::vector<size_t> merged{0};
    for (size_t k = 0; k + 1 < bounds.size(); k += 2) {
      if (k + 2 < bounds.size()) {
        std::inplace_merge(v.begin() + std::ptrdiff_t(bounds[k]), v.begin() + std::ptrdiff_t(bounds[k + 1]),
                           v.begin() + std::ptrdiff_t(bounds[k + 2]), less);
        merged.push_back(bounds[k + 2]);
      } else {
        merged.push_back(bounds[k + 1]);
      }
    }
    bounds = std::move(merged);
  }
}

}  // namespace

// Memory for the sheets a header list makes: blocks of room for many sheets, handed out one
// after another and never given back singly. The arena counts its holders: the list that owns it
// and every sheet made in it (counted when its memory is taken, released when it is given back),
// so the blocks are freed when the last of them is gone, whichever list, window or thread held a
// sheet last. Only the list that owns the arena makes sheets in it; the count alone is shared.
class TSheetArena {
 public:
  void* Take(size_t size, size_t align) {
    size_t at = (used_ + align - 1) / align * align;
    if (blocks_.empty() || at + size > blockSize_) {
      blockSize_ = std::max(size, std::min(kMaxBlock, size * next_));
      next_ = std::min<size_t>(next_ * 2, kMaxBlock);
      blocks_.push_back(std::make_unique_for_overwrite<std::byte[]>(blockSize_));
      at = 0;
    }
    used_ = at + size;
    holders_.fetch_add(1, std::memory_order_relaxed);
    return blocks_.back().get() + at;
  }
  // A holder is done with the arena: the last one frees it.
  void Release() noexcept {
    if (holders_.fetch_sub(1, std::memory_order_acq_rel) == 1) delete this;
  }

 private:
  static constexpr size_t kMaxBlock = 256 * 1024;
  std::vector<std::unique_ptr<std::byte[]>> blocks_;
  size_t blockSize_ = 0;  // bytes of the newest block
  size_t used_ = 0;       // bytes of it handed out
  size_t next_ = 64;      // objects the next block holds room for (it doubles)
  std::atomic<size_t> holders_{1};  // the owning list, and each sheet made here still alive
};

namespace {

// The allocator that places a sheet (and its control block) in an arena. A block of the default
// alignment serves every object a shared pointer allocates. Copies of the allocator are plain
// pointers: only taking and giving back memory counts.
template <typename T>
struct ArenaAllocator {
  using value_type = T;
  TSheetArena* arena;
  explicit ArenaAllocator(TSheetArena* a) : arena(a) {}
  template <typename U>
  ArenaAllocator(const ArenaAllocator<U>& other) : arena(other.arena) {}
  T* allocate(size_t n) {
    static_assert(alignof(T) <= alignof(std::max_align_t));
    return static_cast<T*>(arena->Take(n * sizeof(T), alignof(T)));
  }
  // The memory stays in its block; the arena frees its blocks when the last holder goes.
  void deallocate(T*, size_t) noexcept { arena->Release(); }
  template <typename U>
  bool operator==(const ArenaAllocator<U>& other) const { return arena == other.arena; }
};

}  // namespace

// ---- THdrList -----------------------------------------------------------------------------------

THdrList::THdrList(std::shared_ptr<PrimeObject> volume, const SheetSelection& selection)
    : volume_(std::move(volume)), store_(volume_ ? volume_->Store : nullptr), selection_(selection) {}

THdrList::~THdrList() {
  if (arena_ != nullptr) arena_->Release();
}

bool THdrList::SheetTest(const SheetBody& body) {
  return selection_.SheetTest(body);
}

bool THdrList::DocketTest(const DocketBody& body) {
  return selection_.DocketRecordTest(body, store_->Context().intl);
}

int32_t THdrList::Load() {
  endPosition_ = -1;
  loadFault_.clear();
  endedAtFileEnd_ = false;
  if (store_ == nullptr) return -1;
  TFileCluster& store = *store_;
  Services& ctx = store.Context();
  BusyCursor busy(ctx.prompter);
  ctx.prompter.pump();
  ctx.fs.SetFileMode(FileMode::ReadOnlyShared);
  ScopeExit finish([&store, &ctx] {
    store.CloseHdr();
    try {
      store.CloseDataBuffer();
    } catch (...) {
      // A reader has nothing to write when it closes; nothing can be lost here.
    }
    ctx.fs.SetFileMode(FileMode::ReadWrite);
  });

  bool bufferOpen = false;
  try {
    bufferOpen = store.OpenDataBuffer();
  } catch (const EUnzipError&) {
    // A first chunk that fails its check does not stop the headers from loading; the sheets
    // whose text lies there get their fallback titles.
    bufferOpen = true;
  }
  if (!bufferOpen) {
    loadFault_ = "Can't open the DBF file";
    return -1;
  }
  if (!store.OpenHdr()) {
    loadFault_ = "Can't open the HDR file";
    return -1;
  }

  // FindVolumeRecord reads the store's current volume: make sure that is this list's volume.
  // The store's list may have been read again since volume_ was (a writer reads it again under
  // its lock): the volume is found by its PRIME identity, not by the object.
  if (const auto current = store.CurrentVolume(); !current || !SamePrimeVolume(*current, *volume_)) {
    if (const int i = store.VolumeList().IndexOfVolume(*volume_); i >= 0) store.SetCurrentIndex(i);
  }
  HdrRecord volumeRecord;
  if (store.FindVolumeRecord(volumeRecord) < 0) {
    loadFault_ = "Bad PRIME file entry. Can't find Volume record";
    store.NoteDamage(*volume_, loadFault_);
    return -1;
  }
  volumeRecord_ = volumeRecord;

  // The volume's sheet count tells how many slots to make room for (a word: at most 65,535).
  slots_.reserve(slots_.size() + volume_->Entry.SheetCount());

  TChainWalker walker(store, volume_->Entry.FirstRecord());
  HdrRecord record;
  int32_t n = -1;
  try {
    while (walker.Next(record, n)) {
      switch (record.Type()) {
        case kSheetRecordType:
          AddSheetRecord(SheetBody::FromRecord(record), n);
          break;
        case kIssuerRecordType:
          issuers_.Add(T5Entry::Create(n, IssuerRecord(record).Issuer()));
          break;
        case kDocketRecordType:
          AddDocketRecord(DocketBody::FromRecord(record), n);
          break;
        default:
          // The volume record, continuations (followed by the walker), the end record and the
          // types that carry nothing.
          break;
      }
    }
  } catch (const EInOutError& e) {
    loadFault_ = e.what();
  } catch (...) {
    // A selection test that raises ends the load: the sheets taken before it stay listed.
    Settle();
    throw;
  }
  Settle();
  if (loadFault_.empty() && walker.Damaged()) loadFault_ = walker.Damage();
  if (loadFault_.empty() && !walker.EndedByEndRecord()) {
    loadFault_ = kChainWithoutEnd;
    endedAtFileEnd_ = true;
  }
  if (!loadFault_.empty()) {
    // The sheets read are kept; the store keeps the damage for the run to name.
    store.NoteDamage(*volume_, loadFault_);
    return -1;
  }
  endPosition_ = walker.EndRecord();
  return endPosition_;
}

void THdrList::AddDocketRecord(const DocketBody& body, int32_t n) {
  if (!DocketTest(body)) {
    rejectedDockets_.insert(n);
    return;
  }
  if (dockets_.IndexOfPosition(n) >= 0) return;
  dockets_.Add(T6Entry::Create(n, body));
}

void THdrList::AddSheetRecord(const SheetBody& body, int32_t n) {
  if (!SheetTest(body)) return;

  const int32_t docketRecord = body.DocketRecord();
  std::shared_ptr<T6Entry> docket;
  const int di = dockets_.IndexOfPosition(docketRecord);
  if (di >= 0) {
    docket = dockets_[static_cast<size_t>(di)];
  } else {
    // A docket record already seen to fail the test fails again: no need to read it twice.
    if (docketRecord >= 0 && rejectedDockets_.count(docketRecord) > 0) return;
    docket = T6Entry::FromFile(*store_, docketRecord);
    if (!DocketTest(docket->Body)) {
      if (docketRecord >= 0) rejectedDockets_.insert(docketRecord);
      return;
    }
    dockets_.Add(docket);
  }
  docket->SheetFilingDate = body.FilingDate();
  docket->SheetOrderType = body.OrderType();

  std::shared_ptr<T5Entry> issuer;
  const int ii = issuers_.IndexOfPosition(body.IssuerRecord());
  if (ii >= 0) {
    issuer = issuers_[static_cast<size_t>(ii)];
  } else {
    issuer = T5Entry::FromFile(*store_, body.IssuerRecord());
    issuers_.Add(issuer);
  }

  if (arena_ == nullptr) arena_ = new TSheetArena;
  SheetPtr sheet = std::allocate_shared<TSheet>(ArenaAllocator<TSheet>(arena_), body, n, volume_);
  sheet->AttachDocket(std::move(docket));
  sheet->AttachIssuer(std::move(issuer));
  AddSheet(std::move(sheet));
}

void THdrList::AddSheet(SheetPtr sheet) {
  Slot& slot = slots_.emplace_back();
  slot.sheet = std::move(sheet);
  AssignSheetNoKey(slot.key, slot.sheet->Body.SheetNoView());  // SheetNoText, without copies
  FoldedKey& f = slot.folded;
  if (slot.key.size() > 16) return;
  unsigned char bytes[16] = {};
  for (size_t i = 0; i < slot.key.size(); ++i) bytes[i] = AnsiUpperChar(static_cast<unsigned char>(slot.key[i]));
  for (size_t i = 0; i < 8; ++i) {
    f.high = (f.high << 8) | bytes[i];
    f.low = (f.low << 8) | bytes[8 + i];
  }
  // Zero bytes after a shorter key: its length tells it from a key that goes on with zero bytes.
  f.length = uint32_t(slot.key.size());
  f.folded = true;
}

int THdrList::CompareKeys(uint32_t a, uint32_t b) const {
  const FoldedKey& x = slots_[a].folded;
  const FoldedKey& y = slots_[b].folded;
  if (!x.folded || !y.folded) return AnsiCompareText(slots_[a].key, slots_[b].key);
  if (x.high != y.high) return x.high < y.high ? -1 : 1;
  if (x.low != y.low) return x.low < y.low ? -1 : 1;
  return x.length < y.length ? -1 : x.length > y.length ? 1 : 0;
}

void THdrList::Settle() {
  if (settled_ == slots_.size()) return;
  groupSheets_.clear();
  slotOf_.clear();
  // The new sheets by key, each key's in the order taken. Chains mostly hold their sheets in
  // number order, and then there is nothing to sort.
  std::vector<uint32_t> taken(slots_.size() - settled_);
  for (size_t i = 0; i < taken.size(); ++i) taken[i] = uint32_t(settled_ + i);
  auto keyLess = [this](uint32_t a, uint32_t b) { return CompareKeys(a, b) < 0; };
  SortRuns(taken, keyLess);
  settled_ = slots_.size();

  // Merged with the groups there are: a key of both keeps its group and key, its new sheets
  // placed among the group's.
  std::vector<uint32_t> order;
  std::vector<GroupSpan> groups;
  order.reserve(order_.size() + taken.size());
  groups.reserve(groups_.size() + taken.size());
  std::vector<uint32_t> members;
  size_t g = 0;
  size_t t = 0;
  while (g < groups_.size() || t < taken.size()) {
    const int c = g == groups_.size()   ? 1
                  : t == taken.size() ? -1
                                      : CompareKeys(groups_[g].keySlot, taken[t]);
    members.clear();
    uint32_t keySlot;
    if (c <= 0) {
      const GroupSpan& old = groups_[g++];
      keySlot = old.keySlot;
      members.assign(order_.begin() + old.begin, order_.begin() + old.begin + old.count);
    } else {
      keySlot = taken[t];
    }
    if (c >= 0) {
      for (; t < taken.size() && CompareKeys(taken[t], keySlot) == 0; ++t) {
        if (members.empty())
          members.push_back(taken[t]);
        else
          PlaceInGroup(members, taken[t]);
      }
    }
    groups.push_back({keySlot, uint32_t(order.size()), uint32_t(members.size())});
    order.insert(order.end(), members.begin(), members.end());
  }
  order_ = std::move(order);
  groups_ = std::move(groups);
}

void THdrList::PlaceInGroup(std::vector<uint32_t>& group, uint32_t slot) {
  const TSheet& sheet = *slots_[slot].sheet;
  // The group stands in CompareFull order, so the sheet's place is found by halving, not by
  // walking the group: a volume can hold thousands of sheets of one key (sheet numbers past the
  // 16-bit range all read as 32767), and walking made loading such a volume quadratic.
  auto place = [&group](size_t from, auto&& stillBefore) {
    return static_cast<size_t>(
        std::partition_point(group.begin() + static_cast<std::ptrdiff_t>(from), group.end(),
                             stillBefore) -
        group.begin());
  };
  size_t i = place(0, [&](uint32_t g) { return slots_[g].sheet->CompareFull(sheet) == 1; });
  if (i < group.size() && slots_[group[i]].sheet->CompareFull(sheet) == 0) {
    TDataBuffer* reader = store_->DataOpen() ? ReaderOf(*store_) : nullptr;
    auto title = [&](uint32_t s) {
      return ReaderOpen(reader) ? std::string(SlotTitle(s, reader).substr(0, kCompareTitleWidth))
                                : slots_[s].sheet->TitleLine(reader).substr(0, kCompareTitleWidth);
    };
    const std::string mine = title(slot);
    const TSheet& other = *slots_[group[i]].sheet;
    const bool same = CompareSheetNo(other.Body.SheetNoView(), sheet.Body.SheetNoView()) == 0 &&
                      other.Body.RevNo() == sheet.Body.RevNo() &&
                      other.Body.SheetSeq() == sheet.Body.SheetSeq() && title(group[i]) == mine &&
                      other.DocketTextOf() == sheet.DocketTextOf();
    if (same) {
      ++i;  // a repeated sheet stands right after the sheet it repeats
    } else {
      // After the sheets it compares equal with.
      i = place(i, [&](uint32_t g) { return slots_[g].sheet->CompareFull(sheet) == 0; });
    }
  }
  group.insert(group.begin() + static_cast<std::ptrdiff_t>(i), slot);
}

void THdrList::KeepOnly(const std::function<bool(const SheetPtr&)>& keep) {
  Settle();
  groupSheets_.clear();
  std::vector<uint32_t> order;
  std::vector<GroupSpan> groups;
  order.reserve(order_.size());
  for (const GroupSpan& g : groups_) {
    const size_t begin = order.size();
    for (uint32_t i = g.begin; i < g.begin + g.count; ++i)
      if (keep(slots_[order_[i]].sheet)) order.push_back(order_[i]);
    if (order.size() > begin) groups.push_back({g.keySlot, uint32_t(begin), uint32_t(order.size() - begin)});
  }
  order_ = std::move(order);
  groups_ = std::move(groups);
}

std::string_view THdrList::SlotTitle(uint32_t slot, TDataBuffer* reader) {
  Slot& s = slots_[slot];
  if (!s.titled) {
    const size_t at = titleText_.size();
    s.sheet->AppendTitleLine(titleText_, reader);
    s.titleAt = uint32_t(at);
    s.titleLength = uint32_t(titleText_.size() - at);
    s.titled = true;
  }
  return std::string_view(titleText_).substr(s.titleAt, s.titleLength);
}

std::string THdrList::TitleOf(const SheetPtr& sheet, TDataBuffer* reader) {
  if (!ReaderOpen(reader)) return sheet->TitleLine(reader);
  return std::string(KeptTitle(sheet, reader));
}

std::string_view THdrList::KeptTitle(const SheetPtr& sheet, TDataBuffer* reader) {
  if (slotOf_.size() != slots_.size()) {
    slotOf_.clear();
    slotOf_.reserve(slots_.size());
    for (size_t i = 0; i < slots_.size(); ++i) slotOf_.emplace(slots_[i].sheet.get(), uint32_t(i));
  }
  if (const auto at = slotOf_.find(sheet.get()); at != slotOf_.end()) return SlotTitle(at->second, reader);
  auto it = otherTitles_.find(sheet.get());
  if (it == otherTitles_.end())
    it = otherTitles_.emplace(sheet.get(), std::make_pair(sheet, sheet->TitleLine(reader))).first;
  return it->second.second;
}

void THdrList::ReadTitles(TDataBuffer* reader) {
  if (!ReaderOpen(reader)) return;
  // The listed sheets without a title, in the order taken: a chain mostly holds its sheets in
  // text order, so that there is little or nothing to sort.
  std::vector<bool> listed(slots_.size());
  for (uint32_t slot : order_) listed[slot] = true;
  std::vector<uint32_t> pending;
  pending.reserve(order_.size());
  for (uint32_t slot = 0; slot < slots_.size(); ++slot)
    if (listed[slot] && !slots_[slot].titled) pending.push_back(slot);
  // Text order: each chunk (or run of blocks) comes into the reader's window once.
  auto textLess = [this](uint32_t a, uint32_t b) {
    const SheetBody& x = slots_[a].sheet->Body;
    const SheetBody& y = slots_[b].sheet->Body;
    if (x.TextPos() != y.TextPos()) return x.TextPos() < y.TextPos();
    return x.BlockIndex() < y.BlockIndex();
  };
  SortRuns(pending, textLess);
  titleText_.reserve(titleText_.size() + pending.size() * kTitleLineWidth);  // a title line's most
  if (reader->Compressed()) {
    for (uint32_t slot : pending) SlotTitle(slot, reader);
    return;
  }
  // A plain reader reads no further than the end of the run of these sheets' blocks it is in: a
  // volume's texts lie in a run per filing, with other volumes' texts between them. Runs apart by
  // less than a gap of kRunGapBlocks are read as one.
  constexpr int64_t kRunGapBlocks = 16;
  auto endOf = [this](uint32_t slot) {
    const SheetBody& b = slots_[slot].sheet->Body;
    return int64_t(b.TextPos()) + std::max<int>(1, b.BlockCount());
  };
  ScopeExit unlimit([reader] { reader->LimitPlainReads(-1); });
  for (size_t i = 0; i < pending.size();) {
    int64_t end = endOf(pending[i]);
    size_t j = i + 1;
    for (; j < pending.size() && slots_[pending[j]].sheet->Body.TextPos() <= end + kRunGapBlocks; ++j)
      end = std::max(end, endOf(pending[j]));
    reader->LimitPlainReads(end);
    for (; i < j; ++i) SlotTitle(pending[i], reader);
  }
}

void THdrList::FillList(std::vector<TSheetLine>& items,
                        std::shared_ptr<const std::string> volumeText,
                        TAuxList<T5Entry>& issuerList, TAuxList<T6Entry>& docketList,
                        size_t maxItems) {
  if (store_ == nullptr) return;
  Settle();
  TDataBuffer* reader = ReaderOf(*store_);
  BusyCursor busy(store_->Context().prompter);
  ReadTitles(reader);
  const bool open = ReaderOpen(reader);
  if (items.capacity() - items.size() < order_.size())
    items.reserve(std::max(items.size() + order_.size(), 2 * items.capacity()));
  // Sheets in a row mostly share their entries: an entry just seen is not looked up again.
  const T5Entry* lastIssuer = nullptr;
  const T6Entry* lastDocket = nullptr;
  for (uint32_t slot : order_) {
    const SheetPtr& sheet = slots_[slot].sheet;
    sheet->SetVolumeText(volumeText);
    std::string line = open ? std::string(SlotTitle(slot, reader).substr(0, kTitleLineWidth))
                            : sheet->TitleLine(reader).substr(0, kTitleLineWidth);
    if (items.size() >= maxItems) throw EListNotAdded();
    items.push_back({std::move(line), sheet});
    if (const T5Entry* issuer = sheet->IssuerEntry.get(); issuer != nullptr && issuer != lastIssuer) {
      if (!issuerList.Contains(issuer)) issuerList.Add(sheet->IssuerEntry);
      lastIssuer = issuer;
    }
    if (const T6Entry* docket = sheet->DocketEntry.get(); docket != nullptr && docket != lastDocket) {
      if (!docketList.Contains(docket)) docketList.Add(sheet->DocketEntry);
      lastDocket = docket;
    }
  }
}

bool THdrList::CheckTitles(std::vector<std::string>& log) {
  bool ok = true;
  try {
    // A volume that cannot be read to its end is not a volume whose titles agree: the fault is
    // its first line, and the sheets read before it are checked.
    if (Load() < 0) {
      log.push_back(loadFault_.empty() ? std::string("the volume cannot be read") : loadFault_);
      ok = false;
    }
    if (store_ == nullptr) return ok;
    TDataBuffer* reader = store_->DataBuffer();
    ReadTitles(reader);
    const bool open = ReaderOpen(reader);
    for (uint32_t slot : order_) {
      const TSheet& sheet = *slots_[slot].sheet;
      const std::string title = open ? std::string(SlotTitle(slot, reader)) : sheet.TitleLine(reader);
      if (sheet.TitleMatchesHeader(title)) continue;
      ok = false;
      log.push_back(sheet.Body.SheetNo() + ":" + std::to_string(sheet.Body.RevNo()) + "; " + title);
    }
  } catch (const EUnzipError&) {
    log.push_back("Unzip failed");
    ok = false;
  }
  return ok;
}

const THdrList::Group& THdrList::GroupAt(size_t i) const {
  (void)groups_.at(i);  // out of range raises, as for Key
  if (groupSheets_.size() != groups_.size()) {
    groupSheets_.assign(groups_.size(), Group{});
    for (size_t k = 0; k < groups_.size(); ++k)
      for (uint32_t j = groups_[k].begin; j < groups_[k].begin + groups_[k].count; ++j)
        groupSheets_[k].push_back(slots_[order_[j]].sheet);
  }
  return groupSheets_[i];
}

const THdrList::Group* THdrList::FindGroup(const std::string& key) const {
  for (size_t i = 0; i < groups_.size(); ++i)
    if (AnsiSameText(KeyOf(groups_[i]), key)) return &GroupAt(i);
  return nullptr;
}

std::vector<SheetPtr> THdrList::Sheets() const {
  std::vector<SheetPtr> all;
  all.reserve(order_.size());
  for (uint32_t slot : order_) all.push_back(slots_[slot].sheet);
  return all;
}

TDataBuffer* THdrList::DataBuffer() { return store_ ? ReaderOf(*store_) : nullptr; }

std::string THdrList::VolumeTitle() const { return VolumeRecord(volumeRecord_).VolumeName(); }

// ---- THdrMatch ----------------------------------------------------------------------------------

bool THdrMatch::SheetTest(const SheetBody& body) {
  const uint8_t status = body.Status();
  if (status != kStatusSuspended && status != kStatusEffective && status != kStatusPending)
    return false;
  const std::string key = SheetNoKey(body.SheetNoView());
  for (const auto& name : matchNames_)
    if (AnsiSameText(name, key)) return true;
  return false;
}

// ---- TRecordListing -----------------------------------------------------------------------------

class TRecordListing::Consumer : public TVolumeConsumer {
 public:
  Consumer(TRecordListing& listing, TFileCluster& store) : l_(listing), store_(store) {}

  void Volume(const HdrRecord& record, int32_t recNo) override {
    l_.TestRecordCount = 0;
    l_.TestSheetCount = 0;
    const VolumeRecord v(record);
    Add("0:" + std::to_string(recNo) + " " + v.CompanyCode() + " " + v.VolumeName());
  }

  bool Sheet(const HdrBody& bytes, int32_t recNo) override {
    const SheetBody body(bytes);
    if (l_.criteria_ != nullptr && !l_.criteria_->SheetTest(body)) return true;
    SheetPtr sheet = TSheet::Create(body, recNo, l_.volume_);
    ++l_.TestSheetCount;
    TDataBuffer* reader = store_.DataOpen() ? ReaderOf(store_) : nullptr;
    const std::string line = "1: " + std::to_string(recNo) + " " +
                             std::to_string(body.TextPos()) + " " +
                             std::to_string(body.BlockIndex()) + " " +
                             std::to_string(body.BlockCount()) + " " + "5:" +
                             std::to_string(body.IssuerRecord()) + " " + "6:" +
                             std::to_string(body.DocketRecord()) + " " + sheet->TitleLine(reader);
    // The sheet's issuer entry: the issuer record listed before it, or the one it refers to
    // when that record comes later in the chain.
    const auto issuer = issuers_.find(body.IssuerRecord());
    if (issuer != issuers_.end()) {
      sheet->IssuerEntry = issuer->second;
    } else {
      waiting_[body.IssuerRecord()].push_back(sheet);
    }
    l_.Lines.push_back({line, -1, sheet});
    StarReferences(body.IssuerRecord(), body.DocketRecord());
    return true;
  }

  void Issuer(const HdrBody& bytes, int32_t recNo) override {
    const IssuerRecord r(HdrRecord::FromBody(kIssuerRecordType, bytes));
    l_.Lines.push_back({"5: " + std::to_string(recNo) + " " + TitleCase(r.Issuer()), recNo, {}});
    auto entry = T5Entry::Create(recNo, r.Issuer());
    issuers_[recNo] = entry;
    if (const auto w = waiting_.find(recNo); w != waiting_.end()) {
      for (const SheetPtr& sheet : w->second) sheet->IssuerEntry = entry;
      waiting_.erase(w);
    }
    ++l_.TestRecordCount;
  }

  void Docket(const HdrBody& bytes, int32_t recNo) override {
    DocketBody body(bytes);
    ApplyComplianceCiteRule(body);
    const Intl& intl = store_.Context().intl;
    const std::string head = std::to_string(recNo) + " " + DocketText(body);
    std::string line;
    try {
      line = "6: " + PadRight(head, static_cast<int>(TRecordListing::kDocketHeadWidth)) + " ";
      for (uint16_t date :
           {body.OrderDate(), body.IssueDate(), body.EffectiveDate(), body.ComplianceDate()})
        line += PadLeft(DateText(date, intl), static_cast<int>(l_.DateWidth)) + " ";
      line += CiteText(body.ComplianceCite());
    } catch (const EConvertError&) {
      line = "6: " + head;
    }
    l_.Lines.push_back({line, recNo, {}});
    ++l_.TestRecordCount;
  }

  void End(const HdrRecord&, int32_t recNo) override {
    Add("8: " + std::to_string(recNo));
    l_.CountText = std::to_string(l_.TestSheetCount) + " Sheets";
  }

  void Continuation(const HdrRecord& record, int32_t recNo) override {
    Add("9: " + std::to_string(recNo) + " , " +
        std::to_string(ContinuationRecord(record).ContinueAt()));
  }

  void Other(const HdrRecord& record, int32_t recNo) override {
    Add(std::to_string(record.Type()) + ": " +
        LoadShortString(&record.bytes[HdrRecord::kBody], kHdrRecordSize - 2));
    l_.BadStuff = true;
  }

  void Damaged(const std::string& reason, int32_t) override { l_.Damage = reason; }

 private:
  void Add(std::string line) { l_.Lines.push_back({std::move(line), -1, {}}); }

  // Stars the issuer and docket lines before the last line that it refers to.
  void StarReferences(int32_t issuerRecord, int32_t docketRecord) {
    bool issuerFound = false;
    bool docketFound = false;
    for (size_t j = 0; j + 1 < l_.Lines.size() && !(issuerFound && docketFound); ++j) {
      TRecordLine& line = l_.Lines[j];
      if (line.line.empty()) continue;
      bool found = false;
      if (!issuerFound && line.line[0] == '5' && line.record == issuerRecord) {
        issuerFound = found = true;
      } else if (!docketFound && line.line[0] == '6' && line.record == docketRecord) {
        docketFound = found = true;
      }
      if (found && line.line.size() > 2 && line.line[2] == ' ') line.line[2] = '*';
    }
  }

  TRecordListing& l_;    // the listing being built
  TFileCluster& store_;  // the store walked
  std::map<int32_t, std::shared_ptr<T5Entry>> issuers_;  // the issuer records listed, by number
  std::map<int32_t, std::vector<SheetPtr>> waiting_;     // sheets whose issuer record is ahead
};

size_t TRecordListing::DocketDateWidth(const Intl& intl) {
  // The widest date a packed word holds: the last year, with a two-digit month and day.
  constexpr uint16_t kWidestDate = (127 << 9) | (12 << 5) | 28;
  return std::max({kDocketDateWidth, DateText(0, intl).size(), DateText(kWidestDate, intl).size()});
}

std::string TRecordListing::DocketDateCaptions(const std::vector<std::string>& captions,
                                               size_t dateWidth) {
  std::string line(3 + kDocketHeadWidth + 1, ' ');
  for (const std::string& caption : captions) line += PadLeft(caption, static_cast<int>(dateWidth)) + " ";
  while (!line.empty() && line.back() == ' ') line.pop_back();
  return line;
}

TRecordListing::TRecordListing(std::shared_ptr<PrimeObject> volume,
                               const SheetSelection* criteria)
    : volume_(std::move(volume)), criteria_(criteria) {}

bool TRecordListing::Run() {
  Lines.clear();
  TestRecordCount = 0;
  TestSheetCount = 0;
  CountText.clear();
  BadStuff = false;
  Damage.clear();
  if (!volume_ || volume_->Store == nullptr) return false;
  Consumer consumer(*this, *volume_->Store);
  const bool walked = volume_->Store->WalkVolume(*volume_, consumer);
  // A chain starts with its volume record; CountText is set at the end record, so a chain
  // without one ran into the end of the file.
  if (walked && Damage.empty() && (Lines.empty() || Lines.front().line.rfind("0:", 0) != 0))
    Damage = "Bad PRIME file entry. Can't find Volume record";
  if (walked && Damage.empty() && CountText.empty())
    Damage = kChainWithoutEnd;
  return walked && Damage.empty();
}

void TRecordListing::Eliminate() {
  for (size_t i = Lines.size(); i-- > 0;) {
    const std::string& l = Lines[i].line;
    if (l.size() > 2 && (l[0] == '5' || l[0] == '6') && l[2] == ' ')
      Lines.erase(Lines.begin() + static_cast<std::ptrdiff_t>(i));
  }
}

}  // namespace korva

namespace korva {

namespace {
class EverySheetSelection : public SheetSelection {
 public:
  bool SheetTest(const SheetBody&) const override { return true; }
  bool DocketRecordTest(const DocketBody&, const Intl&) const override { return true; }
};
}  // namespace

const SheetSelection& EverySheet() {
  static const EverySheetSelection every;
  return every;
}

}  // namespace korva
