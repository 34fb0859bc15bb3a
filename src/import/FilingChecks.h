// The error log of a filing import and the checks that fill most of it.
//
// Logger writes the log's lines into the filing window's list. Before the first line that concerns
// a volume or a sheet it writes a heading naming it:
//
//   (empty line)
//   <company number> <company name>
//           <volume title>                  eight blanks first
//   (empty line)
//   <sheet title>
//      <message>                            every message indented by three blanks
//
// A heading that is due stays due until the next line is logged, also when that line belongs to a
// later volume; the next sheet record replaces the sheet heading.
//
// The title check asks whether a sheet's title names its sheet number, its revision and its
// alternate-sheet mark. The two conversions read the six-character dates (MMDDYY) and the
// characters-per-inch columns of a filing.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "store/Records.h"

namespace korva {

// Page tables of the page-fit check. Pitch codes 1..4 are 10, 12, 15 and 17 characters per inch.
struct PageTables {
  // Characters per inch of a pitch code; 0 for a code outside 1..4.
  static int CharsPerInch(int pitch);
  // Most characters per line of a pitch code (outside 1..4 counts as 4).
  static int MostChars(bool landscape, int pitch);
  // Most lines per page at 6 or 8 lines per inch (lpi8 false: 6).
  static int MostLines(bool landscape, bool lpi8);
  static constexpr int kSpareLines = 2;     // a sheet may run this many lines over the table
  static constexpr int kMaxSheetLines = 118;  // lines a sheet keeps at most
};

class Logger {
 public:
  // A log writing to the end of lines, which must outlive it.
  explicit Logger(std::vector<std::string>& lines);
  Logger(const Logger&) = delete;
  Logger& operator=(const Logger&) = delete;

  // Names the volume the next messages belong to; its heading is written before the next line.
  // Writes nothing itself. The name is kept to 45 characters, the title to 40, the number's text
  // to 6.
  void SetVolume(int32_t companyNumber, const std::string& companyName,
                 const std::string& volumeTitle);

  // Writes the headings that are due, then "   " and the text cut to 80 characters.
  void Log(const std::string& text);

  // Writes the headings that are due, then two lines: value + " does not match " + the sheet
  // heading, and "   No match for: " + label + value (value kept to 8 characters, label to 20).
  void DoesNotMatch(const std::string& value, const std::string& label);

  // The title check of a new sheet, whose title is given as stored (leading zeros trimmed, title
  // case). Sets the sheet heading, then logs a mismatch for the sheet number, the revision (the
  // store's RevisionInTitle rule) and the alternate-sheet mark where the title does not name them.
  void CheckTitle(const SheetBody& sheet, const std::string& title);

  // True when the title (capital letters) names the sheet number n (leading zeros trimmed): an
  // occurrence of n that ends the title or stands before a blank or "-", and starts the title or
  // stands after a blank, "#", "-", "/", "0" or "NO.". An empty title names only "0" and "".
  static bool SheetNoInTitle(const std::string& n, const std::string& title);

  // The lines of the log (the list it writes to).
  const std::vector<std::string>& Lines() const { return *logLines_; }

 private:
  void WriteHeadings();

  std::string companyNumberText_;  // company number of the current volume, decimal, 6 at most
  std::vector<std::string>* logLines_;  // the filing window's log lines (not owned)
  bool sheetHeadingDue_ = false;   // the sheet heading has not been written since it was set
  bool volumeHeadingDue_ = false;  // the volume heading has not been written since it was set
  std::string headingCompany_;     // company name of the current volume, 45 at most
  std::string headingVolume_;      // title of the current volume, 40 at most
  std::string headingSheet_;       // title of the current sheet, 40 at most
  std::string upperTitle_;         // CheckTitle's title in capitals, its room kept from sheet to sheet
};

// The packed date of six filing characters MMDDYY: a year below 80 is of the 2000s, 80 and above
// of the 1900s. 0 for characters other than digits and blanks, a blank month, or a date that does
// not exist. The reading does not depend on the short date setting: filings always write month,
// day and year in that order. "031596" is 15 March 1996, "010105" 1 January 2005.
uint16_t FilingDateFromText(const std::string& six);

// The pitch code (1..4) of the two characters-per-inch columns: up to 10 gives 1, 11 and 12 give
// 2, 13 to 15 give 3, more gives 4. Two blanks give 1.
uint8_t PitchCode(char c1, char c2);

}  // namespace korva
