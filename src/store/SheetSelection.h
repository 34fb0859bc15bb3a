// The selection a header list applies while it loads a volume: a test on every sheet record and
// one on every docket record. The active sheet selectors of the run implement it; the store knows
// only this interface, so that what it lists is always chosen by its caller.
#pragma once

#include "store/Records.h"

namespace korva {

class Intl;

class SheetSelection {
 public:
  virtual ~SheetSelection() = default;
  // Whether the sheet of this sheet record body is kept.
  virtual bool SheetTest(const SheetBody& body) const = 0;
  // Whether sheets of this docket record body may be kept; intl gives the short date format of
  // docket keys.
  virtual bool DocketRecordTest(const DocketBody& body, const Intl& intl) const = 0;
};

// The selection that keeps every sheet and every docket record.
const SheetSelection& EverySheet();

}  // namespace korva
