// The tariff as of a date: the rule over a sheet number's whole life, the list of the sheets in
// effect through a selection, the history of a sheet number, and the redline of a sheet against
// the sheet it replaced.
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "desk/AppContext.h"
#include "store/AsOfStore.h"
#include "store/Cluster.h"
#include "store/Fields.h"
#include "store/InEffect.h"
#include "store/Redline.h"
#include "platform/RecordingCanvas.h"
#include "store/TextReader.h"
#include "support/TestSupport.h"

namespace korva::test {
namespace {

class InEffectTest : public ContextTest {
 protected:
  void SetUp() override {
    std::filesystem::create_directories(ctx.Native("C:\\ASOF"));
    WriteAsOfStore(ctx.Native("C:\\ASOF"));
    store_ = std::make_unique<TFileCluster>(ctx.App(), false);
    ASSERT_TRUE(store_->Open("C:\\ASOF\\" + StoreBuilder::PrimeName(false), false));
    store_->SetCurrentIndex(0);
    list_ = std::make_unique<THdrList>(store_->CurrentVolume(), EverySheet());
    ASSERT_GE(list_->Load(), 0);
  }
  const THdrList::Group& Versions(const std::string& sheetNo) {
    const THdrList::Group* g = list_->FindGroup(SheetNoKey(sheetNo));
    EXPECT_NE(g, nullptr) << sheetNo;
    static const THdrList::Group none;
    return g ? *g : none;
  }
  uint16_t Day(const std::string& text) { return PackDateText(text, ctx.intl); }
  // "rev | P revs | S revs", "-" for none in effect.
  static std::string Describe(const TInEffect& s) {
    std::string out = s.inEffect ? std::to_string(s.inEffect->Body.RevNo()) : "-";
    out += " |";
    for (const auto& p : s.proposed) out += " P" + std::to_string(p->Body.RevNo());
    out += " |";
    for (const auto& p : s.suspended) out += " S" + std::to_string(p->Body.RevNo());
    return out;
  }
  std::vector<std::string> Text(const TSheet& sheet) {
    std::vector<std::string> lines;
    EXPECT_TRUE(const_cast<TSheet&>(sheet).ReadText(lines, store_->DataBuffer(), ctx.prompter));
    return lines;
  }
  std::unique_ptr<TFileCluster> store_;
  std::unique_ptr<THdrList> list_;
};

TEST_F(InEffectTest, TheSheetInEffectProposedAndSuspendedOnEachDay) {
  struct Case {
    const char* sheet;
    const char* day;
    const char* expected;
  };
  const Case cases[] = {
      {"5", "2/28/1995", "- | |"},          // before the Original took effect
      {"5", "3/1/1995", "0 | |"},           // the Original, now Superseded, on its day
      {"5", "5/31/1996", "0 | |"},
      {"5", "6/1/1996", "1 | |"},           // First Revised supersedes it
      {"5", "7/1/1997", "1 | |"},           // the rejected filing does not count
      {"5", "8/1/1997", "1 | |"},           // nor the withdrawn one
      {"5", "10/1/1997", "1 | | S2"},       // suspended beside, never in effect
      {"5", "1/1/1998", "1 | P3 | S2"},     // pending beside
      {"5", "3/1/2020", "1 | P3 | S2"},     // the Deleted version never counts
      {"6", "1/31/1996", "- | |"},
      {"6", "2/1/1996", "1 | |"},           // one effective day: the later filing
      {"7", "2/1/1996", "2 | |"},           // one filing day too: the higher revision
      {"8", "3/1/2020", "- | |"},           // no effective date: never in effect
      {"9", "2/1/1994", "0 | |"},
      {"10", "4/1/1998", "- | P0 |"},       // proposed, and nothing in effect beside it
  };
  for (const Case& c : cases)
    EXPECT_EQ(Describe(InEffectOn(Versions(c.sheet), Day(c.day))), c.expected)
        << "sheet " << c.sheet << " on " << c.day;
  // A day that is no date has nothing in effect; so has a day before any packed date.
  EXPECT_EQ(Describe(InEffectOn(Versions("5"), 0)), "- | |");
  EXPECT_EQ(AsOfPacked(EncodeDate(1949, 12, 31)), 0);
  EXPECT_EQ(AsOfPacked(EncodeDate(2090, 1, 1)), Packed(2077, 12, 31));
}

// What a sheet list shows: the sheet in effect of each key, then narrowed by the selection; the
// selection never makes an older or newer version stand in for one it leaves out.
TEST_F(InEffectTest, TheListKeepsTheSheetsInEffectThatPassTheSelection) {
  struct OnlyEffective : SheetSelection {
    bool SheetTest(const SheetBody& b) const override { return b.Status() == kStatusEffective; }
    bool DocketRecordTest(const DocketBody&, const Intl&) const override { return true; }
  };
  auto listed = [&](const SheetSelection& selection, const std::string& day) {
    TInEffectList list(store_->CurrentVolume(), selection, Day(day));
    EXPECT_GE(list.Load(), 0);
    std::string out;
    for (const auto& s : list.Sheets()) out += TrimBoth(s->Body.SheetNo()) + "/" + std::to_string(s->Body.RevNo()) + " ";
    return out;
  };
  EXPECT_EQ(listed(EverySheet(), "3/1/1996"), "5/0 6/1 7/2 9/0 ");
  EXPECT_EQ(listed(OnlyEffective(), "3/1/1996"), "6/1 7/2 9/0 ");  // the Original is Superseded
  EXPECT_EQ(listed(OnlyEffective(), "6/1/1996"), "5/1 6/1 7/2 9/0 ");
  EXPECT_EQ(listed(EverySheet(), "1/1/1990"), "");
}

TEST_F(InEffectTest, HistoryListsEveryVersionInEffectiveDateOrderWithTheOneInEffectMarked) {
  const auto lines = SheetHistory(Versions("5"), Day("6/1/1996"), ctx.intl);
  std::vector<std::string> texts;
  for (const auto& l : lines) texts.push_back(l.text);
  EXPECT_EQ(texts, (std::vector<std::string>{
      "  Rev   0  Superseded  filed 1/10/1995   effective 3/1/1995    RP95- 10-000",
      "* Rev   1  Effective   filed 3/15/1996   effective 6/1/1996    RP96- 20-000",
      "  Rev   2  Rejected    filed 5/1/1997    effective 7/1/1997    RP97- 30-000",
      "  Rev   2  Withdrawn   filed 6/1/1997    effective 8/1/1997    RP97- 31-000",
      "  Rev   2  Suspended   filed 8/15/1997   effective 10/1/1997   RP97- 32-000",
      "  Rev   3  Pending     filed 11/1/1997   effective 1/1/1998    RP98- 40-000",
      "  Rev   4  Deleted     filed 1/5/1998    effective 2/1/1998    RP98- 41-000"}));
  EXPECT_TRUE(lines[1].inEffect);
}

TEST_F(InEffectTest, RedlineMarksTheChangedRateTheInsertedLineAndTheDeletedParagraph) {
  const auto& versions = Versions("5");
  SheetPtr first;
  for (const auto& s : versions)
    if (s->Body.RevNo() == 1) first = s;
  ASSERT_TRUE(first);
  const SheetPtr replaced = ReplacedSheet(versions, *first);
  ASSERT_TRUE(replaced);
  EXPECT_EQ(replaced->Body.RevNo(), 0);
  EXPECT_FALSE(ReplacedSheet(versions, *replaced));  // nothing was in effect before the Original

  const TRedline redline = TRedline::Compare(Text(*replaced), Text(*first));
  EXPECT_TRUE(redline.Changed());
  EXPECT_EQ(redline.MarkedText(), (std::vector<std::string>{
      "[-Original-] {+First Revised+} Sheet No. 5",
      "                     RATES",
      "Rate Schedule FT",
      "  Reservation    [-1.2300-] {+1.4500+} per Dth",
      "  Commodity        0.0150   per Dth",
      "{+Fuel             0.5%+}",
      "",
      "[-Surcharges are billed monthly-]",
      "[-as the order directs.-]",
      "",
      "Issued by: Jane Doe"}));

  // What a printer draws: each word at the column it has in its own text, a word that would
  // overlap the one before it after one blank.
  const TRedlineLine& rate = redline.Lines()[3];
  std::string runs;
  for (const TPlacedRun& p : TRedline::Place(rate))
    runs += "kda"[static_cast<int>(p.run->kind)] + p.run->text + "@" + std::to_string(p.run->column) +
            ">" + std::to_string(p.column) + " ";
  EXPECT_EQ(runs, "kReservation@2>2 d1.2300@19>19 a1.4500@19>26 kper@28>33 kDth@32>37 ");
  RecordingCanvas canvas;
  canvas.font = Font{"Courier New", 10, kFontNormal, colors::kBlack};
  redline.DrawLine(canvas, 3, 100, 40, 7);
  std::string drawn;
  for (const auto& t : canvas.Texts())
    drawn += t.text + "@" + std::to_string(t.x) + (t.font.style & kFontStrikeOut ? " struck" : "") +
             (t.font.style & kFontUnderline ? " underlined" : "") +
             (t.font.color == colors::kRed ? " red" : t.font.color == colors::kBlue ? " blue" : "") + "; ";
  EXPECT_EQ(drawn, "Reservation@114; 1.2300@233 struck red; 1.4500@282 underlined blue; per@331; Dth@359; ");
  EXPECT_EQ(canvas.font.style, kFontNormal);

  EXPECT_FALSE(TRedline::Compare(Text(*first), Text(*first)).Changed());
}

}  // namespace
}  // namespace korva::test
