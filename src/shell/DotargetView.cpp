/*
 * Builds the whole dialog in its constructor, copying the caption and each line into Qt widgets,
 * so the target is not read again later.
 */
#include "shell/DotargetView.h"

#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "gui/QtCanvas.h"

namespace korva {

TShowTargetView::TShowTargetView(const TShowTarget& target, QWidget* parent) : QDialog(parent) {
  setObjectName("ShowTarget");
  setWindowTitle(QtCanvas::ToQString(target.Caption()));
  auto* layout = new QVBoxLayout(this);
  list_ = new QListWidget(this);
  QFont font = QtCanvas::ToQFont(TShowTarget::ListFont(), logicalDpiY());
  font.setStyleHint(QFont::TypeWriter);
  list_->setFont(font);
  for (const std::string& line : target.Lines()) list_->addItem(QtCanvas::ToQString(line));
  layout->addWidget(list_);
  close_ = new QPushButton(TShowTarget::kCloseCaption, this);
  // As the default button, Close also answers the Enter key, and either way the dialog ends
  // accepted.
  close_->setDefault(true);
  connect(close_, &QPushButton::clicked, this, &QDialog::accept);
  layout->addWidget(close_);
  resize(620, 320);
}

}  // namespace korva
