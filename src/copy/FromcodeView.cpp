/*
 * Puts a Qt window over a TFromDisplay, which holds the state and makes the decisions. What the
 * user does in the widgets is passed to the display; when the display calls Changed, Apply copies
 * its state back into the widgets and Relayout places them. The flag applying_ is shared by both
 * directions: while it is set, signals raised by the view's own writes are not taken for user
 * input. The display is held by reference and must outlive the window.
 */
#include "copy/FromcodeView.h"

#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QFocusEvent>
#include <QFrame>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QSpinBox>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>

#include "gui/FontChoice.h"
#include "gui/EngineList.h"
#include "gui/QtCanvas.h"
#include "gui/ViewSupport.h"
#include "platform/CodePage.h"
#include "desk/AppContext.h"
#include "selection/DockpickView.h"
#include "editing/PreditView.h"

namespace korva {

namespace {
QString Q(const std::string& s) { return QtCanvas::ToQString(s); }
// The row of buttons spans y 2 to 26, so the list starts just beneath it.
constexpr int kListTop = 30;
}  // namespace

TFromDisplayView::TFromDisplayView(TFromDisplay& display, QWidget* parent) : QWidget(parent), display_(display) {
  setWindowTitle(Q(TFromDisplay::kCaption));

  helpBtn_ = new QPushButton("?", this);
  helpBtn_->setGeometry(2, 2, 24, 24);
  connect(helpBtn_, &QPushButton::clicked, this, [this] { display_.HelpBtnClick(); });
  clearBtn_ = new QPushButton("Unselect", this);
  clearBtn_->setGeometry(30, 2, 70, 24);
  connect(clearBtn_, &QPushButton::clicked, this, [this] { display_.ClearBtnClick(); });
  speedBox_ = new QComboBox(this);
  speedBox_->setEditable(true);
  speedBox_->setGeometry(104, 2, 320, 24);
  // textEdited comes only from the user's typing, so writing the shortened text back does not call
  // this again. Lengths are compared in Windows-1252, where a character is one byte; in UTF-8 an
  // accented letter would count as two.
  connect(speedBox_->lineEdit(), &QLineEdit::textEdited, this, [this](const QString& text) {
    const std::string cut = TFromDisplay::SpeedBoxText(Utf8ToWin1252(text.toStdString()));
    if (cut.size() < Utf8ToWin1252(text.toStdString()).size()) speedBox_->lineEdit()->setText(Q(cut));
  });
  // activated is raised by a user's pick and not by setCurrentIndex, so Apply needs no guard here.
  connect(speedBox_, QOverload<int>::of(&QComboBox::activated), this, [this](int i) { display_.SpeedBoxPick(i); });
  // In an editable combo box the inner line edit receives its own mouse and focus events, so both
  // widgets are watched.
  speedBox_->installEventFilter(this);
  speedBox_->lineEdit()->installEventFilter(this);

  list_ = new QListView(this);
  // The text callback checks the row against the display's present count, so a row past the end
  // gives empty text rather than a read beyond the lines.
  model_ = new EngineListModel([this] { return display_.Count(); },
                               [this](int i) { return i < display_.Count() ? display_.LineAt(i).text : std::string(); },
                               this);
  list_->setModel(model_);
  delegate_ = new CanvasDelegate(
      [this](Canvas& c, int row, const Rect& r, bool selected, int height) {
        display_.DrawItem(c, row, r, selected, height);
      },
      [] { return true; },
      [this] {
        QtMeasureCanvas m;
        return display_.ItemHeight(m.canvas()) + 1;
      },
      this);
  delegate_->SetLineWidth([this] {
    QtMeasureCanvas m;
    return display_.LineWidth(m.canvas()) + 4;
  });
  list_->setItemDelegate(delegate_);
  // The view takes one item's size for all rows, which is why Apply must ask for a new layout when
  // the font size changes.
  list_->setUniformItemSizes(true);
  list_->setSelectionMode(QAbstractItemView::ExtendedSelection);
  // A line wider than the window (a large font size, guru mode's company codes) scrolls sideways.
  list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  list_->setToolTip(Q(TFromDisplay::kListHint));
  list_->installEventFilter(this);
  list_->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(list_, &QWidget::customContextMenuRequested, this, [this](const QPoint& p) {
    QMenu menu;
    connect(menu.addAction("Update Codes"), &QAction::triggered, this, [this] { display_.UpdCodesPopup(); });
    menu.exec(list_->mapToGlobal(p));
  });
  // setModel gives the list a new selection model, so these connections have to come after it.
  connect(list_->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] { SyncMarksToEngine(); });
  connect(list_->selectionModel(), &QItemSelectionModel::currentChanged, this, [this](const QModelIndex& i) {
    if (!applying_ && i.isValid()) display_.SetItemIndex(i.row());
  });
  connect(list_, &QListView::clicked, this, [this](const QModelIndex& i) {
    if (applying_) return;
    // Clicking the row that is already current raises no currentChanged, so the index is set here
    // too before FromListClick runs.
    display_.SetItemIndex(i.row());
    display_.FromListClick();
  });
  connect(list_, &QListView::doubleClicked, this, [this] { display_.FromListDblClick(); });

  total_ = new QLabel(this);
  QFont courier = NamedFont("Courier New", 13);
  total_->setFont(courier);
  enough_ = new QPushButton("Enough!", this);
  enough_->setToolTip("stop loading");
  connect(enough_, &QPushButton::clicked, this, [this] { display_.EnoughClick(); });

  helpPanel_ = new QFrame(this);
  helpPanel_->setFrameShape(QFrame::Box);
  helpPanel_->setAutoFillBackground(true);
  auto* helpLayout = new QVBoxLayout(helpPanel_);
  std::string help;
  for (const auto& line : TFromDisplay::HelpLines()) help += line + "\n";
  helpLayout->addWidget(new QLabel(Q(help), helpPanel_));
  okHelp_ = new QPushButton("OK", helpPanel_);
  helpLayout->addWidget(okHelp_);
  connect(okHelp_, &QPushButton::clicked, this, [this] { display_.OKHelpClick(); });
  helpPanel_->setGeometry(30, 30, 280, 230);

  fontPanel_ = new QFrame(this);
  fontPanel_->setFrameShape(QFrame::Box);
  fontPanel_->setAutoFillBackground(true);
  auto* fontLabel = new QLabel("Font Size:", fontPanel_);
  fontLabel->setGeometry(6, 6, 70, 20);
  fontSize_ = new QSpinBox(fontPanel_);
  fontSize_->setRange(8, 24);
  fontSize_->setValue(display_.FontSize());
  fontSize_->setGeometry(80, 4, 50, 24);
  auto* fontHint = new QLabel("Click arrows to change size;  then press tab.", fontPanel_);
  fontHint->setGeometry(6, 30, 300, 20);
  fontPanel_->setGeometry(30, 30, 320, 56);
  // Enter and leaving the spin box both end the choice; the focus then moves on to the list.
  connect(fontSize_, &QSpinBox::editingFinished, this, [this] {
    if (!display_.FontSizePanelVisible()) return;
    display_.SetFontSize(fontSize_->value());
    list_->setFocus();
  });

  setMinimumSize(kMinimumWidth, kMinimumHeight);
  resize(640, 300);
  // The display may call Changed as soon as it has a host, and Apply touches every widget, so this
  // waits until all of them exist.
  display_.SetHost(this);
  Apply();
}

// Detaches from the display first, so that it cannot call a host that is gone.
TFromDisplayView::~TFromDisplayView() { display_.SetHost(nullptr); }

// The second argument is true while the delegate paints or applying_ is set; running Apply then
// would refresh the model in the middle of a paint or nest one update in another.
void TFromDisplayView::Changed() {
  ApplyNowOrLater(this, delegate_->Painting() || applying_, pending_, [this] { Apply(); });
}

// Copies the display's whole state into the widgets. The model is refreshed first, because the
// selection and the current row below need indexes of the new rows.
void TFromDisplayView::Apply() {
  applying_ = true;
  setWindowTitle(Q(display_.Caption()));
  model_->Refresh();
  // Refilling only on a real change matters: clear() also empties the line edit and would wipe out
  // what the user is typing.
  if (appliedSpeedItems_ != display_.SpeedBoxItems()) {
    appliedSpeedItems_ = display_.SpeedBoxItems();
    speedBox_->clear();
    for (const auto& item : appliedSpeedItems_) speedBox_->addItem(Q(item));
  }
  if (display_.SpeedBoxIndex() >= 0 && display_.SpeedBoxIndex() < speedBox_->count() &&
      speedBox_->currentIndex() != display_.SpeedBoxIndex()) {
    speedBox_->setCurrentIndex(display_.SpeedBoxIndex());
    // A name longer than the box shows from its first letter.
    speedBox_->lineEdit()->setCursorPosition(0);
  }
  // appliedFontSize_ starts at 10, so a display at 12 gets its new layout in the first Apply,
  // while one at 10 needs none.
  if (appliedFontSize_ != display_.FontSize()) {
    // The items follow the font's height at once.
    appliedFontSize_ = display_.FontSize();
    fontSize_->setValue(appliedFontSize_);
    list_->doItemsLayout();
  }
  QItemSelection selection;
  for (int i = 0; i < display_.Count(); ++i)
    if (display_.Marked(i)) selection.select(model_->index(i), model_->index(i));
  // Each marked row forms its own range, so rows 2 and 3 dragged as one range may compare as
  // different; selecting them again leaves the same rows selected.
  if (list_->selectionModel()->selection() != selection)
    list_->selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
  // NoUpdate moves the current row without disturbing the selection just restored.
  if (display_.ItemIndex() >= 0 && list_->currentIndex().row() != display_.ItemIndex())
    list_->selectionModel()->setCurrentIndex(model_->index(display_.ItemIndex()), QItemSelectionModel::NoUpdate);
  total_->setText(Q(display_.TotalText()));
  speedBox_->setVisible(display_.SpeedBoxVisible());
  enough_->setVisible(display_.EnoughVisible());
  helpPanel_->setVisible(display_.HelpPanelVisible());
  // The focus goes to the spin box only when the panel turns from hidden to shown; otherwise each
  // later Apply would pull it back. isVisibleTo gives the right answer even before the window
  // itself is on screen.
  const bool fontPanelShown = fontPanel_->isVisibleTo(this);
  fontPanel_->setVisible(display_.FontSizePanelVisible());
  if (display_.FontSizePanelVisible() && !fontPanelShown) fontSize_->setFocus();
  if (display_.HelpPanelVisible()) helpPanel_->raise();
  // Both panels sit at 30, 30; raised last, the font panel lies on top when both are shown.
  if (display_.FontSizePanelVisible()) fontPanel_->raise();
  list_->setToolTip(display_.HintsOn() ? Q(display_.ListHint()) : QString());
  Relayout();
  list_->viewport()->update();
  applying_ = false;
}

void TFromDisplayView::Relayout() {
  QtMeasureCanvas measure;
  const FromLayout l = display_.Layout(measure.canvas(), width(), height(), kListTop, 70, 24, 18);
  list_->setGeometry(l.list.left + 1, l.list.top, l.list.Width(), l.list.Height() - 2);
  total_->setGeometry(l.total.left + 2, l.total.top, std::max(0, l.total.Width() - 4), l.total.Height());
  enough_->setGeometry(l.enough.left, l.enough.top, l.enough.Width(), l.enough.Height());
  // The quick-find box runs to the list's right edge, so that a whole company name fits.
  speedBox_->setGeometry(104, 2, std::max(120, l.list.right - 104), 24);
  total_->raise();
}

// Writes the list's selection into the display, row by row, including rows that lost their mark.
// It returns at once during Apply, whose own selection changes must not come back as marks. The
// total is set directly because Apply does not run here.
void TFromDisplayView::SyncMarksToEngine() {
  if (applying_) return;
  applying_ = true;
  for (int i = 0; i < display_.Count(); ++i) display_.SetMarked(i, list_->selectionModel()->isSelected(model_->index(i)));
  applying_ = false;
  total_->setText(Q(display_.TotalText()));
}

void TFromDisplayView::ShowWindow(WindowShow show) {
  QWidget* frame = FrameOf(this);
  ShowFrame(frame, show);
  ActivateFrame(frame);
}

// The editor window is built on first use from the editor given then, and is shown again on later
// calls. As a child it is deleted by Qt along with this window.
void TFromDisplayView::ShowPrimeEditor(TPrimeEditor& editor) {
  if (!primeEditor_) primeEditor_ = new TPrimeEditorView(editor, this);
  primeEditor_->Activate();
  primeEditor_->show();
  primeEditor_->raise();
  primeEditor_->activateWindow();
}

void TFromDisplayView::ScrollTo(int i) {
  // The check uses the model's row count, since that is what scrollTo works on; other indexes are
  // ignored.
  if (i >= 0 && i < model_->rowCount()) list_->scrollTo(model_->index(i), QAbstractItemView::PositionAtTop);
}

QSize TFromDisplayView::sizeHint() const {
  // As wide as the list wants to be, with room for its frame and scroll bar.
  QtMeasureCanvas measure;
  // A width of 65536 keeps the window from limiting the layout. With a list of 480, a line of 500
  // and a scroll bar of 16, the hint is max(480, 504) + 16 + 8 = 528.
  const FromLayout l = display_.Layout(measure.canvas(), 1 << 16, 320, kListTop, 70, 24, 18);
  const int lines = std::max(l.list.Width(), display_.LineWidth(measure.canvas()) + 4);
  return QSize(lines + style()->pixelMetric(QStyle::PM_ScrollBarExtent) + 8, 320);
}

QSize TFromDisplayView::minimumSizeHint() const { return QSize(kMinimumWidth, kMinimumHeight); }

void TFromDisplayView::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // The display hears of the resize before Relayout asks it for the new positions.
  display_.FormResize();
  Relayout();
}

bool TFromDisplayView::eventFilter(QObject* watched, QEvent* event) {
  if (watched == list_ && event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    // Enter does the same as a double click; returning true keeps the key from the list's own
    // handling.
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
      display_.FromListDblClick();
      return true;
    }
  }
  if (watched == list_ && event->type() == QEvent::FocusIn) display_.FromListEnter();
  if (watched == speedBox_ || watched == speedBox_->lineEdit()) {
    // SpeedBoxClick hides the help; SpeedBoxExit marks the line of the box's item. A focus
    // moving inside the box (to its popup) is no exit.
    if (event->type() == QEvent::MouseButtonPress) display_.SpeedBoxClick();
    if (event->type() == QEvent::FocusOut &&
        static_cast<QFocusEvent*>(event)->reason() != Qt::PopupFocusReason) {
      // When FocusOut arrives, focusWidget already names the new holder. It is null when the focus
      // leaves the application, which therefore counts as an exit too.
      QWidget* next = QApplication::focusWidget();
      if (next != speedBox_ && !speedBox_->isAncestorOf(next)) display_.SpeedBoxPick(speedBox_->currentIndex());
    }
  }
  return QWidget::eventFilter(watched, event);
}

// exec blocks until the dialog closes, so the view can live on the stack. The result is true
// however it was closed; the outcome has to be read from the picker.
bool TFromDisplayView::RunDocketPicker(TDocketPicker& picker) {
  TDocketPickerView view(picker, this);
  view.exec();
  return true;
}

}  // namespace korva
