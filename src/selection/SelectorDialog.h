// TSelectorDialog, what the selector dialogs share: OK, "Go" and Cancel. OK and "Go" read the
// dialog's boxes into the selection and end the dialog only when every box could be read; the
// dialog's result then tells the main window what to do next ("Go" also starts the run).
#pragma once

#include "platform/Prompter.h"

namespace korva {

class TSelectorDialog {
 public:
  virtual ~TSelectorDialog() = default;

  // OK: true when the boxes were read and the dialog ends with result OK; false keeps it open.
  bool OKBtnClick();
  // "Go": as OK, with result All, which starts the run.
  bool GoBtnClick();
  // Cancel (also closing the window): the dialog ends with result Cancel; nothing is read.
  void CancelBtnClick() { result_ = Answer::Cancel; }
  // How the dialog ended: OK, All ("Go") or Cancel; None while it has not ended.
  Answer Result() const { return result_; }

 protected:
  // Reads the boxes into the selection. False when a box could not be used (the dialog showed
  // why and stays open).
  virtual bool TransferData() = 0;

 private:
  Answer result_ = Answer::None;
};

}  // namespace korva
