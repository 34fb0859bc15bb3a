/*
 * Draws canvas pages into one PDF file through a chain of objects: the canvas draws on the
 * painter, the painter on the PDF writer, the writer into the file. BeginDoc starts the painter
 * and hands out the first canvas, NewPage and ChangeOrientation add pages, and EndDoc finishes and
 * closes the file. PdfSession supplies the Qt application this needs.
 */
#include "gui/PdfPrinter.h"

#include <QFile>
#include <QGuiApplication>
#include <QMarginsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

#include <cstdio>
#include <cstdlib>

#include "export/myPrintr.h"
#include "gui/QtCanvas.h"
#include "platform/Errors.h"

namespace korva {

struct PdfSession::Impl {
  // QGuiApplication keeps using argc and argv for its whole life, so both are stored beside it;
  // app is declared last and so is destroyed first.
  int argc = 1;
  char name[10] = "korvatool";
  char* argv[2] = {name, nullptr};
  std::unique_ptr<QGuiApplication> app;
};

namespace {
// korvatool's own messages are the user's; Qt's notes about the session (no runtime directory,
// font fallbacks) are not: only its critical and fatal messages are passed on.
void QuietQtMessages(QtMsgType type, const QMessageLogContext&, const QString& message) {
  if (type == QtCriticalMsg || type == QtFatalMsg) std::fprintf(stderr, "%s\n", message.toLocal8Bit().constData());
}
}  // namespace

PdfSession::PdfSession() : impl_(std::make_unique<Impl>()) {
  if (QCoreApplication::instance()) return;
  // The platform is chosen while the application is constructed, so the variable has to be set
  // before that.
  if (!std::getenv("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  qInstallMessageHandler(QuietQtMessages);
  impl_->app = std::make_unique<QGuiApplication>(impl_->argc, impl_->argv);
}

PdfSession::~PdfSession() = default;

namespace {

constexpr double kMarginInch = 0.25;
constexpr int kPdfWriteError = 101;  // the I/O error code of a file that cannot be written

class PdfPrinter : public TPrinterPort {
 public:
  PdfPrinter(const std::string& nativePath, int ppi) : file_(QString::fromStdString(nativePath)), ppi_(ppi) {
    if (!file_.open(QIODevice::WriteOnly | QIODevice::Truncate))
      throw EInOutError(kPdfWriteError, "Cannot write " + nativePath + ": " + file_.errorString().toStdString());
    writer_ = std::make_unique<QPdfWriter>(&file_);
    writer_->setResolution(ppi_);
    writer_->setCreator("korvatool");
    writer_->setPageLayout(Layout());
  }
  ~PdfPrinter() override {
    if (painter_.isActive()) painter_.end();
  }

  bool Landscape() const override { return landscape_; }
  void SetLandscape(bool on) override {
    landscape_ = on;
    writer_->setPageLayout(Layout());
  }
  Canvas& BeginDoc() override {
    if (!painter_.begin(writer_.get())) throw EInOutError(kPdfWriteError, "Cannot begin the PDF document");
    return MakeCanvas();
  }
  void NewPage() override {
    if (!writer_->newPage()) throw EInOutError(kPdfWriteError, "Cannot add a PDF page");
  }
  void EndDoc() override {
    // Ending the painter writes the rest of the document into file_, so it comes before close; the
    // error check comes last to see a failed flush too.
    painter_.end();
    file_.close();
    if (file_.error() != QFileDevice::NoError)
      throw EInOutError(kPdfWriteError, "Cannot write the PDF file: " + file_.errorString().toStdString());
  }
  Canvas& ChangeOrientation(bool landscape) override {
    landscape_ = landscape;
    // A page takes the layout in force when it starts, so the layout changes before NewPage.
    writer_->setPageLayout(Layout());
    NewPage();
    return MakeCanvas();
  }
  // Pixels inside the margins: portrait Letter at 300 per inch is (8.5 - 0.5) * 300 = 2400 wide
  // and (11 - 0.5) * 300 = 3150 high.
  int PageWidth() const override { return writer_->width(); }
  int PageHeight() const override { return writer_->height(); }

 private:
  QPageLayout Layout() const {
    return QPageLayout(QPageSize(QPageSize::Letter), landscape_ ? QPageLayout::Landscape : QPageLayout::Portrait,
                       QMarginsF(kMarginInch, kMarginInch, kMarginInch, kMarginInch), QPageLayout::Inch);
  }
  // The canvas of the current page: its paint rectangle, at the writer's resolution.
  Canvas& MakeCanvas() {
    // Destroys the canvas handed out before, so callers must go on with the reference returned
    // here.
    canvas_ = QtCanvas::OfPage(painter_, writer_->pageLayout(), ppi_);
    return *canvas_;
  }

  QFile file_;
  int ppi_;
  std::unique_ptr<QPdfWriter> writer_;
  QPainter painter_;
  std::unique_ptr<QtCanvas> canvas_;  // the current page's canvas
  bool landscape_ = false;
};

}  // namespace

std::unique_ptr<TPrinterPort> MakePdfPrinter(const std::string& nativePath, int pixelsPerInch) {
  return std::make_unique<PdfPrinter>(nativePath, pixelsPerInch);
}

}  // namespace korva
