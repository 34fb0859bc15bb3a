/*
 * Shows the header edit form as a Qt dialog and passes user actions to the form's setters and
 * handlers. In the other direction, Apply copies the form's whole state into the widgets whenever
 * the form reports a change through its host interface. The view becomes that host at the end of
 * construction and gives the role up on destruction. The input signals connected here fire on user
 * action, not on values set by the program, so a copy does not come back as an edit.
 */
#include "editing/EditstufView.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

#include "editing/EditsupeView.h"
#include "gui/QtCanvas.h"
#include "platform/CodePage.h"
#include "store/Codes.h"

namespace korva {

namespace {
QString Q(const std::string& s) { return QtCanvas::ToQString(s); }
// toStdString gives UTF-8, while the form works on Windows-1252 text, so typed text is converted
// before it is handed over.
std::string FromQ(const QString& s) { return Utf8ToWin1252(s.toStdString()); }

constexpr const char* kAqua = "QLineEdit { background: #00ffff; }";
constexpr const char* kFlagStyle = "QComboBox { background: yellow; color: red; }";

// The status names of the Status drop-down (index = status code); the first keeps its comma.
const char* const kStatusItems[] = {"Superseded,", "Rejected", "Suspended", "Effective", "Pending", "Deleted", "Withdrawn"};
// The position is the order type code handed to the form as it stands, so the blank entry must
// stay first for code 0.
const char* const kOrderTypeItems[] = {"", "Dir Letter", "OPR Letter", "OPR Formal", "Comm Letter", "Comm Formal"};
}  // namespace

TEditFormView::TEditFormView(TEditForm& form, QWidget* parent) : QDialog(parent), form_(form) {
  setObjectName("EditForm");
  setWindowTitle(Q(TEditForm::kCaption));
  auto* layout = new QVBoxLayout(this);
  auto* grid = new QGridLayout;
  layout->addLayout(grid);

  // The items are added in the order of FlagChoice, which lets the handler cast the index: picking
  // the third item gives 2, Override. The box stays hidden until Apply finds its flag shown.
  auto makeFlag = [this](EditFlag flag, const char* name) {
    auto* box = new QComboBox(this);
    box->setObjectName(name);
    for (const char* item : TEditForm::kFlagItems) box->addItem(item);
    box->setStyleSheet(kFlagStyle);
    box->setVisible(false);
    connect(box, &QComboBox::activated, this, [this, flag](int i) {
      if (!applying_) form_.Choose(flag, static_cast<FlagChoice>(i));
    });
    flags_[static_cast<size_t>(flag)] = box;
    return box;
  };
  auto makeBox = [this](EditBox which, const char* name, bool aqua) {
    auto* box = new QLineEdit(this);
    box->setObjectName(name);
    if (aqua) box->setStyleSheet(kAqua);
    // textEdited, unlike textChanged, is silent on setText. With textChanged, filling the Docket
    // or date boxes would raise the form's change flag, and OK would then rewrite docket records
    // nobody had edited.
    connect(box, &QLineEdit::textEdited, this, [this, which](const QString& text) { form_.EditText(which, FromQ(text)); });
    boxes_[static_cast<size_t>(which)] = box;
    return box;
  };

  // Each row's last widget is added with row++, so a new fact has to keep its flag box last or the
  // cells shift.
  int row = 0;
  docketLabel_ = new QLabel("Docket", this);
  grid->addWidget(docketLabel_, row, 0);
  grid->addWidget(makeBox(EditBox::Docket, "Docket", true), row, 1);
  grid->addWidget(makeFlag(EditFlag::DocketFlag, "DocketFlag"), row++, 2);
  grid->addWidget(new QLabel("Filing date", this), row, 0);
  grid->addWidget(makeBox(EditBox::FilingDate, "FilingDate", false), row, 1);
  grid->addWidget(makeFlag(EditFlag::FilingFlag, "FilingFlag"), row++, 2);
  grid->addWidget(new QLabel("Order date", this), row, 0);
  grid->addWidget(makeBox(EditBox::OrderDate, "OrderDate", true), row, 1);
  grid->addWidget(makeFlag(EditFlag::OrderDateFlag, "OrderDateFlag"), row++, 2);
  grid->addWidget(new QLabel("Order type", this), row, 0);
  orderType_ = new QComboBox(this);
  orderType_->setObjectName("OrderType");
  for (const char* item : kOrderTypeItems) orderType_->addItem(item);
  connect(orderType_, &QComboBox::activated, this, [this](int i) { form_.SetOrderTypeIndex(i); });
  grid->addWidget(orderType_, row, 1);
  grid->addWidget(makeFlag(EditFlag::OrderTypeFlag, "OrderTypeFlag"), row++, 2);
  grid->addWidget(new QLabel("Zeld Cite", this), row, 0);
  QLineEdit* cite = makeBox(EditBox::ZeldCite, "ZeldCite", true);
  cite->installEventFilter(this);
  grid->addWidget(cite, row, 1);
  grid->addWidget(makeFlag(EditFlag::CiteFlag, "CiteFlag"), row++, 2);
  grid->addWidget(new QLabel("Effective date", this), row, 0);
  grid->addWidget(makeBox(EditBox::Effectivedate, "Effectivedate", true), row, 1);
  grid->addWidget(makeFlag(EditFlag::EffDateFlag, "EffDateFlag"), row++, 2);
  grid->addWidget(new QLabel("Status", this), row, 0);
  status_ = new QComboBox(this);
  status_->setObjectName("Status");
  for (const char* item : kStatusItems) status_->addItem(item);
  connect(status_, &QComboBox::activated, this, [this](int i) { form_.SetStatusIndex(i); });
  grid->addWidget(status_, row, 1);
  grid->addWidget(makeFlag(EditFlag::statflag, "statflag"), row++, 2);
  refund_ = new QCheckBox(" Subject To Refund", this);
  refund_->setObjectName("refundbox");
  connect(refund_, &QCheckBox::clicked, this, [this](bool on) { form_.SetRefundBox(on); });
  grid->addWidget(refund_, row, 1);
  grid->addWidget(makeFlag(EditFlag::SubjectFlag, "SubjectFlag"), row++, 2);
  grid->addWidget(new QLabel("Sheet type", this), row, 0);
  typeBox_ = new QComboBox(this);
  typeBox_->setObjectName("TypeBox");
  // Sheet type codes start at 1 but indexes at 0: code 4 sits at index 3, and the form adds the 1
  // back on OK.
  for (int code = 1; code <= 10; ++code) typeBox_->addItem(Q(SheetTypeName(code)));
  connect(typeBox_, &QComboBox::activated, this, [this](int i) { form_.SetTypeBoxIndex(i); });
  grid->addWidget(typeBox_, row, 1);
  grid->addWidget(makeFlag(EditFlag::SheetTypeFlag, "SheetTypeFlag"), row++, 2);

  auto* counts = new QHBoxLayout;
  sheetCount_ = new QLabel(this);
  sheetCount_->setObjectName("SheetCount");
  type6Count_ = new QLabel(this);
  type6Count_->setObjectName("Type6Count");
  counts->addWidget(sheetCount_);
  counts->addWidget(type6Count_);
  layout->addLayout(counts);

  auto* buttons = new QHBoxLayout;
  clone_ = new QPushButton("Clone Type 6", this);
  clone_->setObjectName("Clone6Btn");
  ok_ = new QPushButton("OK", this);
  ok_->setObjectName("OKBtn");
  ok_->setDefault(true);
  cancel_ = new QPushButton("Cancel", this);
  cancel_->setObjectName("CancelBtn");
  buttons->addWidget(clone_);
  buttons->addStretch();
  buttons->addWidget(ok_);
  buttons->addWidget(cancel_);
  layout->addLayout(buttons);
  // True means the form is finished, not that something was written: a declined supersession
  // editor also closes the dialog as accepted. False, as after an unreadable date, keeps it open.
  connect(ok_, &QPushButton::clicked, this, [this] {
    if (form_.OKBtnClick()) accept();
  });
  // Cancel drops the typed facts, but a docket record cloned earlier was committed at its own
  // click and stays in the store.
  connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
  connect(clone_, &QPushButton::clicked, this, [this] {
    try {
      // Cloning throws when the chain's end is not usable. The exception is caught here because it
      // must not travel out of a slot into Qt's event loop.
      form_.Clone6BtnClick();
    } catch (const std::exception& e) {
      QMessageBox::critical(this, windowTitle(), Q(e.what()));
    }
  });

  // Apply touches all the widgets, so they must exist before the form can call back.
  form_.SetHost(this);
  Apply();
}

// The form is only referenced and can outlive the dialog; its default host takes over so that
// later changes do not reach a destroyed view.
TEditFormView::~TEditFormView() { form_.SetHost(nullptr); }

void TEditFormView::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  form_.FormActivate();
}

bool TEditFormView::eventFilter(QObject* watched, QEvent* event) {
  if (watched == Box(EditBox::ZeldCite)) {
    // The filter runs before the line edit sees the event. Volume 61, series 2, page 123 therefore
    // turns into 6102123 as the focus arrives, and is read back when it leaves.
    if (event->type() == QEvent::FocusIn) form_.ZeldCiteEnter();
    if (event->type() == QEvent::FocusOut) form_.ZeldCiteExit();
  }
  return QDialog::eventFilter(watched, event);
}

void TEditFormView::Changed() { Apply(); }

void TEditFormView::Apply() {
  applying_ = true;
  for (size_t i = 0; i < boxes_.size(); ++i) {
    const QString text = Q(form_.Text(static_cast<EditBox>(i)));
    // setText moves the cursor to the end and clears the undo history, so a box that already shows
    // the right text is left alone.
    if (boxes_[i]->text() != text) boxes_[i]->setText(text);
  }
  for (size_t i = 0; i < flags_.size(); ++i) {
    const auto flag = static_cast<EditFlag>(i);
    flags_[i]->setVisible(form_.FlagShown(flag));
    flags_[i]->setCurrentIndex(static_cast<int>(form_.Choice(flag)));
  }
  // Index -1, which status and sheet type hold until a first sheet is added, leaves a drop-down
  // with nothing selected.
  orderType_->setCurrentIndex(form_.OrderTypeIndex());
  status_->setCurrentIndex(form_.StatusIndex());
  typeBox_->setCurrentIndex(form_.TypeBoxIndex());
  refund_->setChecked(form_.RefundBox());
  sheetCount_->setText(Q(form_.SheetCountText()));
  type6Count_->setText(Q(form_.Type6CountText()));
  QPalette pal = docketLabel_->palette();
  pal.setColor(QPalette::WindowText, palette().color(QPalette::Highlight));
  docketLabel_->setPalette(pal);
  applying_ = false;
}

// Called from within OKBtnClick while the form holds the store's writer lock, so exec keeps that
// lock until the user answers. Anything but acceptance returns false, and the form then writes
// nothing of the edit.
bool TEditFormView::ShowSuperseder(TSheetSuperseder& editor) {
  TSheetSupersederView view(editor, this);
  return view.exec() == QDialog::Accepted;
}

}  // namespace korva
