// The change of filing facts that the header edit form writes to every marked sheet, and to their
// docket records (the docket text and the two docket dates). TSheet::ApplyHeaderChange applies the
// sheet half of it.
#pragma once

#include <cstdint>
#include <string>

#include "store/Records.h"

namespace korva {

// Status value that leaves each sheet's own status and refund flag.
constexpr uint8_t kKeepStatus = 7;

struct HeaderChange {
  std::string Docket;           // docket text for the docket records, up to 20 characters
  uint16_t EffectiveDate = 0;   // packed date for the docket records
  uint16_t OrderDate = 0;       // packed date for the docket records
  uint16_t FilingDate = 0;      // packed date; 0 = leave each sheet's own
  uint8_t Status = kKeepStatus;  // status code 0..6; kKeepStatus = leave each sheet's own
  int8_t OrderType = 0;         // order type 1..5; 0 or less = leave each sheet's own
  ::korva::Cite Cite;           // order cite, written to every sheet
  bool Refund = false;          // new subject-to-refund flag
  bool RefundIgnored = false;   // true = leave each sheet's own refund flag
  int16_t SheetType = 0;        // sheet type 1..10; 0 or less = leave each sheet's own
};

}  // namespace korva
