/*
 * Builds a window from a TSelectorDisplay, adding a group only for each part of the selection that
 * is in force. The values are copied into disabled widgets during construction and the display
 * object is not kept. Captions for types and date rows come from the dialogs that set them, so
 * both places read alike.
 */
#include "selection/ShowselsView.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "gui/FontChoice.h"
#include "gui/QtCanvas.h"
#include "selection/Setdates.h"
#include "selection/Settypes.h"

namespace korva {

namespace {

// Disabled, the edit shows its text but takes no input; parent owns it.
QLineEdit* ShownText(const std::string& text, QWidget* parent) {
  auto* edit = new QLineEdit(QtCanvas::ToQString(text), parent);
  edit->setEnabled(false);
  return edit;
}

// The tick is set from the picture, and disabling the box keeps the user from changing it.
QCheckBox* ShownBox(const QString& caption, bool ticked, QWidget* parent) {
  auto* box = new QCheckBox(caption, parent);
  box->setChecked(ticked);
  box->setEnabled(false);
  return box;
}

}  // namespace

// Qt::Window makes this a separate window even when it has a parent. The display is read only
// inside this constructor, so it may go away afterwards.
TSelectorDisplayView::TSelectorDisplayView(const TSelectorDisplay& d, QWidget* parent) : QWidget(parent, Qt::Window) {
  // Closing deletes the object, so it must be created with new, and a pointer to it must not be
  // used after the close.
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowTitle(TSelectorDisplay::kCaption);
  auto* layout = new QVBoxLayout(this);
  if (d.DocketsShown()) {
    auto* group = new QGroupBox(TSelectorDisplay::kDocketsCaption, this);
    group->setObjectName("Dockets");
    auto* inner = new QVBoxLayout(group);
    auto* list = new QListWidget(group);
    QFont mono = NamedFont("Courier New", 13);
    list->setFont(mono);
    for (const std::string& key : d.Dockets()) list->addItem(QtCanvas::ToQString(key));
    list->setEnabled(false);
    list->setMaximumHeight(100);
    inner->addWidget(list);
    layout->addWidget(group);
  }
  if (d.TypesShown()) {
    auto* group = new QGroupBox("Sheet Type", this);
    group->setObjectName("Types");
    auto* grid = new QGridLayout(group);
    // Columns of five, as in the type dialog: type 6 starts the second column at row 0.
    for (int t = 1; t <= TSelectorDisplay::kTypeBoxes; ++t)
      grid->addWidget(ShownBox(QtCanvas::ToQString(TbyTypeDlg::BoxCaption(t)), d.TypeTicked(t), group), (t - 1) % 5,
                      (t - 1) / 5);
    layout->addWidget(group);
  }
  if (d.DatesShown()) {
    auto* group = new QGroupBox("Dates", this);
    group->setObjectName("Dates");
    auto* grid = new QGridLayout(group);
    grid->addWidget(new QLabel("From", group), 0, 1);
    grid->addWidget(new QLabel("To", group), 0, 2);
    for (int row = 0; row < 4; ++row) {
      grid->addWidget(new QLabel(TbyDatesDlg::RowCaption(row), group), row + 1, 0);
      // The text index is row * 2 + end, matching the Box order: row 3, end 0 is 6, the From bound
      // of "Updated on".
      for (int end = 0; end < 2; ++end) grid->addWidget(ShownText(d.DateText(row * 2 + end), group), row + 1, end + 1);
    }
    layout->addWidget(group);
  }
  if (d.StatusShown()) {
    auto* group = new QGroupBox("Status", this);
    group->setObjectName("Status");
    auto* grid = new QGridLayout(group);
    // Six boxes in columns of three: index 4, Suspended, goes to row 1, column 1.
    for (int b = 0; b < TSelectorDisplay::kStatusBoxes; ++b)
      grid->addWidget(ShownBox(TSelectorDisplay::StatusCaption(b), d.StatusTicked(b), group), b % 3, b / 3);
    layout->addWidget(group);
  }
  if (d.SheetRangeShown()) {
    auto* group = new QGroupBox(TSelectorDisplay::kSheetNumberCaption, this);
    group->setObjectName("SheetNumber");
    auto* row = new QHBoxLayout(group);
    row->addWidget(ShownText(d.FromSheetText(), group));
    row->addWidget(ShownText(d.ToSheetText(), group));
    layout->addWidget(group);
  }
  auto* close = new QPushButton(TSelectorDisplay::kCloseCaption, this);
  // Closing through QWidget::close brings the delete-on-close attribute into play, just as the
  // window's own close button does.
  connect(close, &QPushButton::clicked, this, &QWidget::close);
  auto* row = new QHBoxLayout;
  row->addStretch();
  row->addWidget(close);
  layout->addLayout(row);
}

}  // namespace korva
