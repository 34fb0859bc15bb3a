/*
 * Turns the numeric codes of sheet records into display names and pitch values. The three name
 * functions share one bounds-checked template and return references to static strings, so a result
 * stays valid after the call. Pitch codes are clamped before they index their own table.
 */
#include "store/Codes.h"

#include <array>

namespace korva {

namespace {

// The tables are made on first use, so that code running before main (the help texts that
// korvatool's verbs register) finds them filled.

const std::array<std::string, kStatusCount>& StatusNames() {
  // An entry's position is its code, so the order is fixed: index 3 must stay Effective to match
  // kStatusEffective.
  static const std::array<std::string, kStatusCount> table = {
    "Superseded", "Rejected", "Suspended", "Effective", "Pending", "Deleted", "Withdrawn"};
  return table;
}

const std::array<std::string, kSheetTypeCount>& SheetTypeNames() {
  static const std::array<std::string, kSheetTypeCount> table = {
    "",
    "Table of Contents",
    "Preliminary Statement",
    "Rate Sheet",
    "Rate Schedule Text",
    "General Terms",
    "Form of Service Agreement",
    "Index of Purchasers",
    "Other Indices",
    "Other Sheets",
    "Reserved"};
  return table;
}

const std::array<std::string, kOrderTypeCount>& OrderTypeNames() {
  static const std::array<std::string, kOrderTypeCount> table = {
    "***", "Dir Letter", "OPR Letter", "OPR Formal", "Comm Letter", "Comm Formal"};
  return table;
}

constexpr std::array<int, kPitchCount> kCharsPerInch = {10, 12, 15, 17};

template <size_t N>
const std::string& Lookup(const std::array<std::string, N>& table, int code) {
  // Static because the function returns a reference, which must outlive the call.
  static const std::string none;
  // The sign is tested before the cast below, where -1 would become a huge index.
  if (code < 0 || code >= static_cast<int>(N)) return none;
  return table[static_cast<size_t>(code)];
}

}  // namespace

const std::string& StatusName(int code) { return Lookup(StatusNames(), code); }
const std::string& SheetTypeName(int code) { return Lookup(SheetTypeNames(), code); }
const std::string& OrderTypeName(int code) { return Lookup(OrderTypeNames(), code); }

uint8_t ClampPitch(int code) {
  if (code < 1) return 1;
  if (code > kPitchCount) return kPitchCount;
  return static_cast<uint8_t>(code);
}

// Codes start at 1 but the array at 0: code 3 reads index 2 and gives 15.
int PitchCharsPerInch(int code) { return kCharsPerInch[ClampPitch(code) - 1]; }

}  // namespace korva
