// The status dialog on Qt: the status boxes ("Deleted" only in guru mode), "Current",
// "&Archive" and "Clear", OK, "Go" and Cancel over TStatusDlg.
#pragma once

#include <array>

#include "selection/SelectorDialogView.h"
#include "selection/Setstats.h"

class QCheckBox;

namespace korva {

class TStatusDlgView : public TSelectorDialogView {
  Q_OBJECT
 public:
  TStatusDlgView(TStatusDlg& dialog, QWidget* parent = nullptr);
  QCheckBox* Box(TStatusDlg::Box box) const { return boxes_[box]; }
  QPushButton* CurrentButton() const { return current_; }
  QPushButton* ArchiveButton() const { return archive_; }
  QPushButton* ClearButton() const { return clear_; }

 private:
  void FromEngine();

  TStatusDlg& dialog_;
  std::array<QCheckBox*, TStatusDlg::kBoxCount> boxes_{};
  QPushButton* current_;
  QPushButton* archive_;
  QPushButton* clear_;
};

}  // namespace korva
