// korvatool's verbs on the tariff as of a date: in-effect, history and redline, on the volume of a
// sheet number's whole life.
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "export/ExportStore.h"
#include "store/AsOfStore.h"
#include "store/Headers.h"
#include "support/TestSupport.h"
#include "tool/ToolRun.h"

namespace korva::test {
namespace {

class AsOfVerbsTest : public ::testing::Test {
 protected:
  void SetUp() override { WriteAsOfStore(dir_.Path()); }
  ToolRun Tool(const std::string& args) { return RunTool(args, dir_.Path()); }
  std::string Store() const { return Quote(dir_.Path()); }
  TempDir dir_;
};

TEST_F(AsOfVerbsTest, InEffectListsTheSheetsInEffectOnTheDayThroughTheSelectors) {
  struct Case {
    std::string options;
    std::string out;
  } cases[] = {
      {"--on 2/28/1995", "Original Sheet No. 9\n"},
      {"--on 3/1/1996", "Original Sheet No. 5\nFirst Revised Sheet No. 6\nSecond Revised Sheet No. 7\n"
                        "Original Sheet No. 9\n"},
      {"--on 6/1/1996", "First Revised Sheet No. 5\nFirst Revised Sheet No. 6\nSecond Revised Sheet No. 7\n"
                        "Original Sheet No. 9\n"},
      // The selectors narrow the list; the Superseded Original in effect on 3/1/1996 is left out,
      // and no other version of sheet 5 stands in for it.
      {"--on 3/1/1996 --status effective", "First Revised Sheet No. 6\nSecond Revised Sheet No. 7\n"
                                           "Original Sheet No. 9\n"},
      {"--on 3/1/1996 --type 5", "Original Sheet No. 9\n"},
      {"--on 1/1/1998 --sheets 5..5 --beside",
       "First Revised Sheet No. 5\n  proposed: Third Revised Sheet No. 5\n"
       "  suspended: Second Revised Sheet No. 5\n"},
      {"--on 5/1/1998 --beside --sheets 10..10", "10: none in effect\n  proposed: Original Sheet No. 10\n"},
      // The selectors pass what is beside too: a key whose version in effect they leave out is
      // not listed.
      {"--on 5/1/1998 --beside --status Pending --sheets 5..10", "10: none in effect\n"
                                                                  "  proposed: Original Sheet No. 10\n"},
  };
  for (const Case& c : cases) {
    const ToolRun r = Tool("in-effect " + Store() + " --volume 0 " + c.options);
    EXPECT_EQ(r.exitCode, 0) << c.options << ": " << r.err;
    EXPECT_EQ(r.out, c.out) << c.options;
  }
  const ToolRun bad = Tool("in-effect " + Store() + " --on 2/30/1996");
  EXPECT_EQ(bad.exitCode, 2);
  EXPECT_NE(bad.err.find("2/30/1996 is not a valid date"), std::string::npos) << bad.err;
}

TEST_F(AsOfVerbsTest, HistoryMarksTheVersionInEffectOnTheDay) {
  const ToolRun r = Tool("history " + Store() + " --volume 0 --sheet 5 --on 12/31/1997");
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.out,
            "  Rev   0  Superseded  filed 1/10/1995   effective 3/1/1995    RP95- 10-000\n"
            "* Rev   1  Effective   filed 3/15/1996   effective 6/1/1996    RP96- 20-000\n"
            "  Rev   2  Rejected    filed 5/1/1997    effective 7/1/1997    RP97- 30-000\n"
            "  Rev   2  Withdrawn   filed 6/1/1997    effective 8/1/1997    RP97- 31-000\n"
            "  Rev   2  Suspended   filed 8/15/1997   effective 10/1/1997   RP97- 32-000\n"
            "  Rev   3  Pending     filed 11/1/1997   effective 1/1/1998    RP98- 40-000\n"
            "  Rev   4  Deleted     filed 1/5/1998    effective 2/1/1998    RP98- 41-000\n");
  const ToolRun none = Tool("history " + Store() + " --volume 0 --sheet 12");
  EXPECT_EQ(none.exitCode, 1);
  EXPECT_NE(none.err.find("has no sheet 12"), std::string::npos) << none.err;
}

TEST_F(AsOfVerbsTest, RedlineMarksTheChangesFromTheReplacedSheet) {
  const std::string firstRevised = std::to_string(AsOfSheetRecord(1));
  const ToolRun r = Tool("redline " + Store() + " --volume 0 --record " + firstRevised);
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.out,
            "[-Original-] {+First Revised+} Sheet No. 5\n"
            "                     RATES\n"
            "Rate Schedule FT\n"
            "  Reservation    [-1.2300-] {+1.4500+} per Dth\n"
            "  Commodity        0.0150   per Dth\n"
            "{+Fuel             0.5%+}\n"
            "\n"
            "[-Surcharges are billed monthly-]\n"
            "[-as the order directs.-]\n"
            "\n"
            "Issued by: Jane Doe\n");

  // Against a sheet the user picks: the Original marked against sheet 9, whose second line gives
  // way to the Original's second line.
  const ToolRun picked = Tool("redline " + Store() + " --volume 0 --record " + std::to_string(AsOfSheetRecord(0)) +
                              " --against " + std::to_string(AsOfSheetRecord(12)));
  EXPECT_EQ(picked.exitCode, 0) << picked.err;
  EXPECT_EQ(picked.out.substr(0, picked.out.find("{+Rate")),
            "Original Sheet No. [-9-] {+5+}\n[-terms-]          {+RATES+}\n");

  struct Failure {
    std::string options;
    int exitCode;
    std::string err;
  } failures[] = {
      {"--record " + std::to_string(AsOfSheetRecord(0)), 1, "replaced no sheet"},
      {"--record 2", 1, "record 2 is not a sheet record of volume 0"},
      {"--record " + firstRevised + " --against 1", 1, "record 1 is not a sheet record"},
#if KORVA_PDF_OUTPUT
      {"--record " + firstRevised + " --pdf " + Quote(dir_.Path() + "/no such dir/r.pdf"), 4, "Cannot write"},
#else
      {"--record " + firstRevised + " --pdf " + Quote(dir_.Path() + "/r.pdf"), 2,
       "PDF output is not available in this build"},
#endif
  };
  for (const Failure& f : failures) {
    const ToolRun bad = Tool("redline " + Store() + " --volume 0 " + f.options);
    EXPECT_EQ(bad.exitCode, f.exitCode) << f.options;
    EXPECT_EQ(bad.out, "") << f.options;
    EXPECT_NE(bad.err.find(f.err), std::string::npos) << f.options << ": " << bad.err;
  }
}

// The marked tariff page in a PDF: the newer sheet's heading and footer around its body, the old
// rate and the new one both on the page, the deleted paragraph still there (struck through), and
// nothing on standard output. KORVA_KEEP_PDF names a file to keep a copy of the page in.
TEST_F(AsOfVerbsTest, RedlinePdfIsTheMarkedTariffPage) {
#if !KORVA_PDF_OUTPUT
  GTEST_SKIP() << "korvatool is built without PDF output";
#endif
  const std::string pdf = dir_.Path() + "/redline.pdf";
  const ToolRun r = Tool("redline " + Store() + " --volume 0 --record " + std::to_string(AsOfSheetRecord(1)) +
                         " --pdf " + Quote(pdf));
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.out, "");
  if (const char* keep = std::getenv("KORVA_KEEP_PDF")) std::filesystem::copy_file(pdf, keep,
                                                            std::filesystem::copy_options::overwrite_existing);
  const std::string err = dir_.Path() + "/poppler.err";
  const ToolRun info = RunCommand("pdfinfo " + Quote(pdf) + " 2>" + Quote(err), err);
  const size_t pages = info.out.find("Pages:");
  ASSERT_NE(pages, std::string::npos) << info.out;
  EXPECT_EQ(std::stoi(info.out.substr(pages + 6)), 1) << info.out;
  const std::string text = RunCommand("pdftotext -layout " + Quote(pdf) + " - 2>" + Quote(err), err).out;
  for (const char* expected : {"ZELD Gas Tariff", "First Revised Sheet No. 5", "Superseding RATES",
                               "Issued by: Jane Doe", "1.2300", "1.4500", "Fuel", "0.5%",
                               "Surcharges are billed monthly", "as the order directs."})
    EXPECT_NE(text.find(expected), std::string::npos) << expected << " in\n" << text;
  // The rate line keeps its columns: the old rate, then the new one, then the unit.
  const size_t rate = text.find("Reservation");
  ASSERT_NE(rate, std::string::npos);
  const std::string line = text.substr(rate, text.find('\n', rate) - rate);
  EXPECT_LT(line.find("1.2300"), line.find("1.4500")) << line;
  EXPECT_LT(line.find("1.4500"), line.find("per Dth")) << line;
  // The title of the older sheet is not the page's: the heading is the newer sheet's alone.
  EXPECT_EQ(text.find("Original Sheet No. 5"), std::string::npos) << text;
}

// A redline longer than the frame: the PDF has a second page with the same heading, and the
// marked lines go on there.
TEST(RedlinePdfTest, LongRedlineGoesOnOverFurtherPages) {
#if !KORVA_PDF_OUTPUT
  GTEST_SKIP() << "korvatool is built without PDF output";
#endif
  TestContext ctx;
  ExportStore store;
  auto& v = store.Volume("Alpha Pipeline Co", "AAA");
  v.issuers.push_back("Jane Doe, President");
  std::vector<std::string> older{"Original Sheet No. 7", ""};
  std::vector<std::string> newer{"First Revised Sheet No. 7", "Original Sheet No. 7"};
  for (int i = 0; i < 40; ++i) older.push_back("kept" + std::to_string(i));
  newer.insert(newer.end(), older.begin() + 2, older.end());
  for (int i = 0; i < 40; ++i) newer.push_back("added" + std::to_string(i));
  v.Sheet("7", older).issuer = 0;
  v.Sheet("8", newer).issuer = 0;
  TFileCluster& opened = store.Open(ctx);
  opened.SetCurrentIndex(0);
  THdrList list(opened.CurrentVolume(), ctx.App().criteria);
  list.Load();
  std::vector<int> records;
  for (const SheetPtr& s : list.Sheets()) records.push_back(s->Position);
  ASSERT_EQ(records.size(), 2u);
  std::sort(records.begin(), records.end());  // the older sheet was written first

  const std::string pdf = ctx.temp / "long.pdf", err = ctx.temp / "poppler.err";
  const ToolRun r = RunToolWords({"redline", ctx.Native(ExportStore::kDir), "--volume", "0", "--record",
                                  std::to_string(records[1]), "--against", std::to_string(records[0]), "--pdf", pdf});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const std::string info = RunCommand("pdfinfo " + Quote(pdf) + " 2>" + Quote(err), err).out;
  const size_t pages = info.find("Pages:");
  ASSERT_NE(pages, std::string::npos) << info;
  EXPECT_EQ(std::stoi(info.substr(pages + 6)), 2) << info;
  struct Page {
    int number;
    std::vector<std::string> present, absent;
  } cases[] = {
      {1, {"kept0", "added29"}, {"added31", "added39"}},
      {2, {"added39"}, {"kept0", "added29"}},
  };
  for (const Page& p : cases) {
    const std::string n = std::to_string(p.number);
    const std::string text =
        RunCommand("pdftotext -f " + n + " -l " + n + " -layout " + Quote(pdf) + " - 2>" + Quote(err), err).out;
    for (const char* heading : {"ZELD Gas Tariff", "First Revised Sheet No. 7", "Superseding Original Sheet No. 7",
                                "Issued by: Jane Doe"})
      EXPECT_NE(text.find(heading), std::string::npos) << heading << " on page " << n << "\n" << text;
    for (const auto& t : p.present) EXPECT_NE(text.find(t), std::string::npos) << t << " on page " << n;
    for (const auto& t : p.absent) EXPECT_EQ(text.find(t), std::string::npos) << t << " on page " << n;
  }
}

}  // namespace
}  // namespace korva::test
