/*
 * Shows the PRIME entry editor as a modeless window and moves text between its boxes and the
 * engine's strings. Activate loads the current volume and fills the boxes; the button runs Take,
 * OKBtnClick and Apply in that order. Text typed but not yet taken is lost on the next Activate,
 * since Apply overwrites each box.
 */
#include "editing/PreditView.h"

#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "gui/QtCanvas.h"
#include "platform/CodePage.h"

namespace korva {

namespace {
QString Q(const std::string& s) { return QtCanvas::ToQString(s); }
// The engine's strings are Windows-1252 bytes, so what the user types is converted here on its way
// in.
std::string FromQ(const QString& s) { return Utf8ToWin1252(s.toStdString()); }
}  // namespace

TPrimeEditorView::TPrimeEditorView(TPrimeEditor& editor, QWidget* parent) : QDialog(parent), editor_(editor) {
  setObjectName("PrimeEditor");
  setWindowTitle(TPrimeEditor::kCaption);
  setModal(false);
  auto* grid = new QGridLayout(this);
  auto box = [this](const char* name) {
    auto* e = new QLineEdit(this);
    e->setObjectName(name);
    return e;
  };
  // These boxes only display what the volume record holds; being disabled, they cannot be edited,
  // and Take leaves them out.
  auto shown = [this](const char* name) {
    auto* e = new QLineEdit(this);
    e->setObjectName(name);
    e->setEnabled(false);
    QFont f = e->font();
    f.setItalic(true);
    e->setFont(f);
    e->setStyleSheet("QLineEdit { color: red; }");
    return e;
  };
  companyName_ = box("CompanyName");
  companyCode_ = box("CompanyCode");
  volumeName_ = box("VolumeName");
  volID_ = box("VolID");
  volRevNo_ = box("VolRevNo");
  compID2_ = shown("CompID2");
  volID2_ = shown("VolID2");
  volRev2_ = shown("VolRev2");
  // Column 1 holds the editable values and column 2 the record's own for comparison. The two names
  // have no counterpart, so they span both columns.
  grid->addWidget(new QLabel("Company", this), 0, 0);
  grid->addWidget(companyName_, 0, 1, 1, 2);
  grid->addWidget(new QLabel("Code", this), 1, 0);
  grid->addWidget(companyCode_, 1, 1);
  grid->addWidget(compID2_, 1, 2);
  grid->addWidget(new QLabel("Volume name", this), 2, 0);
  grid->addWidget(volumeName_, 2, 1, 1, 2);
  grid->addWidget(new QLabel("Volume Number", this), 3, 0);
  grid->addWidget(volID_, 3, 1);
  grid->addWidget(volID2_, 3, 2);
  grid->addWidget(new QLabel("Volume Revision", this), 4, 0);
  grid->addWidget(volRevNo_, 4, 1);
  grid->addWidget(volRev2_, 4, 2);
  ok_ = new QPushButton("Update", this);
  ok_->setObjectName("OKBtn");
  grid->addWidget(ok_, 5, 2);
  connect(ok_, &QPushButton::clicked, this, [this] {
    // The engine reads its strings, not the widgets, so Take has to come first. Apply follows
    // whether or not anything was written.
    Take();
    editor_.OKBtnClick();
    Apply();
  });
  resize(460, 200);
}

// Finds a box by the object name given in the constructor; an unknown name gives null.
QLineEdit* TPrimeEditorView::BoxNamed(const QString& name) const { return findChild<QLineEdit*>(name); }

void TPrimeEditorView::Activate() {
  editor_.FormClick();
  Apply();
}

bool TPrimeEditorView::event(QEvent* e) {
  if (e->type() == QEvent::WindowActivate) Activate();
  return QDialog::event(e);
}

// A press that an enabled box or the button accepts does not arrive here, so placing the cursor in
// a box does not reload it.
void TPrimeEditorView::mousePressEvent(QMouseEvent* e) {
  Activate();
  QDialog::mousePressEvent(e);
}

void TPrimeEditorView::Take() {
  editor_.CompanyName = FromQ(companyName_->text());
  editor_.CompanyCode = FromQ(companyCode_->text());
  editor_.VolumeName = FromQ(volumeName_->text());
  editor_.VolID = FromQ(volID_->text());
  editor_.VolRevNo = FromQ(volRevNo_->text());
}

void TPrimeEditorView::Apply() {
  companyName_->setText(Q(editor_.CompanyName));
  companyCode_->setText(Q(editor_.CompanyCode));
  volumeName_->setText(Q(editor_.VolumeName));
  volID_->setText(Q(editor_.VolID));
  volRevNo_->setText(Q(editor_.VolRevNo));
  compID2_->setText(Q(editor_.CompID2));
  volID2_->setText(Q(editor_.VolID2));
  volRev2_->setText(Q(editor_.VolRev2));
  // UpdateEnabled changes only in FormClick, so a switch of guru mode shows on the button after
  // the next activation or click.
  ok_->setEnabled(editor_.UpdateEnabled());
}

}  // namespace korva
