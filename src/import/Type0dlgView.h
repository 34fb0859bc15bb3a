// The docket question "Please supply Docket and Filing date" on Qt: a modal dialog with the
// company in its Pipeline label, "Docket:" with DocketField, "Filing Date" with FilingDateField
// (MMDDYY), OK and Cancel.
#pragma once

#include "import/Addsheet.h"

class QDialog;
class QWidget;

namespace korva {

class TType0DialogView : public DocketQuestion {
 public:
  // Dialogs are parented to parent (may be none).
  explicit TType0DialogView(QWidget* parent = nullptr) : parent_(parent) {}

  // Shows the question modally: the two texts after OK, nullopt after Cancel or closing.
  std::optional<DocketAnswer> AskDocket(const std::string& pipeline) override;

  // The dialog while the question is shown, none otherwise (tests answer it through Pipeline,
  // DocketField, FilingDateField, OKBtn and CancelBtn).
  QDialog* Dialog() const { return dialog_; }
  int Shown() const { return shown_; }

 private:
  QWidget* parent_;            // parent of the dialogs
  QDialog* dialog_ = nullptr;  // the dialog being shown
  int shown_ = 0;              // questions shown
};

}  // namespace korva
