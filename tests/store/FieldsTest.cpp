/*
 * Checks how fixed-width record fields become numbers, keys, dates and display texts, and how some
 * of these are written back. Most tests run a table of inputs and name the input when a case
 * fails, in brackets where blanks matter. The word 24687, for 15 March 1998, runs through several
 * tests: it is packed, unpacked, shown as text and put into a docket line. The tests share no
 * state, only the Packed helper, so their order does not matter.
 */
#include "store/Fields.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/Clock.h"
#include "platform/DosFs.h"
#include "platform/Errors.h"
#include "platform/Intl.h"

namespace korva {
namespace {

// Puts the years since 1950 from bit 9 up, the month in bits 5 to 8 and the day in bits 0 to 4: 48
// * 512 + 3 * 32 + 15 = 24687 for 15 March 1998. Nothing is checked, which lets the tests make
// words with month 13 or day 0.
uint16_t Packed(int y, int m, int d) { return static_cast<uint16_t>((y - 1950) * 512 + m * 32 + d); }

TEST(PaddingTest, PadTrimAndZeroPad) {
  const std::string ninety(90, 'x');
  // The result is held to 80 characters: ninety are cut to 80, and "ab" at width 100 gets 78
  // blanks. A width below the text's length, even a negative one, cuts nothing.
  EXPECT_EQ(PadRight(ninety, 100), std::string(80, 'x'));
  EXPECT_EQ(PadLeft(ninety, 100), std::string(80, 'x'));
  EXPECT_EQ(PadRight("ab", 5), "ab   ");
  EXPECT_EQ(PadRight("abcdef", 3), "abcdef");
  EXPECT_EQ(PadLeft("7", 6), "     7");
  EXPECT_EQ(PadLeft("ab", 100), std::string(78, ' ') + "ab");
  EXPECT_EQ(PadRight("ab", -1), "ab");

  struct ZeroCase { int32_t number; int width; const char* expected; };
  // At most eight characters come back, so width 12 gives eight digits and a nine-digit number
  // loses its last. A small width alone cuts nothing, as 123456 at width 3 shows.
  const ZeroCase zeros[] = {
      {5, 3, "005"}, {123456, 3, "123456"}, {1, 12, "00000001"}, {0, 0, "0"}, {123456789, 2, "12345678"},
  };
  for (const auto& c : zeros) EXPECT_EQ(ZeroPad(c.number, c.width), c.expected) << c.number;

  struct TrimCase { std::string in; const char* right; const char* zeros; const char* both; };
  // TrimLeadingZeros drops blanks on both sides too but keeps a last zero, so "000" and " 0 0"
  // both end as "0". The NUL case states its length because a plain literal would end at the first
  // NUL.
  const TrimCase trims[] = {
      {"000", "000", "0", "000"},
      {"  0012  ", "  0012", "12", "0012"},
      {"    ", "", "", ""},
      {std::string("AB \0 \0", 6), "AB", "AB", "AB"},
      {"0", "0", "0", "0"},
      {" 0 0", " 0 0", "0", "0 0"},
      {"", "", "", ""},
  };
  for (const auto& c : trims) {
    EXPECT_EQ(TrimRight(c.in), c.right) << '[' << c.in << ']';
    EXPECT_EQ(TrimLeadingZeros(c.in), c.zeros) << '[' << c.in << ']';
    EXPECT_EQ(TrimBoth(c.in), c.both) << '[' << c.in << ']';
  }
  EXPECT_EQ(Larger(-3, 2), 2);
  EXPECT_EQ(Larger(32767, -32768), 32767);
}

TEST(FixedFieldTest, FixedTextAndDigitCodes) {
  const std::string field = std::string(45, 'a') + "  ";
  EXPECT_EQ(FixedToText(reinterpret_cast<const uint8_t*>(field.data()), 50), std::string(40, 'a'));
  EXPECT_EQ(FixedToText("ab  cd", 4), "ab  ");
  EXPECT_EQ(FixedToText("ab", 6), "ab");

  std::array<uint8_t, 6> out;
  // The sixth byte is a guard: a width of 5 must neither write past the field nor add a
  // terminator.
  out.fill('#');
  TextToFixed("abcdefgh", out.data(), 5);
  EXPECT_EQ(std::string(out.begin(), out.end()), "abcde#");
  TextToFixed("x", out.data(), 5);
  EXPECT_EQ(std::string(out.begin(), out.end()), "x    #");

  struct TwoCase { char c1, c2; uint8_t expected; };
  const TwoCase two[] = {
      {'1', ' ', 1}, {' ', '1', 1}, {' ', ' ', 0}, {'4', '2', 42}, {'0', '9', 9},
      {'A', '0', 170},  // not checked to be digits: ('A' - '0') * 10 = 170
      {'/', '0', 246},  // (-1) * 10 wraps in a byte
  };
  for (const auto& c : two) {
    EXPECT_EQ(TwoDigitCode(c.c1, c.c2), c.expected) << '[' << c.c1 << c.c2 << ']';
  }
  EXPECT_EQ(ThreeDigitNumber('1', '2', '3'), 123);
  EXPECT_EQ(ThreeDigitNumber(' ', '0', '7'), 7);
  EXPECT_EQ(ThreeDigitNumber('1', 'x', '3'), 13);
  EXPECT_EQ(ThreeDigitNumber(' ', ' ', ' '), 0);
}

TEST(SheetNumberTest, ParseAndKey) {
  struct Case { std::string field; int16_t number; std::string suffix; std::string key; };
  // The leading digits become the number, held at 32767, and the rest becomes the suffix,
  // upper-cased and without trailing blanks. The key puts the number right-aligned in eight
  // columns before the suffix, so "101.1" becomes five blanks, 101 and .1.
  const Case cases[] = {
      {"12A     ", 12, "A", "      12A"},
      {"      12", 12, "", "      12"},
      {"12 A    ", 12, " A", "      12 A"},
      {"101.1   ", 101, ".1", "     101.1"},
      {"  5a-b  ", 5, "A-B", "       5A-B"},
      {"        ", 0, "", "       0"},
      {"010     ", 10, "", "      10"},
      {"ORIGINAL", 0, "ORIGINAL", "       0ORIGINAL"},
      {"99999999", 32767, "", "   32767"},
      {"12", 12, "", "      12"},
      {"123456789", 32767, "", "   32767"},  // only the first 8 characters count
  };
  for (const auto& c : cases) {
    const SheetNumber p = ParseSheetNo(c.field);
    EXPECT_EQ(p.Number, c.number) << '[' << c.field << ']';
    EXPECT_EQ(p.Suffix, c.suffix) << '[' << c.field << ']';
    EXPECT_EQ(SheetNoKey(c.field), c.key) << '[' << c.field << ']';
  }
}

TEST(SheetNumberTest, CompareOrdersByNumberThenSuffix) {
  // Each one sorts strictly below the next.
  const std::string ascending[] = {"        ", "9", "10", "10A", "10B", "12 A", "12A", "101.1",
                                   "  3000", "99999999"};
  // Compares every pair in both directions and each entry with itself, so the sign must swap with
  // the arguments. "12 A" sorts below "12A" because a blank has a lower code than A.
  for (size_t i = 0; i < std::size(ascending); ++i) {
    for (size_t j = 0; j < std::size(ascending); ++j) {
      const int expected = i < j ? -1 : (i > j ? 1 : 0);
      EXPECT_EQ(CompareSheetNo(ascending[i], ascending[j]), expected)
          << '[' << ascending[i] << "] vs [" << ascending[j] << ']';
    }
  }
  EXPECT_EQ(CompareSheetNo("010", "10"), 0);
  EXPECT_EQ(CompareSheetNo("   10a  ", "10A"), 0);
  // Suffixes compare as unsigned bytes: an accented letter sorts after Z.
  EXPECT_EQ(CompareSheetNo("5\xC9", "5Z"), 1);
}

TEST(SheetNumberTest, RangeKeepsTheLowestAndHighestInThatOrder) {
  SheetNoRange range;
  EXPECT_EQ(range.Low(), "");
  // The last "  9" equals the "9" already held and must not replace it, though it still counts.
  // Low gives the text as it was added, not its key.
  for (const char* no : {"10", "12 A", "9", "10A", "010", "12A", "  9"}) range.Add(no);
  EXPECT_EQ(range.Count(), 7);
  EXPECT_EQ(range.Low(), "9") << "the first of equal numbers";
  EXPECT_EQ(range.High(), "12A");
}

TEST(TitleCaseTest, WordsAndSheetNumbers) {
  struct Case { std::string in; std::string out; };
  const Case cases[] = {
      {"SHEET NO. 5a-B", "Sheet No. 5A-B"},
      {"A.B. smith & co", "A.B. Smith & Co"},
      {"first revised sheet no. 12a", "First Revised Sheet No. 12A"},
      {"  NORTHERN GAS/PIPE LINE CO.  ", "Northern Gas/Pipe Line Co."},
      {"ORIGINAL VOLUME NO. 1", "Original Volume No. 1"},
      {"substitute sheet 5/a", "Substitute Sheet 5/A"},
      {"compa\xD1IA \xC9TAT", "Compa\xD1ia \xC9tat"},  // accented letters keep their case
      {std::string(60, 'X'), "X" + std::string(53, 'x')},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(TitleCase(c.in), c.out) << '[' << c.in << ']';
}

TEST(PackedDateTest, RoundTripsAndLimits) {
  struct Case { int y, m, d; uint16_t packed; };
  const Case cases[] = {
      {1950, 1, 1, 33}, {1998, 3, 15, 24687}, {2000, 2, 29, Packed(2000, 2, 29)},
      {2077, 12, 31, 65439},  // the largest date the word holds
  };
  for (const auto& c : cases) {
    EXPECT_EQ(PackDate(EncodeDate(c.y, c.m, c.d)), c.packed) << c.y << '-' << c.m << '-' << c.d;
    EXPECT_EQ(UnpackDate(c.packed), EncodeDate(c.y, c.m, c.d)) << c.packed;
  }

  // Dates the word cannot hold are refused instead of wrapping into another century.
  EXPECT_THROW(PackDate(EncodeDate(1949, 12, 31)), EConvertError);
  // 2078 is 128 years after 1950, and 128 * 512 = 65536 no longer fits 16 bits.
  EXPECT_THROW(PackDate(EncodeDate(2078, 1, 1)), EConvertError);

  // Day bits 0 (the value 0 included) give 1 January 1950.
  EXPECT_EQ(UnpackDate(0), EncodeDate(1950, 1, 1));
  EXPECT_EQ(UnpackDate(Packed(1998, 3, 0)), EncodeDate(1950, 1, 1));
  // Impossible dates raise the conversion error.
  EXPECT_THROW(UnpackDate(Packed(1998, 13, 1)), EConvertError);
  EXPECT_THROW(UnpackDate(Packed(1998, 0, 1)), EConvertError);
  EXPECT_THROW(UnpackDate(Packed(1998, 2, 30)), EConvertError);
}

TEST(PackedDateTest, TextsInTheShortDateFormat) {
  const Intl intl;  // M/d/yyyy
  // Zero has to be caught before unpacking, since UnpackDate(0) gives 1 January 1950.
  EXPECT_EQ(DateText(0, intl), "Not supplied");
  EXPECT_EQ(DateText(24687, intl), "3/15/1998");
  EXPECT_EQ(DateTextOrMask(24687, intl), "3/15/1998");
  EXPECT_EQ(DateTextOrMask(0, intl), "Not supplied");
  EXPECT_EQ(DateTextOrMask(Packed(1998, 13, 1), intl), "00/00/19**");
  EXPECT_THROW(DateText(Packed(1998, 13, 1), intl), EConvertError);

  const Intl german("dd.MM.yyyy", Intl::kDefaultLongTime);
  EXPECT_EQ(DateText(24687, german), "15.03.1998");
  EXPECT_EQ(PackDateText("15.03.1998", german), 24687);

  EXPECT_EQ(PackDateText("3/15/1998", intl), 24687);
  EXPECT_EQ(PackDateText("3/15/98", intl), 24687);  // two-digit years are 19yy
  EXPECT_THROW(PackDateText("13/45/1998", intl), EConvertError);
  EXPECT_THROW(PackDateText("1/1/1949", intl), EConvertError);

  FixedClock clock(EncodeDate(1998, 3, 15), TimeOfDay{});
  EXPECT_EQ(TodayPacked(clock), 24687);
  clock.SetToday(EncodeDate(2090, 1, 1));
  EXPECT_EQ(TodayPacked(clock), 0);
}

TEST(DocketTest, DocketTextWidensShortDockets) {
  struct Case { std::string field; std::string text; };
  // Blanks go in after the fifth character to bring 10 or 11 characters up to 12. The texts of 3,
  // 12 and 20 characters stay as they are.
  const Case cases[] = {
      {"RP95-12-00", "RP95-  12-00"},
      {"RP95-12-000", "RP95- 12-000"},
      {"RP95-123-000", "RP95-123-000"},
      {"RP95-12-00   ", "RP95-  12-00"},                    // trailing blanks go first
      {std::string("RP95-12-00\0garbage", 18), "RP95-  12-00"},  // up to the first NUL
      {"TM9", "TM9"},
      {"", ""},
      {std::string(20, 'D'), std::string(20, 'D')},
  };
  for (const auto& c : cases) {
    DocketBody d;
    d.SetDocket(c.field);
    EXPECT_EQ(DocketText(d), c.text) << '[' << c.field << ']';
  }

  const Intl intl;
  DocketBody d;
  d.SetDocket("RP95-12-00");
  d.SetEffectiveDate(24687);
  EXPECT_EQ(DocketLine(d, intl), "RP95-  12-00        3/15/1998");
  d.SetEffectiveDate(0);
  EXPECT_EQ(DocketLine(d, intl), "RP95-  12-00        Not supplied");
  d.SetEffectiveDate(Packed(1998, 13, 1));
  // The line takes the masked form of the date, so a bad month does not throw here.
  EXPECT_EQ(DocketLine(d, intl), "RP95-  12-00        00/00/19**");
}

TEST(CiteTest, CiteText) {
  // The last number counts years from 1900. The third is padded to three digits but not cut, and a
  // negative one gives the same single blank as Cite::None().
  EXPECT_EQ(CiteText(Cite{61, 61, 7, 92}), "  61 ZELD \xB6 61,007 (1992)");
  EXPECT_EQ(CiteText(Cite{61, 2, 45, 95}), "  61 ZELD \xB6 2,045 (1995)");
  EXPECT_EQ(CiteText(Cite{255, 0, 1234, 105}), "  255 ZELD \xB6 0,1234 (2005)");
  EXPECT_EQ(CiteText(Cite{0, 0, 0, 0}), "  0 ZELD \xB6 0,000 (1900)");
  EXPECT_EQ(CiteText(Cite::None()), " ");
  EXPECT_EQ(CiteText(Cite{61, 61, -5, 92}), " ");
}

TEST(CiteTest, CiteFromFilingField) {
  struct Case { std::string text; Cite cite; };
  // The columns are two, two, three and two characters wide: "616100792" splits into 61, 61, 007
  // and 92. With a blank year, volume 70 gives (70 - 50) >> 2 = 5, plus 90 = 95. For the blank
  // text 0 - 50 wraps to 65486, a quarter of that is 16371, plus 90 is 16461, and its low byte is
  // 77.
  const Case cases[] = {
      {"616100792", Cite{61, 61, 7, 92}},
      {"7061123  ", Cite{70, 61, 123, 95}},   // blank year: volume 70 -> 1995
      {"5001001  ", Cite{50, 1, 1, 90}},
      {"53 1  995", Cite{53, 1, 9, 95}},
      {"6161 -192", Cite::None()},
      {"9999 -1  ", Cite::None()},
      {"  ", Cite{0, 0, 0, 77}},  // (0 - 50) as a 16-bit word, >> 2, + 90, kept as a byte
      {"70611", Cite{70, 61, 1, 95}},          // short text reads as padded with spaces
  };
  for (const auto& c : cases) EXPECT_EQ(CiteFromText(c.text), c.cite) << '[' << c.text << ']';
}

TEST(DirectoryOfTest, AppendsBackslashAndKeepsTargetWhenEmpty) {
  const std::string root = std::filesystem::temp_directory_path().string();
  DriveMap drives;
  drives.Map('L', root);
  DosFs fs(drives, root);

  // Drives count from 1 for A, so 12 is L and 13 is M.
  EXPECT_EQ(DirectoryOf(12, 4095, fs), "L:\\");
  EXPECT_EQ(DirectoryOf(0, 4095, fs), "L:\\");
  EXPECT_EQ(DirectoryOf(12, 1, fs), "L\\");  // cut first, then the backslash

  std::string target = "C:\\OLD\\";
  // The form with a target writes to it only when there is an answer; the other form returns an
  // empty string.
  DirectoryOf(13, 4095, fs, target);  // M: is not mapped, the system gives nothing
  EXPECT_EQ(target, "C:\\OLD\\");
  EXPECT_EQ(DirectoryOf(13, 4095, fs), "");
  DirectoryOf(12, 4095, fs, target);
  EXPECT_EQ(target, "L:\\");
}

TEST(TLongIntTest, HoldsItsValue) {
  const TLongInt n(-123456);
  EXPECT_EQ(n.Value, -123456);
}

}  // namespace
}  // namespace korva
