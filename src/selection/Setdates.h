// TbyDatesDlg, the engine half of the dates dialog ("Select Sheets by Date") of the by Date box:
// From and To boxes for the filing, effective, order and updated dates, all "..." at start. OK /
// "Go" read the eight boxes in order: "..." is an open bound (the lowest date for From, the
// far-future date for To); any other text is a date in the short date format, and one that is
// not gives its text followed by " is not a valid date" and keeps the dialog open (the other
// boxes are still read). A given filing or updated bound switches the filing ranges on, a given
// effective or order bound the effective ranges; the main window switches the effective ranges
// with the by Date box.
#pragma once

#include <array>
#include <string>

#include "selection/SelectorDialog.h"

namespace korva {

struct SelectionCriteria;
class Intl;
class Prompter;

class TbyDatesDlg : public TSelectorDialog {
 public:
  static constexpr const char* kCaption = "Select Sheets by Date";
  static constexpr const char* kOpenBound = "...";
  static constexpr const char* kNotValid = " is not a valid date";

  // The boxes, in the order they are read.
  enum Box : uint8_t { FilingFrom, FilingTo, EffectiveFrom, EffectiveTo, OrderFrom, OrderTo, UpdatedFrom, UpdatedTo, kBoxCount };

  // REQUIRES: criteria, intl and prompter outlive the dialog.
  TbyDatesDlg(SelectionCriteria& criteria, const Intl& intl, Prompter& prompter);

  // The row captions: "Filing date", "Effective date", "Order date", "Updated on".
  static const char* RowCaption(int row);
  const std::string& Text(Box box) const { return texts_[box]; }
  void SetText(Box box, const std::string& text) { texts_[box] = text; }

 protected:
  bool TransferData() override;

 private:
  SelectionCriteria& criteria_;
  const Intl& intl_;
  Prompter& prompter_;
  std::array<std::string, kBoxCount> texts_;
};

}  // namespace korva
