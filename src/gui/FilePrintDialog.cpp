/*
 * Lets the user pick an output directory and two print-to-file options, and returns them as one
 * result. Clicks in the tree and choices in the drive box both end in ShowDirectory, which sets
 * shown_, the label and the tree's current row together. ShowModal runs Prepare, then exec, then
 * Result. shown_ outlives a run, so a dialog object used again can start where it was left.
 */
#include "gui/FilePrintDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileSystemModel>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeView>
#include <QVBoxLayout>

#include "gui/QtCanvas.h"
#include "platform/CodePage.h"
#include "platform/DosFs.h"

namespace korva {

TFilePrintDialog::TFilePrintDialog(DosFs& fs, QWidget* parent) : QDialog(parent), fs_(fs) {
  setWindowTitle("Dialog");
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(new QLabel("Outputting text to:", this));
  printFileName_ = new QLabel(this);
  layout->addWidget(printFileName_);

  outDrive_ = new QComboBox(this);
  outDrive_->addItem("/", QString("/"));
  for (const auto& [letter, root] : fs_.Drives().Entries())
    outDrive_->addItem(QString("%1:").arg(QChar(letter)), QString::fromStdString(root));
  layout->addWidget(outDrive_);

  model_ = new QFileSystemModel(this);
  model_->setFilter(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Drives);
  model_->setRootPath("/");
  outDirectory_ = new QTreeView(this);
  outDirectory_->setModel(model_);
  // Column 0, the name, stays visible; the file model's other columns are hidden.
  for (int c = 1; c < model_->columnCount(); ++c) outDirectory_->hideColumn(c);
  outDirectory_->header()->hide();
  outDirectory_->setMinimumSize(320, 220);
  layout->addWidget(outDirectory_);
  connect(outDirectory_, &QTreeView::clicked, this, [this](const QModelIndex& i) {
    ShowDirectory(Utf8ToWin1252(model_->filePath(i).toStdString()));
  });
  // activated comes only from a choice by the user, not from code. The item's data carries the
  // drive's root path, since the visible text is just the letter and a colon.
  connect(outDrive_, QOverload<int>::of(&QComboBox::activated), this,
          [this](int i) { ShowDirectory(Utf8ToWin1252(outDrive_->itemData(i).toString().toStdString())); });

  noSheetBox_ = new QGroupBox("No Sheets Selected", this);
  allSheetsBox_ = new QCheckBox("Print-to-file all sheets", noSheetBox_);
  (new QVBoxLayout(noSheetBox_))->addWidget(allSheetsBox_);
  layout->addWidget(noSheetBox_);
  noVolsBox_ = new QGroupBox("Fewer than two Volumes Selected", this);
  allVolsBox_ = new QCheckBox("Print-to-file all volumes", noVolsBox_);
  (new QVBoxLayout(noVolsBox_))->addWidget(allVolsBox_);
  layout->addWidget(noVolsBox_);

  auto* buttons = new QHBoxLayout;
  auto* ok = new QPushButton("Go", this);
  auto* cancel = new QPushButton("Cancel", this);
  ok->setDefault(true);
  buttons->addWidget(ok);
  buttons->addWidget(cancel);
  layout->addLayout(buttons);
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TFilePrintDialog::ShowDirectory(const std::string& dir) {
  shown_ = fs_.Canonical(dir);
  printFileName_->setText(QtCanvas::ToQString(shown_));
  // If the path does not resolve, or the model has no index for it, shown_ and the label still
  // change while the tree keeps its old row. Setting the current index does not emit clicked, so
  // this does not call itself again.
  if (std::optional<std::string> native = fs_.Resolve(shown_)) {
    const QModelIndex i = model_->index(QString::fromStdString(*native));
    if (i.isValid()) {
      outDirectory_->setCurrentIndex(i);
      outDirectory_->scrollTo(i);
    }
  }
}

void TFilePrintDialog::Prepare(const TFilePrintDialogSetup& setup) {
  // A given start directory wins; otherwise the directory from the last run stays, and
  // DirectoryOf(0) serves only when nothing has been shown yet.
  if (!setup.startDirectory.empty())
    ShowDirectory(setup.startDirectory);
  else if (shown_.empty())
    ShowDirectory(fs_.DirectoryOf(0));
  noSheetBox_->setVisible(setup.noSheetsBoxVisible);
  // The tick is set even when its box is hidden, and Result reads it either way: a hidden box with
  // allSheetsTicked true gives allSheets true.
  allSheetsBox_->setChecked(setup.allSheetsTicked);
  noVolsBox_->setVisible(setup.noVolsBoxVisible);
  allVolsBox_->setChecked(setup.allVolsTicked);
}

TFilePrintDialogResult TFilePrintDialog::Result(bool ok) const {
  TFilePrintDialogResult r;
  r.ok = ok;
  // Filled in after Cancel as well, so only ok tells whether the user agreed to it.
  r.directory = shown_;
  r.allSheets = allSheetsBox_->isChecked();
  r.allVols = allVolsBox_->isChecked();
  return r;
}

TFilePrintDialogResult TFilePrintDialog::ShowModal(const TFilePrintDialogSetup& setup) {
  Prepare(setup);
  return Result(exec() == QDialog::Accepted);
}

}  // namespace korva
