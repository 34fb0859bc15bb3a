/*
 * Turns button clicks into calls on the engine dialog and closes the window only when the engine
 * agrees.
 */
#include "selection/SelectorDialogView.h"

#include <QBoxLayout>
#include <QPushButton>

#include "selection/SelectorDialog.h"

namespace korva {

TSelectorDialogView::TSelectorDialogView(TSelectorDialog& dialog, const char* caption, QWidget* parent)
    : QDialog(parent), dialog_(dialog) {
  setWindowTitle(caption);
}

void TSelectorDialogView::AddButtons(QBoxLayout* row) {
  ok_ = new QPushButton("OK", this);
  ok_->setDefault(true);
  go_ = new QPushButton("Go", this);
  cancel_ = new QPushButton("Cancel", this);
  // ToEngine must run first, since OKBtnClick reads what it hands over.
  connect(ok_, &QPushButton::clicked, this, [this] {
    ToEngine();
    if (dialog_.OKBtnClick()) accept();
  });
  connect(go_, &QPushButton::clicked, this, [this] {
    ToEngine();
    if (dialog_.GoBtnClick()) accept();
  });
  connect(cancel_, &QPushButton::clicked, this, &TSelectorDialogView::reject);
  row->addStretch();
  row->addWidget(ok_);
  row->addWidget(go_);
  row->addWidget(cancel_);
}

// Qt also sends Escape and the close box here, so they too record Cancel before the window closes.
void TSelectorDialogView::reject() {
  dialog_.CancelBtnClick();
  QDialog::reject();
}

}  // namespace korva
