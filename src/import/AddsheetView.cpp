#include "import/AddsheetView.h"

#include <QListWidget>
#include <QMdiSubWindow>
#include <QResizeEvent>

#include "gui/FontChoice.h"
#include "gui/QtCanvas.h"
#include "gui/ViewSupport.h"
#include "import/Addsheet.h"

namespace korva {

TAddSheetsView::TAddSheetsView(TAddSheets& window, QWidget* parent) : QWidget(parent), window_(window) {
  setObjectName("AddSheets");
  errorBox_ = new QListWidget(this);
  errorBox_->setObjectName("ErrorBox");
  errorBox_->setSelectionMode(QAbstractItemView::SingleSelection);
  errorBox_->setUniformItemSizes(true);
  // Long log lines scroll sideways rather than losing their ends.
  errorBox_->setTextElideMode(Qt::ElideNone);
  errorBox_->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
  // The log's lines are indented under their volume and sheet headings: a fixed-pitch face.
  QFont font = NamedFont("Courier New", 12);
  errorBox_->setFont(font);
  setMinimumSize(240, 100);
  resize(480, 200);
  Apply();
}

void TAddSheetsView::Apply() {
  setWindowTitle(QtCanvas::ToQString(window_.Caption));
  const std::vector<std::string>& lines = window_.ErrorBox;
  // The log only grows during a run; anything else is shown afresh.
  if (static_cast<size_t>(errorBox_->count()) > lines.size()) errorBox_->clear();
  for (size_t i = static_cast<size_t>(errorBox_->count()); i < lines.size(); ++i)
    errorBox_->addItem(QtCanvas::ToQString(lines[i]));
  const int top = std::min(window_.ErrorTopIndex, errorBox_->count() - 1);
  if (top >= 0 && top != topShown_) {
    errorBox_->scrollToItem(errorBox_->item(top), QAbstractItemView::PositionAtTop);
    topShown_ = top;
  }
  if (window_.WindowShown && !shownApplied_) {
    shownApplied_ = true;
    QWidget* frame = FrameOf(this);
    frame->showNormal();
    ActivateFrame(frame);
  }
}

void TAddSheetsView::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  errorBox_->setGeometry(0, 0, std::max(0, TAddSheets::ErrorBoxWidth(width())),
                         std::max(0, TAddSheets::ErrorBoxHeight(height())));
}

}  // namespace korva
