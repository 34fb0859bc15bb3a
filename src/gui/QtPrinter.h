// The desktop's printer: the QPrinter that the print dialog sets up, with the printer setup
// dialog, the printer fonts dialog "Printer fonts" and the print dialog around it. Where the
// machine has no printer, the print dialog's print to PDF is the printer: then the orientation
// runs of a print become pages of its one file (a PDF printer starts its file over at every new
// document), while a paper printer gets a document a run.
#pragma once

#include <QPainter>
#include <QPrinter>

#include <memory>
#include <string>

#include "desk/Desk.h"
#include "export/myPrintr.h"

class QWidget;

namespace korva {

class QtCanvas;

class QtPrinterDesk : public PrinterDesk, public TPrinterPort {
 public:
  // Dialogs are parented to parent (may be none).
  explicit QtPrinterDesk(QWidget* parent = nullptr);
  ~QtPrinterDesk() override;

  // PrinterDesk
  void ShowPrinterSetup() override;
  bool ShowPrinterFonts(std::string& fontName) override;
  std::optional<bool> ShowPrintDialog(bool selectionOffered) override;
  TPrinterPort& Printer() override { return *this; }

  // TPrinterPort
  bool Landscape() const override;
  void SetLandscape(bool on) override;
  Canvas& BeginDoc() override;
  void NewPage() override;
  void EndDoc() override;
  Canvas& ChangeOrientation(bool landscape) override;
  int PageWidth() const override;
  int PageHeight() const override;

  QPrinter& QPrinterRef() { return printer_; }
  // Whether the printer writes a PDF file instead of paper.
  bool PrintsToPdf() const { return printer_.outputFormat() == QPrinter::PdfFormat; }

 private:
  Canvas& MakeCanvas();

  QWidget* parent_;
  QPrinter printer_{QPrinter::HighResolution};
  QPainter painter_;
  std::unique_ptr<QtCanvas> canvas_;  // the current page's canvas
};

// The printer fonts dialog (Tpfonts): the printer's font names in theFonts showing fontName,
// the printer names in thePrinters (shown only). OK: fontName := the chosen face; answers
// whether OK was pressed.
bool RunPrinterFonts(QWidget* parent, std::string& fontName);

}  // namespace korva
