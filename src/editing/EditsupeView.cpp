/*
 * Puts the supersession engine into a dialog: the list asks the engine for its count, texts and
 * painting, and the buttons call the engine and then show its state again. Qt's selection is the
 * source of the choices, and SyncSelection copies it into the engine by row number. After the
 * engine has dropped lines, the model is refreshed before the selection is cleared and Apply
 * updates the labels. The view holds only a reference to the engine, which must outlive it.
 */
#include "editing/EditsupeView.h"

#include <QItemSelectionModel>
#include <QLabel>
#include <QListView>
#include <QMessageBox>
#include <QPushButton>

#include "gui/EngineList.h"
#include "gui/QtCanvas.h"

namespace korva {

namespace {
QString Q(const std::string& s) { return QtCanvas::ToQString(s); }
constexpr int kListTop = 56;
constexpr int kListWidth = 330;
constexpr int kButtonsLeft = 4;
}  // namespace

TSheetSupersederView::TSheetSupersederView(TSheetSuperseder& editor, QWidget* parent)
    : QDialog(parent), editor_(editor) {
  setObjectName("SheetSuperseder");
  setWindowTitle(Q(TSheetSuperseder::kCaption));
  // The dialog is still hidden, so Qt holds the resize event back until it is shown; by then
  // list_, which Relayout uses, exists.
  resize(460, 320);
  counter_ = new QLabel(this);
  counter_->setObjectName("counter");
  statusField_ = new QLabel(this);
  statusField_->setObjectName("StatusField");
  docketField_ = new QLabel(this);
  docketField_->setObjectName("docketfield");
  counter_->setGeometry(kButtonsLeft, 4, 120, 16);
  statusField_->setGeometry(kButtonsLeft, 20, 120, 16);
  docketField_->setGeometry(kButtonsLeft, 36, 180, 16);

  ok_ = new QPushButton("OK", this);
  supe_ = new QPushButton("Supersede", this);
  supe_->setObjectName("SupeBtn");
  cancel_ = new QPushButton("Cancel", this);
  revert_ = new QPushButton("Don't Supersede", this);
  revert_->setObjectName("RevertBtn");
  int y = kListTop;
  for (QPushButton* b : {ok_, supe_, cancel_, revert_}) {
    b->setGeometry(kButtonsLeft, y, 110, 24);
    y += 30;
  }

  list_ = new QListView(this);
  list_->setObjectName("Dependents");
  list_->setGeometry(0, kListTop, kListWidth, 200);
  // Nothing is copied into the model. The row check gives an empty text for a row the engine no
  // longer has, where Line would throw.
  model_ = new EngineListModel([this] { return editor_.Count(); },
                               [this](int i) { return i < editor_.Count() ? editor_.Line(i) : std::string(); }, this);
  QFont font("Courier New");
  font.setPixelSize(12);
  model_->SetFont(font);
  list_->setFont(font);
  list_->setModel(model_);
  delegate_ = new CanvasDelegate(
      [this](Canvas& c, int row, const Rect& r, bool selected, int) { editor_.DrawItem(c, row, r, selected); },
      [] { return true; }, [] { return TSheetSuperseder::kItemHeight; }, this);
  list_->setItemDelegate(delegate_);
  list_->setSelectionMode(QAbstractItemView::ExtendedSelection);
  // setModel gives the view a new selection model, so this connection has to come after it.
  connect(list_->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] { SyncSelection(); });
  connect(list_, &QListView::clicked, this, [this](const QModelIndex& i) {
    editor_.SetItemIndex(i.row());
    editor_.DependentsClick();
    Apply();
  });

  connect(ok_, &QPushButton::clicked, this, &QDialog::accept);
  connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
  connect(supe_, &QPushButton::clicked, this, [this] {
    SyncSelection();
    // An exception must not leave a Qt slot. The engine may already have dropped some lines when
    // it throws, so the refresh below runs in either case.
    try {
      editor_.SupeBtnClick();
    } catch (const std::exception& e) {
      QMessageBox::critical(this, windowTitle(), Q(e.what()));
    }
    model_->Refresh();
    list_->clearSelection();
    Apply();
  });
  // No sheet record is written here, only the edit's list gets shorter, so there is no file error
  // to catch.
  connect(revert_, &QPushButton::clicked, this, [this] {
    SyncSelection();
    editor_.RevertBtnClick();
    model_->Refresh();
    list_->clearSelection();
    Apply();
  });
  model_->Refresh();
  Apply();
}

// Every row is set, chosen or not, so flags from an earlier selection cannot survive.
void TSheetSupersederView::SyncSelection() {
  for (int i = 0; i < editor_.Count(); ++i)
    editor_.SetSelected(i, list_->selectionModel()->isSelected(model_->index(i)));
}

void TSheetSupersederView::Apply() {
  counter_->setText(Q(editor_.CounterText()));
  statusField_->setText(Q(editor_.StatusFieldText()));
  docketField_->setText(Q(editor_.DocketFieldText()));
  list_->viewport()->update();
}

void TSheetSupersederView::Relayout() {
  // The edges are computed as position plus size because QRect's own right() and bottom() lie one
  // pixel short of that.
  const Rect now{list_->x(), list_->y(), list_->x() + list_->width(), list_->y() + list_->height()};
  const Rect r = editor_.ListGeometry(width(), height(), now);
  list_->setGeometry(r.left, r.top, r.Width(), r.Height());
}

// The list gets its final place here; the height of 200 from the constructor is only provisional.
// At 460 by 320 it moves to left 129 with height 260. Each showing also makes the first line
// current again.
void TSheetSupersederView::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  Relayout();
  editor_.FormActivate();
  // The first line becomes the current one without being chosen.
  if (editor_.Count() > 0) list_->selectionModel()->setCurrentIndex(model_->index(0), QItemSelectionModel::NoUpdate);
  Apply();
}

void TSheetSupersederView::resizeEvent(QResizeEvent* event) {
  QDialog::resizeEvent(event);
  Relayout();
}

}  // namespace korva
