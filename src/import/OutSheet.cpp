#include "import/OutSheet.h"

#include <algorithm>

#include "import/FilingChecks.h"
#include "import/FilingColumns.h"
#include "platform/Convert.h"
#include "store/Fields.h"

namespace korva {

namespace {

constexpr size_t kTitleMax = 40;  // characters of a sheet's title

const char* OrientationName(bool landscape) { return landscape ? "Landscape " : "Portrait "; }

}  // namespace

TOutSheet::TOutSheet(const SheetBody& body) : TSheet(body, -1, nullptr) {}

std::shared_ptr<TOutSheet> TOutSheet::FromRecord(const std::string& record, uint16_t today,
                                                 uint16_t filingDate, uint8_t status) {
  auto col = [&](int c) { return FilingColumn(record, c); };
  SheetBody body;  // every byte 0
  body.SetSheetNo(FilingColumns(record, 5, 12));
  body.SetRevNo(static_cast<uint16_t>(ThreeDigitNumber(col(13), col(14), col(15))));
  body.SetSheetSeq(TwoDigitCode(col(16), col(17)));
  body.SetSheetType(TwoDigitCode(col(18), col(19)));
  body.SetOrientation(col(20));
  body.SetPitch(PitchCode(col(21), col(22)));
  body.SetLinesPerInch(col(23));
  body.SetUpdDate(today);
  body.SetFilingDate(filingDate);
  body.SetStatus(status);
  body.SetRangeFrom(kBlankSheetNo);
  body.SetRangeTo(kBlankSheetNo);

  auto sheet = std::make_shared<TOutSheet>(body);
  // The title is cased in a buffer that keeps its room from sheet to sheet (one record of each
  // sheet of a filing comes here).
  std::string_view title = record.size() >= 24 ? std::string_view(record).substr(23) : std::string_view();
  title = TrimLeadingZerosView(title).substr(0, kTitleMax);
  thread_local std::string cased;
  cased.clear();
  AppendTitleCase(cased, title);
  sheet->Lines.push_back(cased);
  return sheet;
}

std::string_view TOutSheet::Title() const { return Lines.empty() ? std::string_view() : Lines.front(); }

void TOutSheet::HandOnText(TOutSheet& next) {
  if (Lines.size() <= 1 || &next == this) return;
  // This sheet's buffers take next's lines (its title, so far); next's own take this sheet's
  // title.
  thread_local std::string title;  // keeps its room from sheet to sheet
  title.assign(Lines.front());
  Lines.clear();
  for (std::string_view line : next.Lines) Lines.push_back(line);
  Lines.swap(next.Lines);
  Lines.clear();
  Lines.push_back(title);
}

void TOutSheet::CheckPageFit(Logger& log) {
  // Orientation and lines per inch: anything but the two known values is replaced.
  bool landscape = Body.Orientation() == 'L';
  if (!landscape && Body.Orientation() != 'P') {
    log.Log(std::string("Orientation of ") + Body.Orientation() + " is in error, Portrait assumed");
    Body.SetOrientation('P');
  }
  const bool lpi8 = Body.LinesPerInch() == '8';
  if (!lpi8 && Body.LinesPerInch() != '6') {
    log.Log(std::string(1, Body.LinesPerInch()) + " Lines per inch is not valid, 6 substituted");
    Body.SetLinesPerInch('6');
  }

  const int pitch = Body.Pitch();
  int width = 0;
  for (const auto& l : Lines) width = std::max(width, static_cast<int>(l.size()));
  int count = static_cast<int>(Lines.size());

  // Width: a short portrait sheet turns landscape; a sheet still too wide gets 17 c.p.i.
  if (width > PageTables::MostChars(landscape, pitch)) {
    log.Log(IntToStr(width) + " chars is too long for " + OrientationName(landscape) + " at " +
            IntToStr(PageTables::CharsPerInch(pitch)) + " c.p.i.");
    if (Body.Orientation() == 'P' &&
        count <= PageTables::MostLines(true, lpi8) + PageTables::kSpareLines) {
      log.Log("  Landscape Orientation Substituted");
      Body.SetOrientation('L');
      landscape = true;
    }
    if (width > PageTables::MostChars(landscape, pitch)) {
      log.Log("  17 c.p.i. substituted for pitch");
      Body.SetPitch(4);
    }
  }

  // Trailing empty lines do not count; the title line always stays.
  while (Lines.size() > 1 && Lines.back() == kEmptyLine) Lines.pop_back();

  // Length: a narrow landscape sheet turns portrait, others get 8 lines per inch.
  count = static_cast<int>(Lines.size());
  if (count > PageTables::MostLines(landscape, lpi8) + PageTables::kSpareLines) {
    log.Log(IntToStr(count) + " lines is too many for " + OrientationName(landscape) + " at " +
            std::string(1, Body.LinesPerInch()) + " lines per inch.");
    if (Body.Orientation() == 'L' && width <= PageTables::MostChars(false, pitch)) {
      Body.SetOrientation('P');
      log.Log("  Portrait Orientation Substituted");
    } else if (Body.LinesPerInch() != '8') {
      Body.SetLinesPerInch('8');
      log.Log("  8 lines per inch substituted");
    }
    Lines.truncate(kMaxLines);
  }
}

}  // namespace korva
