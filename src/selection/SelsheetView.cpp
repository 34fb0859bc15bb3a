/*
 * Shows the two sheet number bounds held by the dialog object in line edits. The constructor fills
 * them once, and ToEngine copies both texts back, so typing alone changes nothing in the engine.
 */
#include "selection/SelsheetView.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QVBoxLayout>

#include "gui/QtCanvas.h"
#include "platform/CodePage.h"

namespace korva {

TPickSheetnoView::TPickSheetnoView(TPickSheetno& dialog, QWidget* parent)
    : TSelectorDialogView(dialog, TPickSheetno::kCaption, parent), dialog_(dialog) {
  auto* layout = new QVBoxLayout(this);
  auto* form = new QFormLayout;
  from_ = new QLineEdit(QtCanvas::ToQString(dialog_.FromText()), this);
  to_ = new QLineEdit(QtCanvas::ToQString(dialog_.ToText()), this);
  // QLineEdit also cuts text it already holds, so a longer starting text is shortened here.
  for (QLineEdit* e : {from_, to_}) e->setMaxLength(static_cast<int>(TPickSheetno::kMaxLength));
  form->addRow(TPickSheetno::kFromLabel, from_);
  form->addRow(TPickSheetno::kToLabel, to_);
  layout->addLayout(form);
  auto* row = new QHBoxLayout;
  AddButtons(row);
  layout->addLayout(row);
}

void TPickSheetnoView::ToEngine() {
  // Qt hands out UTF-8, while the dialog object is given Windows-1252.
  dialog_.SetFromText(Utf8ToWin1252(from_->text().toStdString()));
  dialog_.SetToText(Utf8ToWin1252(to_->text().toStdString()));
}

}  // namespace korva
