// The company verifier and the duplicate finder.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "ImportHarness.h"
#include "copy/Dupcheck.h"
#include "copy/Idverify.h"
#include "store/Cluster.h"

namespace korva::test {
namespace {

// A verifier window that runs the test's action when shown.
class ActingView : public VerifyDialogView {
 public:
  // The action runs inside ShowDialog, on the caller's stack, so whatever it sets on the dialog or
  // whichever button it presses is in place before the dialog's code goes on.
  std::function<void(TVerifyDlg&)> action;
  // Counts the shows over the whole test, which lets a test tell a company settled from the list
  // (count unchanged) from one that needed a question.
  int shown = 0;
  void ShowDialog(TVerifyDlg& dlg) override {
    ++shown;
    // Calling an empty std::function throws std::bad_function_call, so the check lets a test leave
    // the action unset.
    if (action) action(dlg);
  }
};

// The verifier tests share one course: WriteVerifier puts a file on the mapped drive, FormCreate
// reads it into the dialog's company list, then FindCompany or CheckCompany is asked about a name.
// The view is a fixture member and so outlives the dialogs, which are locals of the test bodies.
class VerifierTest : public ImportTest {
 protected:
  // Flattens the list to name and number pairs in list order, so that one comparison checks
  // spelling, code, order and the absence of extra companies.
  std::vector<std::pair<std::string, int32_t>> Companies(const TVerifyDlg& dlg) {
    std::vector<std::pair<std::string, int32_t>> out;
    for (const auto& c : dlg.Companies()) out.emplace_back(c.name, c.number);
    return out;
  }
  ActingView view;
};

TEST_F(VerifierTest, ReadsEachCompanyOnceWithItsFirstCode) {
  // Names are compared without regard to case: the second Alpha record is dropped and code 1
  // stays, not 9. BETA's code ends in a letter, so that record gives a message and no company.
  WriteVerifier({{"ALPHA GAS CO", "000001"}, {"alpha gas co", "000009"}, {"BETA GAS", "00002X"},
                 {"GAMMA GAS", "000003"}, {"Gamma Gas", "??????"}});
  TVerifyDlg dlg(ctx.App(), view);
  dlg.FormCreate(TVerifyDlg::kDefaultVerifierDir);
  EXPECT_EQ(dlg.VerifierPath, "C:\\ZIP\\ZPRIME");
  EXPECT_EQ(Companies(dlg), (std::vector<std::pair<std::string, int32_t>>{{"Alpha Gas Co", 1}, {"Gamma Gas", 3}}));
  // Two records have bad codes but there is one message: "Gamma Gas" is already listed with 3, so
  // its second record is dropped without a complaint about its code.
  EXPECT_EQ(ctx.prompter.Texts(), std::vector<std::string>{"** Bad Company ID **"});
}

// Bad codes and a partial last record count alike: the fifth error ends the reading.
TEST_F(VerifierTest, TheFifthBadRecordEndsTheReading) {
  const struct {
    const char* name;
    std::vector<std::pair<std::string, std::string>> companies;
    size_t cut;  // bytes cut off the end of the file
  } cases[] = {
      {"five bad codes",
       {{"ALPHA GAS CO", "000001"}, {"B1", "x"}, {"B2", "x"}, {"B3", "x"}, {"B4", "x"}, {"B5", "x"},
        {"LATE GAS CO", "000002"}},
       0},
      {"four bad codes and a partial record",
       {{"ALPHA GAS CO", "000001"}, {"B1", "x"}, {"B2", "x"}, {"B3", "x"}, {"B4", "x"}, {"LATE GAS CO", "000002"}},
       1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Both cases report to the same prompter; without the clearing the second would count the
    // first one's six messages as well.
    ctx.prompter.ClearRecord();
    WriteVerifier(c.companies);
    if (c.cut > 0) {
      const std::string bytes = ctx.Read("C:\\ZIP\\ZPRIME");
      // One missing byte turns LATE GAS CO, whose code is good, into a partial record. After four
      // bad codes it is the fifth error.
      ctx.Write("C:\\ZIP\\ZPRIME", bytes.substr(0, bytes.size() - c.cut));
    }
    TVerifyDlg dlg(ctx.App(), view);
    dlg.FormCreate(TVerifyDlg::kDefaultVerifierDir);
    // The company read before the errors stays in the list. In the first case LATE GAS CO stands
    // behind the fifth bad code and is not reached.
    EXPECT_EQ(Companies(dlg), (std::vector<std::pair<std::string, int32_t>>{{"Alpha Gas Co", 1}}));
    // Five error messages and the closing one make six. This is an ASSERT because the lines below
    // index into the list.
    ASSERT_EQ(ctx.prompter.Texts().size(), 6u);
    if (c.cut > 0) {
      // The four bad codes take places 0 to 3, so the partial record's message is at 4.
      EXPECT_EQ(ctx.prompter.Texts()[4], "Error reading verifier prime file record");
    }
    EXPECT_EQ(ctx.prompter.Texts().back(), "Verifier File C:\\ZIP\\ZPRIME is useless, verification is off");
  }
}

TEST_F(VerifierTest, WithoutAVerifierFileEveryCompanyIsAsked) {
  TVerifyDlg dlg(ctx.App(), view);
  // No verifier was written at all, so both the named directory and the usual places come up
  // empty.
  dlg.FormCreate("L:\\NOWHERE\\");
  EXPECT_EQ(ctx.prompter.Texts(), std::vector<std::string>{"Cannot open verifier file "});
  // Cancel is what makes CheckCompany answer false below.
  view.action = [](TVerifyDlg& d) { d.CancelBtnClick(); };
  PrimeEntry entry;
  entry.SetCompanyName("Alpha Gas Co");
  int32_t number = 5;
  EXPECT_FALSE(dlg.CheckCompany(entry, number));
  EXPECT_EQ(view.shown, 1);
  // The dialog shows the number as a code of six digits, padded with zeros: 5 becomes "000005".
  EXPECT_EQ(dlg.BufferID, "000005");
}

TEST_F(VerifierTest, TheVerifierDirectoryIsLookedInFirstThenTheUsualPlaces) {
  WriteVerifier({{"ALPHA GAS CO", "000001"}});
  {
    TVerifyDlg dlg(ctx.App(), view);
    dlg.FormCreate("L:\\NOWHERE\\");  // not there: the usual places follow
    EXPECT_EQ(dlg.VerifierPath, "C:\\ZIP\\ZPRIME");
    EXPECT_EQ(dlg.CompanyCount(), 1);
  }
  // A verifier in the named directory wins; its cut-off last record is not a company but a read
  // error of the file.
  StoreBuilder b(true);
  PrimeSpec p;
  p.companyName = "OWN GAS CO";
  // The same entry goes in twice so that the cut below can spoil the second copy while the first
  // stays whole. No code is set here; the number 1 expected below is the spec's default.
  b.AddPrime(p);
  b.AddPrime(p);
  ctx.fs.CreateDirs("L:\\V");
  b.WriteTo(ctx.Native("L:\\V"));
  const std::string bytes = ctx.Read("L:\\V\\ZPRIME");
  // 40 bytes are less than one record, so the file keeps one full record and a partial one.
  ctx.Write("L:\\V\\ZPRIME", bytes.substr(0, bytes.size() - 40));
  TVerifyDlg dlg(ctx.App(), view);
  dlg.FormCreate("L:\\V\\");
  EXPECT_EQ(dlg.VerifierPath, "L:\\V\\ZPRIME");
  EXPECT_EQ(Companies(dlg), (std::vector<std::pair<std::string, int32_t>>{{"Own Gas Co", 1}}));
  // The prompter was not cleared since the first dialog, so this single message also shows that
  // passing from a missing directory to the usual places is silent.
  EXPECT_EQ(ctx.prompter.Texts(), std::vector<std::string>{"Error reading verifier prime file record"});
}

TEST_F(VerifierTest, ACompanyChosenInTheDialogGivesTheEntryItsNameAndCode) {
  WriteVerifier({{"ALPHA GAS CO", "000001"}, {"BETA GAS CO", "000002"}});
  TVerifyDlg dlg(ctx.App(), view);
  dlg.FormCreate(TVerifyDlg::kDefaultVerifierDir);
  // The action checks how CheckCompany filled the dialog, then plays the user: a bad code first,
  // then a choice from the list, then OK.
  view.action = [](TVerifyDlg& d) {
    EXPECT_EQ(d.BufferName, "Unlisted Pipeline");
    EXPECT_EQ(d.BufferID, "000077");
    EXPECT_EQ(d.ChoiceIndex, -1);  // no listed company holds 77
    EXPECT_EQ(d.ChoiceText, "Unlisted Pipeline");
    d.FoundID = "x1";  // not a number: not taken
    d.FoundIDExit();
    // A refused code leaves the chosen number at its starting 0.
    EXPECT_EQ(d.ChosenNumber, 0);
    // Choices count from 0, so 1 is Beta Gas Co. The change handler is called by hand after the
    // selection; once both have run, the company's code has replaced the "x1" left in FoundID.
    d.SelectChoice(1);
    d.ChoiceBoxChange();
    EXPECT_EQ(d.FoundID, "000002");
    d.OKBtnClick();
  };
  PrimeEntry entry;
  entry.SetCompanyName("Unlisted Pipeline");
  int32_t number = 77;
  EXPECT_TRUE(dlg.CheckCompany(entry, number));
  EXPECT_EQ(entry.CompanyName(), "Beta Gas Co");
  EXPECT_EQ(entry.CompanyCode(), "000002");
  EXPECT_EQ(dlg.CompanyCount(), 2);  // a listed company is not added again
  // The one message comes from leaving the field with "x1"; OK on the listed company adds none.
  EXPECT_EQ(ctx.prompter.Texts(), std::vector<std::string>{"'x1' is not a valid integer value"});
}

TEST_F(VerifierTest, TheVerifierDirectoryComesFromTheLastVpathPair) {
  using P = std::vector<std::string>;
  EXPECT_EQ(TVerifyDlg::VerifierDirFromParameters(P{}), "C:\\ZIP\\");
  // The keyword is accepted in small letters too, and a missing closing backslash is added.
  EXPECT_EQ(TVerifyDlg::VerifierDirFromParameters(P{"vpath", "D:\\V"}), "D:\\V\\");
  // An empty value counts as no value, so the default directory is used.
  EXPECT_EQ(TVerifyDlg::VerifierDirFromParameters(P{"VPATH", ""}), "C:\\ZIP\\");
  // Both pairs are complete and the later one wins; "GO" between them is passed over.
  EXPECT_EQ(TVerifyDlg::VerifierDirFromParameters(P{"VPATH", "A\\", "GO", "VPATH", "B"}), "B\\");
  // A keyword at the end has no value to go with it and leaves the default.
  EXPECT_EQ(TVerifyDlg::VerifierDirFromParameters(P{"VPATH"}), "C:\\ZIP\\");
}

TEST_F(VerifierTest, NamesAreMatchedExactlyOrConfirmedByTheirFirstTwentyCharacters) {
  // "Northern Plains Gas " with its closing space is exactly twenty characters long, so both
  // companies agree with the pipeline name asked for below in that part.
  WriteVerifier({{"NORTHERN PLAINS GAS TRANSMISSION", "000001"}, {"NORTHERN PLAINS GAS STORAGE", "000002"}});
  TVerifyDlg dlg(ctx.App(), view);
  dlg.FormCreate(TVerifyDlg::kDefaultVerifierDir);
  ctx.prompter.ClearRecord();
  // An exact match is looked for before any question is asked: the first company shares the twenty
  // characters, yet it is not offered.
  EXPECT_EQ(dlg.FindCompany("northern plains gas storage"), 1);
  const std::string q = "Is this a Match?\nNorthern Plains Gas Pipeline\n";
  // Candidates are offered in list order. No on the transmission company leads to the storage
  // company, and Yes there answers its index 1.
  ctx.prompter.Expect(MessageKind::Confirmation, q + "Northern Plains Gas Transmission", Buttons::YesNo, Answer::No)
      .Expect(MessageKind::Confirmation, q + "Northern Plains Gas Storage", Buttons::YesNo, Answer::Yes);
  EXPECT_EQ(dlg.FindCompany("NORTHERN PLAINS GAS PIPELINE"), 1);
  ctx.prompter.ExpectAny(Answer::No).ExpectAny(Answer::No);
  // With both candidates refused the answer is -1, the same as for a name that is not listed.
  EXPECT_EQ(dlg.FindCompany("NORTHERN PLAINS GAS PIPELINE"), -1);
}

TEST_F(VerifierTest, TheDialogOffersTheLastCompanyWithTheNumberAndAddsATypedOne) {
  WriteVerifier({{"ALPHA GAS CO", "000007"}, {"OMEGA GAS CO", "000007"}});
  TVerifyDlg dlg(ctx.App(), view);
  dlg.FormCreate(TVerifyDlg::kDefaultVerifierDir);

  // OK on the dialog as filled takes the later company holding the number.
  view.action = [](TVerifyDlg& d) { d.OKBtnClick(); };
  PrimeEntry entry;
  entry.SetCompanyName("Zeta Gas Co");
  int32_t number = 7;
  EXPECT_TRUE(dlg.CheckCompany(entry, number));
  EXPECT_EQ(entry.CompanyName(), "Omega Gas Co");
  EXPECT_EQ(entry.CompanyCode(), "000007");

  // A typed name and code join the list; the next record of that company needs no question.
  view.action = [](TVerifyDlg& d) {
    // This action presses neither OK nor Cancel, so CheckCompany is still without an answer when
    // the window returns and has to wait for one.
    d.TypeChoice("Delta Gas Co");
    d.FoundID = "000042";
    d.FoundIDExit();
  };
  // The callback has to be in place before CheckCompany is called, because the wait happens inside
  // that call.
  ctx.prompter.OnWait([&] { dlg.OKBtnClick(); });  // the user presses OK while the run waits
  entry.SetCompanyName("Delta Gas Company");
  number = 99;
  EXPECT_TRUE(dlg.CheckCompany(entry, number));
  EXPECT_EQ(entry.CompanyName(), "Delta Gas Co");
  EXPECT_EQ(entry.CompanyCode(), "000042");
  EXPECT_EQ(view.shown, 2);
  // The capital spelling matches the company just added, so its code 42 is used and the count of
  // shows stays at 2.
  entry.SetCompanyName("DELTA GAS CO");
  EXPECT_TRUE(dlg.CheckCompany(entry, number));
  EXPECT_EQ(number, 42);
  EXPECT_EQ(view.shown, 2);

  // A code that is not a number is not taken.
  view.action = [](TVerifyDlg& d) {
    d.FoundID = "abc";
    // FoundIDExit is not called first, so it is OK itself that has to refuse the code;
    // CheckCompany then answers false.
    d.OKBtnClick();
  };
  entry.SetCompanyName("Epsilon Gas Co");
  number = 0;
  EXPECT_FALSE(dlg.CheckCompany(entry, number));
  EXPECT_EQ(ctx.prompter.Texts().back(), "'abc' is not a valid integer value");
}

// These tests build a chain of header records, open the store and let TDupVerifier walk it.
// GetHeaders collects the sheet titles and answers the number of the end record, or -1 when it
// finds none; isDuplicate then looks a title up among those collected.
class DupFinderTest : public ImportTest {
 protected:
  // A plain store in L:\DUP with one volume whose chain is given by build.
  std::unique_ptr<TFileCluster> Store(const std::function<void(StoreBuilder&)>& build) {
    StoreBuilder b;
    build(b);
    ctx.fs.CreateDirs("L:\\DUP");
    b.WriteTo(ctx.Native("L:\\DUP"));
    auto store = std::make_unique<TFileCluster>(ctx.App(), false);
    // The flag is set before the shell is handed to TakeExistingStore, whose result tells Open how
    // to treat the store already there.
    ctx.App().shell.AddToExisting = true;
    EXPECT_TRUE(store->Open("L:\\DUP\\PRIME", true, TakeExistingStore(ctx.App().shell)));
    // The chains here are built with a single PRIME entry, so index 0 selects it and CurrentVolume
    // gives the finder its starting point.
    store->SetCurrentIndex(0);
    return store;
  }
};

TEST_F(DupFinderTest, ListsEveryStoredTitleAndAnswersTheEndRecord) {
  auto store = Store([](StoreBuilder& b) {
    SheetSpec one, two;
    one.SetText(b.AddText({"ORIGINAL SHEET NO. 1", "text"}));
    two.sheetNo = "       2";
    two.status = 5;  // a deleted sheet still counts
    two.SetText(b.AddText({"Original Sheet No. 2", "text"}));
    b.AddSimpleVolume(PrimeSpec{}, "VOLUME", {one, two});
  });
  TDupVerifier finder(*store, store->CurrentVolume());
  // The volume is record 0, the sheets are 1 and 2, and the end record is 3.
  EXPECT_EQ(finder.GetHeaders(), 3);
  // Titles come from the first text line and are put in mixed case, so "ORIGINAL SHEET NO. 1" is
  // listed as "Original Sheet No. 1". The line "text" adds nothing.
  EXPECT_EQ(finder.Titles(), (std::vector<std::string>{"Original Sheet No. 1", "Original Sheet No. 2"}));
  EXPECT_TRUE(finder.isDuplicate("original sheet no. 1"));
  EXPECT_TRUE(finder.isDuplicate("Original Sheet No. 2"));
  EXPECT_FALSE(finder.isDuplicate("Original Sheet No. 3"));
  // The file mode and the prompter are shared through the context, so a scan that left either
  // changed would affect whatever runs next.
  EXPECT_EQ(ctx.fs.GetFileMode(), FileMode::ReadWrite);
  EXPECT_FALSE(ctx.prompter.Busy());
}

TEST_F(DupFinderTest, AChainWithoutSheetsOrWithoutAnEndAnswersAccordingly) {
  auto empty = Store([](StoreBuilder& b) { b.AddSimpleVolume(PrimeSpec{}, "VOLUME", {}); });
  TDupVerifier none(*empty, empty->CurrentVolume());
  // With no sheets the end record follows the volume record directly and is number 1.
  EXPECT_EQ(none.GetHeaders(), 1);
  EXPECT_TRUE(none.Titles().empty());

  // This store is written to the same L:\DUP as the one before, so the first finder must have done
  // its reading by now.
  auto open = Store([](StoreBuilder& b) {
    PrimeSpec p;
    p.firstRecord = b.AddVolumeRecord("000001", "1", "0", "VOLUME");
    SheetSpec s;
    s.SetText(b.AddText({"Original Sheet No. 1"}));
    b.AddSheet(s);  // the chain runs to the end of the file
    b.AddPrime(p);
  });
  TDupVerifier unended(*open, open->CurrentVolume());
  // The file ends before an end record turns up. The answer is -1, but the title met on the way is
  // kept.
  EXPECT_EQ(unended.GetHeaders(), -1);
  EXPECT_EQ(unended.Titles().size(), 1u);
}

TEST_F(DupFinderTest, FollowsContinuationsAndStopsOnALoopingChain) {
  auto continued = Store([](StoreBuilder& b) {
    PrimeSpec p;
    p.firstRecord = b.AddVolumeRecord("000001", "1", "0", "VOLUME");
    SheetSpec one, two;
    one.SetText(b.AddText({"Original Sheet No. 1"}));
    two.sheetNo = "       2";
    two.SetText(b.AddText({"Original Sheet No. 2"}));
    b.AddSheet(one);                          // record 1
    b.AddContinuation(4);                     // record 2: on at record 4
    b.AddSheet(SheetSpec{});                  // record 3, not in the chain
    // The continuation above already names record 4 before that record exists; this check keeps
    // the two numbers in step if the chain is edited.
    EXPECT_EQ(b.AddSheet(two), 4);
    b.AddEnd();                               // record 5
    b.AddPrime(p);
  });
  TDupVerifier finder(*continued, continued->CurrentVolume());
  // The walk goes 0, 1, 2, 4, 5. Record 3 is jumped over, so its sheet leaves no title in the
  // list.
  EXPECT_EQ(finder.GetHeaders(), 5);
  EXPECT_EQ(finder.Titles(), (std::vector<std::string>{"Original Sheet No. 1", "Original Sheet No. 2"}));

  auto looping = Store([](StoreBuilder& b) {
    PrimeSpec p;
    p.firstRecord = b.AddVolumeRecord("000001", "1", "0", "VOLUME");
    SheetSpec s;
    s.SetText(b.AddText({"Original Sheet No. 1"}));
    const int32_t sheet = b.AddSheet(s);
    b.AddContinuation(sheet);  // back to the sheet, for ever
    b.AddPrime(p);
  });
  TDupVerifier loop(*looping, looping->CurrentVolume());
  // The walk must notice that it has come back to a record already passed; otherwise this call
  // would not return. A loop is answered like a missing end.
  EXPECT_EQ(loop.GetHeaders(), -1);
  EXPECT_TRUE(loop.isDuplicate("Original Sheet No. 1"));
}

TEST_F(DupFinderTest, AnEntryThatDoesNotStartAtAVolumeRecordIsReported) {
  auto store = Store([](StoreBuilder& b) {
    SheetSpec s;
    s.SetText(b.AddText({"Original Sheet No. 1"}));
    PrimeSpec p;
    // The entry points at a sheet record where a volume record is expected.
    p.firstRecord = b.AddSheet(s);
    b.AddPrime(p);
  });
  TDupVerifier finder(*store, store->CurrentVolume());
  EXPECT_EQ(finder.GetHeaders(), -1);
  EXPECT_EQ(ctx.prompter.Texts().back(), "Bad PRIME file entry. Can't find Volume record");
  // The walk stops at the bad start, so even the title of the sheet it points at is not collected.
  EXPECT_FALSE(finder.isDuplicate("Original Sheet No. 1"));
}

}  // namespace
}  // namespace korva::test
