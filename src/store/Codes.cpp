#include "store/Codes.h"

#include <array>

namespace korva {

namespace {

const std::string kNoName;

const std::array<std::string, kStatusCount> kStatusNames = {
    "Superseded", "Rejected", "Suspended", "Effective", "Pending", "Deleted", "Withdrawn"};

const std::array<std::string, kSheetTypeCount> kSheetTypeNames = {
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

const std::array<std::string, kOrderTypeCount> kOrderTypeNames = {
    "***", "Dir Letter", "OPR Letter", "OPR Formal", "Comm Letter", "Comm Formal"};

constexpr std::array<int, kPitchCount> kCharsPerInch = {10, 12, 15, 17};

template <size_t N>
const std::string& Lookup(const std::array<std::string, N>& table, int code) {
  if (code < 0 || code >= static_cast<int>(N)) return kNoName;
  return table[static_cast<size_t>(code)];
}

}  // namespace

const std::string& StatusName(int code) { return Lookup(kStatusNames, code); }
const std::string& SheetTypeName(int code) { return Lookup(kSheetTypeNames, code); }
const std::string& OrderTypeName(int code) { return Lookup(kOrderTypeNames, code); }

uint8_t ClampPitch(int code) {
  if (code < 1) return 1;
  if (code > kPitchCount) return kPitchCount;
  return static_cast<uint8_t>(code);
}

int PitchCharsPerInch(int code) { return kCharsPerInch[ClampPitch(code) - 1]; }

}  // namespace korva
