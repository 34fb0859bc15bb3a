/*
 * Puts the state of a TverifyW into a Qt dialog. The Changed hook runs Apply, which copies
 * caption, counter, buttons and visibility to the widgets and refreshes the list model, whose
 * callbacks read FlawList directly. The two halves can go in either order: Detach nulls the
 * dialog's window_, and the view's dialog_ is a QPointer, so both sides test before use.
 */
#include "copy/VerifierView.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QVBoxLayout>

#include "gui/FontChoice.h"
#include "gui/EngineList.h"
#include "gui/QtCanvas.h"
#include "gui/ViewSupport.h"

namespace korva {

namespace {
QString Q(const std::string& s) { return QtCanvas::ToQString(s); }
constexpr int kItemHeight = 16;  // FlawList's line height
}  // namespace

TverifyWDialog::TverifyWDialog(TverifyWView& window, QWidget* parent) : QDialog(parent), window_(&window) {
  setObjectName("TverifyW");
  setWindowTitle(Q(TverifyW::kCaption));
  auto* layout = new QVBoxLayout(this);

  flawList_ = new QListView(this);
  model_ = new EngineListModel(
      [this] { return window_ ? static_cast<int>(window_->FlawList.size()) : 0; },
      [this](int i) {
        // FlawList can shrink when VerifyVolume withdraws a line, so a row asked for before the
        // model is refreshed gives an empty string.
        return window_ && i < static_cast<int>(window_->FlawList.size()) ? window_->FlawList[static_cast<size_t>(i)]
                                                                          : std::string();
      },
      this);
  // The failure lines keep their columns in a fixed-pitch face.
  QFont font = NamedFont("Courier New", 13);
  model_->SetFont(font);
  flawList_->setModel(model_);
  flawList_->setItemDelegate(new CanvasDelegate(nullptr, [] { return false; }, [] { return kItemHeight; }, this));
  flawList_->setUniformItemSizes(true);
  flawList_->setTextElideMode(Qt::ElideNone);
  flawList_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  layout->addWidget(flawList_, 1);

  counter_ = new QLabel(this);
  layout->addWidget(counter_);

  buttons_ = new QWidget(this);
  auto* row = new QHBoxLayout(buttons_);
  row->setContentsMargins(0, 0, 0, 0);
  save_ = new QPushButton("Save", buttons_);
  ok_ = new QPushButton("OK", buttons_);
  ok_->setDefault(true);
  row->addWidget(save_);
  row->addWidget(ok_);
  row->addStretch(1);
  layout->addWidget(buttons_);
  buttons_->hide();

  connect(save_, &QPushButton::clicked, this, [this] {
    if (window_) window_->SaveClick();
  });
  connect(ok_, &QPushButton::clicked, this, &QDialog::accept);
  resize(760, 420);
}

void TverifyWDialog::Apply() {
  if (!window_) return;
  setWindowTitle(Q(window_->Caption));
  model_->Refresh();
  flawList_->viewport()->update();
  counter_->setText(Q(window_->Counter));
  buttons_->setVisible(window_->ButtonsVisible);
  // A modal dialog is shown and hidden by its own loop.
  if (!isModal()) setVisible(window_->Visible);
}

// In the modal phase Visible is left alone, because FinishVerification clears it once ShowModal
// returns.
void TverifyWDialog::closeEvent(QCloseEvent* event) {
  // The close box hides the window; the engine keeps it for the rest of the program.
  if (window_ && !isModal()) window_->Visible = false;
  QDialog::closeEvent(event);
}

TverifyWView::TverifyWView(AppContext& ctx, QWidget* parent)
    : TverifyW(ctx), dialog_(new TverifyWDialog(*this, parent)) {
  dialog_->Apply();
}

// Detach comes first: deleteLater leaves the dialog alive until the event loop deletes it, and
// until then its callbacks must not reach this object.
TverifyWView::~TverifyWView() {
  if (dialog_) {
    dialog_->Detach();
    dialog_->hide();
    dialog_->deleteLater();
  }
}

void TverifyWView::Changed() {
  if (dialog_) dialog_->Apply();
}

// A window the user closed during the run has Visible false, so the next volume does not reopen
// it.
void TverifyWView::BringToFront() {
  if (!dialog_ || !Visible) return;
  if (!dialog_->isVisible()) dialog_->show();
  dialog_->raise();
  dialog_->activateWindow();
}

void TverifyWView::ShowModal() {
  if (!dialog_) return;
  // The window shown during the run is hidden first: Qt changes a window's modality only while
  // it is hidden.
  dialog_->hide();
  dialog_->setWindowModality(Qt::ApplicationModal);
  // The dialog is modal by now, so Apply updates the contents but leaves the showing to exec.
  dialog_->Apply();
  dialog_->exec();
  // The parent may have destroyed the dialog during exec. With the modality gone, the Changed that
  // follows in FinishVerification can hide it through Apply.
  if (dialog_) dialog_->setWindowModality(Qt::NonModal);
}

}  // namespace korva
