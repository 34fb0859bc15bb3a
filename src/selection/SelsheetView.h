// The sheet number dialog on Qt: the "From :" and "To:" bounds, OK, "Go" and Cancel over
// TPickSheetno.
#pragma once

#include "selection/SelectorDialogView.h"
#include "selection/Selsheet.h"

class QLineEdit;

namespace korva {

class TPickSheetnoView : public TSelectorDialogView {
  Q_OBJECT
 public:
  TPickSheetnoView(TPickSheetno& dialog, QWidget* parent = nullptr);
  QLineEdit* FromEdit() const { return from_; }
  QLineEdit* ToEdit() const { return to_; }

 protected:
  void ToEngine() override;

 private:
  TPickSheetno& dialog_;
  QLineEdit* from_;
  QLineEdit* to_;
};

}  // namespace korva
