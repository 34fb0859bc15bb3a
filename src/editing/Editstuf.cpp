#include "editing/Editstuf.h"

#include <algorithm>
#include <set>

#include "desk/AppContext.h"
#include "editing/Editsupe.h"
#include "platform/CodePage.h"
#include "platform/DosFs.h"
#include "platform/Errors.h"
#include "platform/Prompter.h"
#include "platform/ScopeExit.h"
#include "store/Cluster.h"
#include "store/Codes.h"
#include "store/Fields.h"
#include "store/Headers.h"

namespace korva {

namespace {
constexpr size_t kDocketLimit = 20;
constexpr int64_t kLargestCiteNumber = 255LL * 100000 + 99999;  // volume 255, series 99, page 999
constexpr char kNotSupplied[] = "Not supplied";

// The date of a date box: the box as shown for a fact not supplied is no date (0); an empty box
// or a text that is no date cannot be read.
bool ReadDateBox(const std::string& text, const Intl& intl, uint16_t& packed) {
  const std::string t = TrimBoth(text);
  if (t == kNotSupplied) {
    packed = 0;
    return true;
  }
  if (t.empty()) return false;
  try {
    packed = PackDateText(t, intl);
    return true;
  } catch (const EConvertError&) {
    return false;
  }
}
}  // namespace

Cite CiteFromNumber(int64_t n) {
  Cite c;
  const int64_t volume = n / 100000;
  c.Volume = static_cast<uint8_t>(volume);
  c.Series = static_cast<uint8_t>((n % 100000) / 1000);
  c.Page = static_cast<int16_t>(n % 1000);
  const uint16_t shifted = static_cast<uint16_t>(static_cast<uint16_t>(volume - 50) >> 2);
  c.Year = static_cast<uint8_t>((shifted + 90) & 0xFF);
  return c;
}

std::string CiteNumberText(const Cite& cite) {
  // The series and page in five digits, so that leaving the box unchanged reads the same cite.
  return std::to_string(cite.Volume) + ZeroPad(cite.Series * 1000 + cite.Page, 5);
}

TEditForm::TEditForm(AppContext& ctx) : ctx_(ctx), host_(&defaultHost_) {
  SetBox(EditBox::ZeldCite, kNoCite);
}

TEditForm::~TEditForm() = default;

void TEditForm::Changed() { host_->Changed(); }

bool TEditForm::SetEndPosition(int32_t position) {
  if (position < 0) {
    ctx_.prompter.Message(kBadPosition);
    return false;
  }
  endPosition_ = position;
  return true;
}

bool TEditForm::Applies(EditFlag flag) const {
  return !FlagShown(flag) || Choice(flag) == FlagChoice::Override;
}

void TEditForm::AddSheet(const SheetPtr& sheet) {
  if (!sheet) return;
  try {
    const SheetBody& body = sheet->Body;
    const std::shared_ptr<T6Entry> docket = sheet->DocketEntry ? sheet->DocketEntry : T6Entry::CreateMissing();
    if (sheets_.empty()) {
      HeaderChange c;
      c.Status = body.Status();
      c.Refund = body.Refund() != 0;
      c.SheetType = body.SheetType();
      c.FilingDate = body.FilingDate();
      c.OrderType = static_cast<int8_t>(body.OrderType());
      // The sheet's own cite is what every sheet gets unless the cite box is changed: a cite of
      // another order type is kept rather than replaced by zero bytes.
      c.Cite = body.OrderCite();
      const std::string filing = DateText(c.FilingDate, ctx_.intl);
      const std::string effective = DateText(docket->Body.EffectiveDate(), ctx_.intl);
      const std::string order = DateText(docket->Body.OrderDate(), ctx_.intl);
      statusIndex_ = c.Status;
      refundBox_ = c.Refund;
      orderTypeIndex_ = c.OrderType;
      typeBoxIndex_ = c.SheetType - 1;
      SetBox(EditBox::FilingDate, filing);
      if (c.OrderType == 3 || c.OrderType == 5) SetBox(EditBox::ZeldCite, CiteText(c.Cite));
      c.Docket = docket->DocketTxt;
      SetBox(EditBox::Docket, AnsiUpperCase(docket->DocketTxt));
      c.EffectiveDate = docket->Body.EffectiveDate();
      SetBox(EditBox::Effectivedate, effective);
      // The docket record's order date is kept even where the box does not show it, so that a
      // docket record rewritten for another fact does not lose it.
      c.OrderDate = docket->Body.OrderDate();
      if (c.OrderType != 0) SetBox(EditBox::OrderDate, order);
      change_ = c;
      dockets_.push_back(docket);
      sheets_.push_back(sheet);
      Changed();
      return;
    }

    HeaderChange& c = change_;
    const bool known = std::any_of(dockets_.begin(), dockets_.end(),
                                   [&docket](const std::shared_ptr<T6Entry>& d) { return d.get() == docket.get(); });
    if (!known) {
      if (!Text(EditBox::Docket).empty() && Text(EditBox::Docket) != AnsiUpperCase(docket->DocketTxt)) {
        ShowFlag(EditFlag::DocketFlag);
        Changed();
        return;
      }
      if (c.EffectiveDate != docket->Body.EffectiveDate()) {
        ShowFlag(EditFlag::EffDateFlag);
        SetBox(EditBox::Effectivedate, "");
        c.EffectiveDate = 0;
      }
      dockets_.push_back(docket);
    }
    if (c.Status != body.Status()) {
      c.Status = kKeepStatus;
      ShowFlag(EditFlag::statflag);
      statusIndex_ = 0;
    }
    if (c.Refund != (body.Refund() != 0)) ShowFlag(EditFlag::SubjectFlag);
    if (c.FilingDate != 0 && c.FilingDate != body.FilingDate()) {
      SetBox(EditBox::FilingDate, "");
      ShowFlag(EditFlag::FilingFlag);
      c.FilingDate = 0;
    }
    if (c.OrderType > 0 && c.OrderType != static_cast<int8_t>(body.OrderType())) {
      ShowFlag(EditFlag::OrderTypeFlag);
      c.OrderType = 0;
    }
    if (c.SheetType > 0 && c.SheetType != body.SheetType()) {
      ShowFlag(EditFlag::SheetTypeFlag);
      c.SheetType = 0;
    }
    sheets_.push_back(sheet);
    Changed();
  } catch (const std::exception&) {
    ctx_.prompter.Message(kInfoFault);
  }
}

void TEditForm::FormActivate() {
  sheetCount_ = std::to_string(sheets_.size()) + " Sheets";
  type6Count_ = std::to_string(dockets_.size()) + " Type 6 records";
  Changed();
}

void TEditForm::EditText(EditBox box, const std::string& text) {
  SetBox(box, text);
  if (box == EditBox::Docket || box == EditBox::OrderDate || box == EditBox::Effectivedate) changeFlag_ = true;
}

void TEditForm::ZeldCiteEnter() {
  if (change_.Cite.Page > 0) SetBox(EditBox::ZeldCite, CiteNumberText(change_.Cite));
  Changed();
}

bool TEditForm::ZeldCiteExit() {
  const std::string text = TrimBoth(Text(EditBox::ZeldCite));
  int64_t n = -1;
  if (!text.empty() && text != kNoCite) {
    const bool digits = std::all_of(text.begin(), text.end(), [](char ch) { return ch >= '0' && ch <= '9'; });
    if (!digits || text.size() > 9 || std::stoll(text) > kLargestCiteNumber) {
      ctx_.prompter.Message(kBadCite);
      return false;
    }
    n = std::stoll(text);
  }
  change_.Cite = CiteFromNumber(n);
  SetBox(EditBox::ZeldCite, CiteText(change_.Cite));
  Changed();
  return true;
}

bool TEditForm::ReadDates(HeaderChange& c, bool& effectiveRead) {
  effectiveRead = false;
  uint16_t packed = 0;
  if (Applies(EditFlag::FilingFlag)) {
    if (!ReadDateBox(Text(EditBox::FilingDate), ctx_.intl, packed)) {
      ctx_.prompter.Message(std::string("Filing") + kDateInvalid);
      return false;
    }
    c.FilingDate = packed;
  }
  if (c.OrderType > 0) {
    if (Applies(EditFlag::OrderDateFlag)) {
      if (!ReadDateBox(Text(EditBox::OrderDate), ctx_.intl, packed)) {
        ctx_.prompter.Message(std::string("Order") + kDateInvalid);
        return false;
      }
      c.OrderDate = packed;
    }
    if (Applies(EditFlag::EffDateFlag)) {
      if (!ReadDateBox(Text(EditBox::Effectivedate), ctx_.intl, packed)) {
        ctx_.prompter.Message(std::string("Effective") + kDateInvalid);
        return false;
      }
      c.EffectiveDate = packed;
      effectiveRead = true;
    }
  }
  return true;
}

bool TEditForm::OKBtnClick() {
  written_ = false;
  declined_ = false;
  // The form is read into a copy, so that a form kept open on a message reads afresh next time.
  HeaderChange c = change_;
  if (Applies(EditFlag::statflag) && statusIndex_ >= 0 && statusIndex_ < kKeepStatus)
    c.Status = static_cast<uint8_t>(statusIndex_);
  c.Refund = refundBox_;
  c.RefundIgnored = FlagShown(EditFlag::SubjectFlag) && Choice(EditFlag::SubjectFlag) != FlagChoice::Override;
  if (Applies(EditFlag::DocketFlag)) c.Docket = AnsiUpperCase(Text(EditBox::Docket)).substr(0, kDocketLimit);
  if (Applies(EditFlag::OrderTypeFlag)) c.OrderType = static_cast<int8_t>(orderTypeIndex_);
  if (Applies(EditFlag::SheetTypeFlag)) c.SheetType = static_cast<int16_t>(typeBoxIndex_ + 1);
  bool effectiveRead = false;
  if (!ReadDates(c, effectiveRead)) return false;  // nothing is written; the form stays open
  change_ = c;
  if (!store_ || sheets_.empty()) return true;

  TStoreWriting writing;
  if (!writing.TryBegin(*store_)) return false;
  try {
    if (!ReadListedAgain()) {
      ctx_.prompter.Message(kStoreChanged);
      writing.Commit();
      return true;
    }
    if (!SupersessionStep()) {
      declined_ = true;
      store_->CloseHdr();
      writing.Commit();
      return true;
    }
    WriteEdit(effectiveRead);
    writing.Commit();
  } catch (const EAbort&) {
    store_->CloseHdr();
    throw;
  } catch (const std::exception& e) {
    store_->CloseHdr();
    ctx_.prompter.Message(e.what());
  }
  Changed();
  return true;
}

bool TEditForm::ReadListedAgain() {
  TFileCluster& store = *store_;
  ctx_.fs.SetFileMode(FileMode::ReadOnlyShared);
  const bool opened = store.OpenHdr();
  ctx_.fs.SetFileMode(FileMode::ReadWrite);
  if (!opened) return false;
  struct Closer {
    TFileCluster& store;
    ~Closer() { store.CloseHdr(); }
  } closer{store};
  const int32_t count = store.RecordCount();
  HdrRecord record;
  for (const SheetPtr& sheet : sheets_) {
    if (sheet->Position < 0 || sheet->Position >= count) return false;
    store.ReadRecordAt(sheet->Position, record);
    if (record.Type() != kSheetRecordType) return false;
    const SheetBody now(record.Body());
    const SheetBody& was = sheet->Body;
    if (now.SheetNo() != was.SheetNo() || now.RevNo() != was.RevNo() || now.SheetSeq() != was.SheetSeq() ||
        now.TextPos() != was.TextPos() || now.BlockIndex() != was.BlockIndex())
      return false;
    sheet->Body = now;
  }
  for (const auto& docket : dockets_) {
    if (docket->Position < 0) continue;
    if (docket->Position >= count) return false;
    store.ReadRecordAt(docket->Position, record);
    if (record.Type() != kDocketRecordType) return false;
    docket->SetBody(DocketBody(record.Body()));
    docket->Stored = true;
    docket->Dirty = false;
  }
  return true;
}

bool TEditForm::SupersessionStep() {
  if (change_.Status != kStatusEffective) return true;
  TFileCluster& store = *store_;
  std::set<int32_t> ownDockets;
  for (const auto& docket : dockets_)
    if (docket->Position >= 0) ownDockets.insert(docket->Position);
  // The sheet number keys of the pending sheets, per volume in the order the volumes come: each
  // volume's older sheets are offered in an editor of their own.
  std::vector<std::pair<const PrimeObject*, std::set<std::string>>> volumes;
  std::vector<std::shared_ptr<PrimeObject>> objects;
  for (const SheetPtr& sheet : sheets_) {
    if (sheet->Body.Status() != kStatusPending || !sheet->Volume) continue;
    auto it = std::find_if(volumes.begin(), volumes.end(),
                           [&sheet](const auto& v) { return v.first == sheet->Volume.get(); });
    if (it == volumes.end()) {
      volumes.emplace_back(sheet->Volume.get(), std::set<std::string>());
      objects.push_back(sheet->Volume);
      it = volumes.end() - 1;
    }
    it->second.insert(sheet->SheetNoText());
  }
  for (size_t v = 0; v < volumes.size(); ++v) {
    const int i = store.VolumeList().IndexOfVolume(*objects[v]);
    if (i < 0) continue;
    std::vector<std::string> names(volumes[v].second.begin(), volumes[v].second.end());
    std::sort(names.begin(), names.end(), AnsiTextLess());
    store.SetCurrentIndex(i);
    THdrMatch match(store.VolumeList().Object(static_cast<size_t>(i)));
    match.SetMatchNames(names);
    const int32_t end = match.Load();
    if (end >= 0 && objects[v] == sheets_.front()->Volume) endPosition_ = end;
    TSheetSuperseder editor(ctx_);
    editor.Open(match, sheets_, change_.Docket, ownDockets);
    if (!host_->ShowSuperseder(editor)) return false;
  }
  return true;
}

void TEditForm::WriteEdit(bool effectiveRead) {
  TFileCluster& store = *store_;
  const HeaderChange& c = change_;
  if (!store.ReopenHdrForWrite()) throw EInOutError(EInOutError::kFileNotOpen, "Can't open the HDR file");
  if (changeFlag_) {
    for (const auto& docket : dockets_) {
      if (docket->Position < 0 || docket->IsMissing()) continue;  // no record to write back
      // The stored docket text stays as it is unless the user typed another docket.
      if (AnsiUpperCase(docket->DocketTxt) != c.Docket) docket->SetDocket(c.Docket);
      if (Applies(EditFlag::OrderDateFlag)) docket->Body.SetOrderDate(c.OrderDate);
      if (Applies(EditFlag::EffDateFlag) && (!FlagShown(EditFlag::EffDateFlag) || effectiveRead))
        docket->Body.SetEffectiveDate(c.EffectiveDate);
      docket->WriteEntry(docket->ToRecord(), store);
    }
  }
  // Volumes whose sheets went to or from Deleted: their SheetCount is counted again.
  std::set<const PrimeObject*> recount;
  std::vector<std::shared_ptr<PrimeObject>> volumes;
  for (const SheetPtr& sheet : sheets_) {
    const bool wasDeleted = sheet->Body.Status() == kStatusDeleted;
    const SheetBody before = sheet->Body;
    try {
      sheet->ApplyHeaderChange(c, store);
    } catch (...) {
      sheet->Body = before;  // the sheet stays as stored
      throw;
    }
    written_ = true;
    if (wasDeleted != (sheet->Body.Status() == kStatusDeleted) && sheet->Volume &&
        recount.insert(sheet->Volume.get()).second)
      volumes.push_back(sheet->Volume);
  }
  // The records are on disk before the counts that follow them are.
  store.SyncSegment();
  store.CloseHdr();
  const int current = store.CurrentIndex();
  const TVolumeList& list = store.VolumeList();
  for (const auto& volume : volumes) {
    const int i = list.IndexOfVolume(*volume);
    if (i < 0) continue;
    const std::shared_ptr<PrimeObject> entry = list.Object(static_cast<size_t>(i));
    const int stored = static_cast<int16_t>(entry->Entry.SheetCount());
    const int live = store.LiveSheets(*entry);
    if (live < 0 || live == stored) continue;
    store.SetCurrentIndex(i);
    store.AdjustSheetCount(live - stored);
  }
  store.SetCurrentIndex(current);
}

void TEditForm::Clone6BtnClick() {
  if (dockets_.size() != 1) {
    ctx_.prompter.Message(kMultipleDockets);
    return;
  }
  if (!store_) return;
  TFileCluster& store = *store_;
  TStoreWriting writing;
  if (!writing.TryBegin(store)) return;
  ScopeExit close([&store] { store.CloseHdr(); });
  if (!store.ReopenHdrForWrite()) return;

  // The chain's end as it is now, under the lock: the end position the sheet list gave is what
  // it saw when it loaded the volume, and an earlier clone may have moved the end since.
  int32_t chainEnd = endPosition_;
  const std::shared_ptr<PrimeObject>& volume = sheets_.front()->Volume;
  const int vi = volume ? store.VolumeList().IndexOfVolume(*volume) : -1;
  const int32_t firstRecord =
      vi >= 0 ? store.VolumeList().Object(static_cast<size_t>(vi))->Entry.FirstRecord() : -1;
  if (firstRecord >= 0 && firstRecord < store.RecordCount()) {
    TChainWalker walker(store, firstRecord);
    HdrRecord r;
    int32_t n = 0;
    while (walker.Next(r, n)) {
    }
    if (walker.EndedByEndRecord()) chainEnd = walker.EndRecord();
  }

  const int32_t count = store.RecordCount();
  if (chainEnd < 0) throw EBadContinuation();  // neither the sheet list nor the chain gave an end
  HdrRecord old;
  if (chainEnd >= count) {
    // A chain that runs to the end of the file goes on, in file order, into what is appended.
    EndRecord end;
    end.SetVolumeStartRef(firstRecord);
    old = end;
  } else {
    store.ReadRecordAt(chainEnd, old);
    if (old.Type() != kEndRecordType && old.Type() != kContinuationRecordType) throw EBadContinuation();
  }

  std::shared_ptr<T6Entry> copy = T6Entry::Clone(*dockets_.front());
  // The copy and the old end record go after everything else first, where no chain reaches
  // them; only then does the old end become the continuation that reaches them.
  const int32_t copyAt = store.AppendRecords({copy->ToRecord(), old});
  if (chainEnd < count)
    store.PublishSegment(chainEnd, copyAt, false);
  else
    store.SyncSegment();
  copy->SetStored(copyAt);
  copy->Dirty = false;
  endPosition_ = copyAt + 1;
  writing.Commit();

  dockets_.push_back(copy);
  for (const SheetPtr& sheet : sheets_) sheet->AttachDocket(copy);
  FormActivate();
}

}  // namespace korva
