// Filing columns and the sheet checks on lines that are not what a filing should hold: short
// records, NUL and high bytes, absurd numbers. Nothing may be read outside the line, and every
// checked sheet ends with a format the page tables know.
#include <gtest/gtest.h>

#include <climits>
#include <random>
#include <string>
#include <vector>

#include "import/FilingChecks.h"
#include "import/FilingColumns.h"
#include "import/OutSheet.h"

namespace korva {
namespace {

using Lines = std::vector<std::string>;

TEST(FilingColumnsTest, ColumnsBeyondTheLineAreBlanksAndNothingOutsideItIsRead) {
  struct Range {
    std::string line;
    int from, to;
    std::string want;
  } ranges[] = {
      {"TF03", 5, 12, std::string(8, ' ')},
      {"TF0312", 5, 8, "12  "},
      {"abc", 2, 3, "bc"},
      {"abc", 0, 3, ""},
      {"abc", 3, 2, ""},
      {"abc", INT_MAX - 1, INT_MAX, "  "},  // the last columns an int can name
      {std::string("a\0c", 3), 1, 4, std::string("a\0c ", 4)},
  };
  for (const auto& r : ranges)
    EXPECT_EQ(FilingColumns(r.line, r.from, r.to), r.want) << r.from << ".." << r.to;

  EXPECT_EQ(FilingColumnsToEnd("abc", 3), "c");
  EXPECT_EQ(FilingColumnsToEnd("abc", 4), "");
  EXPECT_EQ(FilingColumnsToEnd("abc", 0), "");
  EXPECT_EQ(FilingColumnsToEnd("abc", INT_MIN), "");
  for (int column : {0, 4, INT_MAX, INT_MIN}) EXPECT_EQ(FilingColumn("abc", column), ' ') << column;

  EXPECT_TRUE(IsFilingRecord("TF0"));
  EXPECT_FALSE(IsFilingRecord("TF"));
  EXPECT_FALSE(IsFilingRecord("tf03"));
}

// A line of random bytes: NULs, control characters, high bytes and digits all likely.
std::string JunkLine(std::mt19937& random, size_t maxLength) {
  std::uniform_int_distribution<size_t> length(0, maxLength);
  std::uniform_int_distribution<int> kind(0, 3);
  std::uniform_int_distribution<int> byte(0, 255);
  std::uniform_int_distribution<int> digit('0', '9');
  std::string line(length(random), ' ');
  for (char& c : line) {
    switch (kind(random)) {
      case 0: c = ' '; break;
      case 1: c = static_cast<char>(digit(random)); break;
      default: c = static_cast<char>(byte(random)); break;
    }
  }
  return line;
}

TEST(FilingJunkTest, SheetRecordsOfJunkAreCheckedWithoutHarmAndEndWithAKnownFormat) {
  Lines records = {
      "",
      "TF03",
      std::string(kFilingLineMax, '\0'),
      std::string(kFilingLineMax, '\xff'),
      "TF03" + std::string(kFilingLineMax - 4, '0'),
      std::string("TF03") + "99999999" + "999" + "99" + "99" + '\0' + "\xff\xff" + '\0' + "Alt Rev / - #",
  };
  std::mt19937 random(20240315);
  for (int i = 0; i < 400; ++i) records.push_back("TF03" + JunkLine(random, kFilingLineMax - 4));

  std::uniform_int_distribution<int> lineCount(0, 160);
  for (const auto& record : records) {
    SCOPED_TRACE(testing::PrintToString(record));
    Lines log;
    Logger logger(log);
    auto sheet = TOutSheet::FromRecord(record, 1, 2, 4);
    ASSERT_EQ(sheet->Lines.size(), 1u);
    EXPECT_LE(sheet->Title().size(), 40u);
    logger.CheckTitle(sheet->Body, std::string(sheet->Title()));
    for (int n = lineCount(random); n > 0; --n) sheet->Lines.push_back(JunkLine(random, 170));
    sheet->CheckPageFit(logger);

    const char orientation = sheet->Body.Orientation();
    const char lpi = sheet->Body.LinesPerInch();
    EXPECT_TRUE(orientation == 'P' || orientation == 'L') << orientation;
    EXPECT_TRUE(lpi == '6' || lpi == '8') << lpi;
    EXPECT_GE(sheet->Body.Pitch(), 1);
    EXPECT_LE(sheet->Body.Pitch(), 4);
    EXPECT_GE(sheet->Lines.size(), 1u);
    EXPECT_LE(sheet->Lines.size(), TOutSheet::kMaxLines);
    for (const auto& line : log) EXPECT_LE(line.size(), 83u);  // "   " and 80 characters at most

    // Date columns of junk give 0 or a date that exists.
    for (int from : {5, 11, 25, 37}) {
      const uint16_t packed = FilingDateFromText(FilingColumns(record, from, from + 5));
      if (packed == 0) continue;
      const int month = (packed >> 5) & 15;
      const int day = packed & 31;
      EXPECT_TRUE(month >= 1 && month <= 12 && day >= 1) << packed;
    }
  }
}

}  // namespace
}  // namespace korva
