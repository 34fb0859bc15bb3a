/*
 * Puts TDocketPicker on screen and carries the selection both ways between the Qt list and the
 * engine's chosen flags. List row i stands for engine line i throughout.
 */
#include "selection/DockpickView.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QListWidget>
#include <QFontMetrics>

#include <algorithm>

#include "gui/FontChoice.h"
#include "gui/QtCanvas.h"
#include "platform/CodePage.h"

namespace korva {

TDocketPickerView::TDocketPickerView(TDocketPicker& picker, QWidget* parent)
    : TSelectorDialogView(picker, TDocketPicker::kCaption, parent), picker_(picker) {
  QFont mono = NamedFont("Courier New", 13);
  combo_ = new QComboBox(this);
  combo_->setFont(mono);
  list_ = new QListWidget(this);
  list_->setFont(mono);
  list_->setSelectionMode(QAbstractItemView::MultiSelection);
  // The lines are read once, here, so the dockets must be in the picker before the view is made.
  for (const std::string& line : picker_.Lines()) {
    combo_->addItem(QtCanvas::ToQString(line));
    list_->addItem(QtCanvas::ToQString(line));
  }
  // Choosing an item of the drop-down box chooses its list line.
  connect(combo_, &QComboBox::activated, this, [this](int) {
    // The marks made in the list go to the engine first; otherwise FromEngine would put back the
    // older flags and lose them.
    ToEngine();
    // Qt gives the text as UTF-8, while the engine compares it byte for byte with its own line,
    // hence the conversion.
    picker_.DocketComboExit(Utf8ToWin1252(combo_->currentText().toStdString()));
    FromEngine();
  });
  buttons_ = new QWidget(this);
  auto* row = new QHBoxLayout(buttons_);
  row->setContentsMargins(4, 4, 4, 4);
  AddButtons(row);
  resize(std::max(combo_->sizeHint().width(), 300), 320);
}

void TDocketPickerView::showEvent(QShowEvent* event) {
  ApplyLayout();
  TSelectorDialogView::showEvent(event);
}

void TDocketPickerView::ApplyLayout() {
  // An empty list has no row to measure, so the font's height stands in.
  const int lineHeight = list_->count() > 0 ? list_->sizeHintForRow(0) : QFontMetrics(list_->font()).height();
  // The present height is the upper limit: Layout can lower it but does not raise it.
  const DocketPickerLayout l =
      picker_.Layout(std::max(combo_->sizeHint().width(), 300), combo_->sizeHint().height(), lineHeight,
                     buttons_->sizeHint().height(), height());
  auto place = [](QWidget* w, const Rect& r) { w->setGeometry(r.left, r.top, r.Width(), r.Height()); };
  resize(l.clientWidth, l.clientHeight);
  place(combo_, l.combo);
  place(list_, l.list);
  place(buttons_, l.buttons);
}

void TDocketPickerView::ToEngine() {
  for (int i = 0; i < list_->count(); ++i) picker_.SetChosen(i, list_->item(i)->isSelected());
}

void TDocketPickerView::FromEngine() {
  for (int i = 0; i < list_->count(); ++i) list_->item(i)->setSelected(picker_.Chosen(i));
}

}  // namespace korva
