// What the Qt selector dialogs share: a modal QDialog over a TSelectorDialog whose OK and "Go"
// end it only when the engine has read every box, and whose Cancel and close box end it with
// Cancel.
#pragma once

#include <QDialog>

class QBoxLayout;
class QPushButton;

namespace korva {

class TSelectorDialog;

class TSelectorDialogView : public QDialog {
  Q_OBJECT
 public:
  QPushButton* OKButton() const { return ok_; }
  QPushButton* GoButton() const { return go_; }
  QPushButton* CancelButton() const { return cancel_; }
  void reject() override;

 protected:
  // REQUIRES: dialog outlives the view.
  TSelectorDialogView(TSelectorDialog& dialog, const char* caption, QWidget* parent);
  // Puts OK, "Go" and Cancel in row.
  void AddButtons(QBoxLayout* row);
  // Hands the boxes' texts and ticks to the engine before OK or "Go" reads them.
  virtual void ToEngine() {}

 private:
  TSelectorDialog& dialog_;
  QPushButton* ok_ = nullptr;
  QPushButton* go_ = nullptr;
  QPushButton* cancel_ = nullptr;
};

}  // namespace korva
