// A sheet's lines in one buffer: lines of every length, empty ones among them, read back as
// they went in through every change.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "store/SheetLines.h"

namespace korva {
namespace {

using Lines = std::vector<std::string>;

TEST(SheetLinesTest, LinesReadBackAsStoredThroughPopTruncateAndClear) {
  const Lines stored = {"Title", "", std::string(255, 'x'), "   ", "", "last"};
  TSheetLines lines(stored);
  EXPECT_EQ(lines.Strings(), stored);
  EXPECT_EQ(lines.front(), "Title");
  EXPECT_EQ(lines.back(), "last");

  lines.pop_back();
  lines.pop_back();  // an empty line
  EXPECT_EQ(lines.Strings(), (Lines{"Title", "", std::string(255, 'x'), "   "}));
  lines.push_back("again");  // goes right after the line now last
  EXPECT_EQ(lines.Strings(), (Lines{"Title", "", std::string(255, 'x'), "   ", "again"}));

  lines.truncate(9);  // no more than it holds: nothing changes
  EXPECT_EQ(lines.size(), 5u);
  lines.truncate(2);
  EXPECT_EQ(lines.Strings(), (Lines{"Title", ""}));
  lines.push_back("third");
  EXPECT_EQ(lines[2], "third");

  lines.clear();
  EXPECT_TRUE(lines.empty());
  lines.push_back("");
  EXPECT_EQ(lines.Strings(), (Lines{""}));
}

}  // namespace
}  // namespace korva
