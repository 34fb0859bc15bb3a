// The verifier dialog "Verify Company Name and ID" on Qt. TVerifyDlg decides; for each question
// this view shows a modal dialog filled from it (the filing's name and number in the two disabled
// boxes, the company list with the selected company and the name taken, the code taken) and
// forwards what the user does: a company picked or a name typed in ChoiceBox, the box left
// (ChoiceBoxChange), FoundID edited and left (FoundIDExit), OK and Cancel. Closing the dialog any
// other way is Cancel.
#pragma once

#include "copy/Idverify.h"

class QDialog;
class QWidget;

namespace korva {

class TVerifyDlgView : public VerifyDialogView {
 public:
  // Dialogs are parented to parent (may be none).
  explicit TVerifyDlgView(QWidget* parent = nullptr) : parent_(parent) {}

  // Shows the dialog modally; returns once OK or Cancel has been pressed.
  void ShowDialog(TVerifyDlg& dlg) override;

  // The dialog while a question is shown, none otherwise (tests answer it through its controls:
  // BufferName, BufferID, ChoiceBox, FoundID, OKBtn, CancelBtn).
  QDialog* Dialog() const { return dialog_; }
  // Questions shown so far.
  int Shown() const { return shown_; }

 private:
  QWidget* parent_;             // parent of the dialogs
  QDialog* dialog_ = nullptr;   // the dialog being shown
  int shown_ = 0;               // questions shown
};

}  // namespace korva
