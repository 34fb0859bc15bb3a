#include "gui/FormPrint.h"

#include "gui/QtPrompter.h"

#include <algorithm>
#include <cstdint>

#include <QPageLayout>
#include <QPainter>
#include <QPixmap>
#include <QDir>
#include <QFileInfo>
#include <QPrintDialog>
#include <QPrinterInfo>
#include <QRegularExpression>
#include <QPrinter>
#include <QString>
#include <QWidget>

#include "platform/Prompter.h"

namespace korva {

namespace {
constexpr const char* kPdfKind = "pdf";  // the kind of file a picture printed to a file is
}  // namespace

int PrinterJob::running_ = 0;

PrinterJob::PrinterJob() { ++running_; }
PrinterJob::~PrinterJob() { --running_; }
bool PrinterJob::Printing() { return running_ > 0; }

TFormPrinter::TFormPrinter(Prompter& prompter) : prompter_(prompter) {}

QRect TFormPrinter::FitToPage(QSize picture, const QRect& page) {
  if (picture.isEmpty() || page.isEmpty()) return {};
  // The side that meets the page's edge first decides the scale; 64-bit products keep large
  // printer resolutions from overflowing.
  const int64_t pw = picture.width(), ph = picture.height();
  int width = page.width();
  int height = static_cast<int>(ph * page.width() / pw);
  if (height > page.height()) {
    height = page.height();
    width = static_cast<int>(pw * page.height() / ph);
  }
  width = std::max(width, 1);
  height = std::max(height, 1);
  return QRect(page.left() + (page.width() - width) / 2, page.top() + (page.height() - height) / 2, width,
               height);
}

FormPrintResult TFormPrinter::Print(QWidget& form, QWidget* dialogParent) {
  if (PrinterJob::Printing()) {
    prompter_.Message(kPleaseWait);
    return FormPrintResult::Busy;
  }
  // The printer is taken before the dialog shows, so a second request while the dialog is up
  // waits too.
  PrinterJob job;
  // The picture as the window shows at the moment of the request.
  const QPixmap picture = form.grab();

  QPrinter printer(QPrinter::HighResolution);
  printer.setPageOrientation(picture.width() > picture.height() ? QPageLayout::Landscape : QPageLayout::Portrait);
  printer.setDocName(form.windowTitle());
  if (!outputFile_.empty()) {
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(QString::fromStdString(outputFile_));
  } else if (QPrinterInfo::availablePrinters().isEmpty()) {
    // Without a printer the picture can only go to a PDF file: it is offered in the directory
    // last used for one, else the working directory.
    std::string dir = QtPrompter::LastDirectory(kPdfKind);
    if (dir.empty()) dir = QDir::currentPath().toStdString();
    QString name = form.windowTitle().isEmpty() ? QString("form") : form.windowTitle();
    name.replace(QRegularExpression("[/\\\\:*?\"<>|]"), "_");
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(QDir(QString::fromStdString(dir)).filePath(name + ".pdf"));
  }

  bool accepted = true;
  if (dialog_) {
    accepted = dialog_(printer, dialogParent);
  } else if (outputFile_.empty()) {
    QPrintDialog dialog(&printer, dialogParent);
    // One page, the whole picture: no page ranges, selection or copies to choose.
    dialog.setOption(QAbstractPrintDialog::PrintSelection, false);
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, false);
    dialog.setOption(QAbstractPrintDialog::PrintCurrentPage, false);
    accepted = dialog.exec() == QDialog::Accepted;
  }
  if (!accepted) return FormPrintResult::Cancelled;
  if (printer.outputFormat() == QPrinter::PdfFormat && !printer.outputFileName().isEmpty())
    QtPrompter::RememberDirectory(kPdfKind, QFileInfo(printer.outputFileName()).absolutePath().toStdString());

  BusyCursor busy(prompter_);
  QPainter painter;
  if (!painter.begin(&printer)) {
    prompter_.ask(MessageKind::Error, kPrintFailed, Buttons::OK);
    return FormPrintResult::Failed;
  }
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  const QRect target = FitToPage(picture.deviceIndependentSize().toSize(), painter.viewport());
  if (!target.isEmpty()) painter.drawPixmap(target, picture);
  // Ending the painter ends the document: the page goes to the printer or into the file.
  if (!painter.end()) {
    prompter_.ask(MessageKind::Error, kPrintFailed, Buttons::OK);
    return FormPrintResult::Failed;
  }
  return FormPrintResult::Printed;
}

FormPrintResult PrintFormImage(QWidget& form, Prompter& prompter, QWidget* dialogParent) {
  TFormPrinter printer(prompter);
  return printer.Print(form, dialogParent);
}

}  // namespace korva
