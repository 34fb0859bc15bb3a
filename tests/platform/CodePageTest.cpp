// Windows-1252 conversion and the program's case rules.
#include <string>

#include <gtest/gtest.h>

#include "platform/CodePage.h"

namespace korva {
namespace {

TEST(CodePageTest, EveryByteSurvivesTheRoundTripThroughUtf8) {
  std::string all;
  // The counter is an int because an 8-bit one would wrap before reaching 256. The string includes
  // byte 0.
  for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
  std::string utf8 = Win1252ToUtf8(all);
  EXPECT_EQ(Utf8ToWin1252(utf8), all);
  EXPECT_EQ(Win1252ToUtf8("Se\xF1or \x80 \x93q\x94 \x9F"), "Se\xC3\xB1or \xE2\x82\xAC \xE2\x80\x9Cq\xE2\x80\x9D \xC5\xB8");
}

TEST(CodePageTest, UnmappableAndMalformedUtf8BecomesTheReplacement) {
  // The literals are split because a hex escape takes in all hex digits that follow: "\x80b" would
  // be read as one escape.
  EXPECT_EQ(Utf8ToWin1252("a\xE2\x82\xAC" "b"), "a\x80" "b");
  EXPECT_EQ(Utf8ToWin1252("\xE4\xB8\xAD"), "?") << "a character outside the code page";
  EXPECT_EQ(Utf8ToWin1252("\xC2\x80"), "?") << "U+0080 has no byte: 0x80 is the euro sign";
  EXPECT_EQ(Utf8ToWin1252("x\xC3"), "x?") << "cut sequence";
  // A character that is merely unmappable gives one replacement, whereas an ill-formed sequence
  // like this gives one for each of its bytes: two here, three for the surrogate.
  EXPECT_EQ(Utf8ToWin1252("\xC0\xAF"), "??") << "overlong form";
  EXPECT_EQ(Utf8ToWin1252("\xED\xA0\x80"), "???") << "surrogate";
  EXPECT_EQ(Utf8ToWin1252("\xFF", '_'), "_");
}

TEST(CodePageTest, TheComparisonFoldsLettersOfTheCodePage) {
  EXPECT_EQ(AnsiCompareText("acme pipeline", "ACME PIPELINE"), 0);
  EXPECT_EQ(AnsiCompareText("se\xF1or", "SE\xD1OR"), 0);          // ñ and Ñ
  EXPECT_NE(AnsiCompareText("\xF7", "\xD7"), 0) << "division sign is no letter";
  EXPECT_NE(AnsiCompareText("\xFF", "\x9F"), 0) << "only 0xE0-0xFE fold";
  EXPECT_LT(AnsiCompareText("ABC", "abd"), 0);
  // When one text is the beginning of the other, the shorter sorts first.
  EXPECT_LT(AnsiCompareText("ab", "ABC"), 0);
  EXPECT_GT(AnsiCompareText("b", "A"), 0);
  EXPECT_GT(AnsiCompareText("\xE9", "Z"), 0) << "bytes compare unsigned";
  EXPECT_GT(AnsiCompareText("[", "a"), 0) << "letters compare as capitals, so '[' sorts after them";
  EXPECT_TRUE(AnsiSameText("Texas Gas", "TEXAS gas"));
  EXPECT_FALSE(AnsiSameText("Texas", "Texas "));

  // The division sign 0xF7 and 0xFF stay as they are, while 0xE0 and 0xFE each drop by 0x20.
  EXPECT_EQ(AnsiUpperCase("ab\xE0\xF7\xFE\xFF" "1"), "AB\xC0\xF7\xDE\xFF" "1");
  // These two change A to Z alone and leave accented letters as they stand, unlike AnsiUpperCase.
  EXPECT_EQ(UpperCaseAZ("zprime \xE9"), "ZPRIME \xE9");
  EXPECT_EQ(LowerCaseAZ("ZPRIME \xC9"), "zprime \xC9");
}

}  // namespace
}  // namespace korva
