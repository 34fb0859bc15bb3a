// The update-date scan: the date dialog's proposals and readings, the scan of one volume, and
// the company codes handed on for the archive batch file.
#include <optional>
#include <string>
#include <vector>

#include "export/ExportStore.h"
#include "platform/Intl.h"
#include "selection/Whenunit.h"

namespace korva::test {
namespace {

class Picker : public TDatePickerPort {
 public:
  std::optional<std::string> answer;
  std::string proposed;
  std::optional<std::string> PickDate(const std::string& p) override {
    proposed = p;
    return answer;
  }
};

class WhenunitTest : public ContextTest {
 protected:
  Picker picker_;
};

TEST_F(WhenunitTest, DateDialogProposesAndReads) {
  TTimeScanner scanner(ctx.App(), picker_);
  struct Step {
    std::optional<std::string> answer;
    std::string proposed;  // what the dialog shows
    TDate chosen;          // the chosen date afterwards
  };
  const std::vector<Step> steps = {
      {std::nullopt, "2/13/1998", 0},                    // 30 days back; Cancel keeps none
      {std::string("13/45/1998"), "2/13/1998", 0},       // not a date: as Cancel, no message
      {std::string("6/1/97"), "2/13/1998", EncodeDate(1997, 6, 1)},
      {std::nullopt, "6/1/1997", EncodeDate(1997, 6, 1)},  // the chosen date is proposed
  };
  for (const auto& s : steps) {
    picker_.answer = s.answer;
    scanner.PickScanDate();
    EXPECT_EQ(picker_.proposed, s.proposed);
    EXPECT_EQ(scanner.ChosenDate, s.chosen);
  }
  EXPECT_TRUE(ctx.prompter.Texts().empty());
}

TEST_F(WhenunitTest, ProposalReadsBackInAnyShortDateFormat) {
  const Intl european("dd.MM.yyyy", Intl::kDefaultLongTime);
  AppContext app(ctx.fs, european, ctx.clock, ctx.prompter);
  TTimeScanner scanner(app, picker_);
  picker_.answer.reset();
  scanner.PickScanDate();
  EXPECT_EQ(picker_.proposed, "13.02.1998");
  picker_.answer = picker_.proposed;  // OK on what is proposed
  scanner.PickScanDate();
  EXPECT_EQ(scanner.ChosenDate, EncodeDate(1998, 2, 13));
}

TEST_F(WhenunitTest, VolumeWithoutSheetsDatesFrom1950) {
  ExportStore store;
  store.Volume("Empty Pipeline", "000777");
  TFileCluster& cluster = store.Open(ctx);
  TTimeScanner scanner(ctx.App(), picker_);
  for (TDate chosen : {EncodeDate(1950, 1, 1), EncodeDate(1950, 1, 2)}) {
    scanner.ChosenDate = chosen;
    scanner.ScanVolume(*cluster.VolumeList().Object(0));
  }
  ASSERT_EQ(scanner.ShowList.size(), 1u);
  EXPECT_EQ(scanner.ShowList[0],
            "000777 " + cluster.VolumeList().Object(0)->VolumeLine().substr(0, 61) + " 1/1/1950");
  EXPECT_EQ(scanner.ItemIndex, 0);
}

TEST_F(WhenunitTest, CodesChangeFromLineToLine) {
  const std::vector<std::string> lines = {"AAAAAA x", "AAAAAA y", "BBBBBB z", "AAAAAA w"};
  EXPECT_EQ(ScanCodes(lines), (std::vector<std::string>{"AAAAAA", "BBBBBB", "AAAAAA"}));
  EXPECT_EQ(ScanLine("12", "line", "1/1/1998"), "12     line 1/1/1998");
}

}  // namespace
}  // namespace korva::test
