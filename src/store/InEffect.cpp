/*
 * Decides which version of a sheet number counts on a given day by comparing packed date words,
 * and builds replacements, histories and filtered lists on that one decision. Dates are first
 * reduced to a valid packed word or 0, so later steps need only test for 0. InEffectOn decides;
 * ReplacedSheet, SheetHistory and TInEffectList::Load call it and must hand it the complete group,
 * because a version left out could change the answer. VersionsOf obtains such a group by reloading
 * the sheet's volume.
 */
#include "store/InEffect.h"

#include <algorithm>
#include <tuple>
#include <unordered_set>

#include "platform/Dates.h"
#include "platform/Errors.h"
#include "platform/ScopeExit.h"
#include "platform/Services.h"
#include "store/Cluster.h"
#include "store/Codes.h"
#include "store/Fields.h"

namespace korva {

// The seven year bits can only give 1950 to 2077, but the month bits reach 15, so the month is
// checked before DaysInMonth is asked about it. For example, 23137 is 45 * 512 + 3 * 32 + 1, which
// is 1 March 1995.
bool IsPackedDate(uint16_t word) {
  const int month = (word >> 5) & 0x0F;
  const int day = word & 0x1F;
  if (month < 1 || month > 12 || day < 1) return false;
  return day <= DaysInMonth(1950 + (word >> 9), month);
}

uint16_t AsOfPacked(TDate date) {
  if (date < EncodeDate(1950, 1, 1)) return 0;
  if (date > EncodeDate(2077, 12, 31)) return PackDate(EncodeDate(2077, 12, 31));
  return PackDate(date);
}

uint16_t DayBefore(uint16_t packed) {
  if (!IsPackedDate(packed)) return 0;
  try {
    // The step goes through a real date because subtracting 1 from the word fails at the start of
    // a month: 1 March 1995 is 23137, and 23136 would be day 0 of March, while this gives 23132,
    // 28 February.
    return PackDate(UnpackDate(packed) - 1);
  } catch (const EConvertError&) {  // the day before 1 January 1950
    return 0;
  }
}

uint16_t EffectiveDateOf(const TSheet& sheet) {
  const T6Entry* docket = sheet.CurrentDocket();
  if (docket == nullptr || docket->IsMissing()) return 0;
  const uint16_t word = docket->Body.EffectiveDate();
  return IsPackedDate(word) ? word : 0;
}

namespace {

// The order of versions by the rule: effective date, then filing date, then revision.
auto RuleKey(const TSheet& s) {
  // Packed words compare in date order as plain integers, since the year sits in the highest bits,
  // then the month, then the day.
  return std::make_tuple(EffectiveDateOf(s), s.Body.FilingDate(), s.Body.RevNo());
}

}  // namespace

bool EarlierVersion(const TSheet& a, const TSheet& b) { return RuleKey(a) < RuleKey(b); }

// The rule, with its table of cases, opens InEffect.h.
TInEffect InEffectOn(const std::vector<SheetPtr>& versions, uint16_t day) {
  TInEffect answer;
  if (!IsPackedDate(day)) return answer;
  for (const SheetPtr& s : versions) {
    const uint16_t effective = EffectiveDateOf(*s);
    // The test for 0 must stand on its own, as an unknown date would otherwise pass for one before
    // the day.
    if (effective == 0 || effective > day) continue;
    switch (s->Body.Status()) {
      case kStatusEffective:
      case kStatusSuperseded:
        // Strictly later only: of equal versions the first in the group stays.
        if (!answer.inEffect || RuleKey(*s) > RuleKey(*answer.inEffect)) answer.inEffect = s;
        break;
      case kStatusPending:
        answer.proposed.push_back(s);
        break;
      case kStatusSuspended:
        answer.suspended.push_back(s);
        break;
      default:  // Rejected, Withdrawn, Deleted and unknown codes never count
        break;
    }
  }
  return answer;
}

SheetPtr ReplacedSheet(const std::vector<SheetPtr>& versions, const TSheet& sheet) {
  // A sheet without a usable date and one effective on 1 January 1950 both come out as 0 here.
  const uint16_t before = DayBefore(EffectiveDateOf(sheet));
  if (before == 0) return nullptr;
  SheetPtr replaced = InEffectOn(versions, before).inEffect;
  return replaced.get() == &sheet ? nullptr : replaced;
}

std::vector<THistoryLine> SheetHistory(const std::vector<SheetPtr>& versions, uint16_t day,
                                       const Intl& intl) {
  std::vector<SheetPtr> ordered = versions;
  std::stable_sort(ordered.begin(), ordered.end(),
                   [](const SheetPtr& a, const SheetPtr& b) { return EarlierVersion(*a, *b); });
  const SheetPtr current = InEffectOn(versions, day).inEffect;
  std::vector<THistoryLine> lines;
  for (const SheetPtr& s : ordered) {
    const SheetBody& b = s->Body;
    const T6Entry* docket = s->CurrentDocket();
    std::string text = s == current ? "* " : "  ";
    text += "Rev " + PadLeft(std::to_string(b.RevNo()), 3) + "  ";
    text += PadRight(StatusName(b.Status()), 10) + "  ";
    text += "filed " + PadRight(DateTextOrMask(b.FilingDate(), intl), 10) + "  ";
    // The word is shown from the record as stored, whereas the sort went by EffectiveDateOf, so a
    // version with an impossible date stands among the undated lines.
    text += "effective " + PadRight(docket ? DateTextOrMask(docket->Body.EffectiveDate(), intl)
                                           : DateText(0, intl), 10) + "  ";
    text += PadRight(s->DocketTextOf(), 20);
    if (b.OrderType() != kOrderTypeNone) {
      text += "  " + OrderTypeName(b.OrderType());
      if (docket) text += " " + DateTextOrMask(docket->Body.OrderDate(), intl);
      if (b.OrderCite().Page >= 0) text += CiteText(b.OrderCite());
    }
    lines.push_back({s, s == current, TrimRight(text)});
  }
  return lines;
}

TSheetVersions VersionsOf(TFileCluster& store, const TSheet& sheet) {
  TSheetVersions v;
  if (!sheet.Volume) return v;
  const int index = store.VolumeList().IndexOfVolume(*sheet.Volume);
  if (index < 0) return v;
  {
    const int before = store.CurrentIndex();
    // Set up before the index changes, so that the current volume is put back even when Load
    // throws.
    const ScopeExit restore([&] { store.SetCurrentIndex(before); });
    store.SetCurrentIndex(index);
    v.list = std::make_unique<THdrList>(store.CurrentVolume(), EverySheet());
    v.list->Load();
  }
  v.versions = v.list->FindGroup(sheet.SheetNoText());
  // The reload made new sheet objects, so the sheet is recognised by its record position, not by
  // its address.
  if (v.versions)
    for (const SheetPtr& s : *v.versions)
      if (s->Position == sheet.Position) v.sheet = s;
  if (!v.sheet) v.versions = nullptr;
  return v;
}

TInEffectList::TInEffectList(std::shared_ptr<PrimeObject> volume, const SheetSelection& selection,
                             uint16_t day)
    : THdrList(std::move(volume), EverySheet()), outer_(selection), day_(day) {}

int32_t TInEffectList::Load() {
  const int32_t end = THdrList::Load();
  standings_.clear();
  standings_.reserve(GroupCount());
  std::unordered_set<const TSheet*> keep;
  keep.reserve(GroupCount());
  for (size_t i = 0; i < GroupCount(); ++i) {
    TInEffect standing = InEffectOn(GroupAt(i), day_);
    if (!standing.inEffect && standing.proposed.empty() && standing.suspended.empty()) continue;
    // Must come before the move below, which takes the pointer out of standing.
    if (standing.inEffect) keep.insert(standing.inEffect.get());
    standings_.emplace_back(Key(i), std::move(standing));
  }
  // Narrowing comes last, since dropping sheets earlier would take away versions the rule has to
  // compare.
  KeepOnly([&](const SheetPtr& s) { return keep.count(s.get()) > 0 && Selected(*s); });
  return end;
}

bool TInEffectList::Selected(const TSheet& sheet) const {
  if (!outer_.SheetTest(sheet.Body)) return false;
  const T6Entry* docket = sheet.CurrentDocket();
  return docket == nullptr || outer_.DocketRecordTest(docket->Body, StoreRef().Context().intl);
}

}  // namespace korva
