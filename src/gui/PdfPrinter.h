// The PDF printer: tariff pages into one PDF file with no display and no printer, for korvatool's
// pdf verb. This header includes no Qt, so that korvatool (which stays without Qt) can make the
// printer; PdfPrinter.cpp draws with Qt Gui (QPdfWriter, QPainter, QtCanvas) on the offscreen
// platform. It is the one gui header korvatool may include (scripts/check-layers knows it).
#pragma once

#include <memory>
#include <string>

namespace korva {

class TPrinterPort;

// Qt Gui for a process without a window: a QGuiApplication on the offscreen platform (unless
// QT_QPA_PLATFORM names another) while the object lives, when none runs yet.
class PdfSession {
 public:
  PdfSession();
  ~PdfSession();
  PdfSession(const PdfSession&) = delete;
  PdfSession& operator=(const PdfSession&) = delete;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;  // the application made here, or none
};

// A printer whose one document is the PDF file at nativePath: US letter pages with a quarter-inch
// margin at pixelsPerInch. A change of orientation keeps the document and lays out the next page
// in the new orientation. Pages go to the file as they are finished, so memory does not grow with
// their count. REQUIRES: a PdfSession (or the desktop's application) lives while it is used.
// Throws EInOutError when the file cannot be written.
std::unique_ptr<TPrinterPort> MakePdfPrinter(const std::string& nativePath, int pixelsPerInch = 300);

}  // namespace korva
