// TbyTypeDlg, the engine half of the type dialog ("Sheet Type (Text ID field)") of the by Type
// box: one box per sheet type 1..10 with the type's name, none ticked at start; OK / "Go" switch
// the type selection on with the ticked types.
#pragma once

#include <array>
#include <string>

#include "selection/SelectorDialog.h"

namespace korva {

struct SelectionCriteria;

class TbyTypeDlg : public TSelectorDialog {
 public:
  static constexpr const char* kCaption = "Sheet Type (Text ID field)";
  static constexpr int kTypeCount = 10;

  // REQUIRES: criteria outlives the dialog.
  explicit TbyTypeDlg(SelectionCriteria& criteria) : criteria_(criteria) {}

  // The box of sheet type (1..10): its caption and tick.
  static const std::string& BoxCaption(int type);
  bool Checked(int type) const { return checked_.at(static_cast<size_t>(type - 1)); }
  void SetChecked(int type, bool on) { checked_.at(static_cast<size_t>(type - 1)) = on; }

 protected:
  // TypeSelectionActive := true, SheetTypeSet := the ticked types.
  bool TransferData() override;

 private:
  SelectionCriteria& criteria_;
  std::array<bool, kTypeCount> checked_{};
};

}  // namespace korva
