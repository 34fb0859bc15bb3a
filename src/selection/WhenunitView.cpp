#include "selection/WhenunitView.h"

#include <QEvent>
#include <QListView>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>

#include "gui/EngineList.h"
#include "gui/QtCanvas.h"
#include "gui/ViewSupport.h"

namespace korva {

namespace {
QString Q(const std::string& s) { return QtCanvas::ToQString(s); }
constexpr int kButtonWidth = 90, kButtonHeight = 25, kButtonGap = 6;
}  // namespace

TTimeScannerForm::TTimeScannerForm(TTimeScannerView& scanner, QWidget* parent) : QWidget(parent), scanner_(&scanner) {
  setObjectName("TTimeScanner");
  setWindowTitle(Q(TTimeScanner::kCaption));

  list_ = new QListView(this);
  model_ = new EngineListModel(
      [this] { return scanner_ ? static_cast<int>(scanner_->ShowList.size()) : 0; },
      [this](int i) {
        return scanner_ && i < static_cast<int>(scanner_->ShowList.size()) ? scanner_->ShowList[static_cast<size_t>(i)]
                                                                            : std::string();
      },
      this);
  QFont font(TTimeScanner::kListFont);
  font.setStyleHint(QFont::TypeWriter);
  font.setPixelSize(12);
  model_->SetFont(font);
  list_->setModel(model_);
  list_->setItemDelegate(
      new CanvasDelegate(nullptr, [] { return false; }, [] { return TTimeScanner::kLineHeight; }, this));
  list_->setUniformItemSizes(true);
  list_->setEditTriggers(QAbstractItemView::NoEditTriggers);

  save_ = new QPushButton(Q(TTimeScanner::kSaveCaption), this);
  flag_ = new QPushButton(Q(TTimeScanner::kFlagCaption), this);
  flag_->setToolTip(Q(TTimeScanner::kFlagHint));
  go_ = new QPushButton(Q(TTimeScanner::kGoCaption), this);
  stop_ = new QPushButton(Q(TTimeScanner::kStopCaption), this);
  close_ = new QPushButton(Q(TTimeScanner::kQuitCaption), this);

  // Each handler may end with the engine half gone ("Quit" releases it, "Go" runs a scan that
  // may be quit): nothing of it is touched after the call.
  connect(save_, &QPushButton::clicked, this, [this] {
    if (scanner_) scanner_->SaveBtnClick();
  });
  connect(flag_, &QPushButton::clicked, this, [this] {
    if (scanner_) scanner_->FlaggemClick();
  });
  connect(go_, &QPushButton::clicked, this, [this] {
    if (scanner_) scanner_->GoBtnClick();
  });
  connect(stop_, &QPushButton::clicked, this, [this] {
    if (scanner_) scanner_->QuitBtnClick();
  });
  connect(close_, &QPushButton::clicked, this, [this] {
    if (scanner_) scanner_->CloseBtnClick();
  });

  // Tile and Cascade never make it smaller than its buttons and a few lines need.
  setMinimumSize(360, 200);
  resize(700, 400);
}

void TTimeScannerForm::Apply() {
  if (!scanner_) return;
  model_->Refresh();
  const int current = scanner_->ItemIndex;
  if (current >= 0 && current < model_->rowCount()) {
    const QModelIndex index = model_->index(current);
    list_->setCurrentIndex(index);
    list_->scrollTo(index);
  }
  list_->viewport()->update();
  save_->setEnabled(scanner_->SaveEnabled);
  flag_->setEnabled(scanner_->FlagEnabled);
  close_->setEnabled(scanner_->CloseEnabled);
  stop_->setVisible(scanner_->StopVisible);
}

// The buttons stand in a row above the list: the main window's control panel floats over the
// bottom of a maximised child, where it would cover them.
void TTimeScannerForm::Relayout() {
  const int listHeight = TTimeScanner::ShowListHeight(height(), kButtonHeight);
  int x = kButtonGap;
  for (QPushButton* b : {save_, flag_, go_, stop_, close_}) {
    b->setGeometry(x, 1, kButtonWidth, kButtonHeight);
    x += kButtonWidth + kButtonGap;
  }
  // Integral height: the list shows whole lines only.
  const int frame = 2 * list_->frameWidth();
  const int lines = std::max(0, listHeight - frame) / TTimeScanner::kLineHeight;
  list_->setGeometry(0, kButtonHeight + 2, width(), frame + lines * TTimeScanner::kLineHeight);
}

void TTimeScannerForm::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  Relayout();
}

bool TTimeScannerForm::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::Close && watched == parentWidget() && scanner_) {
    event->ignore();
    parentWidget()->showMinimized();
    return true;
  }
  return QWidget::eventFilter(watched, event);
}

TTimeScannerView::TTimeScannerView(AppContext& ctx, TDatePickerPort& picker, QMdiArea* mdi)
    : TTimeScanner(ctx, picker), form_(new TTimeScannerForm(*this)) {
  if (mdi) {
    sub_ = mdi->addSubWindow(form_);
    sub_->setAttribute(Qt::WA_DeleteOnClose, false);
    sub_->installEventFilter(form_);
  }
  form_->Apply();
}

TTimeScannerView::~TTimeScannerView() {
  if (!form_) return;
  form_->Detach();
  // The window may be going from inside one of its own handlers ("Quit"): it is deleted once
  // that handler has returned.
  QWidget* frame = Frame();
  frame->hide();
  frame->deleteLater();
}

QWidget* TTimeScannerView::Frame() const {
  if (sub_) return sub_;
  return form_;
}

void TTimeScannerView::Changed() {
  if (form_) form_->Apply();
}

void TTimeScannerView::ShowWindow() {
  QWidget* frame = Frame();
  if (!frame) return;
  frame->showMaximized();
  ActivateFrame(frame);
}

}  // namespace korva
