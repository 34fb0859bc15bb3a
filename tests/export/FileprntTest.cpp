// The text writers: .PRN files with the "Add to existing file" rule, the sheet text block, safe
// file names, and the delimited line of a Database run.
#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "export/ExportStore.h"
#include "export/Fileprnt.h"
#include "desk/SheetListPort.h"
#include "export/HtmlSite.h"
#include "platform/DosFs.h"
#include "platform/Errors.h"
#include "platform/TextLines.h"
#include "store/Fields.h"
#include "store/Headers.h"
#include "store/StoreCheck.h"

namespace korva::test {
namespace {

class FileprntTest : public ContextTest {
 protected:
  // Alpha (AAA) with sheets 1 and 2, Beta (BBB) with sheet 1.
  void SetUp() override {
    auto& a = store_.Volume("Alpha Pipeline Co", "AAA");
    a.Sheet("1", {"original sheet no. 1", "  ", "alpha one"});
    a.Sheet("2", {"First Revised Sheet No. 2", "Original Sheet No. 2", "alpha two"});
    auto& b = store_.Volume("Beta Gas", "BBB");
    b.Sheet("1", {"Original Sheet No. 1", "", "beta one", "", ""});
    store_.Open(ctx);
    ctx.fs.CreateDirs("C:\\OUT");
  }

  // The sheets of volume i, as the sheet list loads them.
  std::vector<SheetPtr> SheetsOf(int i) {
    TFileCluster& store = store_.Store();
    store.SetCurrentIndex(i);
    THdrList list(store.CurrentVolume(), ctx.App().criteria);
    list.Load();
    TSheetListBuffer buffer;
    buffer.LoadSheetList(list);
    return buffer.Sheets();
  }

  // Sheets of Alpha, Beta, Alpha, in that order.
  std::vector<SheetPtr> AlphaBetaAlpha() {
    auto alpha = SheetsOf(0);
    auto beta = SheetsOf(1);
    return {alpha[0], beta[0], alpha[1]};
  }

  int Print(const std::vector<SheetPtr>& sheets) {
    return PrintSheetsToFile(ctx.App(), store_.Store(), "C:\\OUT", sheets, &window_);
  }

  static std::string AlphaFirstPart() {
    return "Alpha Pipeline Co: ZELD Gas Tariff\r\n"
           "Original Sheet No. 1 :  Effective\r\n"
           "\r\n"
           "alpha one\r\n"
           "\f\r\n";
  }
  static std::string AlphaSecondPart() {
    return "Alpha Pipeline Co: ZELD Gas Tariff\r\n"
           "First Revised Sheet No. 2 :  Effective\r\n"
           "Superseding: Original Sheet No. 2\r\n"
           "alpha two\r\n"
           "\f\r\n";
  }

  ExportStore store_;
  TSheetListBuffer window_;
};

// A company met again (Alpha, Beta, Alpha) goes on in the file the run wrote itself, whatever
// the flags and without a question; only a file from before the run is asked about or replaced.
TEST_F(FileprntTest, ExistingFileRules) {
  struct Case {
    const char* name;
    bool oldFile, replace, add;
    std::vector<Answer> answers;  // to "Add to existing file" (only ever about the old file)
    std::string expected;         // AAA.PRN afterwards
  };
  const std::string old = "old\r\n";
  const std::string both = AlphaFirstPart() + AlphaSecondPart();
  const std::vector<Case> cases = {
      {"no old file", false, false, false, {}, both},
      {"no old file, replace", false, true, false, {}, both},
      {"no old file, add", false, false, true, {}, both},
      {"replace", true, true, false, {}, both},
      {"add", true, false, true, {}, old + both},
      {"ask: Yes keeps the old file", true, false, false, {Answer::Yes}, old + both},
      {"ask: No replaces the old file", true, false, false, {Answer::No}, both},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove_all(ctx.Native("C:\\OUT"));
    ctx.fs.CreateDirs("C:\\OUT");
    if (c.oldFile) ctx.Write("C:\\OUT\\AAA.PRN", old);
    ctx.App().shell.ReplaceExisting = c.replace;
    ctx.App().shell.AddToExisting = c.add;
    for (Answer a : c.answers)
      ctx.prompter.Expect(MessageKind::Confirmation, "Add to existing file", Buttons::YesNoCancel, a);
    EXPECT_EQ(Print(AlphaBetaAlpha()), 3);
    EXPECT_EQ(ctx.Read("C:\\OUT\\AAA.PRN"), c.expected);
    EXPECT_EQ(ctx.Read("C:\\OUT\\BBB.PRN"),
              "Beta Gas: ZELD Gas Tariff\r\nOriginal Sheet No. 1 :  Effective\r\n\r\nbeta one\r\n\f\r\n");
    EXPECT_TRUE(ctx.prompter.ScriptDone());
  }
}

TEST_F(FileprntTest, CancelLeavesTheFileUnopenedAndTheNextWriteFails) {
  ctx.Write("C:\\OUT\\AAA.PRN", "old\r\n");
  ctx.prompter.Expect("Add to existing file", Answer::Cancel);
  EXPECT_THROW(Print(SheetsOf(0)), EInOutError);
  EXPECT_EQ(ctx.Read("C:\\OUT\\AAA.PRN"), "old\r\n");
}

TEST_F(FileprntTest, FileNamesFromCodesStayInTheOutputDirectory) {
  // A blank code (spaces, NUL bytes) gets a visible stand-in, not the hidden ".PRN".
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"../X", "___X"}, {"A\\B:C", "A_B_C"}, {"..", "__"}, {std::string("A\x01") + "B", "A_B"},
      {"000123", "000123"}, {"", "_blank_"}, {"   ", "_blank_"}, {std::string(6, '\0'), "_blank_"}};
  for (const auto& [code, name] : cases) {
    EXPECT_EQ(CompanyFileStem(code), name) << code;
    EXPECT_TRUE(IsSafePathComponent(CompanyFileStem(code) + ".PRN")) << code;
  }

  // A sheet of a volume whose code climbs out of the directory writes inside it.
  auto sheets = SheetsOf(0);
  sheets[0]->Volume->Entry.SetCompanyCode("../X");
  PrintSheetsToFile(ctx.App(), store_.Store(), "C:\\OUT", {sheets[0]});
  EXPECT_TRUE(NativeExists(ctx.Native("C:\\OUT\\___X.PRN")));
  EXPECT_EQ(NativeList(ctx.Native("C:\\")), (std::vector<std::string>{"OUT", "STORE"}));

  // Blank codes in the store: the .PRN file and the HTML pages have visible names.
  std::filesystem::remove_all(ctx.Native("C:\\OUT"));
  ctx.fs.CreateDirs("C:\\OUT");
  sheets[0]->Volume->Entry.SetCompanyCode(std::string(6, '\0'));
  PrintSheetsToFile(ctx.App(), store_.Store(), "C:\\OUT", {sheets[0]});
  EXPECT_EQ(NativeList(ctx.Native("C:\\OUT")), std::vector<std::string>{"_blank_.PRN"});
  std::filesystem::remove_all(ctx.Native("C:\\OUT"));
  ctx.fs.CreateDirs("C:\\OUT");
  {
    HTMLPrintThing html(ctx.App(), store_.Store(), "C:\\OUT");
    store_.Store().SetCurrentIndex(0);
    html.WriteVolume(sheets[0]->Volume);
    html.Finish();
  }
  for (const auto& name : NativeList(ctx.Native("C:\\OUT"))) EXPECT_NE(name[0], '.') << name;
  EXPECT_TRUE(NativeExists(ctx.Native("C:\\OUT\\_blank_.HTM")));
  EXPECT_TRUE(NativeExists(ctx.Native("C:\\OUT\\_blank_0.HTM")));
}

TEST_F(FileprntTest, ADatabaseRunListsOnlyTheEntriesOfTheVolumeItExports) {
  TFileCluster& store = store_.Store();
  TextFileWriter file(ctx.fs, "C:\\OUT\\KORVA.TXT");
  size_t lines = 0;
  for (int i : {0, 1, 0}) {
    store.SetCurrentIndex(i);
    korva::ExportVolume(ctx.App(), window_, store.VolumeList().Line(size_t(i)), file, store.CurrentVolume());
    lines += window_.Items().Items().size();
    // The window lists this volume's sheets and the entries they refer to, none from before.
    std::vector<const T6Entry*> dockets;
    for (const SheetPtr& sheet : window_.Sheets())
      if (sheet->DocketEntry && std::find(dockets.begin(), dockets.end(), sheet->DocketEntry.get()) == dockets.end())
        dockets.push_back(sheet->DocketEntry.get());
    ASSERT_EQ(window_.ListedDockets().Count(), dockets.size()) << i;
    for (const T6Entry* d : dockets) EXPECT_TRUE(window_.ListedDockets().Contains(d)) << i;
  }
  file.Close();
  EXPECT_EQ(lines, 5u);
  const std::string written = ctx.Read("C:\\OUT\\KORVA.TXT");
  EXPECT_EQ(size_t(std::count(written.begin(), written.end(), '\n')), lines);
}

TEST_F(FileprntTest, TextBlockForms) {
  const std::vector<std::string> lines = {"Sheet <1> & Co", "  Original Sheet No. 1  ", "a < b", "x"};
  EXPECT_EQ(PlainTextBlock(lines, 0),
            (std::vector<std::string>{"Sheet <1> & Co :  Superseded",
                                      "Superseding:   Original Sheet No. 1  ", "a < b", "x", "\f"}));
  EXPECT_EQ(HtmlTextBlock(lines, 4),
            (std::vector<std::string>{"<H3> Sheet &lt;1&gt; &amp; Co :  Pending </H3>",
                                      "<H3><I> Superseding:   Original Sheet No. 1  </I> </H3>",
                                      "<PRE>", "a &lt; b", "x", "</PRE>"}));
  // A blank second line: an empty line in the plain form, nothing in the HTML form.
  EXPECT_EQ(PlainTextBlock({"T", "   "}, 3), (std::vector<std::string>{"T :  Effective", "", "\f"}));
  EXPECT_EQ(HtmlTextBlock({"T"}, 3),
            (std::vector<std::string>{"<H3> T :  Effective </H3>", "<PRE>", "</PRE>"}));
}

// The escape scans 16 and 8 bytes at a time (the last 16 overlapping): a markup byte must be found
// at every place in lines of up to three such runs, and the bytes next to '&', '<' and '>' (and
// the same with the high bit set) must pass unchanged.
TEST(HtmlEscapeTest, EscapesMarkupAtEveryPlaceAndNothingElse) {
  const auto reference = [](const std::string& text) {
    std::string out;
    for (const char c : text)
      out += c == '&' ? "&amp;" : c == '<' ? "&lt;" : c == '>' ? "&gt;" : std::string(1, c);
    return out;
  };
  const std::string lookalikes = {'\x25', '\x27', '\x3B', '\x3D', '\x3F', '\x3A', '\x2E',
                                  '\xA6', '\xBC', '\xBE', '\xBF', '\x00', '\x7E', '\x06'};
  EXPECT_EQ(HtmlEscape(lookalikes + lookalikes), lookalikes + lookalikes);
  for (const char markup : {'&', '<', '>'}) {
    for (size_t length = 1; length <= 48; ++length) {
      for (size_t at = 0; at < length; ++at) {
        std::string text(length, '\x3F');
        for (size_t k = 0; k < length; ++k) text[k] = lookalikes[k % lookalikes.size()];
        text[at] = markup;
        EXPECT_EQ(HtmlEscape(text), reference(text)) << "markup at " << at << " of " << length;
      }
    }
  }
  std::string appended = "kept ";
  AppendHtmlEscaped(appended, "a<b>&c");
  EXPECT_EQ(appended, "kept a&lt;b&gt;&amp;c");
}

// The sheet pages build each text block while its lines are read: it must be the block of the
// lines shaped as ReadSheetLines shapes them.
TEST_F(FileprntTest, TextBlockBuiltFromRawLinesIsTheShapedBlock) {
  const std::string end = kSheetEndLine;
  const struct {
    std::vector<std::string> raw;     // as the reader gives them
    std::vector<std::string> shaped;  // title in title form, end line and trailing empties gone
  } cases[] = {
      {{"rate <A>", "  Supersedes & more ", "a < b", "", "x", "", "", end},
       {TitleCase("rate <A>"), "  Supersedes & more ", "a < b", "", "x"}},
      {{end}, {kTitlePage}},
      {{"", "   ", "line", end}, {kTitlePage, "   ", "line"}},
      {{"T", end}, {TitleCase("T")}},
      {{"T", "", "", end}, {TitleCase("T")}},
      {{"T", "S", "a"}, {TitleCase("T"), "S", "a"}},  // stopped by the line limit, no end line
      {{"T", "S", end, "after the end"}, {TitleCase("T"), "S"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.raw.front());
    std::string built = "kept|";
    AppendHtmlTextBlockOfRaw(c.raw, 3, built);
    EXPECT_EQ(built, "kept|" + CrLfText(HtmlTextBlock(c.shaped, 3)));
  }
}

// ---- The delimited line -------------------------------------------------------------------------

class DelimitedLineTest : public ContextTest {
 protected:
  static SheetPtr MakeSheet(const std::string& docket, uint16_t effective, uint16_t order) {
    SheetBody body;
    body.SetSheetNo("12A");
    body.SetUpdDate(Packed(1998, 3, 2));
    body.SetFilingDate(Packed(1998, 1, 15));
    body.SetSheetType(7);
    body.SetRefund(1);
    body.SetStatus(4);
    auto sheet = TSheet::Create(body, 5, nullptr);
    DocketBody d;
    d.SetDocket(docket);
    d.SetEffectiveDate(effective);
    d.SetOrderDate(order);
    sheet->AttachDocket(T6Entry::Create(3, d));
    return sheet;
  }
  // A volume line as the volume list shows it (one-character volume number).
  static std::string VolumeLine() {
    PrimeSpec p;
    p.companyName = "Alpha \"Big\" Pipeline";
    p.volId = "1";
    p.volRevNo = 2;
    PrimeObject object(p.Entry(), nullptr);
    return object.VolumeLine();
  }
};

TEST_F(DelimitedLineTest, FieldsInOrder) {
  const SheetPtr sheet = MakeSheet("RP95-12-000", Packed(1998, 4, 1), 0);
  EXPECT_EQ(DelimitedLine(VolumeLine(), "Second Revised Sheet No. 12A", *sheet, ctx.intl),
            "\"Alpha \"\"Big\"\" Pipeline\",\"Second Vol 1\",\"3/2/1998\",\"12A     \",7,"
            "\"Second Revised Sheet No. 12A\",\"Y\",\"1/15/1998\",\"Pending\",\"4/1/1998\","
            "\"Not supplied\",\"RP95- 12-000\"");
}

// The fields of a delimited line read back as a comma-separated reader reads them: a field in
// quotes ends at a lone quote, "" stands for one quote.
std::vector<std::string> ParseCsvLine(const std::string& line) {
  std::vector<std::string> fields(1);
  bool quoted = false;
  for (size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    if (quoted) {
      if (c != '"') fields.back() += c;
      else if (i + 1 < line.size() && line[i + 1] == '"') fields.back() += line[++i];
      else quoted = false;
    } else if (c == '"') {
      quoted = true;
    } else if (c == ',') {
      fields.emplace_back();
    } else {
      fields.back() += c;
    }
  }
  return fields;
}

// Quotes in the texts a line carries (company name, list line, docket) are doubled: every line
// reads back as its twelve fields with the texts as stored.
TEST_F(DelimitedLineTest, QuotesInsideFieldsAreDoubled) {
  const struct {
    std::string company, listLine, docket;
  } cases[] = {
      {"Alpha\",\"Beta\",\"Gamma", "Sheet No. 1", "RP95-12-000"},
      {"\"Quoted\"", "Sheet \"\" 2", "RP\"95"},
      {"Ends in a quote\"", "\",", "\""},
      {"Plain Pipeline", "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.company);
    PrimeSpec p;
    p.companyName = c.company;
    p.volId = "1";
    PrimeObject object(p.Entry(), nullptr);
    const SheetPtr sheet = MakeSheet(c.docket, 0, 0);
    const std::string line = DelimitedLine(object.VolumeLine(), c.listLine, *sheet, ctx.intl);
    const std::vector<std::string> fields = ParseCsvLine(line);
    ASSERT_EQ(fields.size(), 12u) << line;
    EXPECT_EQ(fields[0], c.company);
    EXPECT_EQ(fields[4], "7");
    EXPECT_EQ(fields[5], c.listLine);
    EXPECT_EQ(fields[11], TrimLeadingZeros(sheet->CurrentDocket()->DocketTxt));
    if (c.docket.find('"') != std::string::npos) {
      EXPECT_NE(fields[11].find('"'), std::string::npos);
    }
  }
}

TEST_F(DelimitedLineTest, DocketAndDateFields) {
  struct Case {
    std::string docket;
    uint16_t effective, order;
    std::string tail;  // fields 10 to 12
  };
  const std::vector<Case> cases = {
      {"  00123", 0, 0, "\"Not supplied\",\"Not supplied\",\"123\""},
      {"0", Packed(1995, 3, 1), Packed(1995, 2, 1), "\"3/1/1995\",\"2/1/1995\",\"0\""},
      {"000", 0, 15 * 32 + 1, "\"Not supplied\",\"00/00/19**\",\"0\""},  // month 15: no date
  };
  for (const auto& c : cases) {
    const std::string line = DelimitedLine(VolumeLine(), "t", *MakeSheet(c.docket, c.effective, c.order), ctx.intl);
    EXPECT_EQ(line.substr(line.size() - c.tail.size()), c.tail) << c.docket;
  }
  // A sheet without a docket entry reads as the missing docket.
  SheetBody body;
  const auto bare = TSheet::Create(body, 1, nullptr);
  const std::string line = DelimitedLine(VolumeLine(), "t", *bare, ctx.intl);
  EXPECT_NE(line.find("\"Not supplied\",\"Not supplied\",\"Docket missing\""), std::string::npos) << line;
}

}  // namespace
}  // namespace korva::test
