// The type dialog on Qt: the ten sheet type boxes, OK, "Go" and Cancel over TbyTypeDlg.
#pragma once

#include <array>

#include "selection/SelectorDialogView.h"
#include "selection/Settypes.h"

class QCheckBox;

namespace korva {

class TbyTypeDlgView : public TSelectorDialogView {
  Q_OBJECT
 public:
  TbyTypeDlgView(TbyTypeDlg& dialog, QWidget* parent = nullptr);
  // The box of sheet type (1..10).
  QCheckBox* Box(int type) const { return boxes_.at(static_cast<size_t>(type - 1)); }

 private:
  TbyTypeDlg& dialog_;
  std::array<QCheckBox*, TbyTypeDlg::kTypeCount> boxes_{};
};

}  // namespace korva
