/*
 * Builds the sheet list window and keeps it in step with the engine form that holds the state it
 * shows. User actions go through signal handlers to form_; a change in the engine comes back
 * through Changed, which leads to Apply. Apply reads the engine's state into the widgets and
 * finishes with Relayout, which places them. While applying_ is set the view is writing to its own
 * widgets or copying its selection, so the guarded handlers ignore the signals this raises. In
 * multi-select mode the list's selection travels to the engine through SyncSelectionToEngine.
 */
#include "selection/GethdrsView.h"

#include <QEvent>
#include <QGroupBox>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QRadioButton>
#include <QLineEdit>
#include <QHBoxLayout>
#include <QFormLayout>
#include <QDialogButtonBox>
#include <QDialog>
#include <QPushButton>
#include <QStyle>
#include <QFontMetrics>
#include <QTimer>

#include "copy/Fromcode.h"
#include "editing/AnnoteView.h"
#include "editing/EditstufView.h"
#include "platform/CodePage.h"
#include "gui/EngineList.h"
#include "gui/FontChoice.h"
#include "gui/FormPrint.h"
#include "gui/QtCanvas.h"
#include "gui/ViewSupport.h"
#include "platform/CodePage.h"
#include "platform/Errors.h"
#include "presentation/Browser.h"
#include "desk/AppContext.h"

namespace korva {

namespace {
// Engine text reaches the widgets through Q; text the user types goes back through Utf8ToWin1252.
QString Q(const std::string& s) { return QtCanvas::ToQString(s); }

// The part of the window above the list: the browse buttons or the test columns' captions.
constexpr int kTopRowHeight = 50;
constexpr int kSheetNameHeight = 16;
// Inside BrowseBtns: a row of buttons, and below it a row of the two sheet labels, so that a
// label never covers a button whichever buttons show and however narrow the window is.
constexpr int kButtonTop = 5;
constexpr int kButtonWidth = 70;
constexpr int kButtonHeight = 22;
constexpr int kButtonStep = 72;
// 5 + 22 + 2 = 29, so a label 16 high ends at 45 and stays inside the 50 pixels of the top row.
constexpr int kLabelTop = kButtonTop + kButtonHeight + 2;
constexpr int kLabelHeight = 16;
constexpr int kStatusWidth = 90;
// The As of box at the right of the menu bar.
constexpr int kAsOfLabelWidth = 44;
constexpr int kAsOfBoxWidth = 80;
}  // namespace

// Widgets are created first and positioned mostly by Relayout; the engine learns of the view only
// at the end. The form is held by reference and must outlive the view, whose destructor still
// calls it.
THdrFormView::THdrFormView(THdrForm& form, QWidget* parent) : QWidget(parent), form_(form) {
  setWindowTitle(Q(THdrForm::kCaption));
  setToolTip(Q(THdrForm::kFormHint));
  QFont terminal = NamedFont("Courier New", 12);
  setFont(terminal);

  menu_ = new QMenuBar(this);
  QMenu* file = menu_->addMenu("File");
  QAction* display = file->addAction("Display This Sheet");
  display->setStatusTip("Display the text of this sheet");
  connect(display, &QAction::triggered, this, [this] { form_.ShowThisSheet(); });
  connect(file->addAction("Copy Sheet List to Clipboard"), &QAction::triggered, this,
          [this] { form_.CopySheetListClick(); });
  history_ = file->addAction("History");
  history_->setStatusTip("Every version of this sheet number");
  connect(history_, &QAction::triggered, this, [this] { form_.HistoryClick(); });
  QAction* compare = file->addAction("Compare These Two Sheets");
  compare->setStatusTip("Mark the later of the two selected sheets against the earlier (go Multi first)");
  connect(compare, &QAction::triggered, this, [this] { form_.CompareSelectedClick(); });
  QAction* print = file->addAction("Print");
  print->setStatusTip("Print some sheets");
  connect(print, &QAction::triggered, this, [this] {
    if (PrinterDesk* printer = form_.Shell().PrinterDialogs()) form_.PrintMainClick(*printer);
  });
  QAction* toFile = file->addAction("Print to File");
  // Nothing happens until SetFilePrintDialog has supplied a dialog; the pointer is read at the
  // click, so it may be set after construction.
  connect(toFile, &QAction::triggered, this, [this] {
    if (printDialog_) form_.FilePrintItemClick(*printDialog_);
  });
  printFormImage_ = file->addAction("Print Form Image");
  connect(printFormImage_, &QAction::triggered, this, [this] { PrintFormImageClick(); });
  // Guru mode may have changed since the window was last applied.
  connect(file, &QMenu::aboutToShow, this, [this] { printFormImage_->setEnabled(form_.Context().shell.GuruMode); });
  connect(file->addAction("Quit"), &QAction::triggered, this, [this] { form_.Shell().QuitApplication(); });
  QMenu* find = menu_->addMenu("Find");
  connect(find->addAction("in Text"), &QAction::triggered, this, [this] { inText1Click(); });
  connect(find->addAction("Find in store"), &QAction::triggered, this, [this] { form_.Shell().ShowStoreSearch(); });
  find->addAction("Header info");
  complexFind_ = find->addAction("Test Complex Find");
  QMenu* edit = menu_->addMenu("Edit");
  for (const char* item : {"Docket", "Order", "Status"})
    connect(edit->addAction(item), &QAction::triggered, this, [this] {
      SyncSelectionToEngine();
      form_.ChgDocketClick();
    });
  editMenu_ = edit->menuAction();
  QMenu* windows = menu_->addMenu("Windows");
  connect(windows->addAction("Cascade"), &QAction::triggered, this, [this] { form_.Shell().CascadeChildren(); });
  connect(windows->addAction("Tile"), &QAction::triggered, this, [this] { form_.Shell().TileChildren(); });
  connect(windows->addAction("Tariff Volumes"), &QAction::triggered, this, [this] {
    if (VolumeWindow* v = form_.Shell().FromDisplay()) v->BringToFront();
  });
  connect(windows->addAction("Header Info"), &QAction::triggered, this, [this] { form_.Alt_EClick(); });
  connect(windows->addAction("Sheet Text"), &QAction::triggered, this, [this] { form_.ShowThisSheet(); });
  connect(menu_->addAction("Fonts"), &QAction::triggered, this, [this] {
    // A font the list cannot show is refused by the engine; the list then keeps its font.
    if (const std::optional<Font> chosen = ChooseFont(this, form_.ListFont())) form_.FontsItemClick(*chosen);
  });

  // The buttons and labels made as children of this box are placed relative to it and disappear
  // with it when Apply hides it.
  browseBtns_ = new QGroupBox(this);
  // BadStuff belongs to the Test listing, where the browse buttons are hidden: it sits on the
  // window itself.
  badStuff_ = new QLabel("Bad Stuff", this);
  badStuff_->setStyleSheet("color: red");
  sheetStatus_ = new QLabel(browseBtns_);
  sheetStatus_->setToolTip("Sheet status");
  textIdType_ = new QLabel(browseBtns_);
  textIdType_->setToolTip("sheet type, from TextID field");
  haltSrch_ = new QPushButton("Halt", browseBtns_);
  noteBtn_ = new QPushButton("Annotate", browseBtns_);
  noteBtn_->setToolTip("List these sheets, add comments.");
  // The engine must hold the rows selected in the list before it acts on them, so the selection is
  // copied first.
  connect(noteBtn_, &QPushButton::clicked, this, [this] {
    SyncSelectionToEngine();
    form_.noteBtnClick();
  });
  multiBtn_ = new QPushButton(browseBtns_);
  infoBtn_ = new QPushButton("Info", browseBtns_);
  infoBtn_->setToolTip("Show Sheet Header Information");
  plainBtn_ = new QPushButton(browseBtns_);
  plainBtn_->setToolTip("Change highlighting, strike-through, Info, etc.");
  int x = 4;
  // With a step of 72 the buttons start at 4, 76, 148, 220 and 292, leaving 2 pixels between them.
  // The last one ends at 362, inside the 368 pixels the box has at the minimum window width of
  // 372.
  for (QWidget* w : std::initializer_list<QWidget*>{multiBtn_, plainBtn_, infoBtn_, noteBtn_, haltSrch_}) {
    w->setGeometry(x, kButtonTop, kButtonWidth, kButtonHeight);
    x += kButtonStep;
  }
  sheetStatus_->setGeometry(4, kLabelTop, kStatusWidth, kLabelHeight);
  // The As of box sits at the right of the menu bar, beside the menus, where it takes no room
  // from the buttons and labels.
  asOfLabel_ = new QLabel(Q(THdrForm::kAsOfLabel), this);
  asOfLabel_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  asOfBox_ = new QLineEdit(this);
  asOfBox_->setToolTip(Q(THdrForm::kAsOfHint));
  asOfLabel_->setToolTip(Q(THdrForm::kAsOfHint));
  // Taken when the box is left or Enter is pressed; the engine lists the sheets again.
  connect(asOfBox_, &QLineEdit::editingFinished, this, [this] {
    // Setting the box from Apply must not be taken for an entry by the user.
    if (applying_) return;
    const std::string text = Utf8ToWin1252(asOfBox_->text().toStdString());
    // editingFinished comes on Enter and may come again when the focus leaves. Comparing with the
    // engine's text keeps an unchanged date from listing the sheets again.
    if (text != form_.AsOfText()) form_.AsOfBoxChange(text);
  });
  connect(multiBtn_, &QPushButton::clicked, this, [this] { form_.multiBtnClick(); });
  connect(infoBtn_, &QPushButton::clicked, this, [this] { form_.Alt_EClick(); });
  connect(plainBtn_, &QPushButton::clicked, this, [this] { form_.PlainClick(); });
  connect(haltSrch_, &QPushButton::clicked, this, [this] {
    if (SheetViewer* viewer = form_.Shell().SheetDisplay()) viewer->StopBtnClick();
  });

  tstDates_ = new QLabel(Q(form_.TestDatesCaption()), this);
  goBtn_ = new QPushButton("Go", this);
  connect(goBtn_, &QPushButton::clicked, this, [this] { form_.GoBtnClick(); });
  abbrevBtn_ = new QPushButton("Eliminate", this);
  connect(abbrevBtn_, &QPushButton::clicked, this, [this] { form_.AbbrevBtnClick(); });
  sheetName_ = new QLabel(this);
  copyMode_ = new QLabel("Adding", this);

  list_ = new QListView(this);
  // The model reads the count and lines from the engine on demand. The bounds check covers a row
  // asked for after the engine's list has become shorter: it then gives an empty text instead of
  // reading past the end.
  model_ = new EngineListModel([this] { return form_.Count(); },
                               [this](int i) { return i < form_.Count() ? form_.Items().Line(i) : std::string(); }, this);
  QFont listFont = NamedFont("Courier New", 12);
  model_->SetFont(listFont);
  list_->setFont(listFont);
  list_->setModel(model_);
  // The delegate draws through the engine and asks it for the row height. The 2 added pixels must
  // match the grid height in Relayout, or rows would be spaced differently with one column and
  // with several.
  delegate_ = new CanvasDelegate(
      [this](Canvas& c, int row, const Rect& r, bool selected, int height) { form_.DrawItem(c, row, r, selected, height); },
      [this] { return form_.OwnerDrawn(); }, [this] { return form_.ItemHeight() + 2; }, this);
  // Every line as wide as the widest, so that none is cut short: the list scrolls sideways.
  delegate_->SetLineWidth([this] { return widestLine_; });
  list_->setItemDelegate(delegate_);
  // Qt may then measure one item and use its size for the others. This holds because the height
  // and width callbacks do not depend on the row.
  list_->setUniformItemSizes(true);
  QPalette pal = list_->palette();
  // 15790208 is 0xF0F080 with blue in the high byte and red in the low one: red 128, green 240,
  // blue 240.
  pal.setColor(QPalette::Base, QColor(128, 240, 240));  // the list's colour 15790208
  list_->setPalette(pal);
  list_->setSelectionMode(QAbstractItemView::SingleSelection);
  // The filter sees Enter before the list does, so eventFilter can hand it to the engine.
  list_->installEventFilter(this);
  // The engine's current row is set before SheetListClick, so that the click is handled for the
  // row under the mouse.
  connect(list_, &QListView::clicked, this, [this](const QModelIndex& i) {
    if (applying_) return;
    form_.SetItemIndex(i.row());
    form_.SheetListClick();
  });
  connect(list_, &QListView::doubleClicked, this, [this](const QModelIndex& i) {
    form_.SetItemIndex(i.row());
    form_.ShowThisSheet();
  });
  // These two connections must come after setModel, which gives the list a new selection model;
  // connected earlier, they would stay with the old one.
  connect(list_->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] { SyncSelectionToEngine(); });
  // Follows moves of the current row made with the keyboard, which send no clicked signal.
  connect(list_->selectionModel(), &QItemSelectionModel::currentChanged, this, [this](const QModelIndex& i) {
    if (!applying_ && i.isValid()) form_.SetItemIndex(i.row());
  });

  countBox_ = new QLabel(this);
  // A QLabel has no clicked signal; eventFilter turns a mouse release on it into CountBoxClick.
  countBox_->installEventFilter(this);
  allBtn_ = new QPushButton("All", this);
  connect(allBtn_, &QPushButton::clicked, this, [this] { form_.AllBtnClick(); });
  enough_ = new QPushButton("Enough!", this);
  enough_->setToolTip("stop loading");
  enough_->setStyleSheet("color: red");
  connect(enough_, &QPushButton::clicked, this, [this] { form_.EnoughClick(); });

  dirPickBox_ = new QGroupBox("Outputting text to:", this);
  printFileName_ = new QLabel(dirPickBox_);
  sheetCounter_ = new QLabel(dirPickBox_);
  printFileName_->setGeometry(8, 20, 400, 16);
  sheetCounter_->setGeometry(8, 40, 400, 16);

  setMinimumSize(kMinimumWidth, kMinimumHeight);
  resize(460, 420);
  // From here the engine may call Changed, which uses delegate_ and can run Apply over the
  // widgets, so they must all exist by now.
  form_.SetHost(this);
  Apply();
}

// The engine form outlives the view; without this it would keep a pointer to a destroyed host.
THdrFormView::~THdrFormView() { form_.SetHost(nullptr); }

// applying_ also postpones the update: a change reported while Apply or SyncSelectionToEngine is
// running would otherwise start a nested Apply on half-set state.
void THdrFormView::Changed() {
  // Drawing a line may change the caption and labels: they are applied after the paint.
  ApplyNowOrLater(this, delegate_->Painting() || applying_, pending_, [this] { Apply(); });
}

// Returns early when the font is the one already shown, because Apply runs for every kind of
// change and laying out all the items each time would be wasted work.
void THdrFormView::ApplyListFont() {
  const Font font = form_.ListFont();
  if (font == appliedFont_) return;
  appliedFont_ = font;
  const QFont f = QtCanvas::ToQFont(font, 96);
  model_->SetFont(f);
  list_->setFont(f);
  // The Test listing's captions stand over the list's columns: they share its font.
  tstDates_->setFont(f);
  // The items take the new height at once, not at the next reset of the list.
  list_->doItemsLayout();
}

// Finds the width that the delegate gives to each line. Summing the text lengths is cheap compared
// with measuring every line, so the line count, the total length and the font together decide
// whether to measure again.
void THdrFormView::MeasureLines() {
  const Font font = form_.ListFont();
  size_t chars = 0;
  for (int i = 0; i < form_.Count(); ++i) chars += form_.Items().Line(i).size();
  // measuredCount_ starts at -1, which no real count equals, so the first call goes on to measure
  // even for an empty list.
  if (form_.Count() == measuredCount_ && chars == measuredChars_ && font == measuredFont_) return;
  measuredCount_ = form_.Count();
  measuredChars_ = chars;
  measuredFont_ = font;
  // Measured in bold, the widest style a line is drawn in.
  QFont bold = QtCanvas::ToQFont(font, 96);
  bold.setBold(true);
  const QFontMetrics metrics(bold);
  int widest = 0;
  for (int i = 0; i < form_.Count(); ++i) widest = std::max(widest, metrics.horizontalAdvance(Q(form_.Items().Line(i))));
  // Leaves 8 pixels beyond the text; an empty list gets a width of 8.
  widestLine_ = widest + 8;
}

// Copies the engine's whole visible state into the widgets. The order matters: the line width is
// measured before the model is refreshed, rows are selected only after the refresh so that their
// indexes match the current lines, and the layout comes after texts and visibility.
void THdrFormView::Apply() {
  // Keeps the selection and current-row handlers quiet while the list is being set; otherwise they
  // would write to the engine while its state is still being read.
  applying_ = true;
  setWindowTitle(Q(form_.Caption()));
  MeasureLines();
  model_->Refresh();
  ApplyListFont();
  const auto mode = form_.MultiSelect() ? QAbstractItemView::ExtendedSelection : QAbstractItemView::SingleSelection;
  if (list_->selectionMode() != mode) list_->setSelectionMode(mode);
  // In multi mode each selected row becomes its own one-row range: rows 1 and 3 give two ranges.
  // In single mode only ItemIndex counts, and a negative index leaves the selection empty, which
  // clears the list's selection.
  QItemSelection selection;
  if (form_.MultiSelect()) {
    for (int i = 0; i < form_.Count(); ++i)
      if (form_.Selected(i)) selection.select(model_->index(i), model_->index(i));
  } else if (form_.ItemIndex() >= 0) {
    selection.select(model_->index(form_.ItemIndex()), model_->index(form_.ItemIndex()));
  }
  // Compared first, so that an unchanged selection sends no signals and causes no repaint.
  if (list_->selectionModel()->selection() != selection)
    list_->selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
  // NoUpdate moves only the current row; the selection set just above stays as it is, which
  // matters when several rows are selected.
  if (form_.ItemIndex() >= 0 && list_->currentIndex().row() != form_.ItemIndex())
    list_->selectionModel()->setCurrentIndex(model_->index(form_.ItemIndex()), QItemSelectionModel::NoUpdate);
  list_->setToolTip(form_.HintOn() ? Q("Double-click a sheet to see its text") : QString());

  countBox_->setText(Q(form_.CountText()));
  sheetName_->setText(Q(form_.SheetNameText()));
  copyMode_->setText(Q(form_.CopyModeText()));
  sheetStatus_->setText(Q(form_.SheetStatusText()));
  textIdType_->setText(Q(form_.TextIDTypeText()));
  // While the user is typing here the text is left alone, or an update from the engine would
  // overwrite a half-entered date.
  if (!asOfBox_->hasFocus()) asOfBox_->setText(Q(form_.AsOfText()));
  plainBtn_->setText(Q(form_.PlainCaption()));
  multiBtn_->setText(Q(form_.MultiCaption()));
  multiBtn_->setToolTip(Q(form_.MultiHint()));
  printFileName_->setText(Q(form_.OutputPathText()));
  sheetCounter_->setText(Q(form_.SheetCounterText()));

  goBtn_->setVisible(form_.Visible(HdrControl::GoBtn));
  browseBtns_->setVisible(form_.Visible(HdrControl::BrowseBtns));
  tstDates_->setVisible(form_.Visible(HdrControl::TstDates));
  abbrevBtn_->setVisible(form_.Visible(HdrControl::AbbrevBtn));
  noteBtn_->setVisible(form_.Visible(HdrControl::NoteBtn));
  enough_->setVisible(form_.Visible(HdrControl::Enough));
  textIdType_->setVisible(form_.Visible(HdrControl::TextIDType));
  dirPickBox_->setVisible(form_.Visible(HdrControl::DirPickBox));
  sheetName_->setVisible(form_.Visible(HdrControl::SheetName));
  copyMode_->setVisible(form_.Visible(HdrControl::CopyMode));
  badStuff_->setVisible(form_.Visible(HdrControl::BadStuff));
  haltSrch_->setVisible(form_.Visible(HdrControl::HaltSrch));
  multiBtn_->setVisible(form_.Visible(HdrControl::MultiBtn));
  list_->setVisible(form_.Visible(HdrControl::SheetList));
  if (complexFind_) complexFind_->setVisible(form_.Visible(HdrControl::TestComplexFind));
  if (editMenu_) editMenu_->setVisible(form_.Visible(HdrControl::EditMenu));
  printFormImage_->setEnabled(form_.Context().shell.GuruMode);
  // Must follow the setVisible calls: childrenRect leaves out hidden children, so the right edge
  // Relayout passes to the engine depends on what is showing.
  Relayout();
  // The engine draws the lines itself, so their look can change without any change the list would
  // notice; the repaint is therefore asked for here.
  list_->viewport()->update();
  applying_ = false;
}

// Places everything by hand from the current width and height. It runs at the end of Apply and on
// each resize, so it reads the engine's state but must not depend on a change having happened.
void THdrFormView::Relayout() {
  const int top = menu_->sizeHint().height();
  menu_->setGeometry(0, 0, width(), top);
  browseBtns_->setGeometry(2, top, width() - 4, kTopRowHeight);
  // At a width of 460 this gives 332: the label takes 332 to 372 and the box 376 to 456, leaving 4
  // pixels at the right edge.
  const int asOfLeft = width() - kAsOfBoxWidth - kAsOfLabelWidth - 4;
  asOfLabel_->setGeometry(asOfLeft, 1, kAsOfLabelWidth - 4, top - 2);
  asOfBox_->setGeometry(asOfLeft + kAsOfLabelWidth, 1, kAsOfBoxWidth, top - 2);
  // The menu bar spans the full width, so the label and the box must lie above it to be seen and
  // clicked.
  asOfLabel_->raise();
  asOfBox_->raise();
  // The sheet type takes the rest of the labels' row.
  const int typeLeft = 4 + kStatusWidth + 6;
  // typeLeft is 4 + 90 + 6 = 100. At a window width of 460 the box is 456 wide and the label gets
  // 352; max keeps the width from going negative.
  textIdType_->setGeometry(typeLeft, kLabelTop, std::max(0, browseBtns_->width() - typeLeft - 4), kLabelHeight);
  // Measured from the right edge, Bad Stuff spans 200 to 124, Go 120 to 84 and Eliminate 80 to 4,
  // so the three never overlap.
  goBtn_->setGeometry(width() - 120, top + 4, 36, 24);
  badStuff_->setGeometry(width() - 200, top + 8, 76, 16);
  abbrevBtn_->setGeometry(width() - 80, top + 4, 76, 24);
  sheetName_->setGeometry(4, top + kTopRowHeight, width() - 8, kSheetNameHeight);
  copyMode_->setGeometry(width() - 70, top + kTopRowHeight, 66, kSheetNameHeight);
  // The list starts 68 pixels below the menu bar: with a bar 22 high, at 90.
  const int listTop = top + kTopRowHeight + kSheetNameHeight + 2;
  dirPickBox_->setGeometry(4, listTop, width() - 8, 70);

  QtMeasureCanvas measure;
  const int countHeight = 18;
  // The engine decides the column count and the places of the list, the count box and the All
  // button; the view only supplies sizes and a canvas for measuring.
  const HdrFormLayout l = form_.Layout(measure.canvas(), width(), height(), Rect{2, listTop, 0, 0}, countHeight,
                                       40, 0, browseBtns_->childrenRect().right());
  list_->setGeometry(l.list.left, l.list.top, l.list.Width(), l.list.Height());
  // The captions start where the list's text starts.
  const int textLeft = list_->x() + list_->frameWidth() + style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, list_) + 1;
  tstDates_->setGeometry(textLeft, top + 30, std::max(0, width() - textLeft - 4), 18);
  countBox_->setGeometry(l.countBox.left, l.countBox.top, 160, countHeight);
  enough_->setGeometry(l.countBox.left + 170, l.countBox.top, 70, countHeight + 2);
  // A negative allBtnLeft means that the engine gives no place; the button then ends at the list's
  // right edge.
  allBtn_->setGeometry(l.allBtnLeft >= 0 ? l.allBtnLeft : l.list.right - 40, l.countBox.top, 40, countHeight + 2);
  // Changing the flow lays the items out anew, which also forgets a click in progress: only
  // when the columns change.
  // One column is laid out as no columns: its lines keep their whole width and scroll sideways.
  const bool columns = l.columns > 1;
  // A list 456 wide with 3 columns gets cells of 456 / 3 - 2 = 150 pixels, and a cell is never
  // narrower than 40. The empty QSize used for a single column turns Qt's grid off, so the
  // delegate's own size applies.
  const QSize grid = columns ? QSize(std::max(40, l.list.Width() / l.columns - 2), form_.ItemHeight() + 2) : QSize();
  if (list_->isWrapping() != columns) {
    list_->setFlow(QListView::TopToBottom);
    list_->setWrapping(columns);
    list_->setResizeMode(columns ? QListView::Adjust : QListView::Fixed);
  }
  if (list_->gridSize() != grid) list_->setGridSize(grid);
}

void THdrFormView::PrintFormImageClick() {
  // The menu item is disabled outside guru mode; a shortcut or a stale menu must not get past it.
  if (!form_.Context().shell.GuruMode) return;
  if (formPrinter_)
    formPrinter_->Print(*this, this);
  else
    PrintFormImage(*this, form_.Context().prompter, this);
}

// Copies the list's selection to the engine in multi mode. In single mode it does nothing, because
// there ItemIndex carries the selection.
void THdrFormView::SyncSelectionToEngine() {
  if (applying_ || !form_.MultiSelect()) return;
  // Each SetSelected tells the view of a change; applying the engine's half-copied selection
  // back to the list would drop the items not copied yet, so the view is applied once at the end.
  applying_ = true;
  // Every row is written, also the unselected ones, so that earlier marks are cleared. With rows 1
  // and 2 picked, an Apply straight after row 1 would deselect row 2, which would then be copied
  // as false.
  for (int i = 0; i < form_.Count(); ++i)
    form_.SetSelected(i, list_->selectionModel()->isSelected(model_->index(i)));
  applying_ = false;
  Apply();
}

// A plain show restores the frame only when it is minimized or hidden, so a maximized window stays
// maximized. The frame is activated in each case.
void THdrFormView::ShowWindow(WindowShow show) {
  QWidget* frame = FrameOf(this);
  if (show == WindowShow::Minimized)
    frame->showMinimized();
  else if (show == WindowShow::Maximized)
    frame->showMaximized();
  else if (frame->isMinimized() || !frame->isVisible())
    frame->showNormal();
  ActivateFrame(frame);
}

// Modal: the call returns only after the dialog has closed, so the view can live on the stack.
void THdrFormView::ShowEditForm(TEditForm& form) {
  TEditFormView view(form, this);
  view.exec();
}

// Returns true once the dialog has closed, however the user closed it.
bool THdrFormView::ShowNotes(TNoteDialog& dialog) {
  TNoteDialogView view(dialog, this);
  view.exec();
  return true;
}

void THdrFormView::SetSizingCursor(bool on) {
  if (on)
    setCursor(Qt::SizeAllCursor);
  else
    unsetCursor();
}

// At least 480 wide, or more when the engine's list needs it: a ListWidth of 600 gives 608.
QSize THdrFormView::sizeHint() const { return QSize(std::max(480, form_.ListWidth() + 8), 460); }

QSize THdrFormView::minimumSizeHint() const { return QSize(kMinimumWidth, kMinimumHeight); }

void THdrFormView::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  Relayout();
}

// Enter on the main keys or the keypad goes to the engine as '\r' and is consumed, so the list
// does not act on it as well. The count box's release is passed on after it is handled.
bool THdrFormView::eventFilter(QObject* watched, QEvent* event) {
  if (watched == list_ && event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
      form_.SheetListKeyPress('\r');
      return true;
    }
  }
  if (watched == countBox_ && event->type() == QEvent::MouseButtonRelease) form_.CountBoxClick();
  return QWidget::eventFilter(watched, event);
}

void THdrFormView::inText1Click() {
  // The find dialog: the phrase and the direction (down unless Up is chosen). Whole-word and
  // match-case are not offered: the search always applies its own word rules.
  QDialog dialog(this);
  dialog.setWindowTitle("Find");
  auto* phrase = new QLineEdit(&dialog);
  phrase->setText(lastPhrase_);
  auto* up = new QRadioButton("Up", &dialog);
  auto* down = new QRadioButton("Down", &dialog);
  down->setChecked(true);
  auto* direction = new QGroupBox("Direction", &dialog);
  auto* dirLayout = new QHBoxLayout(direction);
  // Adding the buttons to this layout makes them children of the group box, and Qt lets only one
  // radio button among siblings be checked; so down alone tells the direction.
  dirLayout->addWidget(up);
  dirLayout->addWidget(down);
  auto* buttons = new QDialogButtonBox(&dialog);
  buttons->addButton("Find Next", QDialogButtonBox::AcceptRole)->setDefault(true);
  buttons->addButton(QDialogButtonBox::Cancel);
  connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
  auto* form = new QFormLayout(&dialog);
  form->addRow("Find what:", phrase);
  form->addRow(direction);
  form->addRow(buttons);
  // Cancel leaves lastPhrase_ as it was; only a phrase actually searched for is offered next time.
  if (dialog.exec() != QDialog::Accepted) return;
  lastPhrase_ = phrase->text();
  form_.FindDialogFind(Utf8ToWin1252(lastPhrase_.toStdString()), down->isChecked());
}

}  // namespace korva
