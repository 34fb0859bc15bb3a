// The Add New Filing run: records, sheets, volumes and companies of a filing as they land in a
// store, and what the run logs.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <filesystem>
#include <string>
#include <vector>

#include "ImportHarness.h"
#include "store/Fields.h"

namespace korva::test {
namespace {

// Twelve characters long; the stored docket field has 20, so tests compare it with the padded
// form.
const std::string kDocket = "RP96-123-000";

// The whole line must be equal, including its indent and any trailing blank.
bool Has(const Lines& lines, const std::string& line) {
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// The start of a filing with one company and one open volume.
Lines OneVolume() {
  return {TF00(kDocket, "031596"), TF01("000001", "ALPHA PIPELINE CO"), TF02("   1", "  0", "VOLUME ONE")};
}
// The three lines that come before the first message logged for this volume. The company number
// has lost its zeros and the name its capitals, while the volume title stands as it was filed.
const Lines kVolumeHeading = {"", "1 Alpha Pipeline Co", "        VOLUME ONE"};

// The first list is taken by value, so the caller's list stays as it was and calls can be nested.
Lines Plus(Lines a, const Lines& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// Covers one filing with the record types TF00 to TF07 except TF04, and follows its columns into
// the volume entry, the sheets, the issuer and the docket.
TEST_F(ImportTest, ImportsAFilingIntoANewStore) {
  Import({"A line before any record is not a sheet's text.",
          TF00(kDocket, "031596"),
          TF01("001234", "NORTHERN PLAINS GAS COMPANY"),
          TF02("   1", "  0", "ZELD GAS TARIFF ORIGINAL VOLUME NO. 1"),
          TF05("JOHN Q. PUBLIC,  VICE  PRESIDENT"),
          TF06("031596", "      ", "", "040196"),
          "TF07611700792",
          TF03("       1", "  0", "ORIGINAL SHEET NO. 1", " 0", " 1"),
          "   TABLE OF CONTENTS",
          "",
          "   Rate Schedules ........ 5",
          TF03("       2", "  1", "FIRST REVISED SHEET NO. 2"),
          "   RATE SCHEDULE FT"});
  // The empty log also shows that the text line ahead of the first record is passed over without a
  // message.
  EXPECT_EQ(log, Lines{});
  // No verifier file has been written, so the company is unknown and the view is asked; its
  // default answer accepts it with the filing's own number.
  EXPECT_EQ(verifierAsked, Lines{"Northern Plains Gas Company"});
  ExpectSound();

  auto volumes = Volumes();
  ASSERT_EQ(volumes.size(), 1u);
  const StoredVolume& v = volumes[0];
  // Volume, issuer, docket, two sheets and the end record. The issuer and docket records stand
  // once, ahead of the sheets that refer to them by record number.
  EXPECT_EQ(v.chain, "VIDSSE");
  EXPECT_EQ(v.volumeName, "ZELD GAS TARIFF ORIGINAL VOLUME NO. 1");
  EXPECT_EQ(v.entry.CompanyName(), "Northern Plains Gas Company");
  EXPECT_EQ(v.entry.CompanyCode(), "001234");
  EXPECT_EQ(v.entry.VolID(), "1");
  EXPECT_EQ(v.entry.VolRevNo(), 0);
  EXPECT_EQ(v.entry.SheetCount(), 2);
  EXPECT_EQ(v.entry.LowSheetNo(), "       1");
  EXPECT_EQ(v.entry.HighSheetNo(), "       2");
  EXPECT_EQ(v.entry.VolumeKind(), 'C');

  ASSERT_EQ(v.sheets.size(), 2u);
  const StoredSheet& s = v.sheets[0];
  // A blank second line is put in after the title, and the empty line of the filing is stored as
  // three blanks. That makes five lines from the three that were filed.
  EXPECT_EQ(s.text, (Lines{"Original Sheet No. 1", "   ", "   TABLE OF CONTENTS", "   ",
                           "   Rate Schedules ........ 5"}));
  EXPECT_EQ(s.body.Status(), 4);
  EXPECT_EQ(s.body.FilingDate(), Packed(1996, 3, 15));
  // The filing holds no date in 1998, so the update date does not come from its records, unlike
  // the filing date above, which is that of the TF00 record.
  EXPECT_EQ(s.body.UpdDate(), Packed(1998, 3, 15));
  EXPECT_EQ(s.body.SheetType(), 1);
  EXPECT_EQ(s.body.RangeFrom(), kBlankSheetNo);
  // The issuer is recased and its runs of blanks are reduced to one; the blank after the initial's
  // full stop is dropped.
  EXPECT_EQ(s.issuer, "John Q.Public, Vice President");
  ASSERT_TRUE(s.hasDocket);
  EXPECT_EQ(s.docket.Docket(), PadRight(kDocket, 20));
  EXPECT_EQ(s.docket.IssueDate(), Packed(1996, 3, 15));
  EXPECT_EQ(s.docket.EffectiveDate(), Packed(1996, 4, 1));
  // The compliance date columns of the TF06 record are blank, and a blank date is stored as 0.
  EXPECT_EQ(s.docket.ComplianceDate(), 0);
  EXPECT_EQ(s.docket.OrderDate(), 0);
  // The digits 611700792 are split by column into 61, 17, 007 and 92. The TF07 record adds them to
  // the docket of the TF06 record before it.
  EXPECT_EQ(s.docket.ComplianceCite(), (Cite{61, 17, 7, 92}));
  EXPECT_EQ(v.sheets[1].text, (Lines{"First Revised Sheet No. 2", "   ", "   RATE SCHEDULE FT"}));
  // Both sheets were filed under the same TF05 record, so they point to one issuer record.
  EXPECT_EQ(v.sheets[1].body.IssuerRecord(), s.body.IssuerRecord());
  EXPECT_EQ(v.sheets[1].body.RevNo(), 1);
}

// Every volume of every company is committed with its own sheets, also when a company record
// follows a volume directly.
TEST_F(ImportTest, CommitsEachVolumeOfEachCompany) {
  // The same sheet number and title are used in all four volumes. None is reported as a duplicate,
  // because duplicates are judged within one volume.
  const Lines sheet1 = {TF03("       1", "  0", "ORIGINAL SHEET NO. 1")};
  Import({TF00("RP96-1-000", "031596"), TF01("000001", "ALPHA PIPELINE CO"),
          TF02("   1", "  0", "VOLUME ONE"), TF06("031596", "", "", "040196"), sheet1[0], "alpha one",
          TF02("   2", "  0", "VOLUME TWO"), TF06("031596", "", "", "040196"), sheet1[0], "alpha two",
          TF03("       2", "  0", "ORIGINAL SHEET NO. 2"), "alpha two, sheet 2",
          TF01("000002", "BETA PIPELINE CO"),
          TF02("   1", "  0", "VOLUME ONE"), TF06("031596", "", "", "040196"), sheet1[0], "beta one",
          TF02("   2", "  0", "VOLUME TWO"), TF06("031596", "", "", "040196"), sheet1[0], "beta two"});
  EXPECT_EQ(log, Lines{});
  EXPECT_EQ(docketAsked, Lines{}) << "the filing's docket holds for every company";
  ExpectSound();
  auto volumes = Volumes();
  ASSERT_EQ(volumes.size(), 4u);
  // The last text line of each sheet, in volume list order. An empty second entry means that the
  // volume has one sheet, and the expected count below is derived from that.
  const char* expected[][2] = {{"alpha one", ""}, {"alpha two", "alpha two, sheet 2"}, {"beta one", ""}, {"beta two", ""}};
  for (size_t i = 0; i < 4; ++i) {
    SCOPED_TRACE(volumes[i].line);
    const auto& v = volumes[i];
    size_t count = expected[i][1][0] ? 2 : 1;
    // There is no TF05 in this filing, so the chains hold no issuer record.
    EXPECT_EQ(v.chain, count == 2 ? "VDSSE" : "VDSE");
    ASSERT_EQ(v.sheets.size(), count);
    EXPECT_EQ(v.entry.SheetCount(), count);
    EXPECT_EQ(v.sheets[0].text.back(), expected[i][0]);
    if (count == 2) {
      EXPECT_EQ(v.sheets[1].text.back(), expected[i][1]);
    }
    EXPECT_EQ(v.sheets[0].docket.Docket(), PadRight("RP96-1-000", 20));
    // The first two volumes belong to the first company and the other two to the second. A volume
    // committed under the wrong company would show here.
    EXPECT_EQ(v.entry.CompanyCode(), i < 2 ? "000001" : "000002");
  }
}

TEST_F(ImportTest, RecordFaultsAreLoggedOrPassedOver) {
  struct Case {
    const char* name;
    Lines filing;
    Lines log;
    size_t sheets;  // sheets stored
  };
  // This good sheet follows each faulty record, so the number of stored sheets tells whether the
  // import went on after the fault.
  const Lines sheet = {TF03("       9", "  0", "ORIGINAL SHEET NO. 9"), "text"};
  // With a volume open, a logged fault brings the volume heading with it, while the messages about
  // a missing earlier record stand alone. A short TF02 leaves no volume open, so sheet 9 has
  // nowhere to go and 0 sheets are stored. In the last case sheet 8 has a title but no text and is
  // dropped without a message, so the one sheet stored is sheet 9.
  const std::vector<Case> cases = {
      {"null sheet record", Plus(Plus(OneVolume(), {"TF03"}), sheet), Plus(kVolumeHeading, {"   Null TF: TF03"}), 1},
      {"null range and cite records", Plus(Plus(OneVolume(), {"TF04", "TF07"}), sheet), {}, 1},
      {"TF08 in a volume", Plus(Plus(OneVolume(), {"TF08 NOT A TARIFF"}), sheet),
       Plus(kVolumeHeading, {"   ******* This is not a tariff record *******",
                             "   ******* Error is in Record Type field *******", "   TF08 NOT A TARIFF"}),
       1},
      {"TF08 before a volume", Plus({"TF08 NOT A TARIFF", TF00(kDocket, "031596")}, sheet), {}, 0},
      {"record type not a digit", Plus(Plus(OneVolume(), {"TF0X JUNK"}), sheet),
       Plus(kVolumeHeading, {"   ******* This is not a tariff record *******",
                             "   ******* Error is in Record Type field *******", "   TF0X JUNK"}),
       1},
      {"short sheet record", Plus(Plus(OneVolume(), {"TF03 SHORT"}), sheet),
       Plus(kVolumeHeading, {"   Wrong Length Record", "   TF03 SHORT"}), 1},
      {"short volume record closes the volume", Plus(Plus(OneVolume(), {"TF02  1"}), sheet),
       Plus(kVolumeHeading, {"   Wrong Length Record", "   TF02  1"}), 0},
      {"cite before docket", Plus(Plus(OneVolume(), {"TF07611700792"}), sheet),
       {"Type 6 record must precede type 7"}, 1},
      {"volume before company", Plus({TF00(kDocket, "031596"), TF02("   1", "  0", "VOLUME ONE")}, sheet),
       {"**** Missing type 1 record ****"}, 0},
      {"sheet without text is dropped", Plus(Plus(OneVolume(), {TF03("       8", "  0", "ORIGINAL SHEET NO. 8")}), sheet),
       {}, 1},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    storeDir = "L:\\CASE" + std::to_string(++n) + "\\";  // each case has a store of its own
    Import(c.filing);
    EXPECT_EQ(log, c.log);
    size_t sheets = 0;
    // Volumes reports a failure when the store does not open, so even the cases that expect 0
    // sheets must leave a store that can be read.
    for (const auto& v : Volumes()) sheets += v.sheets.size();
    EXPECT_EQ(sheets, c.sheets);
    ExpectSound();
  }
}

// The three sheets show the ways a second line comes about and how text is cleaned. Sheet 1 gets a
// blank line after its title. Sheet 2 has the text of its TF04 record there instead, without its
// trailing blanks.
TEST_F(ImportTest, TextLinesAreCleanedAndTheTitleGetsABlankSecondLine) {
  // In sheet 3 the 200 characters are cut to 170, the empty line and the blank one both become
  // three blanks, and the form feed is removed. The last string is given its length of 12 because
  // it holds NUL bytes, which would otherwise end it after "trailing "; they are removed along
  // with the blanks around them.
  Import(Plus(OneVolume(),
              {TF03("       1", "  0", "ORIGINAL SHEET NO. 1"), "first text",
               TF03("       2", "  0", "ORIGINAL SHEET NO. 2"), TF04("       1", "       9", "RANGE TEXT   "),
               "after range",
               TF03("       3", "  0", "ORIGINAL SHEET NO. 3"), std::string(200, 'x'), "", "    ",
               "\fpage two", std::string("trailing \0\0 ", 12)}));
  // The width in the message is that of the line after its cut, 170 and not 200. The sheet is
  // short, so it turns landscape, but 170 characters are too wide for that as well and it gets the
  // 17 pitch too.
  EXPECT_EQ(log, Plus(kVolumeHeading, {"", "Original Sheet No. 3", "   170 chars is too long for Portrait  at 10 c.p.i.",
                                       "     Landscape Orientation Substituted", "     17 c.p.i. substituted for pitch"}));
  auto volumes = Volumes();
  ASSERT_EQ(volumes.size(), 1u);
  const auto& sheets = volumes[0].sheets;
  ASSERT_EQ(sheets.size(), 3u);
  EXPECT_EQ(sheets[0].text, (Lines{"Original Sheet No. 1", "   ", "first text"}));
  EXPECT_EQ(sheets[1].text, (Lines{"Original Sheet No. 2", "RANGE TEXT", "after range"}));
  EXPECT_EQ(sheets[1].body.RangeFrom(), "       1");
  EXPECT_EQ(sheets[1].body.RangeTo(), "       9");
  EXPECT_EQ(sheets[2].text,
            (Lines{"Original Sheet No. 3", "   ", std::string(170, 'x'), "   ", "   ", "page two", "trailing"}));
  // The range runs 1 to 9 and holds 2: nothing to report; line ends of every kind read alike.
  for (const char* eol : {"\n", "\r"}) {
    SCOPED_TRACE(eol[0] == '\n' ? "LF" : "CR");
    // Each line end gets a store of its own; in a shared store the second filing's sheets would be
    // duplicates of the first's.
    storeDir = eol[0] == '\n' ? "L:\\LF\\" : "L:\\CR\\";
    Import(Plus(OneVolume(), {TF03("       1", "  0", "ORIGINAL SHEET NO. 1"), "first text",
                              TF03("       2", "  0", "ORIGINAL SHEET NO. 2"), "", "second text"}),
           false, eol);
    auto v = Volumes();
    ASSERT_EQ(v.size(), 1u);
    ASSERT_EQ(v[0].sheets.size(), 2u);
    // The first blank line is the one put in after the title and the second is the empty line from
    // the filing. A line end read twice would give more blank lines here.
    EXPECT_EQ(v[0].sheets[1].text, (Lines{"Original Sheet No. 2", "   ", "   ", "second text"}));
  }
}

// Three sheets meet three checks made when a sheet is finished: one has no number, one lies
// outside its own range, and one is too long. Only the first is left out of the store.
TEST_F(ImportTest, FinishingASheetChecksItsNumberRangeAndLength) {
  Lines filing = Plus(OneVolume(), {TF03("        ", "  0", "ORIGINAL SHEET"), "no number",
                                    TF03("       5", "  0", "ORIGINAL SHEET NO. 5"),
                                    TF04("       1", "       3", "RANGE"), "out of range",
                                    TF03("       6", "  0", "ORIGINAL SHEET NO. 6")});
  for (int i = 1; i <= 125; ++i) filing.push_back("line " + std::to_string(i));
  Import(filing);
  EXPECT_TRUE(Has(log, "   Blank SheetNo field, sheet rejected ")) << ::testing::PrintToString(log);
  EXPECT_TRUE(Has(log, "   ** Bad TF04 **"));
  EXPECT_TRUE(Has(log, "          5 not in range:       1..       3"));
  // Title, blank second line and 125 lines: the lines from the 119th on are lost.
  EXPECT_FALSE(Has(log, "   line 116 Lost"));
  EXPECT_TRUE(Has(log, "   line 117 Lost"));
  EXPECT_TRUE(Has(log, "   line 125 Lost"));
  // The message gives the length before the cut, 2 + 125 = 127, while the stored sheet below has
  // 118 lines.
  EXPECT_TRUE(Has(log, "   127 lines is too many for Portrait  at 6 lines per inch."));
  auto volumes = Volumes();
  ASSERT_EQ(volumes.size(), 1u);
  ASSERT_EQ(volumes[0].sheets.size(), 2u);
  EXPECT_EQ(volumes[0].sheets[0].text.back(), "out of range") << "a bad range keeps the sheet";
  EXPECT_EQ(volumes[0].sheets[1].text.size(), 118u);
  // The sheet was filed with 6 lines per inch. More than 52 lines do not fit a portrait page at
  // that spacing, so it is stored with 8.
  EXPECT_EQ(volumes[0].sheets[1].body.LinesPerInch(), '8');
  ExpectSound();
}

// A sheet whose text goes on after a docket record is one sheet with all its text.
TEST_F(ImportTest, TextAfterARecordInsideASheetStaysWithTheSheet) {
  Import(Plus(OneVolume(), {TF06("031596", "", "", "040196"), TF03("       1", "  0", "ORIGINAL SHEET NO. 1"),
                            "before", TF06("031596", "", "", "050196"), "after"}));
  auto volumes = Volumes();
  ASSERT_EQ(volumes.size(), 1u);
  ASSERT_EQ(volumes[0].sheets.size(), 1u);
  EXPECT_EQ(volumes[0].entry.SheetCount(), 1);
  // The docket record in the middle neither ends the sheet nor brings a second blank line into its
  // text.
  EXPECT_EQ(volumes[0].sheets[0].text, (Lines{"Original Sheet No. 1", "   ", "before", "after"}));
  // The docket in force when the sheet is finished is the one it gets: May from the record inside
  // the sheet, not April from the record ahead of it.
  EXPECT_EQ(volumes[0].sheets[0].docket.EffectiveDate(), Packed(1996, 5, 1));
  ExpectSound();
}

TEST_F(ImportTest, EqualIssuerAndDocketRecordsAreWrittenOnce) {
  Import(Plus(OneVolume(), {TF05("JOHN DOE"), TF06("031596", "", "", "040196"),
                            TF03("       1", "  0", "ORIGINAL SHEET NO. 1"), "one", TF05("JOHN DOE"),
                            TF06("031596", "", "", "040196"), TF03("       2", "  0", "ORIGINAL SHEET NO. 2"),
                            "two", TF02("   2", "  0", "EMPTY VOLUME")}));
  auto volumes = Volumes();
  ASSERT_EQ(volumes.size(), 2u);
  EXPECT_EQ(volumes[0].chain, "VIDSSE");
  EXPECT_EQ(volumes[0].sheets[0].body.DocketRecord(), volumes[0].sheets[1].body.DocketRecord());
  EXPECT_EQ(volumes[1].chain, "VE") << "a volume without sheets still ends its chain";
  ExpectSound();
}

// Both kinds of store start empty and get two filings: the first stores sheets 1 and 2, the second
// brings sheet 1 again and sheet 3 twice.
TEST_F(ImportTest, SheetsAlreadyInTheVolumeOrInTheInputAreDropped) {
  for (bool compressed : {false, true}) {
    SCOPED_TRACE(compressed ? "compressed" : "plain");
    Import(Plus(OneVolume(), {TF06("031596", "", "", "040196"), TF03("       1", "  0", "ORIGINAL SHEET NO. 1"),
                              "one", TF03("       2", "  0", "ORIGINAL SHEET NO. 2"), "two"}),
           compressed);
    EXPECT_EQ(log, Lines{});
    // The titles differ from the stored ones in upper and lower case only. They are recased on the
    // way in, so they still count as the same sheets.
    Import(Plus(OneVolume(), {TF05("JANE ROE"), TF06("061596", "", "", "070196"),
                              TF03("       1", "  0", "original sheet no. 1"), "one again",
                              TF03("       3", "  0", "ORIGINAL SHEET NO. 3"), "three",
                              TF03("       3", "  0", "Original Sheet No. 3"), "three again"}),
           compressed);
    // The two messages tell the cases apart: a sheet that the volume already holds, and a sheet
    // that came earlier in the same filing. The volume heading is written once, and a sheet
    // heading goes ahead of each message.
    EXPECT_EQ(log, Plus(kVolumeHeading, {"", "Original Sheet No. 1", "   Duplicate Sheet on Disk: Original Sheet No. 1",
                                         "", "Original Sheet No. 3", "   Duplicate Sheet in input: Original Sheet No. 3"}));
    auto volumes = Volumes(compressed);
    ASSERT_EQ(volumes.size(), 1u);
    // The old end record became a continuation to the new segment.
    EXPECT_EQ(volumes[0].chain, "VDSSCIDSE");
    ASSERT_EQ(volumes[0].sheets.size(), 3u);
    // Two sheets from the first filing and one from the second; the dropped ones must not be
    // counted.
    EXPECT_EQ(volumes[0].entry.SheetCount(), 3);
    EXPECT_EQ(volumes[0].entry.HighSheetNo(), "       3");
    EXPECT_EQ(volumes[0].sheets[2].text, (Lines{"Original Sheet No. 3", "   ", "three"}));
    EXPECT_EQ(volumes[0].sheets[2].issuer, "Jane Roe");
    // The stored sheet keeps its text. The later copy with "one again" does not replace it.
    EXPECT_EQ(volumes[0].sheets[0].text.back(), "one");
    ExpectSound(compressed);
  }
}

TEST_F(ImportTest, AVolumeWhoseChainCannotBeExtendedTakesNoSheets) {
  // The stored volume's chain has no end to link a new segment to: appended anyway, the sheets
  // would be reached by nothing, or taken into a chain that runs to the end of the file.
  struct Row {
    const char* name;
    std::function<void(std::string& hdr)> damage;
  };
  // The store holds a single volume, so the last record of the header file is that volume's end
  // record. One row cuts it off, and the other overwrites it with a continuation that leads back
  // to record 0, so the chain never ends.
  const Row rows[] = {
      {"no end record", [](std::string& hdr) { hdr.resize(hdr.size() - kHdrRecordSize); }},
      {"a loop", [](std::string& hdr) {
         ContinuationRecord c;
         c.SetContinueAt(0);
         hdr.replace(hdr.size() - kHdrRecordSize, kHdrRecordSize, std::string(c.bytes.begin(), c.bytes.end()));
       }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // The damaged store of the row before must go, or the first import of this row would try to
    // extend it.
    std::filesystem::remove_all(ctx.Native(storeDir));
    Import(Plus(OneVolume(), {TF06("031596", "", "", "040196"), TF03("       1", "  0", "ORIGINAL SHEET NO. 1"), "one"}));
    const std::string hdrPath = storeDir + "TARHDR";
    std::string hdr = ctx.Read(hdrPath);
    row.damage(hdr);
    ctx.Write(hdrPath, hdr);
    // Read after the good import and before the second one, to prove later that the volume list
    // was left alone.
    const std::string prime = ctx.Read(storeDir + "PRIME");
    // The prompts of the first import are cleared, so the message found below must come from the
    // second.
    ctx.prompter.ClearRecord();

    Import(Plus(OneVolume(), {TF06("061596", "", "", "070196"), TF03("       2", "  0", "ORIGINAL SHEET NO. 2"), "two"}));

    // Refusing must come before any writing: neither the header file nor the volume list may
    // change by a byte.
    EXPECT_EQ(ctx.Read(hdrPath), hdr);
    EXPECT_EQ(ctx.Read(storeDir + "PRIME"), prime);
    const Lines texts = ctx.prompter.Texts();
    EXPECT_NE(std::find(texts.begin(), texts.end(), "Bad continuation in Hdr file"), texts.end());
    // The filing's reader learns of it from the log as well, once for the volume and not for each
    // sheet.
    EXPECT_EQ(log, Plus(kVolumeHeading, {"   Bad continuation in Hdr file: its sheets in this filing are left out"}));
  }
}

TEST_F(ImportTest, AVolumeTakesAtMost32767Sheets) {
  // Sheets from..to of Alpha's volume, each with a line of text.
  auto sheets = [](int from, int to) {
    // Every sheet gets a line of text, because a sheet with nothing but its title is dropped and
    // would not count towards the limit.
    Lines f = Plus(OneVolume(), {TF06("031596", "", "", "040196")});
    for (int n = from; n <= to; ++n) {
      f.push_back(TF03(PadLeft(std::to_string(n), 8), "  0", "ORIGINAL SHEET NO. " + std::to_string(n)));
      f.push_back("text");
    }
    return f;
  };
  struct Row {
    const char* name;
    int stored;                // sheets 1..stored imported first (0: none)
    int from, to;              // then these
    int count;                 // the volume's sheets afterwards
    std::vector<int> refused;  // the sheet numbers the log names as refused
  };
  // The limit is the greatest signed 16-bit number. In the last row 32,766 sheets are stored and
  // three more are filed: 32767 takes the last place, and 32768 and 32769 are refused. The limit
  // thus holds for the stored and new sheets together, not for each filing.
  const Row rows[] = {
      {"a new volume of 32,767", 0, 1, 32767, 32767, {}},
      {"a new volume of 32,768", 0, 1, 32768, 32767, {32768}},
      {"an extension that fills the volume", 32765, 32766, 32767, 32767, {}},
      {"an extension past the end", 32766, 32767, 32769, 32767, {32768, 32769}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // The rows share one directory, so it is emptied first; otherwise the sheets of the row before
    // would still be there.
    std::filesystem::remove_all(ctx.Native(storeDir));
    if (row.stored > 0) Import(sheets(1, row.stored));
    Import(sheets(row.from, row.to));
    std::vector<int> refused;
    for (const auto& line : log) {
      const std::string mark = "   Volume holds 32,767 sheets, refused: Original Sheet No. ";
      // What follows the mark is the number at the end of the title, so each refused sheet is
      // identified and not just counted.
      if (line.rfind(mark, 0) == 0) refused.push_back(std::stoi(line.substr(mark.size())));
    }
    EXPECT_EQ(refused, row.refused);
    EXPECT_EQ(lastRefused, static_cast<int>(row.refused.size()));
    const auto volumes = Volumes();
    ASSERT_EQ(volumes.size(), 1u);
    // The cast makes a count beyond the limit visible: 32768 would come out as -32768.
    EXPECT_EQ(static_cast<int16_t>(volumes[0].entry.SheetCount()), row.count);
    EXPECT_EQ(static_cast<int>(volumes[0].sheets.size()), row.count);
    ExpectSound();
  }
}

TEST_F(ImportTest, AFilingWithoutDocketAsksForOneForEachCompany) {
  // The TF00 record is there, but its docket is blank and its date is zeros. That counts as no
  // docket.
  const Lines filing = {TF00("", "000000"), TF01("000001", "ALPHA PIPELINE CO"), TF02("   1", "  0", "VOLUME ONE"),
                        TF06("031596", "", "", "040196"), TF03("       1", "  0", "ORIGINAL SHEET NO. 1"), "one",
                        TF01("000002", "BETA PIPELINE CO"), TF02("   1", "  0", "VOLUME ONE"),
                        TF06("031596", "", "", "040196"), TF03("       1", "  0", "ORIGINAL SHEET NO. 1"), "one"};
  docketAnswer = DocketAnswer{"RP97-5-000", "070197"};
  Import(filing);
  // The question is put again for the second company, although the filing has a single TF00
  // record. An answer holds for one company, unlike a docket given in the filing.
  EXPECT_EQ(docketAsked, (Lines{"Alpha Pipeline Co", "Beta Pipeline Co"}));
  EXPECT_EQ(log, Lines{});
  for (const auto& v : Volumes()) {
    ASSERT_EQ(v.sheets.size(), 1u);
    EXPECT_EQ(v.sheets[0].docket.Docket(), PadRight("RP97-5-000", 20));
    // The date of the answer, 070197, becomes the filing date of the sheets.
    EXPECT_EQ(v.sheets[0].body.FilingDate(), Packed(1997, 7, 1));
  }

  storeDir = "L:\\CANCELLED\\";
  // With no answer set, the question is cancelled.
  docketAnswer.reset();
  Import(filing);
  // The message comes once for each of the two companies. The sheets are stored all the same, with
  // a docket of asterisks and a filing date of 0, so a cancelled question does not stop the
  // import.
  EXPECT_EQ(log, (Lines{"**** Missing type 0 record ****", "**** Missing type 0 record ****"}));
  for (const auto& v : Volumes()) {
    ASSERT_EQ(v.sheets.size(), 1u);
    EXPECT_EQ(v.sheets[0].docket.Docket(), "*****************   ");
    EXPECT_EQ(v.sheets[0].body.FilingDate(), 0);
  }
}

TEST_F(ImportTest, CompaniesAreCheckedAgainstTheVerifier) {
  // The code in the file differs from the 001234 in the filing, so the test can tell which of the
  // two was stored.
  WriteVerifier({{"NORTHERN PLAINS GAS COMPANY", "004321"}});
  // Companies missing from the file are now turned down, so only the listed one can reach the
  // store.
  unknown = AnsweringVerifyView::Mode::Reject;
  // The first name is in lower case and is still found. The second company brings a volume,
  // issuer, docket, cite and sheet, to show that all records of a rejected company are skipped
  // without messages, such as the one for a volume before any company.
  Import({TF00(kDocket, "031596"), TF01("001234", "northern plains gas company"), TF02("   1", "  0", "VOLUME ONE"),
          TF03("       1", "  0", "ORIGINAL SHEET NO. 1"), "known",
          TF01("000077", "UNKNOWN GAS CO"), TF02("   1", "  0", "VOLUME ONE"), TF05("JOHN DOE"),
          TF06("031596", "", "", "040196"), "TF07611700792",
          TF03("       1", "  0", "ORIGINAL SHEET NO. 1"), "rejected"});
  EXPECT_EQ(verifierAsked, Lines{"Unknown Gas Co"});
  EXPECT_EQ(log, Lines{}) << "a rejected company is left out without a word";
  auto volumes = Volumes();
  ASSERT_EQ(volumes.size(), 1u);
  EXPECT_EQ(volumes[0].entry.CompanyCode(), "004321") << "the verifier's number, not the filing's";
  ASSERT_EQ(volumes[0].sheets.size(), 1u);
  EXPECT_EQ(volumes[0].sheets[0].text.back(), "known");
}

// A company whose number is not a whole number is left out; the companies around it are not.
TEST_F(ImportTest, ACompanyWithABadNumberIsLeftOut) {
  // Kept in a variable because the log repeats the whole record after "Conversion error in ".
  const std::string bad = TF01("00001X", "BAD NUMBER CO");
  Import({TF00(kDocket, "031596"), TF01("000001", "ALPHA PIPELINE CO"), TF02("   1", "  0", "VOLUME ONE"),
          TF03("       1", "  0", "ORIGINAL SHEET NO. 1"), "alpha", bad, TF02("   1", "  0", "VOLUME ONE"),
          TF03("       1", "  0", "ORIGINAL SHEET NO. 1"), "bad", TF01("000003", "GAMMA PIPELINE CO"),
          TF02("   1", "  0", "VOLUME ONE"), TF03("       1", "  0", "ORIGINAL SHEET NO. 1"), "gamma"});
  // The record is read while the first company's volume and sheet are still the current ones, so
  // the message stands under their headings.
  EXPECT_EQ(log, Plus(kVolumeHeading, {"", "Original Sheet No. 1", "   Conversion error in " + bad}));
  // The company with the bad number is turned away before the verifier is asked.
  EXPECT_EQ(verifierAsked, (Lines{"Alpha Pipeline Co", "Gamma Pipeline Co"}));
  auto volumes = Volumes();
  ASSERT_EQ(volumes.size(), 2u);
  // The checked access throws when a volume has no sheets, which fails the test instead of reading
  // past the end.
  EXPECT_EQ(volumes[0].sheets.at(0).text.back(), "alpha");
  EXPECT_EQ(volumes[1].sheets.at(0).text.back(), "gamma");
  ExpectSound();
}

TEST_F(ImportTest, VolumeRecordColumnsMakeTheVolume) {
  // Five TF02 records: a title with leading zeros, an ID with a hyphen, a blank title, a pro forma
  // volume, and a revision that is not a number.
  Import({TF00(kDocket, "031596"), TF01("000001", "ALPHA PIPELINE CO"),
          TF02("  1A", "  2", "00VOLUME 1A"), TF02("12-A", "  0", "VOLUME 12-A"), TF02("0003", "  0", "  "),
          TF02("0003", "  3", "PRO FORMA VOLUME 3"), TF02("0003", " X ", "VOLUME 3 AGAIN")});
  // The message for the blank title does not stop the volume: it is stored under a default name,
  // which appears in the names below.
  EXPECT_TRUE(Has(log, "   Volume ID string is required"));
  EXPECT_TRUE(Has(log, "   Conversion error in " + TF02("0003", " X ", "VOLUME 3 AGAIN")));
  auto volumes = Volumes();
  std::vector<std::string> ids, names;
  std::vector<int> revisions;
  for (const auto& v : volumes) {
    ids.push_back(v.entry.VolID());
    names.push_back(v.volumeName);
    revisions.push_back(v.entry.VolRevNo());
    // No sheets were filed, so every chain is just the volume record and its end.
    EXPECT_EQ(v.chain, "VE");
  }
  // The volume with the unreadable revision keeps the revision read before it (3), so it is a
  // volume of its own beside the pro forma one. Lines sort by the right-aligned ordinal word.
  EXPECT_EQ(ids, (std::vector<std::string>{"3", "1A", "1-", "3", "3"}));
  EXPECT_EQ(names, (std::vector<std::string>{"VOLUME 3 AGAIN", "VOLUME 1A", "VOLUME 12-A", "Bozo Volume No. 1",
                                             "PRO FORMA VOLUME 3"}));
  // Three volumes have ID 3. The blank-titled one has revision 0, and the other two both have 3,
  // the last by keeping the value read before it.
  EXPECT_EQ(revisions, (std::vector<int>{3, 2, 0, 0, 3}));
  ExpectSound();
}

TEST_F(ImportTest, CiteRecordsTakeTheirColumnsByLength) {
  // The length of a TF07 record decides which columns hold the cite. The first one is 4 + 39 + 2 =
  // 45 characters long, so its 61 stands in columns 44 and 45. The second is 4 + 9 + 26 = 39 long,
  // filled with blanks to reach that length, and its cite starts in column 5.
  Import(Plus(OneVolume(), {TF06("031596", "", "", "040196"), "TF07" + std::string(39, ' ') + "61",
                            TF03("       1", "  0", "ORIGINAL SHEET NO. 1"), "one",
                            TF06("031596", "", "", "050196"), "TF07701234595" + std::string(26, ' '),
                            TF03("       2", "  0", "ORIGINAL SHEET NO. 2"), "two"}));
  auto volumes = Volumes();
  ASSERT_EQ(volumes.size(), 1u);
  ASSERT_EQ(volumes[0].sheets.size(), 2u);
  // 45 characters: columns 44-52, of which 46-52 are blank; the year follows from volume 61.
  EXPECT_EQ(volumes[0].sheets[0].docket.ComplianceCite(), (Cite{61, 0, 0, 92}));
  // 39 characters: columns 5-13.
  EXPECT_EQ(volumes[0].sheets[1].docket.ComplianceCite(), (Cite{70, 12, 345, 95}));
}

// No single result is expected for the damaged records. What must hold is that the import ends
// normally, the store passes its check and at least one volume is there.
TEST_F(ImportTest, JunkInAFilingLeavesTheStoreSound) {
  std::string junk;
  // These two records are good, so that the damaged ones after them are read inside a company
  // instead of being skipped for want of one.
  junk += TF00(kDocket, "031596") + "\r\n" + TF01("000001", "ALPHA PIPELINE CO") + "\r\n";
  junk += TF02("9999", "999", "VOLUME \xFF\x01") + "\r\n";
  // The length is given because the NUL bytes would otherwise end the string after "TF03".
  junk += std::string("TF03\0\0\0\0", 8) + "\n";
  // Every column holds something out of the ordinary, and the title is far longer than a sheet
  // keeps. The line ends in a lone carriage return, while its neighbours use line feeds.
  junk += "TF03" + std::string("99999999") + "999" + "99" + "99" + "Z" + "99" + "9" + std::string(400, 'T') + "\r";
  junk += std::string(3000, '\0') + "\n" + std::string(5000, 'x') + "\n";
  junk += "TF04" + std::string(300, '9') + "\n" + "TF05" + std::string(300, ' ') + "\n";
  junk += "TF06" + std::string(60, '9') + "\n" + "TF07" + std::string(60, '-') + "\n";
  // Negative numbers and letters stand where digits are due. The line of text after it gives the
  // sheet something to be stored with.
  junk += TF03("     -12", "-99", "ALT", "-9", "-9", "\x80\x80\x80\x80") + "\n" + "text\r\n";
  junk += "TF02" + std::string("\0\0\0\0\0\0\0\0", 8) + "\n";
  // The filing ends in the middle of a record, with neither a record number nor a line end.
  junk += "TF01" + std::string(20, '\xFF') + "\n" + "TF0";
  ImportBytes(junk);
  ExpectSound();
  auto volumes = Volumes();
  ASSERT_FALSE(volumes.empty());
}

// Chunks imploded on worker threads: a filing of several companies and volumes, and a second
// filing that extends some of them, land in the store as they do on one thread, byte for byte.
TEST_F(ImportTest, WorkerThreadsWriteTheSameStoreAsOneThread) {
  // The round moves the sheet numbers by 100: the first filing has sheets 1 to 60 in each volume
  // and the second 101 to 160. So nothing is dropped as a duplicate, and the second import really
  // extends the chains. Companies and volumes keep their numbers across rounds, while the docket
  // changes from RP96 to RP97.
  auto filing = [](int round) {
    Lines f;
    for (int c = 0; c < 3; ++c) {
      const std::string number = "00010" + std::to_string(c);
      f.push_back(TF00("RP9" + std::to_string(6 + round) + "-" + std::to_string(c) + "-000", "031596"));
      f.push_back(TF01(number, "COMPANY " + std::to_string(c) + " GAS TRANSMISSION"));
      for (int v = 1; v <= 2; ++v) {
        f.push_back(TF02("   " + std::to_string(v), "  0", "ZELD GAS TARIFF VOLUME NO. " + std::to_string(v)));
        f.push_back(TF05("JOHN Q. PUBLIC, VICE PRESIDENT"));
        f.push_back(TF06("031596", "      ", "", "040196"));
        for (int n = 1; n <= 60; ++n) {
          const std::string no = std::to_string(n + 100 * round);
          // The sheet number is right-aligned in 8 columns. The subtraction is unsigned, so the
          // number must not grow beyond 8 digits; here it has 3 at most.
          f.push_back(TF03(std::string(8 - no.size(), ' ') + no, "  0", "ORIGINAL SHEET NO. " + no));
          // The text varies with company, volume, sheet and line, so chunks written in the wrong
          // place or order would change the files.
          for (int l = 0; l < 14; ++l)
            f.push_back("   Rate " + std::to_string(c * 1000 + v * 100 + n) + " line " + std::to_string(l) +
                        " of the terms of service, " + std::string(size_t(l * 3 % 11), '-') + " $" +
                        std::to_string(n * l % 97) + "." + std::to_string(l));
        }
      }
    }
    return f;
  };
  std::vector<std::string> stores[2];
  // The two runs differ in the thread count and the directory. Both import the same two filings in
  // the same order, the second into the store the first has made.
  for (int threads : {1, 4}) {
    workerThreads = threads;
    storeDir = threads == 1 ? "L:\\ONE\\" : "L:\\FOUR\\";
    Import(filing(0), true);
    Import(filing(1), true);
    ExpectSound(true);
    // The comparison picks index 0 for one thread and 1 for four. The files are read in a fixed
    // order, so entry 2 is ZIPDBF, whose size is checked below.
    for (const char* file : {"ZPRIME", "ZIPHDR", "ZIPDBF"}) stores[threads == 4].push_back(ctx.Read(storeDir + file));
  }
  // Three companies with two volumes each make 6 volumes, so the file must be larger than 54,000
  // bytes. With too little text there would be hardly any work to share among threads, and the
  // test would prove nothing.
  EXPECT_GT(stores[0][2].size(), 6u * 3 * 3000) << "several chunks a volume";
  // Comparing inside EXPECT_TRUE keeps a failure from printing two whole binary files; the message
  // names the file instead.
  for (size_t i = 0; i < 3; ++i) EXPECT_TRUE(stores[0][i] == stores[1][i]) << "file " << i << " differs";
}

}  // namespace
}  // namespace korva::test
