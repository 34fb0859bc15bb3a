/*
 * Builds the window of the sheet text viewer and keeps it in step with the engine object display_.
 * Clicks go to the engine, which changes its state and calls Changed; Apply then copies that state
 * into the widgets, lays them out and sizes the text box. Apply can run at any time after
 * construction, since it reads the full state and leaves the text and the find list alone when
 * they already match. The engine must outlive the view, whose destructor still calls it.
 */
#include "presentation/BrowserView.h"

#include <QLabel>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>

#include "gui/FontChoice.h"
#include "gui/QtCanvas.h"
#include "gui/ViewSupport.h"
#include "platform/CodePage.h"

namespace korva {

namespace {
QString Q(const std::string& s) { return QtCanvas::ToQString(s); }
constexpr int kRowHeight = 30;  // a row of buttons and labels
constexpr int kMinWidth = 300, kMinHeight = 200;
}  // namespace

TSheetDisplayView::TSheetDisplayView(TSheetDisplay& display, QWidget* parent) : QWidget(parent), display_(display) {
  setWindowTitle(Q(TSheetDisplay::kCaption));
  // Child widgets inherit the bold font; the text box and the find list are given their own
  // fixed-pitch font below.
  QFont bold = font();
  bold.setBold(true);
  setFont(bold);

  // Only the width and height given here last: LayOutTopRow moves the visible buttons to new
  // positions.
  auto button = [this](const char* text, const char* hint, int x, int w) {
    auto* b = new QPushButton(text, this);
    b->setToolTip(hint);
    b->setGeometry(x, 4, w, 26);
    return b;
  };
  exitBtn_ = button("Exit", "Close this window", 4, 70);
  exitBtn_->setStyleSheet("color: red");
  stopBtn_ = button("Stop search", "Stop search at this sheet.", 78, 90);
  upBtn_ = button("Up", "Go to previous sheet", 172, 44);
  downBtn_ = button("Down", "Go to next sheet", 220, 50);
  fontsBtn_ = button(" Font", "Change the display font or its size", 274, 50);
  printBtn_ = button("Print", "Print this one sheet", 328, 50);
  imageBtn_ = button("Image", "Show what the printed sheet will look like", 382, 54);
  infoBtn_ = button("Info", "", 440, 44);
  compareBtn_ = button("Compare", TSheetDisplay::kCompareCaption, 712, 64);
  // Exit is the cancel button: Esc minimises the viewer.
  exitBtn_->setShortcut(Qt::Key_Escape);
  // Without a printer desk the click does nothing.
  connect(printBtn_, &QPushButton::clicked, this, [this] {
    if (PrinterDesk* printer = display_.Shell().PrinterDialogs()) display_.PrintBtnClick(*printer);
  });
  connect(imageBtn_, &QPushButton::clicked, this, [this] { display_.Preview(); });
  connect(infoBtn_, &QPushButton::clicked, this, [this] { display_.infobtnClick(); });
  status_ = new QLabel(this);
  status_->setToolTip("Status of this sheet");
  status_->setAutoFillBackground(true);
  status_->setStyleSheet("background: yellow");
  status_->setGeometry(490, 4, 80, 20);
  orientation_ = new QLabel(this);
  orientation_->setStyleSheet("background: silver");
  orientation_->setGeometry(574, 4, 74, 20);
  cpi_ = new QLabel(this);
  cpi_->setGeometry(652, 4, 56, 20);
  // The printer page's size in printer pixels, shown in guru mode after a print.
  printWidth_ = new QLabel(this);
  printWidth_->setObjectName("printwidth");
  printWidth_->setGeometry(712, 4, 48, 20);
  printWidth_->hide();
  printHeight_ = new QLabel(this);
  printHeight_->setObjectName("PrintHeight");
  printHeight_->setGeometry(762, 4, 48, 20);
  printHeight_->hide();

  connect(exitBtn_, &QPushButton::clicked, this, [this] { display_.ExitBtnClick(); });
  connect(stopBtn_, &QPushButton::clicked, this, [this] { display_.StopBtnClick(); });
  connect(upBtn_, &QPushButton::clicked, this, [this] { display_.UpBtnClick(); });
  connect(downBtn_, &QPushButton::clicked, this, [this] { display_.DownBtnClick(); });
  connect(compareBtn_, &QPushButton::clicked, this, [this] { display_.CompareClick(); });
  connect(fontsBtn_, &QPushButton::clicked, this, [this] { FontsBtnClick(); });

  scroller_ = new QScrollArea(this);
  // The scroll area must not resize the text box: Apply gives the box its full size, and the area
  // scrolls over it.
  scroller_->setWidgetResizable(false);
  // Made without a parent, as setWidget below hands it to the scroll area, which then owns it.
  textBox_ = new QPlainTextEdit;
  textBox_->setReadOnly(true);
  textBox_->setLineWrapMode(QPlainTextEdit::NoWrap);
  // The box is as large as its text, so its own scroll bars stay off and only those of the scroll
  // area move it.
  textBox_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  textBox_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  textBox_->setToolTip("Right-click mouse for copy menu");
  QFont courier = NamedFont("Courier New", 11);
  textBox_->setFont(courier);
  scroller_->setWidget(textBox_);
  findBox_ = new QListWidget(this);
  findBox_->setFont(courier);
  // Several rows can match, and this mode lets them be selected together.
  findBox_->setSelectionMode(QAbstractItemView::MultiSelection);
  findBox_->hide();

  copyMenu_ = new QMenu(this);
  connect(copyMenu_->addAction("Copy selected text"), &QAction::triggered, this, [this] {
    // Both widgets share this menu; the flag says which one it was opened on. The rows are joined
    // with CR LF between them and none after the last.
    if (findMenuOpen_) {
      QStringList lines;
      for (int i = 0; i < findBox_->count(); ++i)
        if (findBox_->item(i)->isSelected()) lines << findBox_->item(i)->text();
      display_.CopySelectedText(Utf8ToWin1252(lines.join("\r\n").toStdString()));
      return;
    }
    // Qt marks the line breaks inside selectedText with U+2029, so each is turned into CR LF
    // before the text goes to Windows-1252.
    display_.CopySelectedText(Utf8ToWin1252(textBox_->textCursor().selectedText().replace(QChar(0x2029), "\r\n").toStdString()));
  });
  connect(copyMenu_->addAction("Copy Tariff Volume Name"), &QAction::triggered, this, [this] { display_.CopyVolumeNameClick(); });
  connect(copyMenu_->addAction("Copy Sheet Name"), &QAction::triggered, this, [this] { display_.CopySheetNameClick(); });
  connect(copyMenu_->addAction("Copy all text"), &QAction::triggered, this, [this] { display_.SelectAllClick(); });
  connect(copyMenu_->addAction("Copy entire sheet"), &QAction::triggered, this, [this] { display_.CopyallClick(); });
  copyMenu_->addSeparator();
  connect(copyMenu_->addAction(TSheetDisplay::kCompareCaption), &QAction::triggered, this,
          [this] { display_.CompareClick(); });
  textBox_->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(textBox_, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& p) { copyMenu_->exec(textBox_->mapToGlobal(p)); });
  // The find list has the same copy menu; its selected text is its selected (matching) lines.
  findBox_->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(findBox_, &QWidget::customContextMenuRequested, this, [this](const QPoint& p) {
    // exec returns only once the menu has closed, so the flag is still set while the chosen item's
    // handler runs.
    findMenuOpen_ = true;
    copyMenu_->exec(findBox_->mapToGlobal(p));
    findMenuOpen_ = false;
  });

  setMinimumSize(kMinWidth, kMinHeight);
  resize(720, 520);
  // Comes after the widgets are made, because from here on the engine may call Changed, and Apply
  // touches nearly all of them. The Apply below picks up state the engine held before the view
  // existed.
  display_.SetHost(this);
  Apply();
}

// The engine lives on after the window, so it must not keep a pointer to it; null gives it back
// its do-nothing host.
TSheetDisplayView::~TSheetDisplayView() { display_.SetHost(nullptr); }

void TSheetDisplayView::FontsBtnClick() {
  // The dialog starts on the box's font; the box takes the dialog's font whatever the answer
  // (cancelled, or OK without a change: the font it has), unless the engine refuses it as no
  // font to show text in.
  const QFont current = textBox_->font();
  const std::optional<QFont> chosen = ChooseQFont(this, current);
  if (!chosen) return;
  const QFont& f = *chosen;
  // A font set in points has no pixel size, so it is converted at 96 dots to the inch and rounded
  // by the added 36: 10 points give 996 / 72 = 13 pixels, 8 points give 804 / 72 = 11.
  const int pixels = f.pixelSize() > 0 ? f.pixelSize() : (f.pointSize() * 96 + 36) / 72;
  // The engine decides first; the box takes the font only if it was accepted, so the two stay on
  // the same font.
  if (display_.FontsBtnClick(Utf8ToWin1252(EngineFamily(f.family()).toStdString()), pixels)) textBox_->setFont(f);
}

void TSheetDisplayView::Changed() {
  // A Changed that arrives while Apply is at work is dropped, so a widget update that reaches the
  // engine cannot start Apply again through here.
  if (applying_) return;
  Apply();
}

void TSheetDisplayView::Apply() {
  applying_ = true;
  setWindowTitle(display_.Caption().empty() ? Q(TSheetDisplay::kCaption) : Q(display_.Caption()));
  QString text;
  for (size_t i = 0; i < display_.Lines().size(); ++i) {
    // The break goes between lines and not after the last, so block numbers in the box equal
    // indexes into Lines().
    if (i) text += '\n';
    text += Q(display_.Lines()[i]);
  }
  // Setting the text resets the cursor and the selection, so it is done only when the text
  // differs.
  if (textBox_->toPlainText() != text) textBox_->setPlainText(text);
  status_->setText(Q(display_.StatusText()));
  cpi_->setText(Q(display_.CpiText()));
  orientation_->setText(Q(display_.OrientationText()));
  upBtn_->setEnabled(display_.UpEnabled());
  downBtn_->setEnabled(display_.DownEnabled());
  exitBtn_->setText(Q(display_.ExitCaption()));
  exitBtn_->setShortcut(Qt::Key_Escape);  // a caption change drops the shortcut
  printWidth_->setText(Q(display_.PrintWidthText()));
  printHeight_->setText(Q(display_.PrintHeightText()));
  printWidth_->setVisible(!display_.PrintWidthText().empty());
  printHeight_->setVisible(!display_.PrintHeightText().empty());
  stopBtn_->setVisible(display_.StopBtnVisible());
  // The find list: the lines of the sheet found, every matching line selected, the first of
  // them at the top.
  QStringList found;
  for (const std::string& line : display_.FindLines()) found << Q(line);
  // The rows now in the list are gathered for comparison, since refilling it would lose the
  // selection and the scroll position on every update.
  QStringList shown;
  for (int i = 0; i < findBox_->count(); ++i) shown << findBox_->item(i)->text();
  if (found != shown) {
    findBox_->clear();
    findBox_->addItems(found);
    for (int i : display_.FindSelected())
      if (i >= 0 && i < findBox_->count()) findBox_->item(i)->setSelected(true);
    if (display_.FindTop() >= 0 && display_.FindTop() < findBox_->count())
      findBox_->scrollToItem(findBox_->item(display_.FindTop()), QAbstractItemView::PositionAtTop);
  }
  findBox_->setVisible(display_.FindBoxVisible());
  // The find list covers the same rectangle as the scroll area, so it has to be raised to be seen.
  if (display_.FindBoxVisible()) findBox_->raise();
  textBox_->setVisible(display_.TextBoxVisible());
  // Comes after the visibility changes, which decide how many button rows there are, and before
  // the viewport is measured below.
  Relayout();

  // The box is as wide as its longest line and 17 pixels a line high; the scroll box scrolls it.
  const QSize view = scroller_->viewport()->size();
  // A narrow sheet still fills the view: a box width of 440 in a viewport of 700 gives 698, while
  // a width of 880 stays 880 and scrolls.
  const int w = std::max(display_.TextBoxWidth(), view.width() - 2);
  const int h = std::max(display_.TextBoxHeight() + 8, view.height() - 2);
  textBox_->setFixedSize(w, h);
  // A line asked for by "Find in store": selected and scrolled into view.
  if (display_.MarkedLine() >= 0 && display_.MarkedLine() != markedShown_) {
    // The cursor starts at the beginning of the line and moves to its end with the anchor kept,
    // which selects the whole line.
    QTextCursor cursor(textBox_->document()->findBlockByNumber(display_.MarkedLine()));
    cursor.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
    textBox_->setTextCursor(cursor);
    const int y = display_.MarkedLine() * TSheetDisplay::kLineHeight;
    scroller_->verticalScrollBar()->setValue(std::max(0, y - scroller_->viewport()->height() / 2));
  }
  // Remembering the line keeps later updates from scrolling back to it after the user has moved
  // on. A mark of -1 is stored too, so the same line can be shown again after it.
  markedShown_ = display_.MarkedLine();
  applying_ = false;
}

void TSheetDisplayView::ShowWindow(WindowShow show) {
  QWidget* frame = FrameOf(this);
  ShowFrame(frame, show);
  // A minimised window is not activated, which would bring it to the front.
  if (show != WindowShow::Minimized) ActivateFrame(frame);
}

QSize TSheetDisplayView::sizeHint() const { return QSize(720, 520); }

QSize TSheetDisplayView::minimumSizeHint() const { return QSize(kMinWidth, kMinHeight); }

// Returns the height at which the text starts. In a window 300 wide with the stop button hidden,
// Exit to Print fill the first row up to 284; Image would end at 342, past 296, and starts the
// second row at y 34.
int TSheetDisplayView::LayOutTopRow() {
  // The buttons and labels flow in rows as wide as the window; the text starts under them.
  int x = 4, y = 4;
  for (QWidget* w : std::initializer_list<QWidget*>{exitBtn_, stopBtn_, upBtn_, downBtn_, fontsBtn_, printBtn_,
                                                    imageBtn_, infoBtn_, compareBtn_, status_, orientation_, cpi_,
                                                    printWidth_, printHeight_}) {
    // isHidden is true only for widgets hidden explicitly, so the layout also works before the
    // window is first shown, when isVisible would be false for all of them.
    if (w->isHidden()) continue;
    const int wide = w->width();
    // The test on x lets the first widget of a row stay there even if it is wider than the window.
    if (x > 4 && x + wide > width() - 4) {
      x = 4;
      y += kRowHeight;
    }
    w->move(x, y);
    x += wide + 4;
  }
  return y + kRowHeight;
}

void TSheetDisplayView::Relayout() {
  const int top = LayOutTopRow();
  // The lower bound of 0 keeps a very small window from producing a negative size.
  scroller_->setGeometry(2, top, std::max(0, width() - 4), std::max(0, height() - top - 2));
  findBox_->setGeometry(2, top, std::max(0, width() - 4), std::max(0, height() - top - 2));
}

void TSheetDisplayView::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  Relayout();
  display_.FormResize(width(), height());
  // Called directly, because FormResize sends no Changed when there is no sheet, and the text box
  // must still be fitted to the new viewport.
  Apply();
}

}  // namespace korva
