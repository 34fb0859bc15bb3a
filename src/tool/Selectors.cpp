#include "tool/Selectors.h"

#include <string>
#include <tuple>
#include <utility>

#include "platform/CodePage.h"
#include "platform/Convert.h"
#include "platform/Intl.h"
#include "desk/SelectionCriteria.h"
#include "selection/Selsheet.h"
#include "selection/Setstats.h"
#include "selection/Settypes.h"

namespace korva::tool {

namespace {

// Splits "FROM..TO" at its first "..". A value without ".." is refused.
std::pair<std::string, std::string> SplitRange(const std::string& option, const std::string& value) {
  const size_t at = value.find("..");
  if (at == std::string::npos) throw UsageError("--" + option + " '" + value + "': expects FROM..TO");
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

// The boxes of the status dialog by their captions, and "Pending" for "Proposed".
uint8_t StatusBitOf(const std::string& name) {
  if (AnsiSameText(name, "Pending")) return kStatusBitPending;
  for (int b = 0; b < TStatusDlg::kBoxCount; ++b)
    if (AnsiSameText(TStatusDlg::BoxCaption(static_cast<TStatusDlg::Box>(b)), name))
      return TStatusDlg::BoxBit(static_cast<TStatusDlg::Box>(b));
  throw UsageError("--status: unknown status '" + name +
                   "' (Effective, Proposed, Suspended, Superseded, Rejected, Withdrawn, Deleted)");
}

// "1 Table of Contents, 2 ..., 10 Reserved": the type dialog's boxes.
std::string TypeBoxes() {
  std::string text;
  for (int t = 1; t <= TbyTypeDlg::kTypeCount; ++t)
    text += (t > 1 ? ", " : "") + std::to_string(t) + " " + TbyTypeDlg::BoxCaption(t);
  return text;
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
       "by Status: only sheets of these statuses, NAME,... of Effective, Proposed (or Pending), Suspended, "
       "Superseded, Rejected, Withdrawn, Deleted"},
      {"current", false, false, "by Status, \"Current\": Suspended, Effective and Proposed sheets"},
      {"type", true, false, "by Type: only sheets of these sheet types, N,... of " + TypeBoxes()},
      {"sheets", true, false, "by SheetNo: only sheet numbers FROM..TO (an empty side is open: \"[...\" / \"...]\")"},
      {"filed", true, false, "by Date, Filing date: FROM..TO in the short date format (an empty side is open: \"...\")"},
      {"updated", true, false, "by Date, Updated on: FROM..TO"},
      {"effective", true, false, "by Date, Effective date (of the docket): FROM..TO"},
      {"ordered", true, false, "by Date, Order date (of the docket): FROM..TO"},
      {"docket", true, true,
       "by Docket: only sheets of this docket key, the docket padded to 20 characters, then its effective "
       "date as \"Available dockets\" lists it"},
      {"portrait", false, false, "Other, \"Portrait\" alone: only portrait sheets (with --landscape: both)"},
      {"landscape", false, false, "Other, \"Landscape\" alone: only landscape sheets (with --portrait: both)"},
      {"refund", true, false,
       "Other, yes: \"Subject to refund\" alone, only sheets subject to refund; no: \"Not subject to refund\" alone"},
  };
}

void ApplySelectors(const Args& args, SelectionCriteria& criteria, const Intl& intl) {
  // Status dialog: the ticked boxes make the set; "Current" ticks Suspended, Effective, Proposed.
  if (args.Has("status") || args.Has("current")) {
    uint8_t set = 0;
    if (args.Has("current")) set |= kStatusSetCurrent;
    if (auto v = args.Value("status")) {
      const auto names = SplitList(*v);
      if (names.empty()) throw UsageError("--status '" + *v + "': expects NAME,...");
      for (const auto& name : names) set |= StatusBitOf(name);
    }
    criteria.SelectStatuses(set);
  }

  // Type dialog: the ticked types.
  if (auto v = args.Value("type")) {
    const auto items = SplitList(*v);
    if (items.empty()) throw UsageError("--type '" + *v + "': expects N,...");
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
      throw UsageError("--sheets '" + *v + "': " + TPickSheetno::kCantUse);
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
    if (answer != "YES" && answer != "NO") throw UsageError("--refund '" + *v + "': expects yes or no");
    criteria.RefundWanted = answer == "YES";
    criteria.RefundEither = false;
  }
}

std::vector<OptionSpec> WithSelectors(std::vector<OptionSpec> options) {
  for (auto& o : SelectorOptions()) options.push_back(std::move(o));
  return options;
}

}  // namespace korva::tool
