/*
 * Turns the eight box texts into date bounds written straight into the shared SelectionCriteria.
 * Box, the bounds array and the row captions follow one order and must change together.
 */
#include "selection/Setdates.h"

#include "desk/SelectionCriteria.h"
#include "platform/Intl.h"
#include "platform/Prompter.h"

namespace korva {

TbyDatesDlg::TbyDatesDlg(SelectionCriteria& criteria, const Intl& intl, Prompter& prompter)
    : criteria_(criteria), intl_(intl), prompter_(prompter) {
  texts_.fill(kOpenBound);
}

const char* TbyDatesDlg::RowCaption(int row) {
  static const char* const kRows[] = {"Filing date", "Effective date", "Order date", "Updated on"};
  return row >= 0 && row < 4 ? kRows[row] : "";
}

bool TbyDatesDlg::TransferData() {
  SelectionCriteria& c = criteria_;
  TDate* const bounds[kBoxCount] = {&c.FilingFrom, &c.FilingTo, &c.EffectiveFrom, &c.EffectiveTo,
                                    &c.OrderFrom,  &c.OrderTo,  &c.UpdatedFrom,   &c.UpdatedTo};
  bool ok = true;
  for (int b = 0; b < kBoxCount; ++b) {
    const std::string& text = texts_[b];
    // From boxes have even indexes and To boxes odd ones: OrderTo is 5, so left open it becomes
    // the far-future date.
    const bool from = b % 2 == 0;
    // Only the first three characters are compared, so "...x" is open too. An open bound leaves
    // the range flags as they are.
    if (text.compare(0, 3, kOpenBound) == 0) {
      *bounds[b] = from ? kLowestDate : kFarFutureDate;
      continue;
    }
    TDate date = 0;
    if (!intl_.TryParseShortDate(text, date)) {
      prompter_.Message(text + kNotValid);
      ok = false;
      continue;
    }
    *bounds[b] = date;
    const bool filingRow = b == FilingFrom || b == FilingTo || b == UpdatedFrom || b == UpdatedTo;
    (filingRow ? c.FilingDateRangeActive : c.EffectiveDateRangeActive) = true;
  }
  return ok;
}

}  // namespace korva
