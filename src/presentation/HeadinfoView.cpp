/*
 * Builds the window's panels and keeps them in step with the engine half. The constructor names
 * the value labels, registers the view as host and applies the facts already there; after that
 * Changed() runs Apply, which finds the labels by those names and sets text, visibility and
 * colours. Clicks, closing and activation go the other way, to the engine's handlers. info_ links
 * the two halves and is null after Detach, so the handlers and Apply test it first. Detach must
 * run while the engine half still exists.
 */
#include "presentation/HeadinfoView.h"

#include <QCloseEvent>
#include <QEvent>
#include <QTimer>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "gui/QtCanvas.h"
#include "gui/ViewSupport.h"

namespace korva {

namespace {
QString Q(const std::string& s) { return QtCanvas::ToQString(s); }

// Gives the body of a style rule, such as "background: rgb(255,0,0)" for the components 255, 0 and
// 0.
QString Css(Color c) { return QString("background: rgb(%1,%2,%3)").arg(c.r).arg(c.g).arg(c.b); }

// A raised panel with caption/value rows; each value label is named after its control.
QFrame* MakePanel(QWidget* parent, const char* name, const char* hint,
                  std::initializer_list<std::pair<const char*, const char*>> rows) {
  auto* panel = new QFrame(parent);
  panel->setObjectName(name);
  panel->setFrameShape(QFrame::Panel);
  panel->setFrameShadow(QFrame::Raised);
  panel->setAutoFillBackground(true);
  if (hint) panel->setToolTip(hint);
  auto* grid = new QGridLayout(panel);
  grid->setContentsMargins(6, 4, 6, 4);
  int row = 0;
  for (const auto& [caption, field] : rows) {
    // An empty or null caption adds no label, yet the value keeps column 1, so values line up
    // within the panel.
    if (caption && *caption) grid->addWidget(new QLabel(caption, panel), row, 0);
    auto* value = new QLabel(panel);
    // This name is the key Field looks up; it must match the name used in Apply.
    value->setObjectName(field);
    grid->addWidget(value, row, 1);
    ++row;
  }
  return panel;
}
}  // namespace

THdrInfoView::THdrInfoView(THdrInfo& info, QWidget* parent) : QWidget(parent), info_(&info) {
  setWindowTitle(Q(THdrInfo::kCaption));
  setAutoFillBackground(true);
  QFont times("Times New Roman");
  times.setPixelSize(13);
  setFont(times);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(MakePanel(this, "SheetPanel", nullptr,
                              {{"SheetNo.", "SheetNo"},
                               {"Revision", "RevNo"},
                               {"Docket", "Docket"},
                               {"Filing Date", "FilingDate"},
                               {"Issue Date", "IssueDate"},
                               {"Status", "Status"},
                               {"", "RefundBox"},
                               {"Effective Date", "EffectiveDate"}}));
  Field("RevNo")->setToolTip("Revision number zero means an Original sheet.");
  Field("Docket")->setToolTip("Docket attached by ZELD to this sheet and its filing.");
  Field("RefundBox")->setText(" Subject To Refund");
  layout->addWidget(MakePanel(this, "OrderPanel", "ZELD order in response to filing.",
                              {{"Order Date", "OrderDate"}, {"Order Type", "OrderType"}, {"Cite", "ZeldCite"}}));
  layout->addWidget(MakePanel(this, "Panel1", nullptr,
                              {{"", "Orientation"}, {"", "PitchField"}, {"", "LinesPerInch"}, {"", "SheetType"}}));
  layout->addWidget(MakePanel(this, "Compliance", "This sheet is a response to this ZELD order.",
                              {{"Issued in compliance with order dated:", "ComplianceDate"},
                               {"in Docket No.", "ComplianceDkt"},
                               {"", "ComplianceCite"}}));
  layout->addWidget(MakePanel(this, "UpdPanel", nullptr, {{"Last Updated", "UpdDate"}}));
  layout->addWidget(MakePanel(this, "IssuerPanel",
                              "Name and title of the person authorized to issue the tariff sheet.",
                              {{"", "Issuer"}}));

  auto* buttons = new QHBoxLayout;
  upBtn_ = new QPushButton("Previous", this);
  upBtn_->setObjectName("UpBtn");
  upBtn_->setToolTip("Go to previous sheet");
  downBtn_ = new QPushButton("Next", this);
  downBtn_->setObjectName("DownBtn");
  downBtn_->setToolTip("Go to next sheet");
  exitBtn_ = new QPushButton("Exit", this);
  exitBtn_->setObjectName("ExitBtn");
  exitBtn_->setToolTip("Close this window, return to  previous");
  exitBtn_->setStyleSheet("color: red");
  exitBtn_->setShortcut(Qt::Key_Escape);
  buttons->addWidget(upBtn_);
  buttons->addWidget(downBtn_);
  buttons->addStretch();
  buttons->addWidget(exitBtn_);
  layout->addLayout(buttons);
  connect(upBtn_, &QPushButton::clicked, this, [this] {
    if (info_) info_->UpBtnClick();
  });
  connect(downBtn_, &QPushButton::clicked, this, [this] {
    if (info_) info_->DownBtnClick();
  });
  connect(exitBtn_, &QPushButton::clicked, this, [this] {
    if (info_) info_->QuitBtnClick();
  });

  // Registered only now, when the labels and buttons that Apply touches exist.
  info_->SetHost(this);
  Apply();
}

// Puts the engine back on its default host, so it does not call a destroyed view.
THdrInfoView::~THdrInfoView() { Detach(); }

// At least 380 by 560: a layout hint of 300 by 700 gives 380 by 700.
QSize THdrInfoView::sizeHint() const { return QWidget::sizeHint().expandedTo(QSize(380, 560)); }

void THdrInfoView::Detach() {
  // The engine takes null as its do-nothing host. A second call finds info_ null and changes
  // nothing.
  if (info_) info_->SetHost(nullptr);
  info_ = nullptr;
}

// Searches all descendants, since the labels are children of the panels and not of the window; an
// unknown name gives null.
QLabel* THdrInfoView::Field(const QString& name) const { return findChild<QLabel*>(name); }
QFrame* THdrInfoView::Panel(const QString& name) const { return findChild<QFrame*>(name); }

void THdrInfoView::Apply() {
  if (!info_) return;
  const THdrInfo::Facts& f = info_->Shows();
  const std::pair<const char*, const std::string*> texts[] = {
      {"SheetNo", &f.sheetNo},         {"RevNo", &f.revNo},
      {"Docket", &f.docket},           {"FilingDate", &f.filingDate},
      {"IssueDate", &f.issueDate},     {"Status", &f.status},
      {"EffectiveDate", &f.effectiveDate}, {"OrderDate", &f.orderDate},
      {"OrderType", &f.orderType},     {"ZeldCite", &f.zeldCite},
      {"Orientation", &f.orientation}, {"PitchField", &f.pitch},
      {"LinesPerInch", &f.linesPerInch}, {"SheetType", &f.sheetType},
      {"ComplianceDate", &f.complianceDate}, {"ComplianceDkt", &f.complianceDkt},
      {"ComplianceCite", &f.complianceCite}, {"UpdDate", &f.updDate},
      {"Issuer", &f.issuer},
  };
  for (const auto& [name, text] : texts)
    if (QLabel* l = Field(name)) l->setText(Q(*text));
  // RefundBox has a fixed text and is absent from the table above; only its visibility follows the
  // facts. The constructor must keep making the names looked up from here on.
  Field("RefundBox")->setVisible(f.refundVisible);
  Panel("OrderPanel")->setVisible(f.orderPanelVisible);
  Panel("Compliance")->setVisible(f.compliancePanelVisible);
  setStyleSheet(QString("THdrInfoView { %1 }").arg(Css(f.windowColor)));
  // Selecting by object name keeps the rule off the labels inside, which are QFrames too.
  Panel("IssuerPanel")->setStyleSheet(QString("QFrame#IssuerPanel { %1 }").arg(Css(f.issuerPanelColor)));
  upBtn_->setVisible(info_->UpVisible());
  downBtn_->setVisible(info_->DownVisible());
  // A sheet with longer facts (a cite, an issuer) or more panels than the one before widens or
  // lengthens the window rather than having them cut.
  QWidget* frame = FrameOf(this);
  // Without a separate frame, or while it is hidden, the size is left alone.
  if (frame != this && frame->isVisible()) {
    // Each side only grows, on its own: a frame of 400 by 560 with a least size of 450 by 500
    // becomes 450 by 560.
    const QSize least = frame->minimumSizeHint();
    if (frame->width() < least.width() || frame->height() < least.height())
      frame->resize(frame->size().expandedTo(least));
  }
}

void THdrInfoView::ShowWindow() {
  QWidget* frame = FrameOf(this);
  frame->show();
  ActivateFrame(frame);
}

void THdrInfoView::HideWindow() { FrameOf(this)->hide(); }

void THdrInfoView::closeEvent(QCloseEvent* event) {
  // Closing the window is its Exit; the main window then deletes it.
  event->ignore();
  // Runs from the event loop after this handler has returned, so the window is not deleted inside
  // its own close event. Passing this as context drops the call if the view goes first, and the
  // inner test covers a Detach in between.
  if (info_) QTimer::singleShot(0, this, [this] {
    if (info_) info_->QuitBtnClick();
  });
}

bool THdrInfoView::event(QEvent* event) {
  // Only observes the activation; the base class still handles the event.
  if (event->type() == QEvent::WindowActivate && info_) info_->FormActivate();
  return QWidget::event(event);
}

}  // namespace korva
