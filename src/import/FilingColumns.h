// Columns of a filing line and the record types of a filing.
//
// A filing is a text file of lines of at most 255 characters (a longer line is cut). A line whose
// first three characters are "TF0" is a record and its fourth character is its type digit; every
// other line is a text line of the sheet being read. Columns are 1-based character positions;
// characters beyond the end of a record count as blanks.
//
//   type  min length  record
//   TF00     20       filing record: docket (5-24), filing date (25-30)
//   TF01     17       company record: number (5-10), a date (11-16), name (17-)
//   TF02     12       volume record: volume number (5-8), revision (9-11), title (12-51)
//   TF03     23       sheet record: sheet number (5-12), revision (13-15), alternate (16-17),
//                     sheet type (18-19), orientation (20), characters per inch (21-22),
//                     lines per inch (23), title (24-)
//   TF04     21       range record: first (5-12) and last (13-20) sheet number, a text line (21-)
//   TF05      5       issuer record: name and title (5-)
//   TF06     10       docket record: issue date (5-10), compliance order date (11-16),
//                     compliance docket (17-36), effective date (37-42)
//   TF07      7       cite record: the cite (5-13, or 44-52 in a record of 40 characters or more)
//   TF08      -       not a tariff record
//   TF09     28       only its length is tested
#pragma once

#include <string>

namespace korva {

constexpr size_t kFilingLineMax = 255;  // characters of a filing line that count

// The characters of columns from..to (1-based, inclusive), blanks where the line is shorter.
std::string FilingColumns(const std::string& line, int from, int to);
// The characters from column from to the end of the line ("" when the line is shorter).
std::string FilingColumnsToEnd(const std::string& line, int from);
// The character of one column, a blank beyond the end.
char FilingColumn(const std::string& line, int column);

// True when the line is a record: longer than two characters and starting with "TF0".
bool IsFilingRecord(const std::string& line);

// The minimum length of a record of type t ('0'..'9'); 0 for a type without one (TF08) and for
// characters that are not record types.
int FilingRecordMinLength(char t);

}  // namespace korva
