#include "selection/DockpickView.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QListWidget>
#include <QVBoxLayout>

#include "gui/QtCanvas.h"
#include "platform/CodePage.h"

namespace korva {

TDocketPickerView::TDocketPickerView(TDocketPicker& picker, QWidget* parent)
    : TSelectorDialogView(picker, TDocketPicker::kCaption, parent), picker_(picker) {
  auto* layout = new QVBoxLayout(this);
  QFont mono("Courier New");
  mono.setPixelSize(13);
  combo_ = new QComboBox(this);
  combo_->setFont(mono);
  list_ = new QListWidget(this);
  list_->setFont(mono);
  list_->setSelectionMode(QAbstractItemView::MultiSelection);
  for (const std::string& line : picker_.Lines()) {
    combo_->addItem(QtCanvas::ToQString(line));
    list_->addItem(QtCanvas::ToQString(line));
  }
  // Choosing an item of the drop-down box chooses its list line.
  connect(combo_, &QComboBox::activated, this, [this](int) {
    ToEngine();
    picker_.DocketComboExit(Utf8ToWin1252(combo_->currentText().toStdString()));
    FromEngine();
  });
  layout->addWidget(combo_);
  layout->addWidget(list_);
  auto* row = new QHBoxLayout;
  AddButtons(row);
  layout->addLayout(row);
  resize(360, 300);
}

void TDocketPickerView::ToEngine() {
  for (int i = 0; i < list_->count(); ++i) picker_.SetChosen(i, list_->item(i)->isSelected());
}

void TDocketPickerView::FromEngine() {
  for (int i = 0; i < list_->count(); ++i) list_->item(i)->setSelected(picker_.Chosen(i));
}

}  // namespace korva
