/*
 * Collects the failure lines of a Verify run, volume by volume, and saves them to a text file on
 * request. Show opens the run, VerifyVolume checks one volume per call and FinishVerification ends
 * with the modal window. FlawList is the shared state: VerifyVolume grows it, FormShow counts it
 * and SaveClick writes it out.
 */
#include "copy/Verifier.h"

#include "platform/DosFs.h"
#include "platform/Errors.h"
#include "platform/Prompter.h"
#include "platform/TextLines.h"
#include "desk/AppContext.h"
#include "store/Cluster.h"
#include "store/Headers.h"

namespace korva {

TverifyW::TverifyW(AppContext& ctx) : ctx_(ctx) {}

TverifyW::~TverifyW() = default;

bool TverifyW::VerifyVolume(const std::string& line, const std::shared_ptr<PrimeObject>& volume) {
  bool answer = true;
  {
    THdrList list(volume, ctx_.criteria);
    const size_t before = FlawList.size();
    try {
      if (FlawList.size() >= kMaxSheetListItems) throw EListNotAdded();
      FlawList.push_back(line);
      std::vector<std::string> log;
      const bool agree = list.CheckTitles(log);
      if (agree) {
        FlawList.pop_back();
      } else {
        // One line for the flaws and one for the mark must still fit the list.
        if (FlawList.size() + log.size() + 1 > kMaxSheetListItems) {
          // log holds at least room lines here: with 3 places left and 3 log lines, 3 + 1 exceeds
          // 3, so all three go in and the missing mark alone counts as an overflow.
          const size_t room = kMaxSheetListItems - FlawList.size();
          FlawList.insert(FlawList.end(), log.begin(), log.begin() + static_cast<std::ptrdiff_t>(room));
          throw EListNotAdded();
        }
        FlawList.insert(FlawList.end(), log.begin(), log.end());
        FlawList.push_back(kFlawMark);
      }
    } catch (const EListNotAdded&) {
      ctx_.prompter.Message("List overflow");
      answer = false;
    } catch (const EConvertError& e) {
      // An impossible date met by the selectors while loading: said, and the volume's line
      // goes again.
      FlawList.resize(before);
      // answer stays true here, unlike after an overflow.
      ctx_.prompter.Message(e.what());
    }
  }
  Caption = line;
  Changed();
  BringToFront();
  ctx_.prompter.pump();
  return answer;
}

void TverifyW::FormShow() {
  Counter = std::to_string(FlawList.size()) + " Lines";
  Changed();
}

void TverifyW::Show() {
  Visible = true;
  Changed();
  BringToFront();
}

void TverifyW::FinishVerification() {
  Visible = false;
  ButtonsVisible = true;
  Changed();
  Visible = true;
  FormShow();
  ShowModal();
  Visible = false;
  Changed();
}

bool TverifyW::SaveClick() {
  std::string dir = ctx_.fs.DirectoryOf(0);
  while (dir.size() > 1 && (dir.back() == '\\' || dir.back() == '/')) dir.pop_back();
  const std::string path = dir + "\\" + kSaveName;
  try {
    TextFileWriter file(ctx_.fs, path);
    for (const auto& line : FlawList) file.WriteLine(line);
    // Closed inside the try, so that an EInOutError raised while closing is reported instead of
    // the success message.
    file.Close();
  } catch (const EInOutError& e) {
    ctx_.prompter.Message(e.what());
    return false;
  }
  ctx_.prompter.Message("Saved in: " + path);
  return true;
}

}  // namespace korva
