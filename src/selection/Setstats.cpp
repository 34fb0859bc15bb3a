/*
 * Keeps one tick per status box and turns the ticks into a bit set for the criteria. Single clicks
 * and the three presets change the same array, and the criteria see nothing until TransferData
 * hands over the set.
 */
#include "selection/Setstats.h"

#include "desk/SelectionCriteria.h"

namespace korva {

TStatusDlg::TStatusDlg(SelectionCriteria& criteria, bool guruMode) : criteria_(criteria), guruMode_(guruMode) {
  SetAll({Effective, Proposed, Suspended});
}

const char* TStatusDlg::BoxCaption(Box box) {
  switch (box) {
    case Proposed: return "Proposed";
    case Superseded: return "Superseded";
    case Rejected: return "Rejected";
    case Suspended: return "Suspended";
    case Withdrawn: return "Withdrawn";
    case Effective: return "Effective";
    case Deleted: return "Deleted";
    default: return "";
  }
}

// The "Proposed" box stands for the pending bit. A value outside the seven boxes gives 0, which
// adds nothing to a set.
uint8_t TStatusDlg::BoxBit(Box box) {
  switch (box) {
    case Proposed: return kStatusBitPending;
    case Superseded: return kStatusBitSuperseded;
    case Rejected: return kStatusBitRejected;
    case Suspended: return kStatusBitSuspended;
    case Withdrawn: return kStatusBitWithdrawn;
    case Effective: return kStatusBitEffective;
    case Deleted: return kStatusBitDeleted;
    default: return 0;
  }
}

// Everything is cleared first, so a box not listed goes off, Deleted included.
void TStatusDlg::SetAll(std::initializer_list<Box> on) {
  checked_.fill(false);
  for (Box b : on) checked_[b] = true;
}

void TStatusDlg::CurrentClick() { SetAll({Proposed, Effective, Suspended}); }
void TStatusDlg::ArchiveClick() { SetAll({Superseded, Rejected, Withdrawn}); }
void TStatusDlg::ClearClick() { SetAll({}); }

uint8_t TStatusDlg::BoxesStatusSet() const {
  uint8_t set = 0;
  for (int b = 0; b < kBoxCount; ++b)
    if (checked_[b]) set |= BoxBit(static_cast<Box>(b));
  return set;
}

bool TStatusDlg::TransferData() {
  // With no box ticked, the set passed on is 0.
  criteria_.SelectStatuses(BoxesStatusSet());
  return true;
}

}  // namespace korva
