// The header edit form " For all marked sheets:  " on Qt: a modal dialog with the fact boxes, their
// flag boxes (yellow with red text, hidden until the marked sheets disagree), the two counts and
// OK, Cancel and "Clone Type 6". Everything it shows comes from TEditForm; the user's edits go
// back to it as they are made. The supersession editor is shown from here when OK asks for it.
#pragma once

#include <QDialog>

#include <array>

#include "editing/Editstuf.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace korva {

class TEditFormView : public QDialog, public TEditFormHost {
  Q_OBJECT
 public:
  TEditFormView(TEditForm& form, QWidget* parent = nullptr);
  ~TEditFormView() override;

  // TEditFormHost
  void Changed() override;
  bool ShowSuperseder(TSheetSuperseder& editor) override;

  // The controls, for tests.
  QLineEdit* Box(EditBox box) const { return boxes_[static_cast<size_t>(box)]; }
  QComboBox* Flag(EditFlag flag) const { return flags_[static_cast<size_t>(flag)]; }
  QComboBox* StatusBox() const { return status_; }
  QPushButton* OKBtn() const { return ok_; }
  QPushButton* Clone6Btn() const { return clone_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  void Apply();

  TEditForm& form_;
  std::array<QLineEdit*, static_cast<size_t>(EditBox::kCount)> boxes_{};
  std::array<QComboBox*, static_cast<size_t>(EditFlag::kCount)> flags_{};
  QComboBox* orderType_;
  QComboBox* status_;
  QComboBox* typeBox_;
  QCheckBox* refund_;
  QLabel* sheetCount_;
  QLabel* type6Count_;
  QLabel* docketLabel_;
  QPushButton* ok_;
  QPushButton* cancel_;
  QPushButton* clone_;
  bool applying_ = false;
};

}  // namespace korva
