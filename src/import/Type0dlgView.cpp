/*
 * Asks for a docket and a filing date in a modal Qt dialog and hands both texts back in
 * Windows-1252. The dialog is built anew for each question, and the call blocks until the user
 * closes it. Apart from the length limit on the docket, the texts are returned as typed, so either
 * may be empty.
 */
#include "import/Type0dlgView.h"

#include <QDialog>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "gui/QtCanvas.h"
#include "gui/ViewSupport.h"
#include "platform/CodePage.h"

namespace korva {

namespace {
constexpr int kDocketMax = 20;  // characters of a docket
}

std::optional<DocketAnswer> TType0DialogView::AskDocket(const std::string& pipeline) {
  ++shown_;
  QDialog dialog(parent_);
  dialog.setObjectName("Type0Dialog");
  dialog.setWindowTitle(DocketQuestion::kCaption);
  auto* layout = new QVBoxLayout(&dialog);
  auto* label = new QLabel(QtCanvas::ToQString(pipeline), &dialog);
  label->setObjectName("Pipeline");
  QFont bold = label->font();
  bold.setBold(true);
  label->setFont(bold);
  layout->addWidget(label);
  auto* form = new QFormLayout;
  auto* docket = new QLineEdit(&dialog);
  docket->setObjectName("DocketField");
  docket->setMaxLength(kDocketMax);
  auto* date = new QLineEdit(&dialog);
  date->setObjectName("FilingDateField");
  date->setPlaceholderText("MMDDYY");
  form->addRow("Docket:", docket);
  form->addRow("Filing Date", date);
  layout->addLayout(form);
  const OkCancelButtons buttons = AddOkCancelRow(dialog, *layout);
  QPushButton* ok = buttons.ok;
  QPushButton* cancel = buttons.cancel;
  QObject::connect(ok, &QPushButton::clicked, &dialog, &QDialog::accept);
  QObject::connect(cancel, &QPushButton::clicked, &dialog, &QDialog::reject);
  docket->setFocus();
  dialog.setMinimumWidth(340);

  // The dialog lives on this call's stack, so the pointer is set only while exec() runs its nested
  // event loop; left set, it would dangle after the return.
  dialog_ = &dialog;
  const bool accepted = dialog.exec() == QDialog::Accepted;
  dialog_ = nullptr;
  if (!accepted) return std::nullopt;
  // A typed character with no Windows-1252 byte becomes '?'.
  return DocketAnswer{Utf8ToWin1252(docket->text().toStdString()), Utf8ToWin1252(date->text().toStdString())};
}

}  // namespace korva
