/*
 * Mirrors the ticks of the dialog object in check boxes. A click on a box writes its new state to
 * the engine at once, while a preset button changes the engine first and then reloads the boxes
 * through FromEngine.
 */
#include "selection/SetstatsView.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace korva {

TStatusDlgView::TStatusDlgView(TStatusDlg& dialog, QWidget* parent)
    : TSelectorDialogView(dialog, TStatusDlg::kCaption, parent), dialog_(dialog) {
  auto* layout = new QVBoxLayout(this);
  auto* group = new QGroupBox("Status", this);
  auto* grid = new QGridLayout(group);
  for (int b = 0; b < TStatusDlg::kBoxCount; ++b) {
    const auto box = static_cast<TStatusDlg::Box>(b);
    auto* check = new QCheckBox(TStatusDlg::BoxCaption(box), group);
    // Qt emits clicked for a user's click but not for setChecked, so FromEngine can set the boxes
    // without writing back to the engine.
    connect(check, &QCheckBox::clicked, this, [this, box](bool on) { dialog_.SetChecked(box, on); });
    // Fills columns of four: Effective, index 5, lands in row 1, column 1.
    grid->addWidget(check, b % 4, b / 4);
    boxes_[b] = check;
  }
  // The Deleted box is hidden rather than left out, so boxes_ has no null entry for FromEngine to
  // trip over.
  boxes_[TStatusDlg::Deleted]->setVisible(dialog_.DeletedVisible());
  layout->addWidget(group);

  auto* presets = new QHBoxLayout;
  current_ = new QPushButton(TStatusDlg::kCurrentCaption, this);
  archive_ = new QPushButton(TStatusDlg::kArchiveCaption, this);
  clear_ = new QPushButton(TStatusDlg::kClearCaption, this);
  connect(current_, &QPushButton::clicked, this, [this] { dialog_.CurrentClick(); FromEngine(); });
  connect(archive_, &QPushButton::clicked, this, [this] { dialog_.ArchiveClick(); FromEngine(); });
  connect(clear_, &QPushButton::clicked, this, [this] { dialog_.ClearClick(); FromEngine(); });
  presets->addWidget(current_);
  presets->addWidget(archive_);
  presets->addWidget(clear_);
  presets->addStretch();
  layout->addLayout(presets);

  auto* row = new QHBoxLayout;
  AddButtons(row);
  layout->addLayout(row);
  // The starting ticks are loaded here, once every box exists.
  FromEngine();
}

void TStatusDlgView::FromEngine() {
  for (int b = 0; b < TStatusDlg::kBoxCount; ++b) boxes_[b]->setChecked(dialog_.Checked(static_cast<TStatusDlg::Box>(b)));
}

}  // namespace korva
