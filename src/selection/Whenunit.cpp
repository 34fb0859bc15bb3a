#include "selection/Whenunit.h"

#include "platform/Clock.h"
#include "platform/DosFs.h"
#include "platform/Errors.h"
#include "platform/Intl.h"
#include "platform/Prompter.h"
#include "platform/TextLines.h"
#include "desk/AppContext.h"
#include "store/Cluster.h"
#include "store/Fields.h"

namespace korva {

namespace {

constexpr size_t kCodeWidth = 6;         // characters of the company code in a scan line
constexpr size_t kVolumeLineWidth = 61;  // characters of the volume line in a scan line

}  // namespace

std::string ScanLine(const std::string& companyCode, const std::string& volumeLine,
                     const std::string& dateText) {
  std::string code = companyCode.substr(0, kCodeWidth);
  code.resize(kCodeWidth, ' ');
  return code + " " + volumeLine.substr(0, kVolumeLineWidth) + " " + dateText;
}

std::vector<std::string> ScanCodes(const std::vector<std::string>& lines) {
  std::vector<std::string> codes;
  std::string previous;
  bool first = true;
  for (const auto& line : lines) {
    std::string code = line.substr(0, kCodeWidth);
    if (first || code != previous) codes.push_back(code);
    previous = std::move(code);
    first = false;
  }
  return codes;
}

TTimeScanner::TTimeScanner(AppContext& ctx, TDatePickerPort& picker) : ctx_(ctx), picker_(picker) {}

TTimeScanner::~TTimeScanner() = default;

std::string TTimeScanner::ProposedDate() const {
  const TDate date = ChosenDate > 0 ? ChosenDate : ctx_.clock.Today() - kProposedDaysBack;
  return ctx_.intl.FormatShortDate(date);
}

void TTimeScanner::PickScanDate() {
  const std::optional<std::string> text = picker_.PickDate(ProposedDate());
  if (!text) return;
  TDate date = 0;
  // A text that is not a date counts as Cancel: the old date stays, and nothing is said.
  if (ctx_.intl.TryParseShortDate(*text, date)) ChosenDate = date;
}

void TTimeScanner::ScanVolume(PrimeObject& volume) {
  TDate latest = 0;
  std::string dateText;
  try {
    latest = volume.Store->LatestUpdate(volume);
    dateText = ctx_.intl.FormatShortDate(latest);
  } catch (const EConvertError&) {
    // The store holds an update date that is no date: the volume is listed, so it is looked at.
    latest = ChosenDate;
    dateText = "00/00/19**";
  }
  if (latest < ChosenDate) return;
  ShowList.push_back(ScanLine(volume.Entry.CompanyCode(), volume.VolumeLine(), dateText));
  ItemIndex = static_cast<int>(ShowList.size()) - 1;
  Changed();
}

void TTimeScanner::ScanFinished() {
  SaveEnabled = true;
  CloseEnabled = true;
  FlagEnabled = true;
  StopVisible = true;
  Changed();
}

void TTimeScanner::Show() { ShowWindow(); }

bool TTimeScanner::SaveBtnClick() {
  FileDialogRequest request;
  request.save = true;
  request.filter = kSaveFilter;
  const std::optional<std::string> chosen = ctx_.prompter.chooseFile(request);
  if (!chosen) return false;
  const std::string path = ctx_.fs.Canonical(*chosen);
  try {
    TextFileWriter file(ctx_.fs, path);
    for (const auto& line : ShowList) file.WriteLine(line);
    file.Close();
  } catch (const EInOutError& e) {
    ctx_.prompter.Message(e.what());
    return false;
  }
  return true;
}

void TTimeScanner::FlaggemClick() {
  if (OnCopyToMain) OnCopyToMain(ScanCodes(ShowList));
}

void TTimeScanner::GoBtnClick() {
  if (OnGo) OnGo();
}

void TTimeScanner::CloseBtnClick() {
  // The callback may release this scanner, and with it the callback itself: it runs from a copy.
  const std::function<void()> close = OnClose;
  if (close) close();
}

}  // namespace korva
