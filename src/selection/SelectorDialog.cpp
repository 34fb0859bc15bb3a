/*
 * OK and Go end the dialog only after TransferData succeeds; failure leaves result_ unchanged.
 */
#include "selection/SelectorDialog.h"

namespace korva {

bool TSelectorDialog::OKBtnClick() {
  if (!TransferData()) return false;
  result_ = Answer::OK;
  return true;
}

bool TSelectorDialog::GoBtnClick() {
  if (!TransferData()) return false;
  result_ = Answer::All;
  return true;
}

}  // namespace korva
