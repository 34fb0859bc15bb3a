// TOutSheet: a sheet of a new filing while it is being read, with its text lines.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "store/SheetLines.h"
#include "store/Sheets.h"

namespace korva {

class Logger;

class TOutSheet : public TSheet {
 public:
  // Lines beyond this many are dropped when the sheet is finished.
  static constexpr size_t kMaxLines = 118;
  // The line that stands for an empty text line: three blanks.
  static inline const std::string kEmptyLine = "   ";

  // A sheet built from a sheet record (TF03, at least 23 characters; shorter ones read as blank
  // columns): SheetNo, RevNo, SheetSeq, SheetType, Orientation, Pitch and LinesPerInch from its
  // columns, UpdDate today, FilingDate and Status as given, RangeFrom and RangeTo blank, every
  // other body byte 0. Its title (columns 24 on: leading zeros trimmed, 40 characters at most,
  // title case) becomes its first text line.
  static std::shared_ptr<TOutSheet> FromRecord(const std::string& record, uint16_t today,
                                               uint16_t filingDate, uint8_t status);

  explicit TOutSheet(const SheetBody& body);

  // The sheet's text lines, in one buffer; the first is its title line.
  TSheetLines Lines;

  // The first text line ("" when there is none).
  std::string_view Title() const;

  // The sheet is done with (its text is in the store, or it was dropped): its lines but the
  // title are given up, and their buffers go to next, a sheet just made, for its own: the
  // sheets of a filing reuse one buffer that has grown to the largest sheet.
  // A run holds every sheet of a volume until the volume is committed; only the one being read
  // needs its text.
  void HandOnText(TOutSheet& next);

  // Checks that the text fits the page at the sheet's orientation, pitch and lines per inch,
  // logging what does not fit and substituting a format that fits better: an orientation other
  // than 'P' or 'L' becomes portrait, lines per inch other than '6' or '8' become 6; a line too
  // wide turns a short portrait sheet landscape and, if still too wide, sets pitch 4 (17 c.p.i.);
  // trailing empty lines ("   ") are dropped; a sheet too long turns a narrow landscape sheet
  // portrait or else sets 8 lines per inch; lines from the 119th on are dropped.
  void CheckPageFit(Logger& log);
};

}  // namespace korva
