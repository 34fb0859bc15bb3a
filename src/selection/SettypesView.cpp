/*
 * Shows one check box per sheet type, ticked as the dialog object has it. Each click is written
 * back at once, so no separate copying step is defined here.
 */
#include "selection/SettypesView.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "gui/QtCanvas.h"

namespace korva {

TbyTypeDlgView::TbyTypeDlgView(TbyTypeDlg& dialog, QWidget* parent)
    : TSelectorDialogView(dialog, TbyTypeDlg::kCaption, parent), dialog_(dialog) {
  auto* layout = new QVBoxLayout(this);
  auto* grid = new QGridLayout;
  for (int type = 1; type <= TbyTypeDlg::kTypeCount; ++type) {
    auto* check = new QCheckBox(QtCanvas::ToQString(TbyTypeDlg::BoxCaption(type)), this);
    check->setChecked(dialog_.Checked(type));
    connect(check, &QCheckBox::clicked, this, [this, type](bool on) { dialog_.SetChecked(type, on); });
    // Types count from 1 but cells from 0: type 7 lands in row 1, column 1.
    grid->addWidget(check, (type - 1) % 5, (type - 1) / 5);
    boxes_[static_cast<size_t>(type - 1)] = check;
  }
  layout->addLayout(grid);
  auto* row = new QHBoxLayout;
  AddButtons(row);
  layout->addLayout(row);
}

}  // namespace korva
