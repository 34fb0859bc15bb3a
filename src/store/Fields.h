// Conversions between the store's fixed fields and the short texts the user sees and types:
// padding and trimming, fixed fields, two- and three-digit codes, sheet numbers, title case,
// packed dates, docket and cite texts, and TLongInt.
//
// Texts are std::string of Windows-1252 bytes. Upper and lower casing here maps the letters a-z and
// A-Z only; accented letters keep their case. Every helper is a pure function of its arguments
// unless it takes a platform object (Intl, Clock, DosFs).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/Dates.h"
#include "store/Records.h"

namespace korva {

class Intl;
class Clock;
class DosFs;

// ---- Padding and trimming -------------------------------------------------------------------------

// The first 80 characters of text followed by spaces up to width characters; nothing is added when
// text is already that long. The result is at most 80 characters.
std::string PadRight(std::string_view text, int width);

// As PadRight, with the spaces in front.
std::string PadLeft(std::string_view text, int width);

// The decimal digits of number (at most their first 8 characters) with "0" put in front until the
// text is width long; width above 8 counts as 8. ZeroPad(5, 3) = "005", ZeroPad(123456, 3) =
// "123456".
std::string ZeroPad(int32_t number, int width);

// text without its trailing spaces and NULs.
std::string TrimRight(std::string_view text);
// The same part of text, in place.
std::string_view TrimRightView(std::string_view text);

// TrimRight(text), then leading spaces and "0"s removed while more than one character is left:
// "000" -> "0", "  0012  " -> "12", "   " -> "".
std::string TrimLeadingZeros(std::string_view text);
// The same part of text, in place.
std::string_view TrimLeadingZerosView(std::string_view text);

// Leading spaces removed, then TrimRight.
std::string TrimBoth(std::string_view text);
// The same part of text, in place.
std::string_view TrimBothView(std::string_view text);

// The larger of a and b.
int16_t Larger(int16_t a, int16_t b);

// ---- Fixed fields ---------------------------------------------------------------------------------

// The first width bytes of field as a text, nothing trimmed; width above 40 counts as 40.
// REQUIRES: field holds at least min(width, 40) bytes.
std::string FixedToText(const uint8_t* field, int width);
// As above, for a field held as text; a field shorter than width gives all its bytes.
std::string FixedToText(std::string_view field, int width);

// Writes the first width characters of text into the width bytes of field, padded with spaces.
// REQUIRES: field holds at least width bytes.
void TextToFixed(std::string_view text, uint8_t* field, int width);

// A number from two characters: both spaces -> 0; c1 a space -> c2 - '0'; c2 a space -> c1 - '0';
// otherwise (c1 - '0') * 10 + (c2 - '0'). The characters are not checked to be digits; the result
// is kept as a byte (wraps).
uint8_t TwoDigitCode(char c1, char c2);

// Starting from 0, each of the three characters that is a digit, in order, makes
// value = value * 10 + digit; other characters are skipped. Result 0..999.
int ThreeDigitNumber(char c1, char c2, char c3);

// ---- Sheet numbers --------------------------------------------------------------------------------

// A sheet number field split into its number and its suffix.
struct SheetNumber {
  int16_t Number = 0;  // the leading decimal number; 0 when there is none
  std::string Suffix;  // the rest from the first character that is not a leading space or digit,
                       // trailing blanks removed, letters a-z upper-cased; empty when none
};

// Parses the first 8 characters of field (fewer if field is shorter): leading spaces are skipped,
// digits make the number, and the first other character (a space after a digit included) starts
// the suffix. "12A" -> (12, "A"); "12 A" -> (12, " A"); eight spaces -> (0, ""). A number beyond
// 32767 is held as 32767, so that long numbers still sort after shorter ones.
SheetNumber ParseSheetNo(std::string_view field);

// -1, 0 or 1 as sheet number a is below, equal to or above b: by number, then by suffix as byte
// strings (an empty suffix first). 9 < 10 < 10A < 10B; "010" = "10"; "12 A" < "12A".
int CompareSheetNo(std::string_view a, std::string_view b);

// The lowest and highest of the sheet numbers added, in CompareSheetNo's order (the first of
// equal ones kept), each number read once.
class SheetNoRange {
 public:
  void Add(const std::string& sheetNo);
  int Count() const { return count_; }
  const std::string& Low() const { return low_; }    // "" before the first Add
  const std::string& High() const { return high_; }  // "" before the first Add

 private:
  int count_ = 0;
  std::string low_, high_;      // the fields as added
  SheetNumber lowNo_, highNo_;  // the same, read
};

// The number as decimal, padded on the left to 8 characters, followed by the suffix; at most 16
// characters. "12A" -> "      12A".
std::string SheetNoKey(std::string_view field);
// SheetNoKey into key (its storage reused: a key of a header list's sheet needs no allocation).
void AssignSheetNoKey(std::string& key, std::string_view field);

// ---- Names ----------------------------------------------------------------------------------------

// The title normalisation of sheet and company names: the first 54 characters, trimmed and put in
// lower case, then a capital at the start of every word. Words start after a space, "&", ",", "-",
// "." or "/"; once the word "sheet" has been seen, a period no longer starts a word but a letter
// after a digit does: "first revised sheet no. 12a" -> "First Revised Sheet No. 12A",
// "A.B. smith & co" -> "A.B. Smith & Co". At most 54 characters.
std::string TitleCase(std::string_view text);
// TitleCase(text) appended to out.
void AppendTitleCase(std::string& out, std::string_view text);

// ---- Packed dates ---------------------------------------------------------------------------------

// The packed word of date: (year - 1950) * 512 + month * 32 + day. Throws EConvertError for a date
// outside 1 January 1950 .. 31 December 2077, which the word cannot hold.
uint16_t PackDate(TDate date);

// PackDate of text read in the short date format of intl. Throws EConvertError for a text that is
// not a date or a date the word cannot hold.
uint16_t PackDateText(const std::string& text, const Intl& intl);

// PackDate of the clock's date; 0 when that date cannot be packed.
uint16_t TodayPacked(const Clock& clock);

// The date of a packed word: year 1950 + bits 9-15, month bits 5-8, day bits 0-4. A day of 0
// (the value 0 included) gives 1 January 1950. Throws EConvertError for an impossible date
// (month 0 or 13..15, day beyond the month).
TDate UnpackDate(uint16_t packed);

// "Not supplied" for 0, otherwise the date in the short date format of intl; at most 20
// characters. Throws EConvertError for an impossible date.
std::string DateText(uint16_t packed, const Intl& intl);

// DateText, or "00/00/19**" when the word holds an impossible date.
std::string DateTextOrMask(uint16_t packed, const Intl& intl);

// ---- Dockets and cites ----------------------------------------------------------------------------

// The docket of a docket body for display: the Docket field up to its first NUL, trailing blanks
// removed; a docket of 11 characters gets a space inserted before its 6th character, one of 10
// characters two spaces ("RP95-12-00" -> "RP95-  12-00"). At most 20 characters.
std::string DocketText(const DocketBody& docket);

// PadRight(DocketText, 20) followed by DateText(EffectiveDate): the docket key of the docket lists.
// At most 40 characters. An impossible effective date shows as "00/00/19**".
std::string DocketLine(const DocketBody& docket, const Intl& intl);

// " " (one space) for a cite with a negative page; otherwise "  <volume> ZELD \xB6 <series>,<page>
// (<1900 + year>)" with the page written in at least three digits: "  61 ZELD \xB6 61,007 (1992)".
std::string CiteText(const Cite& cite);

// The cite of the 9-character cite field of a filing record: characters 1-2 volume, 3-4 series,
// 5-7 page, 8-9 year. " -1" as the page gives Cite::None(). A blank 8th character makes the year
// from the volume (four report volumes a year from volume 50 in 1990: volume 70 gives 95). A text
// shorter than 9 characters is read as if padded with spaces.
Cite CiteFromText(std::string_view text9);

// ---- Other ----------------------------------------------------------------------------------------

// The current directory of drive (0 = the current drive, 1 = A, ...) cut to width characters, with
// "\" appended when it does not end with one already. When the system gives an empty text the
// result is empty (and the overload with target leaves target unchanged). Path texts are limited
// by the platform, not by the old 79-character limit: pass a width of at least 4095 unless a
// field really is narrower.
std::string DirectoryOf(int drive, int width, DosFs& fs);
void DirectoryOf(int drive, int width, DosFs& fs, std::string& target);

// A number attached to a list item (a record number in the test listing, a company number in a
// company list). Whoever adds it to a list owns it.
class TLongInt {
 public:
  explicit TLongInt(int32_t value) : Value(value) {}
  int32_t Value;  // the number, set at creation
};

}  // namespace korva
