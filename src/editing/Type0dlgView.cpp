/*
 * Builds the docket dialog at an import's first question and reuses it for later ones, replacing
 * only the company label. BeginImport and EndImport both drop it, so the next question starts with
 * empty boxes.
 */
#include "editing/Type0dlgView.h"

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

TType0DialogView::TType0DialogView(QWidget* parent) : parent_(parent) {}

// Defaulted here because the header only forward-declares QDialog, and unique_ptr needs the
// complete type to delete it.
TType0DialogView::~TType0DialogView() = default;

void TType0DialogView::BeginImport() { dialog_.reset(); }

void TType0DialogView::EndImport() { dialog_.reset(); }

// The dialog owns the label and boxes, so their pointers may be used only while dialog_ is set.
void TType0DialogView::Make() {
  dialog_ = std::make_unique<QDialog>(parent_);
  QDialog& dialog = *dialog_;
  dialog.setObjectName("Type0Dialog");
  dialog.setWindowTitle(DocketQuestion::kCaption);
  auto* layout = new QVBoxLayout(&dialog);
  pipeline_ = new QLabel(&dialog);
  pipeline_->setObjectName("Pipeline");
  QFont bold = pipeline_->font();
  bold.setBold(true);
  pipeline_->setFont(bold);
  layout->addWidget(pipeline_);
  auto* form = new QFormLayout;
  docket_ = new QLineEdit(&dialog);
  docket_->setObjectName("DocketField");
  docket_->setMaxLength(kDocketMax);
  date_ = new QLineEdit(&dialog);
  date_->setObjectName("FilingDateField");
  date_->setPlaceholderText("MMDDYY");
  form->addRow("Docket:", docket_);
  form->addRow("Filing Date", date_);
  layout->addLayout(form);
  const OkCancelButtons buttons = AddOkCancelRow(dialog, *layout);
  QObject::connect(buttons.ok, &QPushButton::clicked, &dialog, &QDialog::accept);
  QObject::connect(buttons.cancel, &QPushButton::clicked, &dialog, &QDialog::reject);
  dialog.setMinimumWidth(340);
}

std::optional<DocketAnswer> TType0DialogView::AskDocket(const std::string& pipeline) {
  ++shown_;
  if (!dialog_) Make();
  pipeline_->setText(QtCanvas::ToQString(pipeline));
  docket_->setFocus();
  // Set before exec, which blocks until the dialog closes, so that Dialog() can return it
  // meanwhile.
  showing_ = true;
  const bool accepted = dialog_->exec() == QDialog::Accepted;
  showing_ = false;
  if (!accepted) return std::nullopt;
  // The texts go back unchecked: OK with empty boxes gives two empty strings, not nullopt.
  return DocketAnswer{Utf8ToWin1252(docket_->text().toStdString()), Utf8ToWin1252(date_->text().toStdString())};
}

}  // namespace korva
