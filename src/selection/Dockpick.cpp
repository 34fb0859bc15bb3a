#include "selection/Dockpick.h"

#include <algorithm>

#include "desk/SelectionCriteria.h"
#include "platform/CodePage.h"

namespace korva {

TDocketPicker::TDocketPicker(SelectionCriteria& criteria) : criteria_(criteria) { criteria_.SelectedDockets.clear(); }

void TDocketPicker::AddDockets(const std::vector<std::string>& keys) {
  for (const std::string& key : keys) {
    const auto at = std::lower_bound(lines_.begin(), lines_.end(), key, AnsiTextLess{});
    if (at != lines_.end() && AnsiSameText(*at, key)) continue;
    chosen_.insert(chosen_.begin() + (at - lines_.begin()), false);
    lines_.insert(at, key);
  }
}

void TDocketPicker::DocketComboExit(const std::string& item) {
  for (size_t i = 0; i < lines_.size(); ++i)
    if (lines_[i] == item) chosen_[i] = true;
}

bool TDocketPicker::TransferData() {
  for (size_t i = 0; i < lines_.size(); ++i)
    if (chosen_[i]) criteria_.SelectedDockets.push_back(lines_[i]);
  criteria_.DocketSelectionActive = !criteria_.SelectedDockets.empty();
  return true;
}

}  // namespace korva
