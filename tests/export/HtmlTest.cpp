// The HTML site: the master page, company pages, sheet pages and docket pages, checked as a
// whole (every link reaches an existing page and anchor) and in the details that matter: page
// breaks, docket page names, escaping, names that are never reused.
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "export/ExportStore.h"
#include "export/HtmlSite.h"
#include "store/StoreCheck.h"

namespace korva::test {
namespace {

constexpr const char* kOut = "C:\\HTML";

// The pages of an output directory by name.
using Site = std::map<std::string, std::string>;

Site ReadSite(const std::string& nativeDir) {
  Site site;
  for (const auto& name : NativeList(nativeDir)) site[name] = ReadFileBytes(nativeDir + "/" + name);
  return site;
}

// Every HREF of every page names an existing page and, after "#", an anchor of that page.
// Answers the broken links.
std::vector<std::string> BrokenLinks(const Site& site) {
  std::map<std::string, std::set<std::string>> anchors;
  const std::regex name("<A NAME=\"([^\"]*)\">");
  for (const auto& [page, text] : site)
    for (std::sregex_iterator it(text.begin(), text.end(), name), end; it != end; ++it)
      anchors[page].insert((*it)[1]);
  std::vector<std::string> broken;
  const std::regex href("HREF=\"([^\"#]*)(#([^\"]*))?\"");
  for (const auto& [page, text] : site)
    for (std::sregex_iterator it(text.begin(), text.end(), href), end; it != end; ++it) {
      const std::string target = (*it)[1];
      const std::string anchor = (*it)[3];
      if (site.count(target) == 0 || (!anchor.empty() && anchors[target].count(anchor) == 0))
        broken.push_back(page + " -> " + (*it)[0].str());
    }
  return broken;
}

// Every sheet row of a company page links to a sheet anchor whose "Sheet Index" link leads back
// to that row. Answers the rows that do not pair up.
std::vector<std::string> UnpairedRows(const Site& site) {
  std::vector<std::string> unpaired;
  int rows = 0;
  const std::regex row("<A NAME=\"(Index[0-9]+)\"></A><A HREF=\"([^\"#]*)#(Sht[0-9]+)\">");
  for (const auto& [page, text] : site)
    for (std::sregex_iterator it(text.begin(), text.end(), row), end; it != end; ++it) {
      ++rows;
      const auto target = site.find((*it)[2]);
      const std::string back = "<A NAME=\"" + (*it)[3].str() + "\"> </A><A HREF=\"" + page + "#" +
                               (*it)[1].str() + "\"> Sheet Index </A>";
      if (target == site.end() || target->second.find(back) == std::string::npos)
        unpaired.push_back(page + ": " + (*it)[0].str());
    }
  if (rows == 0) unpaired.push_back("no sheet rows found");
  return unpaired;
}

int Count(const std::string& text, const std::string& part) {
  int n = 0;
  for (size_t p = text.find(part); p != std::string::npos; p = text.find(part, p + 1)) ++n;
  return n;
}

class HtmlTest : public ContextTest {
 protected:
  void SetUp() override { ctx.fs.CreateDirs(kOut); }

  // Writes every volume of the store, in list order, and finishes.
  Site WriteAll() {
    TFileCluster& store = store_.Open(ctx);
    {
      HTMLPrintThing writer(ctx.App(), store, kOut);
      for (size_t i = 0; i < store.VolumeList().Count(); ++i) {
        store.SetCurrentIndex(static_cast<int>(i));
        writer.WriteVolume(store.VolumeList().Object(i));
      }
      writer.Finish();
    }
    EXPECT_TRUE(CheckStore(store).Sound());
    return ReadSite(ctx.Native(kOut));
  }

  static DocketSpec Docket(const std::string& text, uint16_t effective = 0) {
    DocketSpec d;
    d.docket = text;
    d.effectiveDate = effective;
    return d;
  }

  ExportStore store_;
};

TEST_F(HtmlTest, SiteOfTwoCompaniesIsLinkedThrough) {
  // Alpha: a volume with 12 dockets, then a volume with one more docket and a sheet whose
  // docket is blank. Beta's code agrees with Alpha's in characters 2 to 6.
  auto& a1 = store_.Volume("Alpha & Sons <Gas>", "1ABCD");
  for (int i = 0; i < 12; ++i) {
    a1.dockets.push_back(Docket("RP95-" + std::to_string(10 + i) + "-000", Packed(1995, 3, 1)));
    a1.Sheet(std::to_string(i + 1), {"Original Sheet No. " + std::to_string(i + 1), "", "a < b & c"})
        .docket = i;
  }
  auto& a2 = store_.Volume("Alpha & Sons <Gas>", "1ABCD", "2");
  a2.dockets = {Docket("RP99-1-000"), Docket("")};
  a2.Sheet("1", {"Original Sheet No. 1", "", "x"}).docket = 0;
  a2.Sheet("2", {"Original Sheet No. 2", "", "y"}).docket = 1;
  auto& b = store_.Volume("Beta", "2ABCD");
  b.dockets = {Docket("CP90-1-000")};
  b.Sheet("1", {"Original Sheet No. 1", "", "z"}).docket = 0;

  const Site site = WriteAll();
  std::vector<std::string> names;
  for (const auto& [name, text] : site) names.push_back(name);
  EXPECT_EQ(names, (std::vector<std::string>{"1ABCD.HTM", "1ABCD0.HTM", "1ABCD1.HTM", "2ABCD.HTM",
                                             "2ABCD0.HTM", "KABCD0.HTM", "KABCD0_1.HTM",
                                             "KABCD1.HTM", "tariffs.htm"}));
  EXPECT_EQ(BrokenLinks(site), std::vector<std::string>{});
  EXPECT_EQ(UnpairedRows(site), std::vector<std::string>{});

  const std::string& master = site.at("tariffs.htm");
  EXPECT_EQ(master,
            "<HTML>\r\n<TITLE>Tariffs list</Title>\r\n<H1>Tariffs list</H1>\r\n<BODY>\r\n<UL>\r\n"
            "<LI> <A HREF=\"1ABCD.HTM\">Alpha &amp; Sons &lt;Gas&gt;</A> ;     \r\n"
            "<LI> <A HREF=\"2ABCD.HTM\">Beta</A> ;     \r\n"
            "</UL>\r\n</BODY> </HTML>\r\n");

  // One company page with a table per volume.
  const std::string& company = site.at("1ABCD.HTM");
  EXPECT_EQ(Count(company, "<table border=\"1\" width=\"100%\">"), 2);
  // Docket 12 (the second volume's) is the third of the second docket page.
  EXPECT_NE(company.find("<td><A HREF=\"KABCD1.HTM#2\">RP99-  1-000 </A></td></TR>"), std::string::npos);
  // The sheet with a blank docket has no docket cell.
  EXPECT_NE(company.find("#Sht14\">Original Sheet No. 2</A></td><td>Effective</td><td>\r\n"
                         "Rate Sheet\r\n</td>\r\n</table>"),
            std::string::npos);

  // Dockets 0..9 on the first page, the first without an anchor; 10..12 on the second.
  const std::string& k0 = site.at("KABCD0.HTM");
  EXPECT_EQ(k0.find("<HTML>\r\n<TITLE>RP95- 10-000        </Title>\r\n<H2>RP95- 10-000        </H2>\r\n"
                    "<BODY>\r\nEffective Date:3/1/1995<br> Filing Date:   Not supplied<br> Issued: "
                    "Not supplied\r\n<br><br> <UL>\r\n<LI> <A HREF=\"1ABCD0.HTM#Sht1\">Original Sheet "
                    "No. 1 </A></LI>\r\n</UL><br>\r\n<A NAME=\"1\"> </A><H3>RP95- 11-000        </H3>"),
            0u);
  EXPECT_EQ(Count(k0, "<A NAME="), 9);
  EXPECT_EQ(Count(site.at("KABCD1.HTM"), "<A NAME="), 2);
  // Beta's docket page is its own, linked from Beta's page.
  EXPECT_NE(site.at("2ABCD.HTM").find("HREF=\"KABCD0_1.HTM\""), std::string::npos);
  EXPECT_NE(site.at("KABCD0_1.HTM").find("CP90-  1-000"), std::string::npos);

  // Sheet text is escaped inside <PRE>, and every line ends with CR LF.
  EXPECT_NE(site.at("1ABCD0.HTM").find("<PRE>\r\na &lt; b &amp; c\r\n</PRE>"), std::string::npos);
  for (const auto& [name, text] : site)
    EXPECT_EQ(Count(text, "\n"), Count(text, "\r\n")) << name;
}

TEST_F(HtmlTest, FullSheetPagesStartNewPagesAndTables) {
  auto& v = store_.Volume("Gamma", "777");
  for (int i = 1; i <= 202; ++i) v.Sheet(std::to_string(i), {"Original Sheet No. " + std::to_string(i)});
  const Site site = WriteAll();

  EXPECT_EQ(Count(site.at("7770.HTM"), "Sheet Index"), 100);
  EXPECT_EQ(Count(site.at("7771.HTM"), "Sheet Index"), 101);
  EXPECT_EQ(Count(site.at("7772.HTM"), "Sheet Index"), 1);
  EXPECT_EQ(Count(site.at("777.HTM"), "<H2>ZELD Gas Tariff</H2>"), 3);
  EXPECT_NE(site.at("7772.HTM").find("<A NAME=\"Sht202\">"), std::string::npos);
  EXPECT_EQ(BrokenLinks(site), std::vector<std::string>{});
  EXPECT_EQ(UnpairedRows(site), std::vector<std::string>{});
}

TEST_F(HtmlTest, PageNamesAreNeverReused) {
  // 37 volumes of one company: one sheet page each, beyond the 36 letters.
  for (int i = 1; i <= 37; ++i)
    store_.Volume("Delta", "DD", std::to_string(i)).Sheet("1", {"Original Sheet No. 1"});
  const Site site = WriteAll();
  EXPECT_EQ(site.count("DD0.HTM") + site.count("DDZ.HTM") + site.count("DD_36.HTM"), 3u);
  int sheetPages = 0;
  for (const auto& [name, text] : site) sheetPages += name.size() > 6 && name.compare(0, 2, "DD") == 0;
  EXPECT_EQ(sheetPages, 37);
  EXPECT_EQ(BrokenLinks(site), std::vector<std::string>{});
  EXPECT_EQ(UnpairedRows(site), std::vector<std::string>{});
}

TEST_F(HtmlTest, CompanyMetAgainGoesOnWithNewPages) {
  // Alpha and Gamma share a code; Beta sorts between them.
  for (const char* name : {"Alpha", "Beta", "Gamma"}) {
    auto& v = store_.Volume(name, std::string(name) == "Beta" ? "222" : "111");
    v.dockets = {Docket(std::string("RP-") + name)};
    v.Sheet("1", {std::string("Original Sheet No. 1 of ") + name}).docket = 0;
  }
  // 111.HTM, written earlier in the run, is extended without a question whatever the flags.
  const struct {
    bool replace, add;
  } flags[] = {{false, false}, {true, false}, {false, true}};
  for (const auto& f : flags) {
    SCOPED_TRACE(testing::Message() << "replace " << f.replace << ", add " << f.add);
    std::filesystem::remove_all(ctx.Native(kOut));
    ctx.fs.CreateDirs(kOut);
    ctx.App().shell.ReplaceExisting = f.replace;
    ctx.App().shell.AddToExisting = f.add;
    const Site site = WriteAll();
    EXPECT_EQ(site.count("1110.HTM") + site.count("1111.HTM") + site.count("K110.HTM") +
                  site.count("K111.HTM"),
              4u);
    EXPECT_EQ(BrokenLinks(site), std::vector<std::string>{});
    EXPECT_EQ(UnpairedRows(site), std::vector<std::string>{});
    EXPECT_NE(site.at("K111.HTM").find("Original Sheet No. 1 Of Gamma"), std::string::npos);
    EXPECT_EQ(Count(site.at("111.HTM"), "<HTML>"), 2);  // both parts of the company page
    const std::string& master = site.at("tariffs.htm");
    EXPECT_EQ(master.substr(master.size() - 24), "</UL>\r\n</BODY> </HTML>\r\n");
    EXPECT_TRUE(ctx.prompter.ScriptDone());
  }
}

TEST_F(HtmlTest, VolumeWithoutSelectedSheetWritesNothing) {
  store_.Volume("Alpha", "111").Sheet("1", {"Original Sheet No. 1"});
  ctx.App().criteria.SelectStatuses(kStatusSetPending);
  const Site site = WriteAll();
  EXPECT_EQ(site.size(), 1u);
  EXPECT_EQ(site.at("tariffs.htm").find("<LI>"), std::string::npos);
}

TEST_F(HtmlTest, ExistingPagesAreReplacedUnderTheirSpellingOnDisk) {
  store_.Volume("Alpha", "111").Sheet("1", {"Original Sheet No. 1"});
  const std::string dir = ctx.Native(kOut);
  WriteFileBytes(dir + "/TARIFFS.HTM", "old master");
  WriteFileBytes(dir + "/1110.htm", "old sheet page");
  ctx.prompter.Expect("Add to existing file", Answer::No);  // No replaces the file
  ctx.prompter.Expect("Add to existing file", Answer::No);
  const Site site = WriteAll();
  std::vector<std::string> names;
  for (const auto& [name, text] : site) names.push_back(name);
  EXPECT_EQ(names, (std::vector<std::string>{"111.HTM", "1110.htm", "K110.HTM", "TARIFFS.HTM"}));
  EXPECT_EQ(site.at("TARIFFS.HTM").rfind("<HTML>\r\n<TITLE>Tariffs list</Title>", 0), 0u);
  EXPECT_NE(site.at("1110.htm").find("Original Sheet No. 1"), std::string::npos);
}

// The whole site of a varied compressed store, byte for byte, against the reference pages kept
// in tests/export/reference/: markup in every kind of stored text, titles empty or in one line,
// superseding lines blank and not, trailing empty lines, a sheet page that fills up, and a
// volume whose sheet list is not in text order (its texts are read in batches). Setting
// KORVA_HTML_REFERENCE_OUT to a file name writes the site there instead of comparing.
TEST_F(HtmlTest, SiteMatchesItsReferencePages) {
  store_ = ExportStore(true);
  auto& a = store_.Volume("Alpha & Sons <Gas> Transmission Company of the Long Names", "1A&B<C");
  a.title = "ZELD <Gas> Tariff & Original Volume No. 1 of Alpha";
  a.dockets = {Docket("RP95-<1>-000", Packed(1995, 3, 1)), Docket("RP96-2&3", Packed(1996, 7, 4)),
               Docket("")};
  for (int i = 1; i <= 130; ++i) {
    std::vector<std::string> text{"original sheet no. " + std::to_string(i) + " <A>",
                                  i % 2 == 0 ? "Superseding Sheet & " + std::to_string(i) : "   "};
    for (int l = 0; l < i % 7; ++l) text.push_back("  line " + std::to_string(l) + " a<b>&c " + std::string(size_t(i % 40), '-'));
    if (i % 5 == 0) text.insert(text.end(), {"", "", ""});
    if (i % 11 == 0) text = {""};
    if (i % 13 == 0) text = {"One Line & Only"};
    ExportSheet& sh = a.Sheet(std::to_string(i), text);
    sh.docket = i % 4 == 3 ? -1 : i % 3;
    sh.status = static_cast<uint8_t>(i % 6 + 1);
    sh.sheetType = static_cast<uint8_t>(i % 4);
  }
  // Sheet numbers that sort against the order of their texts.
  auto& b = store_.Volume("Beta", "2XYZ", "2");
  b.dockets = {Docket("CP90-1-000")};
  for (int i = 30; i >= 1; --i)
    b.Sheet(std::to_string(i), {"Sheet " + std::to_string(i), "", "text > " + std::to_string(i)}).docket = 0;

  std::string all;
  for (const auto& [name, text] : WriteAll()) all += "==== " + name + "\n" + text;
  if (const char* out = std::getenv("KORVA_HTML_REFERENCE_OUT")) {
    WriteFileBytes(out, all);
    return;
  }
  const std::string reference =
      ReadFileBytes(std::string(KORVA_SOURCE_DIR) + "/tests/export/reference/site.txt");
  EXPECT_EQ(all.size(), reference.size());
  EXPECT_TRUE(all == reference) << "first difference at byte "
                                << std::mismatch(all.begin(), all.end(), reference.begin(), reference.end()).first - all.begin();
}

}  // namespace
}  // namespace korva::test
