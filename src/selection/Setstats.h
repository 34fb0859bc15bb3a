// TStatusDlg, the engine half of the status dialog ("Status Dialog") of the by Status box: seven
// status boxes (the "Deleted" box only in guru mode), the "Current", "&Archive" and "Clear"
// buttons that set them, and OK / "Go" that switch the status selection on with the ticked
// statuses. It starts with "Effective", "Proposed" and "Suspended" ticked.
#pragma once

#include <array>
#include <cstdint>

#include "selection/SelectorDialog.h"

namespace korva {

struct SelectionCriteria;

class TStatusDlg : public TSelectorDialog {
 public:
  static constexpr const char* kCaption = "Status Dialog";
  static constexpr const char* kCurrentCaption = "Current";
  static constexpr const char* kArchiveCaption = "&Archive";
  static constexpr const char* kClearCaption = "Clear";

  // The boxes, in the order the dialog shows them.
  enum Box : uint8_t { Proposed, Superseded, Rejected, Suspended, Withdrawn, Effective, Deleted, kBoxCount };

  // REQUIRES: criteria outlives the dialog. guruMode shows the Deleted box.
  TStatusDlg(SelectionCriteria& criteria, bool guruMode);

  static const char* BoxCaption(Box box);
  // The StatusSet bit of a box's status.
  static uint8_t BoxBit(Box box);

  bool Checked(Box box) const { return checked_[box]; }
  void SetChecked(Box box, bool on) { checked_[box] = on; }
  bool DeletedVisible() const { return guruMode_; }

  // "Current": Proposed, Effective and Suspended; "&Archive": Superseded, Rejected and
  // Withdrawn; "Clear": none. Each sets every box, Deleted off.
  void CurrentClick();
  void ArchiveClick();
  void ClearClick();

  // The StatusSet of the ticked boxes.
  uint8_t BoxesStatusSet() const;

 protected:
  // StatusSelectionActive := true, StatusSet := the ticked boxes.
  bool TransferData() override;

 private:
  void SetAll(std::initializer_list<Box> on);

  SelectionCriteria& criteria_;
  bool guruMode_;
  std::array<bool, kBoxCount> checked_{};
};

}  // namespace korva
