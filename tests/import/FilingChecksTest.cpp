// The error log, the title check, the page-fit check and the filing column conversions.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "import/FilingChecks.h"
#include "import/OutSheet.h"
#include "platform/Dates.h"
#include "store/Fields.h"
#include "store/StoreBuilder.h"

namespace korva {
namespace {

using Lines = std::vector<std::string>;

// The three fields set here are the ones the title check reads in these tests; the rest stay as
// SheetBody makes them. The numbers are narrowed by casts, so a case must keep rev within 0 to
// 65535 and alt within 0 to 255, or the sheet carries another value than the row shows.
SheetBody Sheet(const std::string& sheetNo, int rev, int alt) {
  SheetBody b;
  b.SetSheetNo(sheetNo);
  b.SetRevNo(static_cast<uint16_t>(rev));
  b.SetSheetSeq(static_cast<uint8_t>(alt));
  return b;
}

// SetVolume and CheckTitle write nothing by themselves: they leave a heading due, and the next
// logged line writes it first, after an empty line. So "first" brings out the volume heading,
// "second" the sheet heading.
TEST(LoggerTest, WritesEachHeadingOnceBeforeTheFirstMessageAfterIt) {
  Lines lines;
  Logger log(lines);
  log.SetVolume(1234, "Northern Gas Co", "ZELD Gas Tariff Volume No. 1");
  log.Log("first");
  log.CheckTitle(Sheet("       5", 0, 0), "Original Sheet No. 5");  // matches: logs nothing
  log.Log("second");
  // No heading is due any more, so the message stands alone. It is cut to 80 characters and then
  // indented by three blanks, which makes a line of 83.
  log.Log(std::string(100, 'x'));
  EXPECT_EQ(lines, (Lines{"", "1234 Northern Gas Co", "        ZELD Gas Tariff Volume No. 1", "   first",
                          "", "Original Sheet No. 5", "   second", "   " + std::string(80, 'x')}));
}

TEST(LoggerTest, DueHeadingsWaitForTheNextLineAndTheLatestVolumeWins) {
  Lines lines;
  Logger log(lines);
  log.SetVolume(1, "Quiet Co", "Volume One");
  // Nothing has been logged for the first volume, so its heading is replaced and never reaches the
  // log.
  log.SetVolume(2, "Noisy Co", "Volume Two");
  // No title has been checked yet, so the mismatch line ends right after "does not match ". The
  // second line joins the label and the value: "Sheet No. " and "5".
  log.DoesNotMatch("5", "Sheet No. ");
  EXPECT_EQ(lines, (Lines{"", "2 Noisy Co", "        Volume Two", "5 does not match ",
                          "   No match for: Sheet No. 5"}));
}

// Three fields are judged against the title: the sheet number, the revision and the alternate
// number. Each one the title fails to name gives a label of its own, and with several the sheet
// number comes before the revision, as the case for sheet 20 shows.
TEST(LoggerTest, TitleCheckLogsTheFieldsTheTitleDoesNotName) {
  struct Case {
    std::string sheetNo;
    int rev, alt;
    std::string title;
    Lines labels;  // the "No match for" labels logged, in order
  };
  // Numbers are compared without leading blanks or zeros, so 00000005 and a right-aligned 5 both
  // match "No. 5" and "No. 05". The 5 in "No. 15" does not count because a digit stands before it.
  // In "No. 55" one 5 is cut out, and the 5 that is left does count. The letters "alt" inside
  // "Baltimore" are enough to make the title name an alternate sheet, so alternate number 0 is
  // then reported.
  const std::vector<Case> cases = {
      {"00000005", 1, 0, "First Revised Sheet No. 5", {}},
      {"00000005", 2, 0, "First Revised Sheet No. 5", {"Sheet Rev. No. 2"}},
      {"       5", 0, 0, "Original Sheet No. 15", {"Sheet No. 5"}},
      {"       5", 0, 0, "Original Sheet NO.5", {}},
      {"       5", 0, 0, "Original Sheet No. 05", {}},
      {"       7", 21, 0, "Twenty-First Revised Sheet No. 7", {}},
      {"       7", 3, 0, "Sheet No. 7", {"Sheet Rev. No. 3"}},
      {"       8", 30, 0, "Thirtieth Revised Sheet No. 8", {}},
      {"       9", 200, 0, "Two Hundredth Revised Sheet No. 9", {}},
      {"      12", 4, 0, "4/Sheet No. 12", {}},
      {"       1", 0, 0, "Original Sheet No. 1 Baltimore", {"Alt sheet ID 0"}},
      {"       1", 0, 2, "Original Sheet No. 1", {"Alt sheet ID 2"}},
      {"     10A", 1, 1, "First Revised Alternate Sheet No. 10A", {}},
      {"      20", 2, 0, "Third Revised Sheet No. 21", {"Sheet No. 20", "Sheet Rev. No. 2"}},
      {"       0", 0, 0, "", {}},
      // An occurrence that does not count is cut out and the title closes up around it.
      {"       5", 0, 0, "Original Sheet No. 55", {}},
      {"       5", 0, 0, "Original Sheet No. 5A", {"Sheet No. 5"}},
      {"       5", 0, 0, "Original Sheet #5-A", {}},
      // The eight characters of the sheet number as they stand also name it.
      {"     5AB", 0, 0, "Original Sheet X     5ABc", {}},
      // The revision word is read in the 15 characters before the last "REV".
      {"       1", 2, 0, "Second Revised Sheet No. 1 Rev", {"Sheet Rev. No. 2"}},
      {"       1", 2, 0, "Second Substitute Revised Sheet No. 1", {"Sheet Rev. No. 2"}},
      {"       1", 0, 0, "First Revised Sheet No. 1", {"Sheet Rev. No. 0"}},
      {"       1", 0, 0, "Revised Sheets 1 Through 5", {}},
  };
  // A new Logger for each case keeps a heading that is still due from showing up in the next
  // case's lines.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.title);
    Lines lines;
    Logger log(lines);
    log.CheckTitle(Sheet(c.sheetNo, c.rev, c.alt), c.title);
    Lines labels;
    // Searching backwards from position 0 can only find a prefix. The prefix is 17 characters
    // long, which is the number substr skips to leave the bare label.
    for (const auto& l : lines)
      if (l.rfind("   No match for: ", 0) == 0) labels.push_back(l.substr(17));
    EXPECT_EQ(labels, c.labels);
    // A mismatch writes at least four lines: an empty one, the title as heading, the mismatch line
    // and one label. The size is asserted first because the indexes below would otherwise run past
    // the end of a shorter log.
    if (!c.labels.empty()) {
      // The sheet heading, then the mismatch line naming the title.
      ASSERT_GE(lines.size(), 4u);
      EXPECT_EQ(lines[0], "");
      EXPECT_EQ(lines[1], TrimLeadingZeros(c.title));
      EXPECT_NE(lines[2].find(" does not match " + c.title), std::string::npos) << lines[2];
    }
  }
}

// Two rules are tested together: a sheet heading still due is dropped when the next sheet is
// checked, and every part of a heading has a fixed greatest length. Here the volume number is cut
// to 6 characters, the company name to 45 and the volume title to 40.
TEST(LoggerTest, ANewSheetReplacesAHeadingNotYetWrittenAndHeadingsKeepTheirLengths) {
  Lines lines;
  Logger log(lines);
  log.SetVolume(12345678, std::string(50, 'C'), std::string(50, 'V'));
  log.CheckTitle(Sheet("       1", 0, 0), "Original Sheet No. 1");  // nothing to log
  log.CheckTitle(Sheet("       2", 0, 0), "Original Sheet No. 3");
  // The value is cut to 8 characters and the label to 20, so the label ends in the blank after
  // "than". The title in the mismatch line is still the one from the last CheckTitle.
  log.DoesNotMatch("123456789", "a label longer than twenty");
  EXPECT_EQ(lines, (Lines{"", "123456 " + std::string(45, 'C'), "        " + std::string(40, 'V'), "",
                          "Original Sheet No. 3", "2 does not match Original Sheet No. 3",
                          "   No match for: Sheet No. 2", "12345678 does not match Original Sheet No. 3",
                          "   No match for: a label longer than 12345678"}));
}

// A month or day of one digit may have its blank on either side: " 3" is March and "1 " is
// January. A field that is wholly blank, a blank inside the year, a letter, a short text or a day
// the month does not have gives 0. The year 80 reads as 1980 and 05 as 2005; 022900 passes because
// 2000 was a leap year, while 022999 fails because 1999 was not.
TEST(FilingDateTest, ReadsMonthDayYearWithTheCenturyFromTheYear) {
  using test::Packed;
  struct Case {
    std::string text;
    uint16_t packed;
  } cases[] = {
      {"031596", Packed(1996, 3, 15)}, {"010105", Packed(2005, 1, 1)},  {" 31596", Packed(1996, 3, 15)},
      {"1 1596", Packed(1996, 1, 15)},  {"022900", Packed(2000, 2, 29)}, {"123180", Packed(1980, 12, 31)},
      {"  0196", 0},                    {"03/596", 0},                   {"      ", 0},
      {"133196", 0},                    {"022999", 0},                   {"0315 6", 0},
      {"123179", 0},  // 2079 does not fit a packed date
      {"0315", 0},    {"1x1596", 0},
  };
  // The text is printed between quotes so that leading and trailing blanks can be seen in a
  // failure.
  for (const auto& c : cases) EXPECT_EQ(FilingDateFromText(c.text), c.packed) << "'" << c.text << "'";
}

// The codes 1 to 4 stand for 10, 12, 15 and 17 characters per inch. A value in between goes up to
// the next pitch, so 11 gives 2 and 16 gives 4. Blanks and values below 10 give 1, and values
// above 17 stay at 4.
TEST(PitchCodeTest, MapsCharactersPerInchToTheNextPitch) {
  struct Case {
    const char* cols;
    int code;
  } cases[] = {{"10", 1}, {"12", 2}, {"15", 3}, {"17", 4}, {"  ", 1}, {" 8", 1},
               {"11", 2}, {"13", 3}, {"16", 4}, {"99", 4}};
  for (const auto& c : cases) EXPECT_EQ(PitchCode(c.cols[0], c.cols[1]), c.code) << c.cols;
}

// The check works in a fixed order: an unknown orientation or line spacing is replaced, then the
// width is judged, then trailing empty lines are dropped, and last the length is judged. A later
// step sees some of what an earlier one changed, so reordering the steps changes the results of
// the cases below.
TEST(PageFitTest, SubstitutesAFormatThatFitsAndLogsWhy) {
  // Here lines counts the title but not the blank tail, which comes on top of it. The want fields
  // hold the sheet's state after the check.
  struct Case {
    const char* name;
    char orientation, lpi;
    int pitch, lines, width, blankTail;
    Lines log;
    char wantOrientation, wantLpi;
    int wantPitch;
    size_t wantLines;
  };
  // The cases sit on both sides of the limits. Portrait at 10 characters per inch takes 65
  // characters, and 66 is too wide; such a sheet turns landscape with 33 lines, but with 34 it
  // gets the 17 pitch instead. That is why 30 lines with 5 empty ones behind them, 35 at the time
  // of the width step, get the pitch. Portrait at 6 lines per inch takes 52 lines, and 53 are too
  // many.
  const std::vector<Case> cases = {
      {"fits", 'P', '6', 1, 40, 65, 0, {}, 'P', '6', 1, 40},
      {"wide and short turns landscape", 'P', '6', 1, 33, 66, 0,
       {"   66 chars is too long for Portrait  at 10 c.p.i.", "     Landscape Orientation Substituted"},
       'L', '6', 1, 33},
      {"wide and long gets 17 cpi", 'P', '6', 1, 34, 66, 0,
       {"   66 chars is too long for Portrait  at 10 c.p.i.", "     17 c.p.i. substituted for pitch"},
       'P', '6', 4, 34},
      {"52 lines pass", 'P', '6', 1, 52, 20, 0, {}, 'P', '6', 1, 52},
      {"53 lines get 8 lpi", 'P', '6', 1, 53, 20, 0,
       {"   53 lines is too many for Portrait  at 6 lines per inch.", "     8 lines per inch substituted"},
       'P', '8', 1, 53},
      {"trailing empty lines do not count", 'P', '6', 1, 52, 20, 6, {}, 'P', '6', 1, 52},
      {"long narrow landscape turns portrait", 'L', '6', 1, 40, 60, 0,
       {"   40 lines is too many for Landscape  at 6 lines per inch.", "     Portrait Orientation Substituted"},
       'P', '6', 1, 40},
      {"bad orientation and lpi", 'X', '7', 2, 10, 20, 0,
       {"   Orientation of X is in error, Portrait assumed", "   7 Lines per inch is not valid, 6 substituted"},
       'P', '6', 2, 10},
      {"more than 118 lines are cut", 'P', '8', 1, 130, 20, 0,
       {"   130 lines is too many for Portrait  at 8 lines per inch."}, 'P', '8', 1, 118},
      // Trailing empty lines are dropped only after the width step has counted them.
      {"trailing empty lines count for the width", 'P', '6', 1, 30, 66, 5,
       {"   66 chars is too long for Portrait  at 10 c.p.i.", "     17 c.p.i. substituted for pitch"},
       'P', '6', 4, 30},
      // The length step still judges the width at the sheet's own pitch, not the substituted one.
      {"wide long landscape gets 17 cpi and 8 lpi", 'L', '6', 1, 40, 100, 0,
       {"   100 chars is too long for Landscape  at 10 c.p.i.", "     17 c.p.i. substituted for pitch",
        "   40 lines is too many for Landscape  at 6 lines per inch.", "     8 lines per inch substituted"},
       'L', '8', 4, 40},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SheetBody body;
    body.SetOrientation(c.orientation);
    body.SetLinesPerInch(c.lpi);
    body.SetPitch(static_cast<uint8_t>(c.pitch));
    TOutSheet sheet(body);
    sheet.Lines.push_back("Title");
    // This line alone decides the width, since the title and the filler are shorter than the
    // narrowest width used, 20.
    sheet.Lines.push_back(std::string(static_cast<size_t>(c.width), 'w'));
    while (sheet.Lines.size() < static_cast<size_t>(c.lines)) sheet.Lines.push_back("text");
    for (int i = 0; i < c.blankTail; ++i) sheet.Lines.push_back(TOutSheet::kEmptyLine);
    Lines log;
    Logger logger(log);
    // The check changes the sheet in place, both the format in Body and the number of lines, so
    // the expectations read the same object again.
    sheet.CheckPageFit(logger);
    EXPECT_EQ(log, c.log);
    EXPECT_EQ(sheet.Body.Orientation(), c.wantOrientation);
    EXPECT_EQ(sheet.Body.LinesPerInch(), c.wantLpi);
    EXPECT_EQ(sheet.Body.Pitch(), c.wantPitch);
    EXPECT_EQ(sheet.Lines.size(), c.wantLines);
  }
}

// Each sheet hands its buffers on to the next: the next keeps exactly its own lines, whether
// the one before was longer or shorter, and the one done with keeps its title.
TEST(OutSheetTest, ASheetHandedTheBuffersOfTheOneBeforeKeepsItsOwnLines) {
  // The sheets have 4, 1, 2, 5 and 2 lines. The buffers therefore pass from longer to shorter
  // sheets and back, and text left over from a longer one would show up in the final comparison.
  const std::vector<Lines> texts = {
      {"First", std::string(170, 'a'), "   ", "b"},
      {"Second"},
      {"Third", "c"},
      {"Fourth", std::string(100, 'd'), std::string(170, 'e'), "f", "g"},
      {"Fifth", ""},
  };
  std::vector<std::shared_ptr<TOutSheet>> sheets;
  for (const Lines& text : texts) {
    auto sheet = std::make_shared<TOutSheet>(SheetBody());
    sheet->Lines.push_back(text.front());
    // The order matters: the new sheet already holds its title when it receives the buffers, and
    // gets its other lines afterwards. The title must survive on both sides.
    if (!sheets.empty()) sheets.back()->HandOnText(*sheet);
    for (size_t i = 1; i < text.size(); ++i) sheet->Lines.push_back(text[i]);
    sheets.push_back(sheet);
  }
  // The last sheet has handed nothing on, so it is left out here and compared with its full text
  // below. Adding 1 to i, rather than taking 1 from the size, also avoids an unsigned wrap when
  // the list is empty.
  for (size_t i = 0; i + 1 < sheets.size(); ++i) EXPECT_EQ(sheets[i]->Lines.Strings(), Lines{texts[i].front()});
  EXPECT_EQ(sheets.back()->Lines.Strings(), texts.back());
}

// The record is cut by column: number in 5 to 12, revision in 13 to 15, alternate in 16 and 17,
// type in 18 and 19, orientation in 20, characters per inch in 21 and 22, lines per inch in 23,
// and the title from 24 on.
TEST(OutSheetTest, SheetRecordColumnsBecomeTheSheetsFields) {
  const std::string record = std::string("TF03") + "     12A" + "  3" + " 2" + " 3" + "L" + "15" +
                             "8" + "00THIRD REVISED ALTERNATE SHEET NO. 12A AND A TITLE TOO LONG";
  // The update date, the filing date and the status are not in the record; the caller passes them
  // in this order. The values 1111 and 2222 differ so that swapped dates would be noticed.
  auto sheet = TOutSheet::FromRecord(record, 1111, 2222, 4);
  const SheetBody& b = sheet->Body;
  EXPECT_EQ(b.SheetNo(), "     12A");
  EXPECT_EQ(b.RevNo(), 3);
  EXPECT_EQ(b.SheetSeq(), 2);
  EXPECT_EQ(b.SheetType(), 3);
  EXPECT_EQ(b.Orientation(), 'L');
  // The 15 characters per inch in the record are kept as pitch code 3.
  EXPECT_EQ(b.Pitch(), 3);
  EXPECT_EQ(b.LinesPerInch(), '8');
  EXPECT_EQ(b.UpdDate(), 1111);
  EXPECT_EQ(b.FilingDate(), 2222);
  EXPECT_EQ(b.Status(), 4);
  EXPECT_EQ(b.RangeFrom(), kBlankSheetNo);
  EXPECT_EQ(b.IssuerRecord(), 0);
  // The two leading zeros go before the title is cut to 40 characters. Were it cut first, it would
  // end after "12A" instead of "An". The capitals are turned into capitalised words as well.
  EXPECT_EQ(sheet->Lines.Strings(), (Lines{"Third Revised Alternate Sheet No. 12A An"}));
}

}  // namespace
}  // namespace korva
