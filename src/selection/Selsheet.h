// TPickSheetno, the engine half of the sheet number dialog of the by SheetNo box: the bounds
// "From :" ("[..." = no lower bound) and "To:" ("...]" = no upper bound), up to 8 characters
// each. OK / "Go" (GoodBtnClick) read both bounds; a bound that cannot be used gives "Can't use
// these values, try again" and keeps the dialog open. The dialog leaves SheetRangeActive to the
// main window, which switches it with the dialog's result.
#pragma once

#include <string>

#include "selection/SelectorDialog.h"

namespace korva {

struct SelectionCriteria;
class Prompter;

class TPickSheetno : public TSelectorDialog {
 public:
  static constexpr const char* kCaption = "Sheet Number range";
  static constexpr const char* kFromLabel = "From :";
  static constexpr const char* kToLabel = "To:";
  static constexpr const char* kCantUse = "Can't use these values, try again";
  static constexpr size_t kMaxLength = 8;

  // REQUIRES: criteria and prompter outlive the dialog.
  TPickSheetno(SelectionCriteria& criteria, Prompter& prompter);

  // The two boxes; a text is cut to 8 characters.
  const std::string& FromText() const { return from_; }
  const std::string& ToText() const { return to_; }
  void SetFromText(const std::string& text) { from_ = text.substr(0, kMaxLength); }
  void SetToText(const std::string& text) { to_ = text.substr(0, kMaxLength); }

 protected:
  // GoodBtnClick: the bounds into FromSheetText / ToSheetText and their numbers and suffixes.
  bool TransferData() override;

 private:
  SelectionCriteria& criteria_;
  Prompter& prompter_;
  std::string from_;
  std::string to_;
};

}  // namespace korva
