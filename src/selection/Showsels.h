// TSelectorDisplay, the engine half of the selector display ("Select Sheets by:"): a read-only
// picture of the selection in force, taken when the window is made. It shows only the groups in
// force: the chosen dockets, the sheet types, the eight date bounds (an open bound as "..."),
// six status boxes and the sheet number bounds. Each use makes a new, non-modal window.
#pragma once

#include <array>
#include <string>
#include <vector>

namespace korva {

struct SelectionCriteria;
class Intl;

class TSelectorDisplay {
 public:
  static constexpr const char* kCaption = "Select Sheets by:";
  static constexpr const char* kDocketsCaption = "Dockets";
  static constexpr const char* kSheetNumberCaption = "Sheet Number:";
  static constexpr const char* kCloseCaption = "Close";
  static constexpr int kStatusBoxes = 6;
  static constexpr int kTypeBoxes = 10;

  TSelectorDisplay(const SelectionCriteria& criteria, const Intl& intl);

  // The dockets: shown when any are selected.
  bool DocketsShown() const { return !dockets_.empty(); }
  const std::vector<std::string>& Dockets() const { return dockets_; }
  // The sheet type boxes 1..10: shown while the type selection is on.
  bool TypesShown() const { return typesShown_; }
  bool TypeTicked(int type) const { return types_.at(static_cast<size_t>(type - 1)); }
  // The date bounds, in the dates dialog's order (Filing From, Filing To, Effective From, ...,
  // Updated To): shown while either date range is on.
  bool DatesShown() const { return datesShown_; }
  const std::string& DateText(int box) const { return dates_.at(static_cast<size_t>(box)); }
  // The status boxes "Effective", "Proposed", "Superseded", "Rejected", "Suspended",
  // "Withdrawn": shown while the status selection is on.
  bool StatusShown() const { return statusShown_; }
  static const char* StatusCaption(int box);
  bool StatusTicked(int box) const { return statuses_.at(static_cast<size_t>(box)); }
  // FromSheetText and ToSheetText: shown while the sheet number range is on.
  bool SheetRangeShown() const { return rangeShown_; }
  const std::string& FromSheetText() const { return fromSheet_; }
  const std::string& ToSheetText() const { return toSheet_; }

 private:
  std::vector<std::string> dockets_;
  bool typesShown_ = false;
  std::array<bool, kTypeBoxes> types_{};
  bool datesShown_ = false;
  std::array<std::string, 8> dates_;
  bool statusShown_ = false;
  std::array<bool, kStatusBoxes> statuses_{};
  bool rangeShown_ = false;
  std::string fromSheet_;
  std::string toSheet_;
};

}  // namespace korva
