#include "copy/EdoppelsView.h"

#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextCursor>

#include "gui/FontChoice.h"
#include "gui/QtCanvas.h"
#include "platform/CodePage.h"

namespace korva {

namespace {
QString Q(const std::string& s) { return QtCanvas::ToQString(s); }
constexpr int kButtonWidth = 75, kButtonHeight = 25, kGap = 8;
constexpr int kMemoTop = kGap + kButtonHeight + kGap;
}  // namespace

TCopyErrorsView::TCopyErrorsView(TCopyErrors& report, QWidget* parent) : QDialog(parent), report_(report) {
  setObjectName("CopyErrors");
  setWindowTitle(Q(TCopyErrors::kCaption));

  ok_ = new QPushButton("OK", this);
  cancel_ = new QPushButton("Cancel", this);
  copy_ = new QPushButton(Q(TCopyErrors::kCopyCaption), this);
  copy_->setToolTip(Q(TCopyErrors::kCopyHint));
  int x = kGap;
  for (QPushButton* b : {ok_, cancel_, copy_}) {
    b->setGeometry(x, kGap, kButtonWidth, kButtonHeight);
    b->setAutoDefault(false);
    x += kButtonWidth + kGap;
  }
  ok_->setDefault(true);

  memo_ = new QPlainTextEdit(this);
  memo_->setReadOnly(true);
  memo_->setLineWrapMode(QPlainTextEdit::NoWrap);
  QFont font = NamedFont("Courier New", 13);
  memo_->setFont(font);

  connect(ok_, &QPushButton::clicked, this, [this] { report_.OKBtnClick(); });
  connect(cancel_, &QPushButton::clicked, this, [this] { report_.CancelBtnClick(); });
  connect(copy_, &QPushButton::clicked, this, [this] {
    // Nothing selected: all of the memo is selected, and the whole report is copied (every
    // line ended by CR LF).
    if (!memo_->textCursor().hasSelection()) {
      memo_->selectAll();
      report_.CopyBtnClick();
      return;
    }
    report_.CopyBtnClick(SelectedText());
  });

  resize(620, 400);
  report_.SetHost(this);
  Apply();
}

TCopyErrorsView::~TCopyErrorsView() { report_.SetHost(nullptr); }

void TCopyErrorsView::Changed() {
  // The report grows line by line during a Copy run while the window is hidden: the memo is
  // filled when it shows.
  stale_ = true;
  if (isVisible()) Apply();
}

void TCopyErrorsView::Apply() {
  if (!stale_) return;
  stale_ = false;
  QStringList lines;
  for (const std::string& line : report_.Lines()) lines << Q(line);
  memo_->setPlainText(lines.join('\n'));
}

void TCopyErrorsView::ShowModal() {
  Apply();
  exec();
}

void TCopyErrorsView::Close() { done(QDialog::Accepted); }

std::string TCopyErrorsView::SelectedText() const {
  // A selection across lines holds paragraph separators where the lines end.
  QString text = memo_->textCursor().selectedText();
  text.replace(QChar(QChar::ParagraphSeparator), QStringLiteral("\r\n"));
  return Utf8ToWin1252(text.toStdString());
}

void TCopyErrorsView::resizeEvent(QResizeEvent* event) {
  QDialog::resizeEvent(event);
  const Rect r = TCopyErrors::DupErrorsRect(width(), height(), 0, kMemoTop);
  memo_->setGeometry(r.left, r.top, r.Width(), r.Height());
}

}  // namespace korva
