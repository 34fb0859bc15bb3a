// The dates dialog on Qt: From and To boxes for the filing, effective, order and updated dates,
// OK, "Go" and Cancel over TbyDatesDlg.
#pragma once

#include <array>

#include "selection/SelectorDialogView.h"
#include "selection/Setdates.h"

class QLineEdit;

namespace korva {

class TbyDatesDlgView : public TSelectorDialogView {
  Q_OBJECT
 public:
  TbyDatesDlgView(TbyDatesDlg& dialog, QWidget* parent = nullptr);
  QLineEdit* Edit(TbyDatesDlg::Box box) const { return edits_[box]; }

 protected:
  void ToEngine() override;

 private:
  TbyDatesDlg& dialog_;
  std::array<QLineEdit*, TbyDatesDlg::kBoxCount> edits_{};
};

}  // namespace korva
