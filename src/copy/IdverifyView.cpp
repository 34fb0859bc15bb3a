/*
 * Puts one company question on screen as a modal Qt dialog and turns what the user does into calls
 * on the TVerifyDlg that asked. ShowDialog fills the controls from dlg, connects them afterwards
 * so that filling calls no handler, and runs the dialog's event loop until it closes. Meanwhile
 * dlg holds the state: typing, picking and leaving a box act on it, and the FoundID that
 * ChoiceBoxChange may set is copied back to its box.
 */
#include "copy/IdverifyView.h"

#include <functional>

#include <QComboBox>
#include <QDialog>
#include <QEvent>
#include <QFocusEvent>
#include <QFormLayout>
#include <QFrame>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "gui/QtCanvas.h"
#include "gui/ViewSupport.h"
#include "platform/CodePage.h"

namespace korva {

namespace {

QString Q(const std::string& s) { return QtCanvas::ToQString(s); }
// Qt's text is Unicode and dlg's strings are Windows-1252, so text from a control is converted
// before it is stored or compared with a list name.
std::string FromQ(const QString& s) { return Utf8ToWin1252(s.toStdString()); }

// Runs a handler when a box loses the focus to another control of the dialog (the old window's
// OnExit). Losing it to the company list's own pop-up, or because the window is deactivated, is
// not leaving the box.
class ExitFilter : public QObject {
 public:
  // As a QObject child the filter is deleted together with its parent, here the dialog.
  ExitFilter(QObject* parent, std::function<void()> onExit) : QObject(parent), onExit_(std::move(onExit)) {}
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::FocusOut) {
      const Qt::FocusReason why = static_cast<QFocusEvent*>(event)->reason();
      if (why != Qt::PopupFocusReason && why != Qt::ActiveWindowFocusReason) onExit_();
    }
    return QObject::eventFilter(watched, event);
  }

 private:
  std::function<void()> onExit_;
};

}  // namespace

void TVerifyDlgView::ShowDialog(TVerifyDlg& dlg) {
  ++shown_;
  QDialog dialog(parent_);
  dialog.setObjectName("VerifyDlg");
  dialog.setWindowTitle(TVerifyDlg::kCaption);
  QFont bold = dialog.font();
  bold.setBold(true);
  dialog.setFont(bold);

  auto* layout = new QVBoxLayout(&dialog);
  auto* nameDialog = new QFrame(&dialog);
  nameDialog->setObjectName("NameDialog");
  nameDialog->setFrameShape(QFrame::StyledPanel);
  auto* form = new QFormLayout(nameDialog);
  auto* bufferName = new QLineEdit(Q(dlg.BufferName), nameDialog);
  bufferName->setObjectName("BufferName");
  bufferName->setEnabled(false);
  auto* bufferId = new QLineEdit(Q(dlg.BufferID), nameDialog);
  bufferId->setObjectName("BufferID");
  bufferId->setEnabled(false);
  auto* choiceBox = new QComboBox(nameDialog);
  choiceBox->setObjectName("ChoiceBox");
  choiceBox->setEditable(true);
  choiceBox->setInsertPolicy(QComboBox::NoInsert);
  choiceBox->setMinimumContentsLength(45);
  for (const TVerifyDlg::Company& c : dlg.Companies()) choiceBox->addItem(Q(c.name));
  // Choosing an index puts that item's name into the edit line, so ChoiceText has to be set after
  // it. With index -1 the text still shows the name to take.
  choiceBox->setCurrentIndex(dlg.ChoiceIndex);
  choiceBox->setEditText(Q(dlg.ChoiceText));
  auto* foundId = new QLineEdit(Q(dlg.FoundID), nameDialog);
  foundId->setObjectName("FoundID");
  form->addRow("Company in the filing:", bufferName);
  form->addRow("Company ID in the filing:", bufferId);
  form->addRow("Company name to take:", choiceBox);
  form->addRow("Company ID to take:", foundId);
  layout->addWidget(nameDialog);

  const OkCancelButtons buttons = AddOkCancelRow(dialog, *layout);
  QPushButton* ok = buttons.ok;
  QPushButton* cancel = buttons.cancel;

  bool answered = false;  // OK or Cancel has been pressed: the boxes are no longer followed
  // Picking an item changes the text too, before activated is sent. dlg still has the old index
  // then, so TypeChoice clears the selection and SelectChoice sets the new one.
  QObject::connect(choiceBox, &QComboBox::editTextChanged, &dialog, [&](const QString& text) {
    if (answered) return;
    const std::string typed = FromQ(text);
    const bool isSelected = dlg.ChoiceIndex >= 0 && dlg.ChoiceIndex < dlg.CompanyCount() &&
                            dlg.Companies()[static_cast<size_t>(dlg.ChoiceIndex)].name == typed;
    if (!isSelected) dlg.TypeChoice(typed);
  });
  QObject::connect(choiceBox, &QComboBox::activated, &dialog, [&](int i) {
    if (!answered) dlg.SelectChoice(i);
  });
  choiceBox->installEventFilter(new ExitFilter(&dialog, [&] {
    if (answered) return;
    dlg.ChoiceBoxChange();
    foundId->setText(Q(dlg.FoundID));
  }));
  // textEdited reports only the user's typing, so the setText above does not come back here.
  QObject::connect(foundId, &QLineEdit::textEdited, &dialog, [&](const QString& text) {
    if (!answered) dlg.FoundID = FromQ(text);
  });
  foundId->installEventFilter(new ExitFilter(&dialog, [&] {
    if (!answered) dlg.FoundIDExit();
  }));
  QObject::connect(ok, &QPushButton::clicked, &dialog, [&] {
    // Read again from the box, because OKBtnClick may add a company with this number.
    dlg.FoundID = FromQ(foundId->text());
    dlg.OKBtnClick();
    answered = true;
    dialog.accept();
  });
  QObject::connect(cancel, &QPushButton::clicked, &dialog, [&] {
    dlg.CancelBtnClick();
    answered = true;
    dialog.reject();
  });

  ok->setFocus();
  // The dialog is a local object, so Dialog() may hand it out only while exec runs.
  dialog_ = &dialog;
  dialog.exec();
  dialog_ = nullptr;
  // Closed without OK or Cancel (Esc, the window's close box): the company is rejected.
  if (!answered) {
    answered = true;
    dlg.CancelBtnClick();
  }
}

}  // namespace korva
