/*
 * Builds the notes dialog and ties its buttons to the engine half. The memo is filled from the
 * engine's lines once, in the constructor; after that the edited text lives only in the widget
 * until TakeMemo copies it back. OK and Copy do so before calling their handler, while Cancel
 * leaves the engine's lines as they were.
 */
#include "editing/AnnoteView.h"

#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "gui/QtCanvas.h"
#include "platform/CodePage.h"

namespace korva {

TNoteDialogView::TNoteDialogView(TNoteDialog& dialog, QWidget* parent) : QDialog(parent), dialog_(dialog) {
  setObjectName("NoteDialog");
  setWindowTitle(TNoteDialog::kCaption);
  resize(480, 360);
  auto* layout = new QVBoxLayout(this);
  notePad_ = new QPlainTextEdit(this);
  notePad_->setObjectName("NotePad");
  notePad_->setToolTip(TNoteDialog::kMemoHint);
  QFont font("Courier New");
  font.setPixelSize(12);
  notePad_->setFont(font);
  QStringList lines;
  for (const std::string& line : dialog_.Lines()) lines << QtCanvas::ToQString(line);
  notePad_->setPlainText(lines.join('\n'));
  layout->addWidget(notePad_);
  auto* row = new QHBoxLayout;
  ok_ = new QPushButton("OK", this);
  ok_->setObjectName("OKBtn");
  ok_->setToolTip(TNoteDialog::kOKHint);
  cancel_ = new QPushButton("Cancel", this);
  cancel_->setObjectName("CancelBtn");
  cancel_->setToolTip(TNoteDialog::kCancelHint);
  clip_ = new QPushButton("Copy", this);
  clip_->setObjectName("ClipBtn");
  clip_->setToolTip(TNoteDialog::kCopyHint);
  clip_->setDefault(true);
  row->addStretch();
  row->addWidget(ok_);
  row->addWidget(cancel_);
  row->addWidget(clip_);
  layout->addLayout(row);
  connect(ok_, &QPushButton::clicked, this, [this] {
    TakeMemo();
    dialog_.OKBtnClick();
    // The handler's answer is not looked at: the dialog closes as accepted even when the file
    // dialog was cancelled.
    accept();
  });
  connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
  connect(clip_, &QPushButton::clicked, this, [this] {
    TakeMemo();
    // Only marks the text in the memo; what is copied comes from the lines just taken.
    notePad_->selectAll();
    dialog_.ClipBtnClick();
    accept();
  });
}

void TNoteDialogView::TakeMemo() {
  std::vector<std::string> lines;
  // split keeps empty parts, so blank lines survive: "a\n\nb" gives three lines, and an empty memo
  // gives one empty line.
  for (const QString& line : notePad_->toPlainText().split('\n')) lines.push_back(Utf8ToWin1252(line.toStdString()));
  dialog_.SetLines(std::move(lines));
}

}  // namespace korva
