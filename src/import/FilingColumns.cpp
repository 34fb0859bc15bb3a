#include "import/FilingColumns.h"

#include <cstdint>

namespace korva {

std::string FilingColumns(const std::string& line, int from, int to) {
  if (to < from || from < 1) return std::string();
  // Every column past the line is a blank, so the result is the line's part (if any) followed by
  // blanks; counted in 64 bits so that no range of columns can overflow.
  const size_t width = static_cast<size_t>(int64_t{to} - int64_t{from} + 1);
  const size_t start = static_cast<size_t>(from - 1);
  std::string out = start < line.size() ? line.substr(start, width) : std::string();
  out.resize(width, ' ');
  return out;
}

std::string FilingColumnsToEnd(const std::string& line, int from) {
  if (from < 1 || static_cast<size_t>(from) > line.size()) return std::string();
  return line.substr(static_cast<size_t>(from - 1));
}

char FilingColumn(const std::string& line, int column) {
  if (column < 1 || static_cast<size_t>(column) > line.size()) return ' ';
  return line[static_cast<size_t>(column - 1)];
}

bool IsFilingRecord(const std::string& line) { return line.size() > 2 && line.compare(0, 3, "TF0") == 0; }

int FilingRecordMinLength(char t) {
  switch (t) {
    case '0': return 20;
    case '1': return 17;
    case '2': return 12;
    case '3': return 23;
    case '4': return 21;
    case '5': return 5;
    case '6': return 10;
    case '7': return 7;
    case '9': return 28;
    default: return 0;
  }
}

}  // namespace korva
