/*
 * Lays out a From and a To edit for each of the four date rows, filled from the dialog object. The
 * edits are kept by Box index, and ToEngine walks that index to copy each text back, converted to
 * Windows-1252.
 */
#include "selection/SetdatesView.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include "gui/QtCanvas.h"
#include "platform/CodePage.h"

namespace korva {

TbyDatesDlgView::TbyDatesDlgView(TbyDatesDlg& dialog, QWidget* parent)
    : TSelectorDialogView(dialog, TbyDatesDlg::kCaption, parent), dialog_(dialog) {
  auto* layout = new QVBoxLayout(this);
  auto* grid = new QGridLayout;
  grid->addWidget(new QLabel("From", this), 0, 1);
  grid->addWidget(new QLabel("To", this), 0, 2);
  for (int row = 0; row < 4; ++row) {
    grid->addWidget(new QLabel(TbyDatesDlg::RowCaption(row), this), row + 1, 0);
    for (int end = 0; end < 2; ++end) {
      // Row and column give the Box value: row 2, end 1 is 5, OrderTo.
      const auto box = static_cast<TbyDatesDlg::Box>(row * 2 + end);
      auto* edit = new QLineEdit(QtCanvas::ToQString(dialog_.Text(box)), this);
      edit->setMinimumWidth(100);
      // Grid row 0 holds the From and To headings and column 0 the captions, hence the + 1 on
      // both.
      grid->addWidget(edit, row + 1, end + 1);
      edits_[box] = edit;
    }
  }
  layout->addLayout(grid);
  auto* row = new QHBoxLayout;
  AddButtons(row);
  layout->addLayout(row);
}

void TbyDatesDlgView::ToEngine() {
  for (int b = 0; b < TbyDatesDlg::kBoxCount; ++b)
    dialog_.SetText(static_cast<TbyDatesDlg::Box>(b), Utf8ToWin1252(edits_[b]->text().toStdString()));
}

}  // namespace korva
