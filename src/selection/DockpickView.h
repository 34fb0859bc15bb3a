// The docket picker on Qt: the drop-down box of docket keys, the list in which several may be
// chosen, OK, "Go" and Cancel over TDocketPicker.
#pragma once

#include "selection/Dockpick.h"
#include "selection/SelectorDialogView.h"

class QComboBox;
class QListWidget;

namespace korva {

class TDocketPickerView : public TSelectorDialogView {
  Q_OBJECT
 public:
  TDocketPickerView(TDocketPicker& picker, QWidget* parent = nullptr);
  QComboBox* Combo() const { return combo_; }
  QListWidget* List() const { return list_; }

  // Lays the parts out as the engine says (on activation).
  void ApplyLayout();

 protected:
  void ToEngine() override;
  void showEvent(QShowEvent* event) override;

 private:
  void FromEngine();

  TDocketPicker& picker_;
  QComboBox* combo_;
  QListWidget* list_;
  QWidget* buttons_;
};

}  // namespace korva
