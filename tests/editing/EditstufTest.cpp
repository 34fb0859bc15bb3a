// The header edit form and the supersession editor over small stores: what AddSheet makes of
// sheets that disagree, the cite box, what OK reads and writes (and what it leaves alone), the
// supersession step with its Supersede, Don't Supersede and Cancel, and "Clone Type 6". Every
// edit is followed by the store check.
#include "editing/Editstuf.h"

#include <functional>
#include <map>

#include "editing/Editsupe.h"
#include "export/ExportStore.h"
#include "store/Codes.h"
#include "store/Fields.h"
#include "store/Headers.h"
#include "store/StoreCheck.h"

namespace korva::test {
namespace {

const uint16_t kEff95 = Packed(1995, 4, 1);
const uint16_t kOrder95 = Packed(1995, 3, 1);
const uint16_t kEff98 = Packed(1998, 5, 1);

// A host that answers the supersession editor with what the test does in it.
class ScriptedHost : public TEditFormHost {
 public:
  std::function<bool(TSheetSuperseder&)> onSuperseder;
  int shown = 0;
  bool ShowSuperseder(TSheetSuperseder& editor) override {
    ++shown;
    return onSuperseder ? onSuperseder(editor) : false;
  }
};

class EditstufTest : public ContextTest {
 protected:
  // Volume "Alpha" with two dockets: RP95-12-000 (effective 1 April 1995) and RP98-1-000.
  ExportVolume& Alpha() {
    ExportVolume& v = store.Volume("Alpha Pipeline Co", "000111");
    DocketSpec a;
    a.docket = "RP95-12-000";
    a.effectiveDate = kEff95;
    a.orderDate = kOrder95;
    DocketSpec b;
    b.docket = "RP98-1-000";
    b.effectiveDate = kEff98;
    v.dockets = {a, b};
    return v;
  }
  ExportSheet& Sheet(ExportVolume& v, const std::string& no, int docket, uint8_t status) {
    ExportSheet& s = v.Sheet(no, {"Original Sheet No. " + no, "text of " + no});
    s.docket = docket;
    s.status = status;
    return s;
  }

  // The sheets of the first volume, loaded afresh from the store's files.
  std::vector<SheetPtr> Load() {
    lists.push_back(std::make_unique<TFileCluster>(ctx.App(), false));
    TFileCluster& s = *lists.back();
    EXPECT_TRUE(s.Open(store.PrimePath(), false));
    s.SetCurrentIndex(0);
    auto list = std::make_unique<THdrList>(s.VolumeList().Object(0), EverySheet());
    end = list->Load();
    auto sheets = list->Sheets();
    headers.push_back(std::move(list));
    return sheets;
  }
  // Sheet number (trimmed) -> status, as stored now.
  std::map<std::string, int> Statuses() {
    std::map<std::string, int> m;
    for (const auto& s : Load()) m[TrimBoth(s->Body.SheetNo())] = s->Body.Status();
    return m;
  }
  // The form over the store with the given sheets of the first volume (by sheet number).
  std::unique_ptr<TEditForm> Form(const std::vector<std::string>& numbers) {
    auto sheets = Load();
    auto form = std::make_unique<TEditForm>(ctx.App());
    form->SetHost(&host);
    form->SetStore(lists.back().get());
    form->SetEndPosition(end);
    for (const auto& n : numbers)
      for (const auto& s : sheets)
        if (TrimBoth(s->Body.SheetNo()) == n) form->AddSheet(s);
    form->FormActivate();
    return form;
  }
  void ExpectSound() {
    TFileCluster check(ctx.App(), false);
    ASSERT_TRUE(check.Open(store.PrimePath(), false));
    for (const auto& f : CheckStore(check).faults) ADD_FAILURE() << FaultLine(f);
  }
  std::string Hdr() { return ctx.Read("C:\\STORE\\TARHDR"); }

  ExportStore store;
  ScriptedHost host;
  std::vector<std::unique_ptr<TFileCluster>> lists;
  std::vector<std::unique_ptr<THdrList>> headers;
  int32_t end = -1;
};

TEST_F(EditstufTest, DifferentStatusesAreKeptUnlessOverridden) {
  ExportVolume& v = Alpha();
  Sheet(v, "1", 0, kStatusEffective).refund = 1;
  Sheet(v, "2", 0, kStatusPending);
  Sheet(v, "3", 0, kStatusSuspended);
  store.Open(ctx);
  struct Case {
    FlagChoice choice;
    std::map<std::string, int> after;
  };
  const Case cases[] = {
      {FlagChoice::NotConsistent, {{"1", 3}, {"2", 4}, {"3", 2}}},
      {FlagChoice::Ignore, {{"1", 3}, {"2", 4}, {"3", 2}}},
      {FlagChoice::Override, {{"1", 6}, {"2", 6}, {"3", 6}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.choice));
    auto form = Form({"1", "2", "3"});
    EXPECT_TRUE(form->FlagShown(EditFlag::statflag));
    EXPECT_TRUE(form->FlagShown(EditFlag::SubjectFlag));
    EXPECT_EQ(form->Choice(EditFlag::statflag), FlagChoice::NotConsistent);
    EXPECT_EQ(form->StatusIndex(), 0);
    EXPECT_EQ(form->SheetCountText(), "3 Sheets");
    EXPECT_EQ(form->Type6CountText(), "1 Type 6 records");
    form->Choose(EditFlag::statflag, c.choice);
    form->SetStatusIndex(kStatusWithdrawn);
    form->SetRefundBox(false);
    EXPECT_TRUE(form->OKBtnClick());
    EXPECT_EQ(Statuses(), c.after);
    // The refund flag is left as each sheet has it: its flag box was not overridden.
    EXPECT_EQ(Load().front()->Body.Refund(), 1);
    ExpectSound();
  }
}

TEST_F(EditstufTest, SheetsOfAnotherDocketAreLeftOut) {
  ExportVolume& v = Alpha();
  Sheet(v, "1", 0, kStatusEffective);
  Sheet(v, "2", 1, kStatusEffective);
  Sheet(v, "3", 0, kStatusEffective);
  store.Open(ctx);
  auto form = Form({"1", "2", "3"});
  EXPECT_TRUE(form->FlagShown(EditFlag::DocketFlag));
  EXPECT_EQ(form->Sheets().size(), 2u);
  EXPECT_EQ(form->SheetCountText(), "2 Sheets");
  EXPECT_EQ(form->Type6CountText(), "1 Type 6 records");
  EXPECT_EQ(form->Text(EditBox::Docket), "RP95- 12-000");  // the docket as shown
}

TEST_F(EditstufTest, CiteBoxReadsVolumeSeriesAndPage) {
  ExportVolume& v = Alpha();
  Sheet(v, "1", 0, kStatusEffective);
  store.Open(ctx);
  struct Case {
    std::string typed;
    bool taken;
    Cite cite;
  };
  const Case cases[] = {
      {"6161234", true, Cite{61, 61, 234, 92}},
      {"6101005", true, Cite{61, 1, 5, 92}},
      {"", true, Cite{0, 0, -1, 77}},
      {"(none)", true, Cite{0, 0, -1, 77}},
      {"61-234", false, Cite{}},
      {"99999999999", false, Cite{}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    auto form = Form({"1"});
    const Cite before = form->CiteValue();
    form->EditText(EditBox::ZeldCite, c.typed);
    ctx.prompter.ClearRecord();
    EXPECT_EQ(form->ZeldCiteExit(), c.taken);
    if (!c.taken) {
      EXPECT_EQ(ctx.prompter.Texts(), std::vector<std::string>{TEditForm::kBadCite});
      EXPECT_EQ(form->CiteValue(), before);
      continue;
    }
    EXPECT_EQ(form->CiteValue(), c.cite);
    EXPECT_EQ(form->Text(EditBox::ZeldCite), CiteText(c.cite));
    // Entering and leaving the box again keeps the cite.
    form->ZeldCiteEnter();
    if (c.cite.Page > 0) {
      EXPECT_EQ(form->Text(EditBox::ZeldCite), CiteNumberText(c.cite));
    }
    EXPECT_TRUE(form->ZeldCiteExit());
    EXPECT_EQ(form->CiteValue(), c.cite);
  }
  EXPECT_EQ(CiteText(Cite{61, 61, 234, 92}), "  61 ZELD \xB6 61,234 (1992)");
}

TEST_F(EditstufTest, EffectiveDateIsReadOnlyWithAnOrderType) {
  struct Case {
    uint8_t orderType;
    uint16_t effective;  // the docket record's effective date afterwards
  };
  const Case cases[] = {{0, kEff95}, {3, Packed(1998, 6, 1)}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.orderType);
    store = ExportStore();
    ExportVolume& v = Alpha();
    Sheet(v, "1", 0, kStatusEffective).orderType = c.orderType;
    store.Open(ctx);
    auto form = Form({"1"});
    form->EditText(EditBox::Effectivedate, DateText(Packed(1998, 6, 1), ctx.intl));
    EXPECT_TRUE(form->ChangeFlag());
    EXPECT_TRUE(form->OKBtnClick());
    const auto sheets = Load();
    EXPECT_EQ(sheets.front()->DocketEntry->Body.EffectiveDate(), c.effective);
    // The order date of the docket record is kept either way.
    EXPECT_EQ(sheets.front()->DocketEntry->Body.OrderDate(), kOrder95);
    ExpectSound();
  }
}

TEST_F(EditstufTest, EachSheetsCiteStaysUnlessTheCiteBoxIsChanged) {
  // Order type 1 shows no cite in the box; the sheet's own cite is written back as it was.
  const Cite cite{61, 61, 234, 92};
  ExportVolume& v = Alpha();
  ExportSheet& s = Sheet(v, "1", 0, kStatusEffective);
  s.orderType = 1;
  s.orderCite = cite;
  store.Open(ctx);
  auto form = Form({"1"});
  EXPECT_EQ(form->Text(EditBox::ZeldCite), TEditForm::kNoCite);
  form->SetTypeBoxIndex(0);  // Table of Contents
  EXPECT_TRUE(form->OKBtnClick());
  EXPECT_EQ(Load().front()->Body.OrderCite(), cite);
  EXPECT_EQ(Load().front()->Body.SheetType(), 1);
  // A cite typed replaces it.
  form = Form({"1"});
  form->EditText(EditBox::ZeldCite, "7001005");
  ASSERT_TRUE(form->ZeldCiteExit());
  EXPECT_TRUE(form->OKBtnClick());
  EXPECT_EQ(Load().front()->Body.OrderCite(), (Cite{70, 1, 5, 95}));
  ExpectSound();
}

TEST_F(EditstufTest, AnUnreadableDateKeepsTheFormOpenAndWritesNothing) {
  ExportVolume& v = Alpha();
  Sheet(v, "1", 0, kStatusEffective).filingDate = Packed(1995, 1, 2);
  Sheet(v, "2", 0, kStatusEffective).filingDate = Packed(1995, 1, 3);
  store.Open(ctx);
  auto form = Form({"1", "2"});
  EXPECT_TRUE(form->FlagShown(EditFlag::FilingFlag));
  EXPECT_EQ(form->Text(EditBox::FilingDate), "");
  form->Choose(EditFlag::FilingFlag, FlagChoice::Override);
  form->SetStatusIndex(kStatusWithdrawn);
  const std::string before = Hdr();
  EXPECT_FALSE(form->OKBtnClick());
  EXPECT_EQ(ctx.prompter.Texts(), std::vector<std::string>{"Filing Date invalid"});
  EXPECT_EQ(Hdr(), before);
  // With a date typed, the same form writes.
  form->EditText(EditBox::FilingDate, DateText(Packed(1998, 2, 2), ctx.intl));
  EXPECT_TRUE(form->OKBtnClick());
  for (const auto& s : Load()) EXPECT_EQ(s->Body.FilingDate(), Packed(1998, 2, 2));
  ExpectSound();
}

TEST_F(EditstufTest, DocketRecordsAreRewrittenOnlyAfterTheUserEditsTheirBoxes) {
  ExportVolume& v = Alpha();
  Sheet(v, "1", 0, kStatusEffective);
  store.Open(ctx);
  // Nothing typed: the sheet is rewritten, its docket record is not.
  auto form = Form({"1"});
  EXPECT_FALSE(form->ChangeFlag());
  const int32_t docketAt = Load().front()->DocketEntry->Position;
  const std::string before = Hdr().substr(static_cast<size_t>(docketAt) * kHdrRecordSize, kHdrRecordSize);
  EXPECT_TRUE(form->OKBtnClick());
  EXPECT_EQ(Hdr().substr(static_cast<size_t>(docketAt) * kHdrRecordSize, kHdrRecordSize), before);
  // A docket typed: the docket record takes it.
  form = Form({"1"});
  form->EditText(EditBox::Docket, "rp96-7-001");
  EXPECT_TRUE(form->OKBtnClick());
  EXPECT_EQ(TrimBoth(Load().front()->DocketEntry->Body.Docket()), "RP96-7-001");
  ExpectSound();
}

TEST_F(EditstufTest, StatusToAndFromDeletedKeepsTheSheetCount) {
  struct Case {
    uint8_t from, to;
    int count;  // SheetCount afterwards
  };
  const Case cases[] = {{kStatusEffective, kStatusDeleted, 1}, {kStatusDeleted, kStatusEffective, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.to);
    store = ExportStore();
    ExportVolume& v = Alpha();
    Sheet(v, "1", 0, c.from);
    Sheet(v, "2", 0, kStatusEffective);
    store.Open(ctx);
    auto form = Form({"1"});
    form->SetStatusIndex(c.to);
    EXPECT_TRUE(form->OKBtnClick());
    TFileCluster reread(ctx.App(), false);
    ASSERT_TRUE(reread.Open(store.PrimePath(), false));
    EXPECT_EQ(reread.VolumeList().Object(0)->Entry.SheetCount(), c.count);
    ExpectSound();
  }
}

TEST_F(EditstufTest, CloneGivesTheSheetsANewDocketRecordInTheChain) {
  ExportVolume& v = Alpha();
  Sheet(v, "1", 0, kStatusEffective);
  Sheet(v, "2", 0, kStatusEffective);
  Sheet(v, "3", 1, kStatusEffective);
  store.Open(ctx);

  auto form = Form({"1", "2"});
  auto stale = Form({"3"});  // listed before the clone: its end position is the old chain end
  const std::string before = Hdr();

  form->Clone6BtnClick();
  EXPECT_EQ(form->Dockets().size(), 2u);
  EXPECT_EQ(form->Type6CountText(), "2 Type 6 records");
  EXPECT_EQ(Hdr().size(), before.size() + 2 * kHdrRecordSize);  // the copy and the end record
  ExpectSound();
  form->EditText(EditBox::Docket, "RP98-3-000");
  EXPECT_TRUE(form->OKBtnClick());
  const auto sheets = Load();
  EXPECT_EQ(TrimBoth(sheets[0]->DocketEntry->Body.Docket()), "RP98-3-000");
  EXPECT_EQ(sheets[0]->DocketEntry->Position, sheets[1]->DocketEntry->Position);
  EXPECT_NE(sheets[0]->DocketEntry->Position, sheets[2]->DocketEntry->Position);
  ExpectSound();

  // A form listed before the clone finds the chain's end as it is now.
  stale->Clone6BtnClick();
  EXPECT_EQ(Hdr().size(), before.size() + 4 * kHdrRecordSize);
  ExpectSound();
  EXPECT_EQ(Load().size(), 3u);

  // The list now holds two docket records: no second clone.
  ctx.prompter.ClearRecord();
  form->Clone6BtnClick();
  EXPECT_EQ(ctx.prompter.Texts(), std::vector<std::string>{TEditForm::kMultipleDockets});
}

// Older sheets 10 and 11 (docket RP95-12-000, Effective) and new pending sheets 10, 11 and 12
// (docket RP98-1-000).
class SupersessionTest : public EditstufTest {
 protected:
  void SetUp() override {
    ExportVolume& v = Alpha();
    Sheet(v, "10", 0, kStatusEffective);
    Sheet(v, "10", 1, kStatusPending).revNo = 1;
    Sheet(v, "11", 0, kStatusEffective);
    Sheet(v, "11", 1, kStatusPending).revNo = 1;
    Sheet(v, "12", 1, kStatusPending);
    store.Open(ctx);
  }
  // Status of every sheet as "number/revision:status".
  std::vector<std::string> All() {
    std::vector<std::string> out;
    for (const auto& s : Load())
      out.push_back(TrimBoth(s->Body.SheetNo()) + "/" + std::to_string(s->Body.RevNo()) + ":" +
                    std::to_string(s->Body.Status()));
    return out;
  }
  // Makes the pending sheets of RP98-1-000 given effective, answering the editor with act.
  std::unique_ptr<TEditForm> MakeEffective(const std::vector<std::string>& numbers,
                                           std::function<bool(TSheetSuperseder&)> act,
                                           const std::string& newDocket = "") {
    auto sheets = Load();
    auto form = std::make_unique<TEditForm>(ctx.App());
    form->SetHost(&host);
    form->SetStore(lists.back().get());
    form->SetEndPosition(end);
    for (const auto& s : sheets)
      if (s->Body.RevNo() == 1 || TrimBoth(s->Body.SheetNo()) == "12")
        for (const auto& n : numbers)
          if (TrimBoth(s->Body.SheetNo()) == n) form->AddSheet(s);
    form->SetStatusIndex(kStatusEffective);
    form->EditText(EditBox::Effectivedate, DateText(Packed(1998, 7, 1), ctx.intl));
    if (!newDocket.empty()) form->EditText(EditBox::Docket, newDocket);
    host.onSuperseder = std::move(act);
    EXPECT_TRUE(form->OKBtnClick());
    return form;
  }
};

TEST_F(SupersessionTest, SupersedeBothThenOK) {
  auto form = MakeEffective({"10", "11"}, [](TSheetSuperseder& e) {
    EXPECT_EQ(e.Count(), 2);
    EXPECT_EQ(e.CounterText(), "2 sheets");
    e.FormActivate();
    EXPECT_EQ(e.StatusFieldText(), "Effective");
    EXPECT_EQ(e.DocketFieldText(), "RP95- 12-000");
    e.SetSelected(0, true);
    e.SetSelected(1, true);
    e.SupeBtnClick();
    EXPECT_EQ(e.Count(), 0);
    EXPECT_EQ(e.CounterText(), "0 sheets");
    return true;
  });
  EXPECT_EQ(host.shown, 1);
  EXPECT_EQ(All(), (std::vector<std::string>{"10/1:3", "10/0:0", "11/1:3", "11/0:0", "12/0:4"}));
  ExpectSound();
}

TEST_F(SupersessionTest, DontSupersedeKeepsThatNewSheetPending) {
  MakeEffective({"10", "11"}, [](TSheetSuperseder& e) {
    e.SetSelected(1, true);  // the older sheet 11
    e.RevertBtnClick();
    EXPECT_EQ(e.Count(), 1);
    return true;
  });
  EXPECT_EQ(All(), (std::vector<std::string>{"10/1:3", "10/0:3", "11/1:4", "11/0:3", "12/0:4"}));
  ExpectSound();
}

TEST_F(SupersessionTest, CancelAfterSupersedeWritesNothingOfTheEdit) {
  const int32_t docketAt = Load()[0]->DocketEntry->Position;  // RP98-1-000 of new sheet 10
  const std::string docketBefore = Hdr().substr(static_cast<size_t>(docketAt) * kHdrRecordSize, kHdrRecordSize);
  auto form = MakeEffective({"10", "11"}, [](TSheetSuperseder& e) {
    e.SetSelected(0, true);
    e.SetSelected(1, true);
    e.SupeBtnClick();
    return false;
  });
  EXPECT_TRUE(form->Declined());
  EXPECT_EQ(All(), (std::vector<std::string>{"10/1:4", "10/0:0", "11/1:4", "11/0:0", "12/0:4"}));
  // The effective date typed did not reach the docket record either.
  EXPECT_EQ(Hdr().substr(static_cast<size_t>(docketAt) * kHdrRecordSize, kHdrRecordSize), docketBefore);
  ExpectSound();
}

TEST_F(SupersessionTest, TheEditsOwnSheetsAreNotOfferedWhenItsDocketIsRetyped) {
  // The docket records are written after the supersession step: the new sheets still carry the
  // old docket text when the editor lists the volume.
  MakeEffective({"10", "11"}, [](TSheetSuperseder& e) {
    EXPECT_EQ(e.Count(), 2);
    for (const auto& line : e.Lines()) EXPECT_EQ(line.sheet->Body.RevNo(), 0);
    return true;
  }, "RP98-9-000");
  const auto sheets = Load();
  EXPECT_EQ(TrimBoth(sheets[0]->DocketEntry->Body.Docket()), "RP98-9-000");
  ExpectSound();
}

TEST_F(SupersessionTest, OnlyTheNewDocketsSheetsGiveAnEmptyList) {
  MakeEffective({"12"}, [](TSheetSuperseder& e) {
    EXPECT_EQ(e.Count(), 0);
    EXPECT_EQ(e.CounterText(), "0 sheets");
    return true;
  });
  EXPECT_EQ(host.shown, 1);
  EXPECT_EQ(All().back(), "12/0:3");
  ExpectSound();
}

}  // namespace
}  // namespace korva::test
