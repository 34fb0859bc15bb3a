// Printing a window's picture offscreen into PDF files: the page carries the picture, a request
// while a job runs shows "Please wait" and prints nothing, a cancelled dialog prints nothing and
// says nothing, a printer that cannot start says so, and the picture's place on the page.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QPageLayout>
#include <QPrinter>

#include <cstdlib>

#include "gui/FormPrint.h"
#include "support/TestSupport.h"
#include "gui/GuiTest.h"

namespace korva {
namespace {

using test::EnsureApplication;


// A PDF page that carries a picture: the file's header and an image object.
void ExpectPdfWithPicture(const std::string& path) {
  ASSERT_TRUE(test::NativeExists(path)) << path;
  const std::string pdf = test::ReadFileBytes(path);
  EXPECT_TRUE(pdf.starts_with("%PDF")) << pdf.substr(0, 16);
  EXPECT_NE(pdf.find("/Subtype /Image"), std::string::npos);
}

class FormPrintTest : public test::ContextTest {
 protected:
  void SetUp() override {
    form.setText("Tariff Sheet List");
    form.resize(320, 200);
  }
  std::string Pdf(const std::string& name) const { return ctx.temp / name; }

  // The application must exist before the first widget member is made.
  bool applicationMade_ = (EnsureApplication(), true);
  QLabel form;
  TFormPrinter printer{ctx.prompter};
};

TEST_F(FormPrintTest, PrintsThePictureOnOnePageOfThePdfFile) {
  printer.SetOutputFile(Pdf("form.pdf"));
  EXPECT_EQ(printer.Print(form, nullptr), FormPrintResult::Printed);
  ExpectPdfWithPicture(Pdf("form.pdf"));
  EXPECT_TRUE(ctx.prompter.Texts().empty());
  EXPECT_FALSE(PrinterJob::Printing());
  EXPECT_FALSE(ctx.prompter.Busy());
}

TEST_F(FormPrintTest, ARequestWhileAJobRunsShowsPleaseWaitAndPrintsNothing) {
  printer.SetOutputFile(Pdf("form.pdf"));
  {
    PrinterJob sheets;  // sheets being printed
    EXPECT_EQ(printer.Print(form, nullptr), FormPrintResult::Busy);
    EXPECT_FALSE(test::NativeExists(Pdf("form.pdf")));
  }
  ASSERT_EQ(ctx.prompter.ShownMessages().size(), 1u);
  EXPECT_EQ(ctx.prompter.ShownMessages()[0].kind, MessageKind::Plain);
  EXPECT_EQ(ctx.prompter.ShownMessages()[0].text, "Please wait");
  // The printer is free again once that job ended.
  EXPECT_EQ(printer.Print(form, nullptr), FormPrintResult::Printed);
  ExpectPdfWithPicture(Pdf("form.pdf"));
}

TEST_F(FormPrintTest, ASecondRequestWhileThePrintDialogIsUpWaits) {
  TFormPrinter second(ctx.prompter);
  second.SetOutputFile(Pdf("second.pdf"));
  FormPrintResult inside = FormPrintResult::Printed;
  printer.SetOutputFile(Pdf("first.pdf"));
  printer.SetPrintDialog([&](QPrinter&, QWidget*) {
    inside = second.Print(form, nullptr);
    return true;
  });
  EXPECT_EQ(printer.Print(form, nullptr), FormPrintResult::Printed);
  EXPECT_EQ(inside, FormPrintResult::Busy);
  EXPECT_EQ(ctx.prompter.Texts(), std::vector<std::string>{"Please wait"});
  ExpectPdfWithPicture(Pdf("first.pdf"));
  EXPECT_FALSE(test::NativeExists(Pdf("second.pdf")));
}

TEST_F(FormPrintTest, ACancelledPrintDialogPrintsNothingAndSaysNothing) {
  printer.SetOutputFile(Pdf("form.pdf"));
  printer.SetPrintDialog([](QPrinter&, QWidget*) { return false; });
  EXPECT_EQ(printer.Print(form, nullptr), FormPrintResult::Cancelled);
  EXPECT_FALSE(test::NativeExists(Pdf("form.pdf")));
  EXPECT_TRUE(ctx.prompter.Texts().empty());
  EXPECT_FALSE(PrinterJob::Printing());
}

TEST_F(FormPrintTest, TheDialogOffersThePicturesOrientation) {
  struct Case {
    QSize size;
    QPageLayout::Orientation orientation;
  };
  for (const Case& c : {Case{{320, 200}, QPageLayout::Landscape}, Case{{200, 320}, QPageLayout::Portrait}}) {
    form.resize(c.size);
    QPageLayout::Orientation offered = QPageLayout::Portrait;
    printer.SetPrintDialog([&](QPrinter& p, QWidget*) {
      offered = p.pageLayout().orientation();
      return false;
    });
    printer.Print(form, nullptr);
    EXPECT_EQ(offered, c.orientation) << c.size.width() << "x" << c.size.height();
  }
}

TEST_F(FormPrintTest, APrinterThatCannotStartSaysSoAndIsFreeAgain) {
  printer.SetOutputFile(Pdf("no such directory/form.pdf"));
  ctx.prompter.Expect(MessageKind::Error, TFormPrinter::kPrintFailed, Buttons::OK, Answer::OK);
  EXPECT_EQ(printer.Print(form, nullptr), FormPrintResult::Failed);
  EXPECT_FALSE(PrinterJob::Printing());
  EXPECT_FALSE(ctx.prompter.Busy());
}

TEST(FormPrintFitTest, ThePictureKeepsItsProportionsAndIsCentredOnThePage) {
  struct Case {
    QSize picture;
    QRect page;
    QRect expected;
  };
  const Case cases[] = {
      {{400, 200}, {0, 0, 1000, 1000}, {0, 250, 1000, 500}},      // wide: the page's width
      {{200, 400}, {0, 0, 1000, 1000}, {250, 0, 500, 1000}},      // tall: the page's height
      {{40, 30}, {10, 20, 800, 600}, {10, 20, 800, 600}},         // small and of the page's proportions
      {{1200, 800}, {0, 0, 4800, 6600}, {0, 1700, 4800, 3200}},   // a window on a portrait page
      {{30000, 1}, {0, 0, 100, 100}, {0, 49, 100, 1}},            // never thinner than a pixel
      {{0, 0}, {0, 0, 100, 100}, {}},                              // nothing to print
      {{100, 100}, {0, 0, 0, 0}, {}},                              // no page
  };
  for (const Case& c : cases)
    EXPECT_EQ(TFormPrinter::FitToPage(c.picture, c.page), c.expected)
        << c.picture.width() << "x" << c.picture.height() << " on " << c.page.width() << "x" << c.page.height();
}

}  // namespace
}  // namespace korva
