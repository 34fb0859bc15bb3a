// The desktop's printer printing to PDF (the machine without a printer): a print run's
// orientation runs become pages of the one file, each page in its sheet's orientation.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "desk/SheetListPort.h"
#include "export/ExportStore.h"
#include "export/myPrintr.h"
#include "gui/GuiTest.h"
#include "gui/QtPrinter.h"
#include "store/Headers.h"

namespace korva {
namespace {

// Runs command through the shell and returns its standard output. The exit status is dropped and a
// failed popen gives an empty string, so a missing tool shows up as a text not found in the
// checks.
std::string Output(const std::string& command) {
  std::string out;
  if (FILE* p = ::popen(command.c_str(), "r")) {
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    ::pclose(p);
  }
  return out;
}

class QtPrinterTest : public test::ContextTest {
 protected:
  void SetUp() override {
    ContextTest::SetUp();
    // A QPrinter needs the application object, so it is made before the desk.
    test::EnsureApplication();
  }
};

TEST_F(QtPrinterTest, PdfOrientationRunsArePagesOfOneFile) {
  test::ExportStore store;
  auto& v = store.Volume("Alpha Pipeline Co", "AAA");
  v.dockets.push_back(test::DocketSpec{});
  // Three runs of one sheet each: P to L and L to P are the two changes expected below, and the
  // three sheets give three pages.
  for (char o : {'P', 'L', 'P'}) {
    auto& s = v.Sheet(std::to_string(v.sheets.size() + 1), {"Original Sheet No. " + std::to_string(v.sheets.size() + 1), "", "text"});
    s.orientation = o;
    s.docket = 0;
  }
  TFileCluster& cluster = store.Open(ctx);
  cluster.SetCurrentIndex(0);
  THdrList list(cluster.CurrentVolume(), ctx.App().criteria);
  list.Load();

  const std::string pdf = ctx.temp / "sheets.pdf";
  QtPrinterDesk desk;
  desk.QPrinterRef().setOutputFormat(QPrinter::PdfFormat);
  desk.QPrinterRef().setOutputFileName(QString::fromStdString(pdf));
  // Stops the test before a job could go to a real printer.
  ASSERT_TRUE(desk.PrintsToPdf());
  const PrintRunResult r = PrintSheets(ctx.App(), cluster, list.Sheets(), desk.Printer(), kDefaultPrintFont);
  EXPECT_EQ(r.printed, 3);
  EXPECT_EQ(r.orientationChanges, 2);

  // With a page range pdfinfo lists a size for each page, "Page    2 size:", where without one it
  // gives a single size. The quotes keep a path with spaces whole.
  const std::string info = Output("pdfinfo -f 1 -l 3 '" + pdf + "' 2>/dev/null");
  EXPECT_NE(info.find("Pages:           3"), std::string::npos) << info;
  const std::string text = Output("pdftotext -layout '" + pdf + "' - 2>/dev/null");
  for (const char* t : {"Original Sheet No. 1", "Original Sheet No. 2", "Original Sheet No. 3"})
    EXPECT_NE(text.find(t), std::string::npos) << t;
  const size_t p2 = info.find("Page    2 size:");
  ASSERT_NE(p2, std::string::npos) << info;
  // Cut to the one line, so that a failed match prints just the size in question.
  const std::string page2 = info.substr(p2, info.find('\n', p2) - p2);
  // Landscape: wider than high.
  double w = 0, h = 0;
  // A blank in the format matches any run of blanks, so the column padding does not matter; 2
  // means both numbers were read.
  ASSERT_EQ(std::sscanf(page2.c_str(), "Page    2 size: %lf x %lf", &w, &h), 2) << page2;
  EXPECT_GT(w, h);
  // KORVA_SCREENSHOTS keeps the file there, to be looked at.
  if (const char* dir = std::getenv("KORVA_SCREENSHOTS"))
    std::filesystem::copy_file(pdf, std::string(dir) + "/sheets.pdf", std::filesystem::copy_options::overwrite_existing);
}

}  // namespace
}  // namespace korva
