/*
 * Shows the main window of a Qt desktop program on top of an engine object that keeps the state.
 * Menus, buttons and filtered mouse events call engine methods; the engine answers through the
 * host calls, and Apply copies its state into the widgets. The widgets are found through widgets_,
 * indexed by MainControl, so the same index reaches both a widget and its ControlState. All of
 * them must be built before the first Apply. Child windows come in through the ...Created calls
 * and live as MDI subwindows, where closing mostly means minimising, while report windows are
 * deleted on close.
 */
#include "shell/MainView.h"

#include <functional>
#include <optional>

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDialog>
#include <QGroupBox>
#include <QKeyEvent>
#include <QAction>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QTimer>
#include <QVBoxLayout>
#include <QInputDialog>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QElapsedTimer>
#include <QProgressBar>
#include <QScreen>
#include <QStyle>
#include <QTextCursor>
#include <QTextEdit>

#include "copy/EdoppelsView.h"
#include "copy/Fromcode.h"
#include "copy/FromcodeView.h"
#include "copy/VerifierView.h"
#include "copy/IdverifyView.h"
#include "import/Addsheet.h"
#include "import/AddsheetView.h"
#include "editing/Type0dlgView.h"
#include "editing/Delvol.h"
#include "export/myPrintr.h"
#include "store/Redline.h"
#include "presentation/WeirdView.h"
#include "search/FindstoreView.h"
#include "selection/SelsheetView.h"
#include "selection/SetdatesView.h"
#include "selection/SetstatsView.h"
#include "selection/SettypesView.h"
#include "selection/ShowselsView.h"
#include "selection/Whenunit.h"
#include "selection/WhenunitView.h"
#include "gui/FontChoice.h"
#include "gui/FilePrintDialog.h"
#include "gui/FormPrint.h"
#include "gui/QtPrinter.h"
#include "presentation/HeadinfoView.h"
#include "presentation/WyzzyView.h"
#include "platform/CodePage.h"
#include "gui/QtCanvas.h"
#include "gui/QtPrompter.h"
#include "gui/ViewSupport.h"
#include "presentation/Browser.h"
#include "presentation/BrowserView.h"
#include "selection/Gethdrs.h"
#include "selection/GethdrsView.h"
#include "desk/AppContext.h"
#include "shell/DotargetView.h"
#include "store/Cluster.h"

namespace korva {

namespace {

QString Q(const std::string& s) { return QtCanvas::ToQString(s); }
// The enumerator's value is the index into widgets_. Apply casts the index back to a MainControl,
// so the enumerators and the slots of widgets_ have to stay in step.
size_t At(MainControl c) { return static_cast<size_t>(c); }

// Gives a report window its Print command: "Print..." (Ctrl+P) in its text's context menu, after
// the text's own commands, and in the window's system menu.
template <class Text>
void AddPrintCommand(QMdiSubWindow* sub, Text* text, std::function<void()> print) {
  // The text owns the action, so the two menus only borrow it and both lose it when the text is
  // destroyed.
  auto* action = new QAction("Print...", text);
  action->setObjectName("printAction");
  action->setShortcut(QKeySequence::Print);
  // Keeps Ctrl+P to the report that has the focus. With a window-wide shortcut, two open reports
  // would claim the same key and Qt would treat it as ambiguous.
  action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
  QObject::connect(action, &QAction::triggered, text, std::move(print));
  text->addAction(action);
  // Makes Qt emit customContextMenuRequested in place of showing the text's own menu, which the
  // handler below then builds itself with the print action added.
  text->setContextMenuPolicy(Qt::CustomContextMenu);
  QObject::connect(text, &QWidget::customContextMenuRequested, text, [text, action](const QPoint& at) {
    // The caller owns the menu Qt builds here, so it is deleted after exec() returns. The print
    // action survives that, being a child of the text and not of the menu.
    std::unique_ptr<QMenu> menu(text->createStandardContextMenu());
    menu->addSeparator();
    menu->addAction(action);
    // A scroll area reports the position in coordinates of its viewport, not of the widget, so the
    // viewport has to do the mapping.
    menu->exec(text->viewport()->mapToGlobal(at));
  });
  if (QMenu* system = sub->systemMenu()) {
    system->addSeparator();
    system->addAction(action);
  }
}

// Sizes of the control panel's parts; the engine places them.
constexpr int kModeGrpWidth = 272, kGroupHeight = 122;
constexpr int kSelectorsWidth = 250, kControlsWidth = 250;
constexpr int kSmallButton = 14;

const char* const kHelpText =
    "This is a beta version of WinKORVA, which takes the place of the older KORVA program.\n\n"
    "If the screen gets crowded, use the Windows menu (Cascade in particular), or hide the buttons "
    "panel with the red cross; a click anywhere in the main window brings it back.\n\n"
    "Hints appear when the mouse rests on a control.\n\n"
    "Memory protection errors may occur. They are mostly harmless and mostly come after Quit, "
    "but do not run this program beside work that cannot be lost.\n\n"
    "Files are read and written in the standard way: a store is only written in Copy and Add New "
    "Filing mode and by the expert functions.\n\n"
    "Please send error lists and questions to your KORVA support desk.";

// A layer that lets mouse events through and draws one rectangle the engine keeps (the drag
// frame of the control panel, or the rectangle drawn on the background).
class FrameLayer : public QWidget {
 public:
  using FrameFn = std::function<std::optional<Rect>()>;
  FrameLayer(QWidget* parent, FrameFn frame, Pen pen) : QWidget(parent), frame_(std::move(frame)), pen_(pen) {
    // The layers lie over the MDI area or its viewport. Without this attribute they would swallow
    // the presses and moves that eventFilter waits for.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    // The rectangle is asked for at paint time and not stored, so an update() of the layer is
    // enough to show a changed frame. No value means nothing is drawn.
    const std::optional<Rect> r = frame_();
    if (!r) return;
    QPainter painter(this);
    QtCanvas canvas(painter, Rect{0, 0, width(), height()});
    canvas.pen = pen_;
    canvas.brush = Brush{colors::kWhite, BrushStyle::Clear};
    canvas.Rectangle(*r);
  }

 private:
  FrameFn frame_;
  Pen pen_;
};

}  // namespace

// Builds the widgets, timer and layers first, then hands itself to the engine, and calls Apply
// last. Apply uses modeMenu_, splash_, the layers and most panel parts without a null check, so
// nothing that leads to it may move above the Build calls.
TMainWindowView::TMainWindowView(TMainWindow& engine, QWidget* parent) : QMainWindow(parent), engine_(engine) {
  setWindowTitle(TMainWindow::kCaption);
  mdi_ = new QMdiArea(this);
  setCentralWidget(mdi_);
  // Mouse events on the free background go to the viewport of the area and not to the QMdiArea
  // itself, so the filter has to sit there.
  mdi_->viewport()->installEventFilter(this);
  // The status bar: hints on the left, the run's line and its progress on the right.
  runLine_ = new QLabel(this);
  runLine_->setObjectName("RunLine");
  progress_ = new QProgressBar(this);
  progress_->setObjectName("RunProgress");
  progress_->setMaximumWidth(160);
  progress_->hide();
  statusBar()->addPermanentWidget(runLine_);
  statusBar()->addPermanentWidget(progress_);
  // These three are held by unique_ptr and also get this window as parent. Members are destroyed
  // before the QWidget base deletes its remaining children, so no dialog is deleted twice.
  printDialog_ = std::make_unique<TFilePrintDialog>(engine_.Context().fs, this);
  verifyView_ = std::make_unique<TVerifyDlgView>(this);
  docketView_ = std::make_unique<TType0DialogView>(this);
  // Questions may be answered by something other than a QtPrompter. The cast then gives null and
  // no parent is set; Interactive() makes the same test.
  if (auto* qt = dynamic_cast<QtPrompter*>(&engine_.Context().prompter)) qt->SetParent(this);

  // A child of the viewport, and lowered, so it lies beneath the MDI subwindows, which are its
  // siblings. The drag layer below is a child of mdi_ instead and so can lie above all of the
  // viewport.
  backgroundLayer_ = new FrameLayer(
      mdi_->viewport(), [this] { return engine_.BackgroundFrame(); }, TMainWindow::BackgroundPen());
  backgroundLayer_->lower();
  dragLayer_ = new FrameLayer(mdi_, [this] { return engine_.DragFrame(); }, TMainWindow::DragPen());

  BuildMenus();
  BuildPanel();
  BuildSplash();

  timer_ = new QTimer(this);
  timer_->setInterval(500);
  connect(timer_, &QTimer::timeout, this, [this] { engine_.SplashTick(); });
  // Qt sends this signal with a null pointer when no subwindow is active any more, hence the test
  // of sub before it is used.
  connect(mdi_, &QMdiArea::subWindowActivated, this, [this](QMdiSubWindow* sub) {
    if (sub && hdrView_ && sub->widget() == hdrView_ && engine_.HdrForm()) engine_.HdrForm()->FormActivate();
  });

  // From here on the engine can call the host methods, StateChanged included, so what they use
  // must exist by now.
  engine_.SetHost(this);
  PanelGeometry parts;
  // Rect holds edges, not sizes: this is left 4, top 0, right 284, bottom 130, so 280 by 130. The
  // mode group inside it is 272 by 122, which leaves a margin of 4 on all sides.
  parts.panel = Rect{4, 0, 4 + kModeGrpWidth + 8, kGroupHeight + 8};
  parts.modeGrp = Rect{4, 4, 4 + kModeGrpWidth, 4 + kGroupHeight};
  // The rectangles that start at 0, 0 tell the engine only how large the parts are; their places
  // come back through engine_.Panel().
  parts.selectors = Rect{0, 0, kSelectorsWidth, kGroupHeight};
  parts.mainControls = Rect{0, 0, kControlsWidth, kGroupHeight};
  parts.useMenu = parts.selectorsBtn = parts.hideBtn = Rect{0, 0, kSmallButton, kSmallButton};
  engine_.SetPanelParts(parts);
  // Sized to the screen's free area for a window manager that does not maximise it.
  if (QScreen* screen = QGuiApplication::primaryScreen()) {
    const QRect free = screen->availableGeometry();
    resize(free.size());
    move(free.topLeft());
  }
  Apply();
}

TMainWindowView::~TMainWindowView() {
  // Done first, so that the engine no longer calls a host that is being taken apart.
  engine_.SetHost(nullptr);
  // The MDI children go while this window is still whole: their signals reach it as they close.
  disconnect(mdi_, nullptr, this, nullptr);
  // This also drops the destroyed handler of the text windows, which would otherwise edit
  // textWindows_ during the teardown.
  for (QMdiSubWindow* sub : mdi_->subWindowList()) disconnect(sub, nullptr, this, nullptr);
  QMdiArea* mdi = mdi_;
  mdi_ = nullptr;  // events of the children being destroyed are no longer looked at
  // Deleted here in the body, while the members the views borrow, such as printDialog_, still
  // exist. Left to the base class, the area would go only after them. The panel and the splash are
  // its children and go with it.
  delete mdi;
}

void TMainWindowView::Start(const std::vector<std::string>& params) {
  engine_.Start(params);
  // The engine decides during its own Start whether the splash needs ticks, so the question comes
  // after that call.
  if (engine_.TimerOn()) timer_->start();
  Apply();
}

// ---- building -------------------------------------------------------------------------------

void TMainWindowView::BuildMenus() {
  QMenu* about = menuBar()->addMenu("About");
  connect(about->addAction("Show Badge"), &QAction::triggered, this, [this] { engine_.ShowBadge(); });
  connect(about->addAction("Help"), &QAction::triggered, this, [this] {
    // The help text: a scrolling memo with one OK button.
    QDialog dialog(this);
    dialog.setWindowTitle("Beta test winKORVA");
    auto* layout = new QVBoxLayout(&dialog);
    auto* memo = new QPlainTextEdit(kHelpText, &dialog);
    memo->setReadOnly(true);
    layout->addWidget(memo);
    auto* ok = new QPushButton("OK", &dialog);
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, &dialog, &QDialog::accept);
    layout->addWidget(ok);
    dialog.resize(480, 320);
    dialog.exec();
  });
  QMenu* file = menuBar()->addMenu("&File");
  connect(file->addAction("&Open"), &QAction::triggered, this, [this] { engine_.FromClick(); });
  file->addAction("Print");
  connect(file->addAction("Send List to File"), &QAction::triggered, this, [this] { engine_.SendListToFile(); });
  connect(file->addAction("Print Form"), &QAction::triggered, this,
          [this] { PrintFormImage(*this, engine_.Context().prompter, this); });
  QAction* printers = file->addAction("Printers");
  printers->setVisible(false);
  printers->setEnabled(false);
  connect(printers, &QAction::triggered, this, [this] {
    THdrForm* form = engine_.HdrForm();
    std::string face = form ? form->PrintFontName() : std::string(kDefaultPrintFont);
    if (form && RunPrinterFonts(this, face)) form->SetPrintFontName(face);
  });
  connect(file->addAction("&Quit"), &QAction::triggered, this, [this] { engine_.QuitApplication(); });

  modeMenu_ = menuBar()->addMenu("Mode");
  for (size_t i = 0; i < modeActions_.size(); ++i) {
    const auto item = static_cast<ModeMenuItem>(i);
    // The caption is read once, here. Apply later refreshes only the tick and the visibility of
    // these actions.
    QAction* a = modeMenu_->addAction(Q(engine_.ModeMenu(item).caption));
    a->setCheckable(true);
    // Qt flips the tick of a checkable action by itself on a click; the next Apply sets it to what
    // the engine holds. The item is captured by value because the loop variable is gone when the
    // click comes.
    connect(a, &QAction::triggered, this, [this, item] { engine_.ModeMenuClick(item); });
    modeActions_[i] = a;
  }

  QMenu* find = menuBar()->addMenu("Find");
  connect(find->addAction("Find in store"), &QAction::triggered, this, [this] { engine_.ShowStoreSearch(); });
  QMenu* windows = menuBar()->addMenu("Windows");
  connect(windows->addAction("Cascade"), &QAction::triggered, this, [this] { CascadeChildren(); });
  connect(windows->addAction("Tile"), &QAction::triggered, this, [this] { TileChildren(); });
  connect(windows->addAction("Tariff Volumes"), &QAction::triggered, this, [this] {
    // The engine has no such window until it has created one, so the command does nothing before
    // that. Header Info and FontSize follow the same rule.
    if (engine_.FromDisplay()) engine_.FromDisplay()->BringToFront();
  });
  connect(windows->addAction("Header Info"), &QAction::triggered, this, [this] {
    if (engine_.HdrForm()) engine_.HdrForm()->Alt_EClick();
  });
  connect(windows->addAction("Sheet Text"), &QAction::triggered, this, [this] { engine_.ShowSheetTextClick(); });
  connect(windows->addAction("Tariff Sheet List"), &QAction::triggered, this, [this] { engine_.ShowSheetListClick(); });
  // The text here lasts only until the first Apply, which takes the engine's caption for this
  // action and for the next one.
  showSelectorsAction_ = windows->addAction("Hide Selectors");
  connect(showSelectorsAction_, &QAction::triggered, this, [this] { engine_.ClickSelectors(); });
  hidePanelAction_ = windows->addAction("Hide Control panel");
  hidePanelAction_->setStatusTip("hide the bottom panel to see the windows better");
  connect(hidePanelAction_, &QAction::triggered, this, [this] { engine_.HideBtnClick(); });
  // An action put straight on the menu bar has no submenu and works like a button.
  connect(menuBar()->addAction("FontSize"), &QAction::triggered, this, [this] {
    if (engine_.FromDisplay()) engine_.FromDisplay()->ToggleFontSizePanel();
  });
}

// Creates the panel's parts and enters those the engine controls in widgets_. Places inside a
// group are fixed here; the groups and the small corner buttons are placed by Apply. A control
// left out of widgets_ gets no visibility, hint or caption from the engine.
void TMainWindowView::BuildPanel() {
  panel_ = new QFrame(mdi_);
  // The style sheet that Apply sets during a drag selects by this name, QFrame#panel. With another
  // name the panel would no longer change colour.
  panel_->setObjectName("panel");
  panel_->setFrameShape(QFrame::Panel);
  panel_->setFrameShadow(QFrame::Raised);
  panel_->setAutoFillBackground(true);
  panel_->installEventFilter(this);
  widgets_[At(MainControl::Panel)] = panel_;

  modeGrp_ = new QGroupBox("    KORVA Mode", panel_);
  modeButtons_ = new QButtonGroup(this);
  // idClicked reports clicks of the user only, so the setChecked call in ApplyModeItems does not
  // come back as a mode change. The id is the index of the item in engine_.ModeItems().
  connect(modeButtons_, &QButtonGroup::idClicked, this, [this](int id) { engine_.ModeGrpClick(id); });
  widgets_[At(MainControl::ModeGrp)] = modeGrp_;

  selectors_ = new QGroupBox("    Select Sheets", panel_);
  widgets_[At(MainControl::Selectors)] = selectors_;
  struct Box {
    MainControl c;
    const char* text;
    int x, y;
  };
  // Two columns, at x 8 and 126. With boxes 112 wide the first column ends at 120, clear of the
  // second; rows are 20 apart for boxes 18 high.
  for (const Box& b : {Box{MainControl::ByStatus, "by Status", 8, 20}, Box{MainControl::ByDate, "by Date", 8, 40},
                       Box{MainControl::ByDocket, "by Docket", 8, 60}, Box{MainControl::ByType, "by Type", 126, 20},
                       Box{MainControl::BySheet, "by SheetNo", 126, 40}}) {
    auto* box = new QCheckBox(b.text, selectors_);
    box->setGeometry(b.x, b.y, 112, 18);
    const MainControl c = b.c;
    // clicked is used and not toggled: Apply calls setChecked on these boxes, and toggled would
    // report that to the engine as if the user had done it.
    connect(box, &QCheckBox::clicked, this, [this, c](bool on) { engine_.SelectorBoxClick(c, on); });
    widgets_[At(c)] = box;
  }
  auto* other = new QPushButton("Other", selectors_);
  other->setGeometry(8, 86, 70, 26);
  connect(other, &QPushButton::clicked, this, [this] { engine_.ExtBtnClick(); });
  widgets_[At(MainControl::ExtBtn)] = other;
  auto* showSel = new QPushButton("Show Selectors", selectors_);
  showSel->setGeometry(86, 86, 120, 26);
  connect(showSel, &QPushButton::clicked, this, [this] { engine_.ShowSelBtnClick(); });
  widgets_[At(MainControl::ShowSelBtn)] = showSel;

  extPanel_ = new QFrame(selectors_);
  extPanel_->setFrameShape(QFrame::Box);
  extPanel_->setAutoFillBackground(true);
  // Made after its siblings and so stacked above them. It spans y 58 to 120 and covers the docket
  // box at 60 and the two buttons at 86 while it is shown.
  extPanel_->setGeometry(2, 58, kSelectorsWidth - 4, kGroupHeight - 60);
  widgets_[At(MainControl::ExtPanel)] = extPanel_;
  // Each box as wide as its text: the two orientations side by side, the refund boxes under
  // them, one to a row.
  int x = 6;
  // The x of 0 for the two orientations is not used; their place comes from the running x. The
  // refund boxes use the x given here.
  for (const Box& b : {Box{MainControl::XPortrait, "Portrait", 0, 4}, Box{MainControl::XLandscape, "Landscape", 0, 4},
                       Box{MainControl::RefYes, "Subject to refund", 6, 22},
                       Box{MainControl::RefNo, "Not subject to refund", 6, 40}}) {
    auto* box = new QCheckBox(b.text, extPanel_);
    const bool refund = b.c == MainControl::RefNo || b.c == MainControl::RefYes;
    box->setGeometry(refund ? b.x : x, b.y, box->sizeHint().width(), 18);
    // The next orientation starts 12 pixels after this one. If "Portrait" comes out 70 wide,
    // "Landscape" starts at 6 + 70 + 12 = 88.
    if (!refund) x += box->width() + 12;
    const MainControl c = b.c;
    connect(box, &QCheckBox::clicked, this, [this, c](bool on) { engine_.OtherBoxClick(c, on); });
    widgets_[At(c)] = box;
  }
  // Has no slot in widgets_: it appears and disappears with its parent extPanel_.
  auto* eclose = new QPushButton("x", extPanel_);
  eclose->setToolTip("hide this panel");
  // The panel is 246 wide, so the button runs from 228 to 244 and stays just inside the right
  // edge.
  eclose->setGeometry(kSelectorsWidth - 4 - 18, 40, 16, 16);
  connect(eclose, &QPushButton::clicked, this, [this] { engine_.ECloseBtnClick(); });

  mainControls_ = new QFrame(panel_);
  mainControls_->setFrameShape(QFrame::StyledPanel);
  struct Btn {
    MainControl c;
    const char* text;
    int x, y, w, h;
  };
  // V and H take the same spot at 222, 4, so the visible flags the engine keeps for them decide
  // which one is seen.
  for (const Btn& b : {Btn{MainControl::From, "From", 4, 4, 60, 26}, Btn{MainControl::To, "To", 68, 4, 60, 26},
                       Btn{MainControl::Change, "Change", 132, 4, 66, 26},
                       Btn{MainControl::ShowTarget, "Show Target", 4, 34, 100, 26},
                       Btn{MainControl::All, "All", 108, 34, 48, 26}, Btn{MainControl::Go, "&Go", 4, 88, 64, 30},
                       Btn{MainControl::Quit, "Quit  ", 72, 88, 64, 30}, Btn{MainControl::VBtn, "V", 222, 4, 22, 22},
                       Btn{MainControl::HBtn, "H", 222, 4, 22, 22}}) {
    auto* button = new QPushButton(b.text, mainControls_);
    button->setGeometry(b.x, b.y, b.w, b.h);
    // The slot must be filled before the click helper further down runs, since that casts the
    // entry to QPushButton without a check.
    widgets_[At(b.c)] = button;
  }
  static_cast<QPushButton*>(widgets_[At(MainControl::From)])->setDefault(true);
  widgets_[At(MainControl::Quit)]->setStyleSheet("color: red");
  auto* split = new QCheckBox("Use subdirectories", mainControls_);
  split->setGeometry(4, 64, 170, 20);
  widgets_[At(MainControl::UseSubdirs)] = split;
  connect(split, &QCheckBox::clicked, this, [this](bool on) { engine_.SplitBoxClick(on); });
  contact_ = new QLabel("KORVA team", mainControls_);
  contact_->setToolTip("KORVA team");
  contact_->setFrameShape(QFrame::Box);
  contact_->setAlignment(Qt::AlignCenter);
  contact_->setGeometry(142, 90, 100, 26);
  // A QLabel has no clicked signal, so eventFilter picks up the release of the mouse button.
  contact_->installEventFilter(this);

  // Connects a button made in the table above to an engine call. The static_cast is unchecked, so
  // only controls created as QPushButton may be passed.
  auto click = [this](MainControl c, auto fn) {
    connect(static_cast<QPushButton*>(widgets_[At(c)]), &QPushButton::clicked, this, fn);
  };
  click(MainControl::From, [this] { engine_.FromClick(); });
  click(MainControl::To, [this] { engine_.ToClick(); });
  click(MainControl::Change, [this] { engine_.ChangeClick(); });
  click(MainControl::All, [this] { engine_.PickAll(); });
  click(MainControl::Go, [this] { engine_.GoDoIt(); });
  click(MainControl::Quit, [this] { engine_.QuitApplication(); });
  click(MainControl::VBtn, [this] { engine_.VBtnClick(); });
  click(MainControl::HBtn, [this] { engine_.HBtnClick(); });
  click(MainControl::ShowTarget, [this] { engine_.ShowToVols(); });

  // Makes a corner button as a child of panel_ and not of a group, since the engine gives its
  // place in panel coordinates. The 9 pixel font lets the sign fit a button 14 pixels square.
  auto small = [this](MainControl c, const char* text, auto fn) {
    auto* b = new QPushButton(text, panel_);
    b->setFlat(false);
    QFont f = b->font();
    f.setPixelSize(9);
    b->setFont(f);
    connect(b, &QPushButton::clicked, this, fn);
    widgets_[At(c)] = b;
  };
  small(MainControl::UseMenu, "-", [this] { engine_.HideModeClick(); });
  small(MainControl::SelectorsBtn, "-", [this] { engine_.ClickSelectors(); });
  small(MainControl::HideBtn, "x", [this] { engine_.HideBtnClick(); });
  widgets_[At(MainControl::HideBtn)]->setStyleSheet("color: red; font-weight: bold");
}

// The splash is a child of mdi_ and covers the whole area; Apply sets its size and keeps it on
// top. Its named parts get slots in widgets_, so the engine's visible flags show and hide them
// like the controls of the panel.
void TMainWindowView::BuildSplash() {
  splash_ = new QFrame(mdi_);
  splash_->setAutoFillBackground(true);
  splash_->setStyleSheet("QFrame { background: #000080; } QLabel { color: white; }");
  splash_->installEventFilter(this);
  widgets_[At(MainControl::Splash)] = splash_;
  auto* title = new QLabel("Windows KORVA", splash_);
  QFont big = title->font();
  big.setPixelSize(40);
  big.setBold(true);
  title->setFont(big);
  title->setGeometry(60, 60, 600, 60);
  auto picture = [this](MainControl c, const char* text, const char* style, int x, int y, int w, int h) {
    auto* label = new QLabel(text, splash_);
    label->setAlignment(Qt::AlignCenter);
    label->setStyleSheet(style);
    label->setGeometry(x, y, w, h);
    // The filter acts on the two seasonal pictures only. A press on another label is left
    // unhandled, passes on to splash_ and counts there as a click on the splash.
    label->installEventFilter(this);
    widgets_[At(c)] = label;
  };
  // This picture and the next one have the same rectangle, so the engine's visible flags pick the
  // one that shows.
  picture(MainControl::KorvaIco, "KORVA", "border: 3px solid gold; color: gold; font: bold 28px", 60, 140, 180, 120);
  picture(MainControl::TestrIco, "TEST", "border: 3px solid red; color: red; font: bold 28px", 60, 140, 180, 120);
  picture(MainControl::Picture1, "Season's Greetings", "background: darkgreen; color: white", 300, 140, 160, 60);
  picture(MainControl::Picture2, "Happy New Year", "background: darkred; color: white", 298, 210, 160, 60);
  versionDate_ = new QLabel(splash_);
  versionDate_->setGeometry(60, 280, 400, 20);
  auto* version = new QLabel(TMainWindow::kVersion, splash_);
  version->setGeometry(60, 304, 200, 20);
  auto* bird = new QPushButton("Bird", splash_);
  bird->setGeometry(60, 340, 60, 26);
  connect(bird, &QPushButton::clicked, this, [this] {
    if (engine_.Context().shell.GuruMode) {
      // The flag is written straight into the engine's state, so Apply is called by hand to bring
      // it to the screen.
      engine_.MutableControl(MainControl::Picture1).visible = true;
      Apply();
    }
  });
  widgets_[At(MainControl::BirdButton)] = bird;
}

// Wraps a view in an MDI frame that survives being closed: the attribute stops Qt from deleting
// it, and the event filter turns the close into a minimise. Callers that want a window to really
// go must undo this, as ShowPrintImage and HdrInfoCreated do. The frame is returned unsized and
// not yet shown.
QMdiSubWindow* TMainWindowView::AddChild(QWidget* view) {
  QMdiSubWindow* sub = mdi_->addSubWindow(view);
  sub->setAttribute(Qt::WA_DeleteOnClose, false);
  sub->installEventFilter(this);
  WatchChild(sub);
  // The panel comes first and the splash second, so that the splash ends up covering the panel.
  panel_->raise();
  splash_->raise();
  return sub;
}

// Finds the MDI frame of a child window through its view, which QMdiArea::addSubWindow made a
// child of that frame. Gives null while the view does not exist. A value not named in the tests
// falls through to the sheet window.
QMdiSubWindow* TMainWindowView::Frame(ChildWindow which) const {
  QWidget* view = which == ChildWindow::FromDisplay ? static_cast<QWidget*>(fromView_)
                  : which == ChildWindow::HdrForm   ? static_cast<QWidget*>(hdrView_)
                  : which == ChildWindow::AddSheets ? static_cast<QWidget*>(addView_)
                                                    : static_cast<QWidget*>(sheetView_);
  return view ? qobject_cast<QMdiSubWindow*>(view->parentWidget()) : nullptr;
}

// Null when the slot is empty or holds another kind of widget; the same goes for CheckBox.
QPushButton* TMainWindowView::Button(MainControl c) const { return qobject_cast<QPushButton*>(widgets_[At(c)]); }
QCheckBox* TMainWindowView::CheckBox(MainControl c) const { return qobject_cast<QCheckBox*>(widgets_[At(c)]); }

// ---- applying the engine's state ------------------------------------------------------------

void TMainWindowView::StateChanged() {
  // A change reported while Apply is running is dropped, not queued. It keeps a setter that leads
  // back to the engine from starting Apply inside itself.
  if (applying_) return;
  Apply();
}

void TMainWindowView::ApplyModeItems() {
  const auto& items = engine_.ModeItems();
  if (modeRadios_.size() != items.size()) {
    // Deleting a button also takes it out of modeButtons_, so the ids can be given again from 0.
    for (QWidget* w : modeRadios_) delete w;
    modeRadios_.clear();
    for (size_t i = 0; i < items.size(); ++i) {
      auto* radio = new QRadioButton(Q(items[i]), modeGrp_);
      // Five to a column. Item 7 gets row 2 and column 1, so x = 10 + 130 = 140 and y = 22 + 2 *
      // 19 = 60. Two full columns just fit the group of 272 by 122; an eleventh item would fall
      // outside it.
      const int row = static_cast<int>(i % 5), column = static_cast<int>(i / 5);
      radio->setGeometry(10 + column * 130, 22 + row * 19, 126, 18);
      // A widget added to a parent that is already on screen stays hidden until it is shown.
      radio->show();
      modeButtons_->addButton(radio, static_cast<int>(i));
      modeRadios_.push_back(radio);
    }
  }
  const int index = engine_.ModeIndex();
  // An index outside the list, such as -1, leaves the ticks as they are.
  if (index >= 0 && static_cast<size_t>(index) < modeRadios_.size())
    static_cast<QRadioButton*>(modeRadios_[static_cast<size_t>(index)])->setChecked(true);
}

// Copies the whole state of the engine into the widgets. It may be called at any time once the
// widgets are built, and it overwrites what the user or Qt has changed on them. The stacking is
// part of the result: the raise calls near the end leave the panel above the drag layer and the
// splash above both.
void TMainWindowView::Apply() {
  applying_ = true;
  const Color bg = engine_.BackgroundColor();
  mdi_->setBackground(QBrush(QtCanvas::ToQColor(bg)));
  if (engine_.Hint().empty())
    statusBar()->clearMessage();
  else
    statusBar()->showMessage(Q(engine_.Hint()));
  ApplyModeItems();
  versionDate_->setText(Q(engine_.VersionDateText()));

  for (size_t i = 0; i < widgets_.size(); ++i) {
    QWidget* w = widgets_[i];
    if (!w) continue;
    const ControlState& s = engine_.Control(static_cast<MainControl>(i));
    w->setVisible(s.visible);
    w->setEnabled(s.enabled);
    // An empty hint, like an empty caption below, means that the engine has nothing to say, and
    // the text set at building time stays.
    if (!s.hint.empty()) w->setToolTip(Q(s.hint));
    // setChecked does not emit clicked, so the engine is not called back for a value it gave
    // itself.
    if (auto* box = qobject_cast<QCheckBox*>(w)) box->setChecked(s.checked);
    if (auto* button = qobject_cast<QPushButton*>(w); button && !s.caption.empty()) button->setText(Q(s.caption));
  }
  // The name in the selector keeps the colour to the panel itself; a plain QFrame rule would also
  // paint the frames and labels inside it. The empty style ends it after the drag.
  panel_->setStyleSheet(engine_.PanelDragging() ? "QFrame#panel { background: lime; }" : QString());
  backgroundLayer_->setGeometry(mdi_->viewport()->rect());
  backgroundLayer_->lower();
  backgroundLayer_->update();
  dragLayer_->setGeometry(mdi_->rect());
  dragLayer_->setVisible(engine_.DragFrame().has_value());
  dragLayer_->raise();
  dragLayer_->update();

  const PanelGeometry& g = engine_.Panel();
  auto place = [](QWidget* w, const Rect& r) {
    // An empty rectangle means no place given, and the widget keeps its present geometry.
    if (r.Width() > 0 && r.Height() > 0) w->setGeometry(r.left, r.top, r.Width(), r.Height());
  };
  place(panel_, g.panel);
  place(modeGrp_, g.modeGrp);
  place(selectors_, g.selectors);
  place(mainControls_, g.mainControls);
  place(widgets_[At(MainControl::UseMenu)], g.useMenu);
  place(widgets_[At(MainControl::SelectorsBtn)], g.selectorsBtn);
  place(widgets_[At(MainControl::HideBtn)], g.hideBtn);
  // The corner buttons are siblings of the groups and overlap them, so they are raised to stay
  // clickable.
  widgets_[At(MainControl::UseMenu)]->raise();
  widgets_[At(MainControl::SelectorsBtn)]->raise();
  widgets_[At(MainControl::HideBtn)]->raise();

  splash_->setGeometry(0, 0, mdi_->width(), mdi_->height());
  panel_->raise();
  splash_->raise();
  ArrangeMinimized();

  modeMenu_->menuAction()->setVisible(engine_.ModeMenuVisible());
  for (size_t i = 0; i < modeActions_.size(); ++i) {
    const MenuItemState& m = engine_.ModeMenu(static_cast<ModeMenuItem>(i));
    modeActions_[i]->setChecked(m.checked);
    modeActions_[i]->setVisible(m.visible);
  }
  showSelectorsAction_->setText(Q(engine_.HideSelectorsCaption()));
  hidePanelAction_->setText(Q(engine_.HidePanelCaption()));
  // start() on a running timer begins its interval anew. Without the isActive test, frequent calls
  // of Apply could keep putting off the tick.
  if (engine_.TimerOn() && !timer_->isActive() && engine_.HdrForm()) timer_->start();
  applying_ = false;
}

// ---- host -----------------------------------------------------------------------------------

void TMainWindowView::SetMainShow(WindowShow show) {
  // Minimising and maximising again only redrew the old window; a maximised window is enough.
  if (show == WindowShow::Maximized && isVisible() && !isMaximized()) showMaximized();
}

// Visible windows that are not minimised, in the order they were made. That order does not change
// with the focus, so tiling twice gives the windows the same places. Maximised ones are included,
// and NormalChildren restores them.
std::vector<QMdiSubWindow*> TMainWindowView::ArrangedChildren() const {
  std::vector<QMdiSubWindow*> children;
  for (QMdiSubWindow* sub : mdi_->subWindowList(QMdiArea::CreationOrder))
    if (sub->isVisible() && !sub->isMinimized()) children.push_back(sub);
  return children;
}

namespace {

// The least size of a bare text window (a report, a history, a redline) in which a few lines of
// it can still be read.
constexpr int kTextWindowMinWidth = 260, kTextWindowMinHeight = 160;

ChildSize SizeOf(const QMdiSubWindow* sub) {
  // A bare text view names only the stock size of its kind, far too small to read a tariff
  // line in: it names no size of its own.
  const bool bareText = qobject_cast<const QAbstractScrollArea*>(sub->widget()) != nullptr;
  QSize least = sub->minimumSizeHint().expandedTo(sub->minimumSize());
  if (bareText) least = least.expandedTo(QSize(kTextWindowMinWidth, kTextWindowMinHeight));
  // A window that names no size of its own keeps the size it has.
  const bool hinted = sub->widget() && !bareText && sub->widget()->sizeHint().isValid();
  // Never below the least size in either direction. A bare text window now 620 by 90 with a least
  // size of 260 by 160 asks for 620 by 160.
  const QSize wanted = (hinted ? sub->sizeHint() : sub->size()).expandedTo(least);
  return ChildSize{least.width(), least.height(), wanted.width(), wanted.height()};
}

}  // namespace

void TMainWindowView::TileChildren() {
  std::vector<ChildSize> sizes;
  // Fills sizes in the same order as the children, and the rectangles made from it follow that
  // order too: entry i of all three lists means the same window.
  std::vector<QMdiSubWindow*> children = NormalChildren(sizes);
  // Where the columns overlap, each shows the stripe left of the next.
  PlaceChildren(children, TileRects(AreaAboveIcons(), sizes));
}

void TMainWindowView::CascadeChildren() {
  std::vector<ChildSize> sizes;
  std::vector<QMdiSubWindow*> children = NormalChildren(sizes);
  // Each window steps down by its title bar, so every caption can be clicked.
  const int step = style()->pixelMetric(QStyle::PM_TitleBarHeight) + 4;
  PlaceChildren(children, CascadeRects(AreaAboveIcons(), sizes, step));
}

// Appends to sizes, so the caller passes an empty list; sizes[i] then belongs to the returned
// window i.
std::vector<QMdiSubWindow*> TMainWindowView::NormalChildren(std::vector<ChildSize>& sizes) {
  std::vector<QMdiSubWindow*> children = ArrangedChildren();
  for (QMdiSubWindow* sub : children) {
    // Restored before it is measured, since SizeOf may take the present size, which for a
    // maximised window would be the whole area.
    if (sub->isMaximized()) sub->showNormal();
    sizes.push_back(SizeOf(sub));
  }
  return children;
}

// Needs one rectangle for each window, in the same order; rects[i] is read without a check.
void TMainWindowView::PlaceChildren(const std::vector<QMdiSubWindow*>& children, const std::vector<Rect>& rects) {
  // Raised in order. The last is made active first: the MDI area keeps the active window above
  // those raised after it, which would bury the windows between.
  if (!children.empty()) mdi_->setActiveSubWindow(children.back());
  for (size_t i = 0; i < children.size(); ++i) {
    children[i]->setGeometry(rects[i].left, rects[i].top, rects[i].Width(), rects[i].Height());
    children[i]->raise();
  }
  ArrangeMinimized();
  panel_->raise();
  splash_->raise();
}

Rect TMainWindowView::AreaAboveIcons() const {
  Rect area = ClientRect();
  for (QMdiSubWindow* sub : mdi_->subWindowList())
    if (sub->isVisible() && sub->isMinimized()) {
      // Room is kept for one row of icons, by the height of the first one found. With an area 600
      // high and icons 30 high the bottom becomes 570; an area only 20 high still keeps a height
      // of 1 and never turns negative.
      area.bottom = std::max(area.top + 1, area.bottom - sub->height());
      break;
    }
  return area;
}

// Lays out the minimised windows around the control panel. It is called after whatever may move
// them or the panel: Apply, tiling and cascading, and a change of a window's state. The size of
// the first icon is used for all.
void TMainWindowView::ArrangeMinimized() {
  if (!mdi_) return;
  std::vector<QMdiSubWindow*> icons;
  for (QMdiSubWindow* sub : mdi_->subWindowList(QMdiArea::CreationOrder))
    if (sub->isVisible() && sub->isMinimized()) icons.push_back(sub);
  if (icons.empty()) return;
  const QSize icon = icons.front()->size();
  const PanelGeometry& g = engine_.Panel();
  // A hidden panel is passed as an empty rectangle, so the icons may take its place.
  const Rect panel = engine_.Control(MainControl::Panel).visible ? g.panel : Rect{};
  const std::vector<Rect> places =
      MinimizedIconPlaces(ClientRect(), panel, static_cast<int>(icons.size()), icon.width(), icon.height());
  for (size_t i = 0; i < icons.size(); ++i) {
    icons[i]->move(places[i].left, places[i].top);
    // An icon is never hidden behind a window; the panel and the splash stay above it.
    icons[i]->raise();
  }
  panel_->raise();
  splash_->raise();
}

// Shrinks and moves a window so that it lies within the area on the right and at the bottom.
// Minimised and maximised windows are left alone, their geometry being the business of the MDI
// area.
void TMainWindowView::FitInArea(QMdiSubWindow* sub) {
  if (!sub || !mdi_ || sub->isMinimized() || sub->isMaximized()) return;
  const QSize area = mdi_->viewport()->size();
  const QSize least = sub->minimumSizeHint().expandedTo(sub->minimumSize());
  QRect r = sub->geometry();
  // The least size is applied last and so wins over the area: a window that cannot shrink far
  // enough stays larger than the area and is moved to its left edge.
  r.setWidth(std::max(least.width(), std::min(r.width(), area.width())));
  r.setHeight(std::max(least.height(), std::min(r.height(), area.height())));
  // QRect::right() is the last pixel inside, left + width - 1, hence >=. In an area 800 wide, a
  // window of 400 at x 500 has right() 899 and moves to 400; one that ends exactly at the edge has
  // 799 and stays.
  if (r.right() >= area.width()) r.moveLeft(std::max(0, area.width() - r.width()));
  if (r.bottom() >= area.height()) r.moveTop(std::max(0, area.height() - r.height()));
  if (r != sub->geometry()) sub->setGeometry(r);
}

void TMainWindowView::WatchChild(QMdiSubWindow* sub) {
  connect(sub, &QMdiSubWindow::windowStateChanged, this, [this, sub](Qt::WindowStates, Qt::WindowStates now) {
    if (!mdi_) return;
    if (!(now & (Qt::WindowMinimized | Qt::WindowMaximized))) FitInArea(sub);
    // The MDI area places a minimised window itself once the state has changed.
    if (arrangePending_) return;
    // Several state changes before the event loop turns again lead to one arrangement. The zero
    // timer runs after the area's own placing, which would otherwise undo it.
    arrangePending_ = true;
    QTimer::singleShot(0, this, [this] {
      arrangePending_ = false;
      ArrangeMinimized();
    });
  });
}

void TMainWindowView::RunStatusChanged() {
  const RunStatus& s = engine_.Status();
  if (s.running) {
    runLine_->setText(Q(engine_.ProgressText()));
    progress_->setVisible(s.volumes > 0);
    // A range of 0 to 0 would turn the bar into Qt's moving busy indicator, so the upper end is at
    // least 1.
    progress_->setRange(0, std::max(1, s.volumes));
    progress_->setValue(std::clamp(s.number, 0, std::max(1, s.volumes)));
  } else {
    runLine_->setText(Q(s.line));
    progress_->hide();
  }
  // The status bar may be too narrow for the line; the tooltip shows it whole.
  runLine_->setToolTip(runLine_->text());
  // A run holds the thread until its next pause: the bar is drawn now, though not more than ten
  // times a second, so that a run over many small volumes is not slowed by its drawing.
  if (!s.running || !statusPainted_.isValid() || statusPainted_.elapsed() >= 100) {
    statusBar()->repaint();
    statusPainted_.start();
  }
}

Rect TMainWindowView::ClientRect() const { return Rect{0, 0, mdi_->width(), mdi_->height()}; }

// What the menu bar, the status bar and the like take from the height of the window; never
// negative.
int TMainWindowView::NonClientHeight() const { return std::max(0, height() - mdi_->height()); }

Rect TMainWindowView::ChildRect(ChildWindow which) const {
  QMdiSubWindow* sub = Frame(which);
  if (!sub) return Rect{};
  const QRect r = sub->geometry();
  // QRect names the last pixel inside, Rect the edge after it. A window at x 10 and 100 wide has
  // right() 109 and gives 110, so that Width() comes out as 100.
  return Rect{r.left(), r.top(), r.right() + 1, r.bottom() + 1};
}

void TMainWindowView::PlaceChild(ChildWindow which, const Rect& r) {
  if (QMdiSubWindow* sub = Frame(which)) sub->setGeometry(r.left, r.top, r.Width(), r.Height());
}

void TMainWindowView::SetSplashTimer(bool on) {
  if (on)
    timer_->start();
  else
    timer_->stop();
}

void TMainWindowView::HdrFormCreated(THdrForm& form) {
  hdrView_ = new THdrFormView(form);
  // The view only borrows the dialog. The destructor deletes the MDI children before printDialog_,
  // so the pointer stays good for as long as the view lives.
  hdrView_->SetFilePrintDialog(printDialog_.get());
  QMdiSubWindow* sub = AddChild(hdrView_);
  sub->resize(sub->sizeHint());
  sub->show();
  FitInArea(sub);
}

void TMainWindowView::FromDisplayCreated(TFromDisplay& display) {
  fromView_ = new TFromDisplayView(display);
  QMdiSubWindow* sub = AddChild(fromView_);
  sub->resize(sub->sizeHint());
  sub->show();
  FitInArea(sub);
}

void TMainWindowView::SheetDisplayCreated(TSheetDisplay& display) {
  sheetView_ = new TSheetDisplayView(display);
  QMdiSubWindow* sub = AddChild(sheetView_);
  sub->resize(sub->sizeHint());
  // Must come before showMinimized, as FitInArea leaves a minimised window untouched.
  FitInArea(sub);
  sub->showMinimized();
  connect(sub, &QMdiSubWindow::aboutToActivate, this, [this] {
    if (engine_.SheetDisplay()) engine_.SheetDisplay()->FormActivate();
  });
  // Connected after showMinimized, so the engine is not told of this first minimising as if the
  // user had done it.
  connect(sub, &QMdiSubWindow::windowStateChanged, this, [this](Qt::WindowStates, Qt::WindowStates now) {
    if (!engine_.SheetDisplay()) return;
    // The states are flags and may be set together: a window minimised from the maximised state
    // can carry both, so Minimized is tested first.
    engine_.SheetDisplay()->SetWindowShow(now & Qt::WindowMinimized   ? WindowShow::Minimized
                                          : now & Qt::WindowMaximized ? WindowShow::Maximized
                                                                      : WindowShow::Normal);
  });
}

void TMainWindowView::HdrInfoCreated(THdrInfo& info) {
  // There is one such window at a time; an earlier one goes before infoView_ is overwritten.
  HdrInfoReleased();
  infoView_ = new THdrInfoView(info);
  QMdiSubWindow* sub = AddChild(infoView_);
  sub->removeEventFilter(this);  // closing it is its Exit (THdrInfoView::closeEvent), not a minimise
  sub->setWindowFlags(sub->windowFlags() & ~(Qt::WindowMinMaxButtonsHint));
  sub->resize(sub->sizeHint());
  sub->show();
  FitInArea(sub);
}

void TMainWindowView::HdrInfoReleased() {
  if (!infoView_) return;
  infoView_->Detach();
  QWidget* frame = FrameOf(infoView_);
  // Cleared at once though the frame lives on until the event loop deletes it, so a second call in
  // between does nothing.
  infoView_ = nullptr;
  if (auto* sub = qobject_cast<QMdiSubWindow*>(frame)) {
    // Until it is deleted the frame could still send state changes, which are not wanted for a
    // window that is already given up.
    disconnect(sub, nullptr, this, nullptr);
    sub->removeEventFilter(this);
  }
  frame->hide();
  frame->deleteLater();  // Exit is pressed in it: it goes once its click has been handled
}

PrinterDesk* TMainWindowView::PrinterDialogs() {
  // Made at the first use and kept; the caller gets a pointer it must not delete.
  if (!printer_) printer_ = std::make_unique<QtPrinterDesk>(this);
  return printer_.get();
}

void TMainWindowView::ShowPrintImage() {
  THdrForm* form = engine_.HdrForm();
  auto image = std::make_unique<TPrintImage>(engine_);
  // Without a header form there is no store to give, and the image gets null.
  image->SetItsEngine(form ? form->Store() : nullptr);
  auto* view = new TPrintImageView(std::move(image));
  QMdiSubWindow* sub = AddChild(view);
  sub->removeEventFilter(this);  // each print image window goes when it is closed
  sub->setAttribute(Qt::WA_DeleteOnClose, true);
  sub->resize(sub->sizeHint());
  sub->show();
  FitInArea(sub);
}

void TMainWindowView::StoreSearchCreated(TFindInStore& window) {
  storeSearchView_ = new TFindInStoreView(window);
  QMdiSubWindow* sub = AddChild(storeSearchView_);
  // Only sized here; the window first appears through ShowStoreSearch, which also brings it back
  // when it has been closed or minimised.
  sub->resize(sub->sizeHint());
}

void TMainWindowView::ShowStoreSearch() {
  if (!storeSearchView_) return;
  QWidget* frame = FrameOf(storeSearchView_);
  ShowFrame(frame, WindowShow::Normal);
  ActivateFrame(frame);
}

void TMainWindowView::ShowChild(ChildWindow which, WindowShow show) {
  QMdiSubWindow* sub = Frame(which);
  if (sub) ShowFrame(sub, show);
}

void TMainWindowView::AddSheetsCreated(TAddSheets& window) {
  AddSheetsReleased();
  addView_ = new TAddSheetsView(window);
  QMdiSubWindow* sub = AddChild(addView_);
  sub->resize(480, 200);
  sub->show();
}

void TMainWindowView::AddSheetsChanged(TAddSheets& window) {
  // A notice about a window other than the one on show is ignored.
  if (addView_ && &addView_->Window() == &window) addView_->Apply();
}

void TMainWindowView::AddSheetsReleased() {
  // The frame has to be looked up before addView_ is cleared, because Frame finds it through that
  // pointer.
  QMdiSubWindow* sub = Frame(ChildWindow::AddSheets);
  addView_ = nullptr;
  if (!sub) return;
  disconnect(sub, nullptr, this, nullptr);
  sub->removeEventFilter(this);
  // Deletes the view along with its frame, immediately, unlike HdrInfoReleased. It must therefore
  // not be called from a handler of that view's own widgets.
  delete sub;
}

VerifyDialogView* TMainWindowView::VerifyDialog() { return verifyView_.get(); }

DocketQuestion* TMainWindowView::DocketDialog() { return docketView_.get(); }

void TMainWindowView::EnableChildren(bool on) {
  for (QMdiSubWindow* sub : mdi_->subWindowList()) sub->setEnabled(on);
}

void TMainWindowView::PostQuit() {
  // The flag is set and the prompter told at once, but quit() waits for the event loop, so the
  // handler that asked for the end can return first. quit() also has no effect before the loop
  // runs, which the zero timer covers.
  quitPosted_ = true;
  if (auto* qt = dynamic_cast<QtPrompter*>(&engine_.Context().prompter)) qt->RequestQuit();
  QTimer::singleShot(0, qApp, &QCoreApplication::quit);
}

TFilePrintDialogPort* TMainWindowView::FilePrintDialog() { return printDialog_.get(); }

bool TMainWindowView::Interactive() const {
  // The kind of prompter tells whether a user is there to answer. The methods that depend on it
  // return null or nullopt otherwise, so their callers must be ready for that.
  return dynamic_cast<QtPrompter*>(&engine_.Context().prompter) != nullptr;
}

// Opens a report window, of which any number may exist. It goes around AddChild on purpose: with
// no event filter and with delete on close, closing the window destroys it and does not minimise
// it. An empty print leaves out the Print command.
template <class Text>
void TMainWindowView::ShowTextChild(Text* text, QSize size, std::function<void()> print) {
  text->setMinimumSize(kTextWindowMinWidth, kTextWindowMinHeight);
  QMdiSubWindow* sub = mdi_->addSubWindow(text);
  if (print) AddPrintCommand(sub, text, std::move(print));
  sub->setAttribute(Qt::WA_DeleteOnClose, true);
  WatchChild(sub);
  // By the time destroyed is sent the object is no longer a QMdiSubWindow; the pointer serves only
  // as a value to look for in textWindows_ and must not be followed.
  connect(sub, &QObject::destroyed, this, [this, sub] { std::erase(textWindows_, sub); });
  textWindows_.push_back(sub);
  sub->resize(size);
  sub->show();
  panel_->raise();
  splash_->raise();
}

void TMainWindowView::ShowTextWindow(const std::string& caption, const std::vector<std::string>& lines) {
  auto* text = new QPlainTextEdit;
  text->setReadOnly(true);
  // Report lines are laid out in columns for a font of fixed width, so wrapping would break them.
  text->setLineWrapMode(QPlainTextEdit::NoWrap);
  QFont f = NamedFont("Courier New", 12);
  text->setFont(f);
  QStringList all;
  for (const std::string& line : lines) all << Q(line);
  text->setPlainText(all.join('\n'));
  text->setWindowTitle(Q(caption));
  // The caption and the lines are copied into the command, which may run long after the caller's
  // strings are gone.
  ShowTextChild(text, QSize(620, 360), [this, caption, lines] { engine_.PrintTextLines(caption, lines); });
}

void TMainWindowView::ShowRedline(const std::string& caption, const TRedline& redline,
                                  std::shared_ptr<const TRedlinePage> page) {
  auto* text = new QTextEdit;
  text->setReadOnly(true);
  text->setLineWrapMode(QTextEdit::NoWrap);
  text->setFont(NamedFont("Courier New", 12));
  QTextCursor cursor(text->document());
  QTextCharFormat kept;
  QTextCharFormat deleted;
  deleted.setForeground(QColor(Qt::red));
  deleted.setFontStrikeOut(true);
  QTextCharFormat added;
  added.setForeground(QColor(Qt::blue));
  added.setFontUnderline(true);
  bool first = true;
  for (const TRedlineLine& line : redline.Lines()) {
    // A new document already holds one empty block, which takes the first line; a block is added
    // only before the later ones.
    if (!first) cursor.insertBlock();
    first = false;
    int at = 0;
    // Each run at the column the engine places it in: blanks up to it, then the run.
    for (const TPlacedRun& p : TRedline::Place(line)) {
      // at is the column reached so far. After "abc" at column 5 it is 8, so a run at column 10
      // gets 2 blanks before it. They use the plain format, so gaps are neither struck out nor
      // underlined.
      if (p.column > at) cursor.insertText(QString(p.column - at, ' '), kept);
      const QTextCharFormat& format =
          p.run->kind == RedlineKind::Deleted ? deleted : p.run->kind == RedlineKind::Added ? added : kept;
      cursor.insertText(Q(p.run->text), format);
      at = p.column + static_cast<int>(p.run->text.size());
    }
  }
  // It opens on the sheet's first lines, not where the filling left the cursor.
  text->moveCursor(QTextCursor::Start);
  text->setWindowTitle(Q(caption));
  std::function<void()> print;
  // The command shares ownership of the page, so it lives as long as the window that can print it.
  // Without a page, print stays empty and no command is added. The redline itself is read only
  // during this call.
  if (page) print = [this, page] { engine_.PrintRedline(*page); };
  ShowTextChild(text, QSize(620, 420), std::move(print));
}

namespace {

// The update-date scan's date dialog on Qt.
class QtDatePicker : public TDatePickerPort {
 public:
  explicit QtDatePicker(QWidget* parent) : parent_(parent) {}
  std::optional<std::string> PickDate(const std::string& proposed) override {
    bool ok = false;
    const QString text = QInputDialog::getText(parent_, TDatePickerPort::kCaption, TDatePickerPort::kLabel,
                                               QLineEdit::Normal, Q(proposed), &ok);
    // Cancel gives no value, which the caller can tell from an empty text confirmed with OK.
    if (!ok) return std::nullopt;
    // toStdString() yields UTF-8, so the text is converted to Windows-1252 before it goes back to
    // the caller.
    return Utf8ToWin1252(text.toStdString());
  }

 private:
  QWidget* parent_;
};

}  // namespace

TDatePickerPort* TMainWindowView::DatePicker() {
  // Without a user there is no picker at all; otherwise one is made at the first call and reused.
  if (!Interactive()) return nullptr;
  if (!datePicker_) datePicker_ = std::make_unique<QtDatePicker>(this);
  return datePicker_.get();
}

// The modal report windows wait for a user; where questions go to a script they are left to the
// plain text window. The scanner is not modal and always has its window.
std::unique_ptr<TverifyW> TMainWindowView::MakeVerifyWindow(AppContext& ctx) {
  if (!Interactive()) return nullptr;
  return std::make_unique<TverifyWView>(ctx, this);
}

std::unique_ptr<TTimeScanner> TMainWindowView::MakeTimeScanner(AppContext& ctx, TDatePickerPort& picker) {
  auto scanner = std::make_unique<TTimeScannerView>(ctx, picker, mdi_);
  panel_->raise();
  splash_->raise();
  return scanner;
}

std::unique_ptr<TCopyErrorsHost> TMainWindowView::MakeCopyErrorsWindow(TCopyErrors& report) {
  if (!Interactive()) return nullptr;
  return std::make_unique<TCopyErrorsView>(report, this);
}

namespace {

// A selector dialog shown modally; its engine half keeps what OK or Cancel left.
template <class View, class Dialog>
bool ExecSelectorDialog(Dialog& dialog, QWidget* parent) {
  View view(dialog, parent);
  view.exec();
  // True whichever button closed the dialog: the result of exec() is not passed on, so the caller
  // reads the outcome from the dialog object.
  return true;
}

}  // namespace

// The selector dialogs are shown whoever answers the questions: their rules are the engine's,
// and their messages go to the prompter.
void TMainWindowView::ShowSelectorDisplay(const TSelectorDisplay& display) {
  auto* window = new TSelectorDisplayView(display, this);
  // Not modal: show() returns at once, so the window is made with new and outlives this call.
  window->show();
}

bool TMainWindowView::RunStatusDialog(TStatusDlg& dialog) { return ExecSelectorDialog<TStatusDlgView>(dialog, this); }

bool TMainWindowView::RunDatesDialog(TbyDatesDlg& dialog) { return ExecSelectorDialog<TbyDatesDlgView>(dialog, this); }

bool TMainWindowView::RunTypeDialog(TbyTypeDlg& dialog) { return ExecSelectorDialog<TbyTypeDlgView>(dialog, this); }

bool TMainWindowView::RunSheetNoDialog(TPickSheetno& dialog) { return ExecSelectorDialog<TPickSheetnoView>(dialog, this); }

std::optional<bool> TMainWindowView::RunToolbox(TToolboxDialog& dialog) {
  // Three answers are possible: no value when nobody can be asked, true for OK, false for any
  // other way out.
  if (!Interactive()) return std::nullopt;
  TToolboxDialogView view(dialog, this);
  return view.exec() == QDialog::Accepted;
}

std::optional<bool> TMainWindowView::AskDeleteKind() {
  if (!Interactive()) return std::nullopt;
  QMessageBox box(this);
  box.setWindowTitle(TDelVolume::kCaption);
  box.setText(TDelVolume::kText);
  QPushButton* entire = box.addButton(TDelVolume::kEntireVolumes, QMessageBox::YesRole);
  box.addButton(TDelVolume::kSelectedSheets, QMessageBox::NoRole);
  box.exec();
  // True means entire volumes. Any other way of closing the box, Escape included, gives false, the
  // same as the button for selected sheets.
  return box.clickedButton() == entire;
}

void TMainWindowView::ShowTarget(const TShowTarget& target) {
  TShowTargetView window(target, this);
  window.exec();
}

// ---- events ---------------------------------------------------------------------------------

bool TMainWindowView::eventFilter(QObject* watched, QEvent* event) {
  // The destructor clears mdi_ before it deletes the children; their last events pass through here
  // and must not reach the engine or the other members.
  if (!mdi_) return false;
  const QEvent::Type type = event->type();
  const bool mouse = type == QEvent::MouseButtonPress || type == QEvent::MouseButtonRelease ||
                     type == QEvent::MouseButtonDblClick || type == QEvent::MouseMove;
  if (watched == mdi_->viewport() && mouse) {
    const QPoint pos = static_cast<QMouseEvent*>(event)->pos();
    if (type == QEvent::MouseButtonPress) engine_.FormMouseDown(pos.x(), pos.y());
    if (type == QEvent::MouseButtonRelease) {
      // The engine gets the release before the click. Events on the background are passed on and
      // not consumed, so the MDI area still sees them through the last line of this method.
      engine_.FormMouseUp(pos.x(), pos.y());
      engine_.FormClick();
    }
    if (type == QEvent::MouseButtonDblClick) engine_.FormDblClick();
  } else if (watched == panel_ && mouse) {
    const QPoint pos = static_cast<QMouseEvent*>(event)->pos();
    if (type == QEvent::MouseButtonPress) {
      dragStart_ = pos;
      engine_.PanelGrabbed(dragStart_.x(), dragStart_.y());
      // Consumed, or the press would travel on to the MDI area behind the panel.
      return true;
    }
    // The panel stays while it is dragged; a frame follows the pointer and the drop moves it.
    if (type == QEvent::MouseMove && engine_.PanelDragging()) {
      // The position is relative to the panel, while the engine works in the coordinates of the
      // MDI area. With the panel at 4, 500 a pointer at 10, 20 becomes 14, 520.
      const QPoint p = panel_->mapTo(mdi_, pos);
      engine_.FormDragOver(p.x(), p.y());
      return true;
    }
    if (type == QEvent::MouseButtonRelease && engine_.PanelDragging()) {
      const QPoint p = panel_->mapTo(mdi_, pos);
      // Qt keeps sending the mouse to the panel while the button is held, even outside the window,
      // so a release may lie beyond the area; that ends the drag without a move.
      if (mdi_->rect().contains(p))
        engine_.PanelDropped(p.x(), p.y());
      else
        engine_.PanelDragCancelled();
      return true;
    }
  } else if (watched == splash_) {
    if (type == QEvent::MouseButtonPress) engine_.SplashClick();
  } else if (watched == contact_) {
    if (type == QEvent::MouseButtonRelease) engine_.ContactPanelClick();
  } else if (watched == widgets_[At(MainControl::Picture1)] || watched == widgets_[At(MainControl::Picture2)]) {
    // The seasonal pictures: a click on the first shows the second, on the second hides it, a
    // double click hides both.
    if (type == QEvent::MouseButtonDblClick) {
      // Qt sends the press of the first click before the double click, so the second picture may
      // already have been switched on; both flags are cleared here.
      engine_.MutableControl(MainControl::Picture1).visible = false;
      engine_.MutableControl(MainControl::Picture2).visible = false;
      Apply();
      return true;
    }
    if (type == QEvent::MouseButtonPress) {
      engine_.MutableControl(MainControl::Picture2).visible = watched == widgets_[At(MainControl::Picture1)];
      Apply();
      // Consumed, so that a press on a picture does not pass on to the splash and count as
      // SplashClick.
      return true;
    }
  } else if (auto* sub = qobject_cast<QMdiSubWindow*>(watched); sub && type == QEvent::Close) {
    // The windows live for the whole run: closing one minimises it.
    if (!engine_.Quitting()) {
      // Ignoring the event tells Qt that the window did not close, and returning true keeps the
      // subwindow's own close handling from running. Once the engine is quitting, the close goes
      // through.
      event->ignore();
      sub->showMinimized();
      return true;
    }
  }
  return QMainWindow::eventFilter(watched, event);
}

void TMainWindowView::keyPressEvent(QKeyEvent* event) {
  // Sees only keys that the focused widget has not used up. The engine hears of them first, then
  // Qt handles them as usual.
  engine_.KeyPressed();
  QMainWindow::keyPressEvent(event);
}

void TMainWindowView::resizeEvent(QResizeEvent* event) {
  QMainWindow::resizeEvent(event);
  // The engine reacts to the new size first, then Apply places the widgets by its geometry, and
  // the child windows are fitted last.
  engine_.FormResize();
  Apply();
  // A smaller main window keeps its windows inside it.
  if (mdi_)
    for (QMdiSubWindow* sub : mdi_->subWindowList()) FitInArea(sub);
}

void TMainWindowView::closeEvent(QCloseEvent* event) {
  // The title bar's close button thus takes the same path as the Quit command. The test keeps a
  // close that comes during quitting from starting it a second time.
  if (!engine_.Quitting()) engine_.QuitApplication();
  event->accept();
}

}  // namespace korva
