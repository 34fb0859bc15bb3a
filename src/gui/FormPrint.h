// Printing a window's picture: the main window's "Print Form" and the sheet list's "Print Form
// Image". The window is grabbed as it draws itself and printed on one page, scaled to fit the
// page with its proportions kept, through the standard print dialog.
//
// The desktop has one printer. While a print job runs (sheets or a picture, from its print dialog
// until its document is ended) no other job starts: a request meanwhile shows "Please wait" and
// prints nothing. Long print jobs let window messages run, so such a request can come.
#pragma once

#include <QRect>
#include <QSize>

#include <functional>
#include <string>

class QPrinter;
class QWidget;

namespace korva {

class Prompter;

// Marks the printer busy for the life of the object. Every print job of the desktop holds one from
// its print dialog until its document is ended. Jobs may nest: the printer is free again when the
// last one ends. User-interface thread only.
class PrinterJob {
 public:
  PrinterJob();
  ~PrinterJob();
  PrinterJob(const PrinterJob&) = delete;
  PrinterJob& operator=(const PrinterJob&) = delete;

  // True while any PrinterJob lives.
  static bool Printing();

 private:
  static int running_;  // PrinterJob objects alive
};

// What one request to print a picture came to.
enum class FormPrintResult {
  Printed,    // the page was printed
  Busy,       // another job was running: "Please wait" was shown, nothing printed
  Cancelled,  // the print dialog was cancelled: nothing printed, nothing said
  Failed,     // the printer could not start the document: kPrintFailed was shown
};

class TFormPrinter {
 public:
  static constexpr const char* kPleaseWait = "Please wait";
  static constexpr const char* kPrintFailed = "The printer could not start printing the form.";

  // A print dialog: shows the printer's settings to the user, who may change them; answers true
  // when the user chose to print.
  using PrintDialog = std::function<bool(QPrinter& printer, QWidget* parent)>;

  // Messages go through prompter, which must outlive the printer.
  explicit TFormPrinter(Prompter& prompter);

  // Print into a PDF file at nativePath (an existing file is replaced); without a print dialog
  // unless SetPrintDialog gave one. "" (the default): the printer the print dialog chooses.
  void SetOutputFile(const std::string& nativePath) { outputFile_ = nativePath; }
  const std::string& OutputFile() const { return outputFile_; }
  // Replaces the standard print dialog (QPrintDialog); an empty function restores it.
  void SetPrintDialog(PrintDialog dialog) { dialog_ = std::move(dialog); }

  // Prints form's picture. While the printer is busy (PrinterJob::Printing): "Please wait", and
  // nothing is printed. Otherwise the picture is taken, the print dialog (parented to
  // dialogParent, may be null) offers the printer in the picture's orientation, and on OK the
  // picture is printed on one page, centred and scaled to fit. Holds a PrinterJob until the
  // document is ended. Answers what happened.
  FormPrintResult Print(QWidget& form, QWidget* dialogParent);

  // Where a picture of that size goes on a page: the largest rectangle of the picture's
  // proportions inside page, centred in it. Empty for an empty picture or page.
  static QRect FitToPage(QSize picture, const QRect& page);

 private:
  Prompter& prompter_;
  std::string outputFile_;  // native path of the PDF file to print into; "" = the dialog's printer
  PrintDialog dialog_;      // replaces QPrintDialog when set
};

// The one call of a menu item: prints form's picture through the standard print dialog, with its
// messages through prompter.
FormPrintResult PrintFormImage(QWidget& form, Prompter& prompter, QWidget* dialogParent);

}  // namespace korva
