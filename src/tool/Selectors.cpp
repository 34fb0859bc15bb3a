#include "tool/Selectors.h"

#include <string>
#include <tuple>
#include <utility>

#include "platform/CodePage.h"
#include "platform/Convert.h"
#include "platform/Intl.h"
#include "desk/SelectionCriteria.h"

namespace korva::tool {

namespace {

// Splits "FROM..TO" at its first "..". A value without ".." is refused.
std::pair<std::string, std::string> SplitRange(const std::string& option, const std::string& value) {
  const size_t at = value.find("..");
  if (at == std::string::npos) throw UsageError("--" + option + " expects FROM..TO");
  return {value.substr(0, at), value.substr(at + 2)};
}

std::vector<std::string> SplitList(const std::string& value) {
  std::vector<std::string> items;
  size_t start = 0;
  while (start <= value.size()) {
    const size_t comma = value.find(',', start);
    const size_t end = comma == std::string::npos ? value.size() : comma;
    std::string item = value.substr(start, end - start);
    while (!item.empty() && item.front() == ' ') item.erase(0, 1);
    while (!item.empty() && item.back() == ' ') item.pop_back();
    if (!item.empty()) items.push_back(item);
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  return items;
}

// The boxes of the status dialog and their bits.
uint8_t StatusBitOf(const std::string& name) {
  static const std::pair<const char*, uint8_t> kBoxes[] = {
      {"Proposed", kStatusBitPending},       {"Pending", kStatusBitPending},
      {"Superseded", kStatusBitSuperseded},  {"Rejected", kStatusBitRejected},
      {"Suspended", kStatusBitSuspended},    {"Withdrawn", kStatusBitWithdrawn},
      {"Effective", kStatusBitEffective},    {"Deleted", kStatusBitDeleted},
  };
  for (const auto& [box, bit] : kBoxes)
    if (AnsiSameText(box, name)) return bit;
  throw UsageError("unknown status '" + name +
                   "' (Effective, Proposed, Suspended, Superseded, Rejected, Withdrawn, Deleted)");
}

// One date box of the dates dialog: an empty side (the box left at "...") is the open bound;
// otherwise the short date format must read it. Answers whether a bound was given.
bool ReadDateBound(const std::string& text, bool isFrom, const Intl& intl, TDate& bound) {
  if (text.empty() || text.compare(0, 3, "...") == 0) {
    bound = isFrom ? kLowestDate : kFarFutureDate;
    return false;
  }
  if (!intl.TryParseShortDate(text, bound)) throw UsageError(text + " is not a valid date");
  return true;
}

}  // namespace

std::vector<OptionSpec> SelectorOptions() {
  return {
      {"status", true, false,
       "only sheets of these statuses: NAME,... of Effective, Proposed, Suspended, Superseded, "
       "Rejected, Withdrawn, Deleted"},
      {"current", false, false, "only current sheets: Suspended, Effective, Proposed"},
      {"type", true, false, "only sheets of these sheet types: N,... of 1..10"},
      {"sheets", true, false, "only sheet numbers FROM..TO (an empty side is open)"},
      {"filed", true, false, "filing date FROM..TO in the short date format (an empty side is open)"},
      {"updated", true, false, "date last updated FROM..TO"},
      {"effective", true, false, "effective date (of the docket) FROM..TO"},
      {"ordered", true, false, "order date (of the docket) FROM..TO"},
      {"docket", true, true,
       "only sheets of this docket key: the docket padded to 20 characters, then its effective "
       "date as the docket list shows it"},
      {"portrait", false, false, "only portrait sheets (with --landscape: both)"},
      {"landscape", false, false, "only landscape sheets (with --portrait: both)"},
      {"refund", true, false, "yes: only sheets subject to refund; no: only sheets not subject"},
  };
}

void ApplySelectors(const Args& args, SelectionCriteria& criteria, const Intl& intl) {
  // Status dialog: the ticked boxes make the set; "Current" ticks Suspended, Effective, Proposed.
  if (args.Has("status") || args.Has("current")) {
    uint8_t set = 0;
    if (args.Has("current")) set |= kStatusSetCurrent;
    if (auto v = args.Value("status")) {
      const auto names = SplitList(*v);
      if (names.empty()) throw UsageError("--status expects NAME,...");
      for (const auto& name : names) set |= StatusBitOf(name);
    }
    criteria.SelectStatuses(set);
  }

  // Type dialog: the ticked types.
  if (auto v = args.Value("type")) {
    const auto items = SplitList(*v);
    if (items.empty()) throw UsageError("--type expects N,...");
    criteria.SheetTypeSet.reset();
    for (const auto& item : items) {
      int type = 0;
      if (!TryStrToInt(item, type) || type < 1 || type > 10)
        throw UsageError("--type: '" + item + "' is not a sheet type 1..10");
      criteria.SheetTypeSet.set(static_cast<size_t>(type));
    }
    criteria.TypeSelectionActive = true;
  }

  // Sheet number dialog.
  if (auto v = args.Value("sheets")) {
    auto [from, to] = SplitRange("sheets", *v);
    if (!criteria.SetSheetRange(from.empty() ? kOpenFromSheet : from, to.empty() ? kOpenToSheet : to))
      throw UsageError("Can't use these values, try again");
    criteria.SheetRangeActive = true;
  }

  // Dates dialog: OK reads all eight boxes, those not given being left at "...". A filing or
  // updated bound switches the filing ranges on; the effective and order ranges follow the by
  // Date box, which OK ticks.
  if (args.Has("filed") || args.Has("updated") || args.Has("effective") || args.Has("ordered")) {
    struct Box {
      const char* option;
      TDate* from;
      TDate* to;
      bool filing;
    };
    const Box boxes[] = {
        {"filed", &criteria.FilingFrom, &criteria.FilingTo, true},
        {"effective", &criteria.EffectiveFrom, &criteria.EffectiveTo, false},
        {"ordered", &criteria.OrderFrom, &criteria.OrderTo, false},
        {"updated", &criteria.UpdatedFrom, &criteria.UpdatedTo, true},
    };
    for (const Box& box : boxes) {
      std::string from, to;
      if (auto v = args.Value(box.option)) std::tie(from, to) = SplitRange(box.option, *v);
      const bool fromGiven = ReadDateBound(from, true, intl, *box.from);
      const bool toGiven = ReadDateBound(to, false, intl, *box.to);
      if (box.filing && (fromGiven || toGiven)) criteria.FilingDateRangeActive = true;
    }
    criteria.EffectiveDateRangeActive = true;
  }

  // Docket picker: the chosen keys; selection is on when any is chosen.
  if (args.Has("docket")) {
    criteria.SelectedDockets.clear();
    // Keys are store text: typed in UTF-8 unless the command line gives store bytes (--raw).
    const bool raw = args.Has("raw");
    for (const auto& key : args.Values("docket"))
      if (!key.empty()) criteria.SelectedDockets.push_back(raw ? key : Utf8ToWin1252(key));
    criteria.DocketSelectionActive = !criteria.SelectedDockets.empty();
  }

  // "Other" panel: an orientation option unticks the other box.
  if (args.Has("portrait") || args.Has("landscape")) {
    criteria.OrientationSet.reset();
    if (args.Has("portrait")) criteria.OrientationSet.set(static_cast<uint8_t>('P'));
    if (args.Has("landscape")) criteria.OrientationSet.set(static_cast<uint8_t>('L'));
  }
  if (auto v = args.Value("refund")) {
    const std::string answer = UpperCaseAZ(*v);
    if (answer != "YES" && answer != "NO") throw UsageError("--refund expects yes or no");
    criteria.RefundWanted = answer == "YES";
    criteria.RefundEither = false;
  }
}

}  // namespace korva::tool
