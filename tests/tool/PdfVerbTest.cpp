// korvatool pdf: a fixture store's selected sheets as one PDF of printed tariff pages, read back
// with pdfinfo and pdftotext (poppler-utils).
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "export/ExportStore.h"
#include "tool/ToolRun.h"

namespace korva::test {
namespace {

// Builds a small store on disk, runs korvatool's pdf verb on it as a separate process and reads
// the written PDF back through poppler's programs. SetUp fills store_ and opens it into ctx_,
// whose temporary directory also takes the PDFs and poppler's error output. A successful run is
// judged by its summary line, page count, page sizes and extracted text, a refused one by its exit
// code alone.
class PdfVerbTest : public ::testing::Test {
 protected:
  // Alpha: a portrait, a landscape and a pending portrait sheet; Beta: one title-only sheet.
  void SetUp() override {
#if !KORVA_PDF_OUTPUT
    // The skip returns from SetUp and googletest then leaves out the test body, so no test runs on
    // an unfilled store.
    GTEST_SKIP() << "korvatool is built without the pdf verb";
#endif
    auto& a = store_.Volume("Alpha Pipeline Co", "AAA");
    a.title = "Original Volume No. 1";
    a.dockets.push_back(DocketSpec{});
    a.issuers.push_back("Jane Doe, President");
    auto& one = a.Sheet("1", {"Original Sheet No. 1", "", "rate schedule one"});
    // Index 0 picks the docket and the issuer pushed just above; the "Issued by:" text expected
    // below comes from this sheet.
    one.docket = 0;
    one.issuer = 0;
    a.Sheet("2", {"First Revised Sheet No. 2", "Original Sheet No. 2", "landscape table"}).orientation = 'L';
    // Status 4 is what "--status Pending" selects in the cases below.
    a.Sheet("3", {"Original Sheet No. 3", "", "pending text"}).status = 4;
    store_.Volume("Beta Gas", "BBB").Sheet("1", {"Title Only Sheet"});
    store_.Open(ctx_);
  }
  std::string Store() { return ctx_.Native(ExportStore::kDir); }
  std::string Out(const std::string& name) { return ctx_.temp / name; }
  // A poppler tool's standard output: command, then the file, then tail.
  std::string Poppler(const std::string& command, const std::string& file, const std::string& tail = "") {
    // The tail stands after the file because pdftotext takes its output name there: "-" sends the
    // text to standard output, where RunCommand collects it.
    return RunCommand(command + " " + Quote(file) + " " + tail + " 2>" + Quote(Out("poppler.err")),
                      Out("poppler.err")).out;
  }
  int Pages(const std::string& file) {
    const std::string info = Poppler("pdfinfo", file);
    const size_t at = info.find("Pages:");
    // "Pages:" is six characters long and stoi skips the blanks after it. Without the label the
    // result is -1, which equals no expected count.
    return at == std::string::npos ? -1 : std::stoi(info.substr(at + 6));
  }

  TestContext ctx_;
  ExportStore store_;
};

TEST_F(PdfVerbTest, WritesOnePageASheetWithTitlesAndHeadings) {
  struct Case {
    std::vector<std::string> args;
    // A change is counted between neighbouring pages: portrait, landscape, portrait, portrait
    // gives 2, and a single page gives 0.
    int pages, changes;
    std::vector<std::string> texts, absent;
  } cases[] = {
      {{}, 4, 2,
       {"Alpha Pipeline Co", "ZELD Gas Tariff", "Original Sheet No. 1", "Currently Effective",
        "First Revised Sheet No. 2", "Superseding Original Sheet No. 2", "Original Sheet No. 3", "Superseding",
        "Original Volume No. 1", "rate schedule one", "landscape table", "Issued by: Jane Doe, President",
        "Beta Gas", "Title Only Sheet"},
       {}},
      {{"--volume", "1"}, 1, 0, {"Beta Gas", "Title Only Sheet"}, {"Alpha Pipeline Co"}},
      {{"--status", "Pending"}, 1, 0, {"Original Sheet No. 3"}, {"Beta Gas", "Original Sheet No. 1"}},
  };
  for (const Case& k : cases) {
    // The cases share one output name, so the second case also shows that the four-page file of
    // the first is replaced by one of a single page.
    const std::string pdf = Out("out.pdf");
    std::vector<std::string> words{"pdf", Store(), pdf};
    words.insert(words.end(), k.args.begin(), k.args.end());
    const ToolRun r = RunToolWords(words);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, std::to_string(k.pages) + " sheets printed, " + std::to_string(k.changes) +
                         " orientation changes\n");
    EXPECT_EQ(Pages(pdf), k.pages);
    const std::string text = Poppler("pdftotext -layout", pdf, "-");
    for (const auto& t : k.texts) EXPECT_NE(text.find(t), std::string::npos) << t;
    for (const auto& t : k.absent) EXPECT_EQ(text.find(t), std::string::npos) << t;
  }
  // The orientation runs are pages of the one document: the landscape sheet's page lies on its side.
  ASSERT_EQ(RunToolWords({"pdf", Store(), Out("all.pdf")}).exitCode, 0);
  // With a page range pdfinfo prints one size line for each page. 612 x 792 points is US Letter at
  // 72 points to the inch.
  const std::string info = Poppler("pdfinfo -f 1 -l 4", Out("all.pdf"));
  for (const char* page : {"Page    1 size:  612 x 792", "Page    2 size:  792 x 612", "Page    3 size:  612 x 792",
                           "Page    4 size:  612 x 792"})
    EXPECT_NE(info.find(page), std::string::npos) << page << "\n" << info;
}

TEST_F(PdfVerbTest, RefusesAnOutputThatCannotBeWrittenAndBadArguments) {
  // Exit code 4 stands for a path that cannot be used, 2 for a wrong command line: here a missing
  // output name, and volume 7 where only volumes 0 and 1 exist.
  EXPECT_EQ(RunToolWords({"pdf", Store(), Out("no/such/dir/out.pdf")}).exitCode, 4);
  EXPECT_EQ(RunToolWords({"pdf", Store()}).exitCode, 2);
  EXPECT_EQ(RunToolWords({"pdf", Store(), Out("x.pdf"), "--volume", "7"}).exitCode, 2);
  EXPECT_EQ(RunToolWords({"pdf", Out("nostore"), Out("x.pdf")}).exitCode, 4);
}

}  // namespace
}  // namespace korva::test
