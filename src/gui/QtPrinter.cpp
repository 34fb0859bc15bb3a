/*
 * Runs the desktop's printing on one QPrinter: the setup and print dialogs write their choices
 * into printer_, and the document calls then draw on it through painter_ and the current page's
 * canvas. BeginDoc must come before NewPage and ChangeOrientation, and EndDoc closes the document.
 * The fonts dialog leaves the printer alone and only changes the caller's font name.
 */
#include "gui/QtPrinter.h"

#include <QComboBox>
#include <QDialog>
#include <QFontDatabase>
#include <QLabel>
#include <QListWidget>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrinterInfo>
#include <QPushButton>
#include <QStandardPaths>
#include <QVBoxLayout>

#include "gui/QtCanvas.h"
#include "gui/ViewSupport.h"
#include "platform/CodePage.h"
#include "platform/Errors.h"

namespace korva {

namespace {
constexpr int kPrintError = 102;  // the I/O error code of a print that cannot begin
}  // namespace

QtPrinterDesk::QtPrinterDesk(QWidget* parent) : parent_(parent) {
  // No printer on this machine: the print goes to a PDF file, which the print dialog offers.
  if (QPrinterInfo::availablePrinterNames().isEmpty()) {
    printer_.setOutputFormat(QPrinter::PdfFormat);
    const QString dir = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    printer_.setOutputFileName((dir.isEmpty() ? QString(".") : dir) + "/tariff sheets.pdf");
  }
}

QtPrinterDesk::~QtPrinterDesk() {
  // The painter must end while printer_ still exists, also when a print stopped before EndDoc.
  if (painter_.isActive()) painter_.end();
}

void QtPrinterDesk::ShowPrinterSetup() {
  // The dialog stores an accepted layout in printer_ itself, so the result of exec is not needed.
  QPageSetupDialog dialog(&printer_, parent_);
  dialog.exec();
}

bool QtPrinterDesk::ShowPrinterFonts(std::string& fontName) {
  ShowPrinterSetup();  // the printer fonts dialog opens on the printer setup
  return RunPrinterFonts(parent_, fontName);
}

std::optional<bool> QtPrinterDesk::ShowPrintDialog(bool selectionOffered) {
  QPrintDialog dialog(&printer_, parent_);
  if (selectionOffered) {
    dialog.setOption(QAbstractPrintDialog::PrintSelection, true);
    dialog.setPrintRange(QAbstractPrintDialog::Selection);
  }
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  // No value means cancelled and true means all pages; another choice, such as the selection or a
  // page range, gives false.
  return dialog.printRange() == QAbstractPrintDialog::AllPages;
}

bool QtPrinterDesk::Landscape() const { return printer_.pageLayout().orientation() == QPageLayout::Landscape; }

void QtPrinterDesk::SetLandscape(bool on) {
  printer_.setPageOrientation(on ? QPageLayout::Landscape : QPageLayout::Portrait);
}

Canvas& QtPrinterDesk::BeginDoc() {
  if (!painter_.begin(&printer_)) throw EInOutError(kPrintError, "The printer cannot begin a document");
  return MakeCanvas();
}

void QtPrinterDesk::NewPage() {
  if (!printer_.newPage()) throw EInOutError(kPrintError, "The printer cannot start a new page");
}

void QtPrinterDesk::EndDoc() {
  if (painter_.isActive()) painter_.end();
}

Canvas& QtPrinterDesk::ChangeOrientation(bool landscape) {
  // A paper printer is left to the base class. For a PDF the document stays open, and the layout
  // is changed first because the new page takes it when it starts.
  if (!PrintsToPdf()) return TPrinterPort::ChangeOrientation(landscape);
  SetLandscape(landscape);
  NewPage();
  return MakeCanvas();
}

int QtPrinterDesk::PageWidth() const { return printer_.width(); }
int QtPrinterDesk::PageHeight() const { return printer_.height(); }

Canvas& QtPrinterDesk::MakeCanvas() {
  // The former canvas is destroyed here, so a reference to it from an earlier call is no longer
  // valid.
  canvas_ = QtCanvas::OfPage(painter_, printer_.pageLayout(), printer_.resolution());
  return *canvas_;
}

bool RunPrinterFonts(QWidget* parent, std::string& fontName) {
  QDialog dialog(parent);
  dialog.setWindowTitle("Printer fonts");
  auto* layout = new QVBoxLayout(&dialog);
  layout->addWidget(new QLabel("Font of the sheet text:", &dialog));
  auto* fonts = new QComboBox(&dialog);
  fonts->setObjectName("theFonts");
  // Editable, so that setCurrentText below can show a name that is not among the installed
  // families.
  fonts->setEditable(true);
  fonts->addItems(QFontDatabase::families());
  fonts->setCurrentText(QtCanvas::ToQString(fontName));
  layout->addWidget(fonts);
  layout->addWidget(new QLabel("Printers:", &dialog));
  auto* printers = new QListWidget(&dialog);
  printers->setObjectName("thePrinters");
  printers->addItems(QPrinterInfo::availablePrinterNames());
  layout->addWidget(printers);
  const OkCancelButtons buttons = AddOkCancelRow(dialog, *layout);
  QObject::connect(buttons.ok, &QPushButton::clicked, &dialog, &QDialog::accept);
  QObject::connect(buttons.cancel, &QPushButton::clicked, &dialog, &QDialog::reject);
  if (dialog.exec() != QDialog::Accepted) return false;
  const std::string chosen = Utf8ToWin1252(fonts->currentText().toStdString());
  // An empty name counts as no choice, even after OK: fontName keeps its value.
  if (chosen.empty()) return false;
  fontName = chosen;
  return true;
}

}  // namespace korva
