/*
 * Copies the criteria into members in the constructor, with dates already formatted, so later
 * changes to the criteria do not alter the picture.
 */
#include "selection/Showsels.h"

#include "desk/SelectionCriteria.h"
#include "platform/Intl.h"

namespace korva {

namespace {

// Must stay in step with kCaptions below. The order differs from TStatusDlg::Box: index 0 is
// Effective here, Proposed there.
constexpr uint8_t kStatusBits[TSelectorDisplay::kStatusBoxes] = {
    kStatusBitEffective, kStatusBitPending, kStatusBitSuperseded, kStatusBitRejected, kStatusBitSuspended,
    kStatusBitWithdrawn};

}  // namespace

const char* TSelectorDisplay::StatusCaption(int box) {
  static const char* const kCaptions[kStatusBoxes] = {"Effective", "Proposed",  "Superseded",
                                                       "Rejected",  "Suspended", "Withdrawn"};
  return box >= 0 && box < kStatusBoxes ? kCaptions[box] : "";
}

TSelectorDisplay::TSelectorDisplay(const SelectionCriteria& c, const Intl& intl) : dockets_(c.SelectedDockets) {
  typesShown_ = c.TypeSelectionActive;
  for (int t = 1; t <= kTypeBoxes; ++t) types_[static_cast<size_t>(t - 1)] = c.SheetTypeSet.test(static_cast<size_t>(t));
  // Order and updated bounds have no flag of their own; either of these two shows all eight.
  datesShown_ = c.FilingDateRangeActive || c.EffectiveDateRangeActive;
  const TDate bounds[8] = {c.FilingFrom, c.FilingTo, c.EffectiveFrom, c.EffectiveTo,
                           c.OrderFrom,  c.OrderTo,  c.UpdatedFrom,   c.UpdatedTo};
  for (size_t b = 0; b < 8; ++b)
    dates_[b] = bounds[b] == kLowestDate || bounds[b] == kFarFutureDate ? "..." : intl.FormatShortDate(bounds[b]);
  statusShown_ = c.StatusSelectionActive;
  // A deleted bit in StatusSet has no box here and is not shown.
  for (size_t b = 0; b < kStatusBoxes; ++b) statuses_[b] = (c.StatusSet & kStatusBits[b]) != 0;
  rangeShown_ = c.SheetRangeActive;
  fromSheet_ = c.FromSheetText;
  toSheet_ = c.ToSheetText;
}

}  // namespace korva
