/*
 * Keeps the docket choice as two parallel vectors, the sorted lines and a chosen flag for each.
 * AddDockets fills them, DocketComboExit or SetChosen marks lines, and TransferData copies the
 * marked lines to the shared criteria.
 */
#include "selection/Dockpick.h"

#include <algorithm>

#include "desk/SelectionCriteria.h"
#include "platform/CodePage.h"

namespace korva {

TDocketPicker::TDocketPicker(SelectionCriteria& criteria) : criteria_(criteria) { criteria_.SelectedDockets.clear(); }

void TDocketPicker::AddDockets(const std::vector<std::string>& keys) {
  for (const std::string& key : keys) {
    // The lines are sorted by the same comparison, so a duplicate can only stand at the position
    // found.
    const auto at = std::lower_bound(lines_.begin(), lines_.end(), key, AnsiTextLess{});
    if (at != lines_.end() && AnsiSameText(*at, key)) continue;
    // The flag goes in first, because inserting into lines_ invalidates the iterator.
    chosen_.insert(chosen_.begin() + (at - lines_.begin()), false);
    lines_.insert(at, key);
  }
}

void TDocketPicker::DocketComboExit(const std::string& item) {
  for (size_t i = 0; i < lines_.size(); ++i)
    if (lines_[i] == item) chosen_[i] = true;
}

DocketPickerLayout TDocketPicker::Layout(int comboWidth, int comboHeight, int lineHeight, int buttonsHeight,
                                         int clientHeight) const {
  DocketPickerLayout l;
  l.clientWidth = comboWidth;
  l.combo = Rect{0, 0, comboWidth, comboHeight};
  // Three lines of 16 ask for 64; with a combo of 24 and buttons of 30 the client becomes 120
  // high.
  const int wanted = (static_cast<int>(lines_.size()) + 1) * lineHeight;
  if (comboHeight + wanted + 2 + buttonsHeight < clientHeight) clientHeight = comboHeight + wanted + 2 + buttonsHeight;
  l.clientHeight = clientHeight;
  l.list = Rect{0, comboHeight, comboWidth - 12, clientHeight - buttonsHeight - 2};
  l.buttons = Rect{0, clientHeight - buttonsHeight, comboWidth, clientHeight};
  return l;
}

bool TDocketPicker::TransferData() {
  for (size_t i = 0; i < lines_.size(); ++i)
    if (chosen_[i]) criteria_.SelectedDockets.push_back(lines_[i]);
  criteria_.DocketSelectionActive = !criteria_.SelectedDockets.empty();
  return true;
}

}  // namespace korva
