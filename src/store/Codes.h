// The code tables stored in sheet records: status, sheet type, order type and pitch, with the
// names the user sees. Every lookup answers for any code: a code outside its table gives the empty
// text (pitch codes are clamped instead, as the viewer does).
#pragma once

#include <cstdint>
#include <string>

namespace korva {

// Status (sheet record byte Status).
constexpr uint8_t kStatusSuperseded = 0;
constexpr uint8_t kStatusRejected = 1;
constexpr uint8_t kStatusSuspended = 2;
constexpr uint8_t kStatusEffective = 3;
constexpr uint8_t kStatusPending = 4;
constexpr uint8_t kStatusDeleted = 5;
constexpr uint8_t kStatusWithdrawn = 6;
constexpr int kStatusCount = 7;  // codes 0..6

// Order type (sheet record byte OrderType); 0 = no order.
constexpr uint8_t kOrderTypeNone = 0;
constexpr uint8_t kOrderTypeDirLetter = 1;
constexpr uint8_t kOrderTypeOprLetter = 2;
constexpr uint8_t kOrderTypeOprFormal = 3;
constexpr uint8_t kOrderTypeCommLetter = 4;
constexpr uint8_t kOrderTypeCommFormal = 5;
constexpr int kOrderTypeCount = 6;  // codes 0..5

constexpr int kSheetTypeCount = 11;  // codes 0..10; 0 has no name
constexpr int kPitchCount = 4;       // codes 1..4

// "Superseded", "Rejected", "Suspended", "Effective", "Pending", "Deleted", "Withdrawn" for 0..6;
// the empty text for any other code.
const std::string& StatusName(int code);

// "Table of Contents" .. "Reserved" for 1..10; the empty text for 0 and any other code.
const std::string& SheetTypeName(int code);

// "***" for 0 (no order), "Dir Letter" .. "Comm Formal" for 1..5; the empty text for any other code.
const std::string& OrderTypeName(int code);

// Pitch code clamped into 1..4: 0 and below become 1, above 4 becomes 4.
uint8_t ClampPitch(int code);

// Characters per inch of a pitch code: 1 = 10, 2 = 12, 3 = 15, 4 = 17; other codes are clamped
// first (ClampPitch), so 0 gives 10 and 9 gives 17.
int PitchCharsPerInch(int code);

}  // namespace korva
