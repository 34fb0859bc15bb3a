// The sheet-by-sheet text search of the sheet list through the viewer's search view: which sheets
// it searches in which order, where it stops, what the find list shows and its messages.
#include <gtest/gtest.h>

#include "copy/Fromcode.h"
#include "desk/AppContext.h"
#include "presentation/Browser.h"
#include "selection/Gethdrs.h"
#include "shell/DesktopStore.h"
#include "shell/Main.h"
#include "support/TestSupport.h"

namespace korva {
namespace {

// List has to run first in each test: it writes the store, opens the main window on it, loads the
// sheets and sets form and viewer, which are null until then. SearchFrom then plays the user at
// each stop of one search.
class BrowserSearchTest : public test::ContextTest {
 protected:
  // One volume of the given sheets (texts, title first), listed in the sheet list.
  void List(const std::vector<std::vector<std::string>>& texts) {
    test::DesktopVolume v{"Alpha Pipeline Company", "000012", "ZELD Gas Tariff", {}};
    int n = 1;
    for (const auto& text : texts) {
      // The sheet number is right-aligned in 8 characters: sheet 1 becomes seven blanks and "1".
      std::string no = std::to_string(n++);
      v.sheets.push_back({std::string(8 - no.size(), ' ') + no, 0, 1, 3, 1, 'P', text});
    }
    ctx.fs.CreateDirs("C:\\DATA");
    test::WriteDesktopStore(ctx.Native("C:\\DATA"), false, {v});
    // The window is made after the store is written, since Start is given its directory. The store
    // is written uncompressed, which the argument UNZIP goes with.
    main = std::make_unique<TMainWindow>(ctx.App(), ProgramFile{});
    main->Start({"FROM", "C:\\DATA", "UNZIP"});
    main->FromDisplay()->MarkAll();
    main->FromDisplay()->GoDoIt();
    form = main->HdrForm();
    viewer = &static_cast<TSheetDisplay&>(main->EnsureSheetDisplay());
  }
  // At every stop: the caption of the sheet shown, then "Find Next".
  std::vector<std::string> SearchFrom(int current, const std::string& phrase, bool down, int stops) {
    std::vector<std::string> shown;
    for (int i = 0; i < stops; ++i)
      ctx.prompter.OnWait([this, &shown] {
        shown.push_back(viewer->Caption());
        EXPECT_EQ(viewer->ExitCaption(), "Find Next");
        viewer->ExitBtnClick();
      });
    form->SetItemIndex(current);
    form->FindDialogFind(phrase, down);
    return shown;
  }

  std::unique_ptr<TMainWindow> main;
  THdrForm* form = nullptr;
  TSheetDisplay* viewer = nullptr;
};

const std::vector<std::vector<std::string>> kThree = {
    {"Original Sheet No. 1", "rate one"}, {"Original Sheet No. 2", "rate two"}, {"Original Sheet No. 3", "rate three"}};

TEST_F(BrowserSearchTest, SearchesFromTheCurrentSheetDownOrUp) {
  List(kThree);
  // Item 1 is Sheet No. 2. The current sheet is searched first, and the search does not wrap round
  // to Sheet No. 1.
  EXPECT_EQ(SearchFrom(1, "rate", true, 2), (std::vector<std::string>{"Original Sheet No. 2", "Original Sheet No. 3"}));
  EXPECT_EQ(ctx.prompter.Texts().back(), "End of Search");
  // The last stop was at item 2, yet the position is back at item 1, where the search began.
  EXPECT_EQ(form->NavIndex(), 1);
  EXPECT_EQ(SearchFrom(1, "rate", false, 2), (std::vector<std::string>{"Original Sheet No. 2", "Original Sheet No. 1"}));
  // Capitals in the phrase make no difference: "RATE" stops at "rate three".
  EXPECT_EQ(SearchFrom(2, "RATE", true, 1), (std::vector<std::string>{"Original Sheet No. 3"}));
  EXPECT_EQ(SearchFrom(0, "rate", false, 1), (std::vector<std::string>{"Original Sheet No. 1"}));
  EXPECT_TRUE(ctx.prompter.ScriptDone());
  EXPECT_FALSE(viewer->StopBtnVisible());
  EXPECT_EQ(viewer->ExitCaption(), "Exit");
  EXPECT_FALSE(form->Visible(HdrControl::HaltSrch));
}

TEST_F(BrowserSearchTest, StopsOnlyAtSheetsThatHoldThePhraseAndSelectsTheirMatchingLines) {
  // CORPORATE and RATES contain the letters of "rate" but are no hits, as the phrase must stand as
  // a whole word. Sheet No. 1 is therefore passed over.
  List({{"Original Sheet No. 1", "no match here", "CORPORATE"},
        {"Original Sheet No. 2", "x", "Rate Schedule FT", "y", "CORPORATE RATE", "RATES"},
        {"Original Sheet No. 3", "nothing"}});
  ctx.prompter.OnWait([this] {
    EXPECT_EQ(viewer->Caption(), "Original Sheet No. 2");
    EXPECT_TRUE(viewer->FindBoxVisible());
    EXPECT_FALSE(viewer->TextBoxVisible());
    EXPECT_EQ(viewer->FindLines(), (std::vector<std::string>{"x", "Rate Schedule FT", "y", "CORPORATE RATE", "RATES"}));
    // Indexes count from 0 below the title: "Rate Schedule FT" is 1 and "CORPORATE RATE" is 3. The
    // list is scrolled so that the first hit is its top line.
    EXPECT_EQ(viewer->FindSelected(), (std::vector<int>{1, 3}));
    EXPECT_EQ(viewer->FindTop(), 1);
    EXPECT_EQ(viewer->Show(), WindowShow::Normal);
    EXPECT_EQ(form->ItemIndex(), 1);
    EXPECT_TRUE(form->Visible(HdrControl::HaltSrch));
    viewer->ExitBtnClick();
  });
  form->SetItemIndex(0);
  form->FindDialogFind("rate", true);
  EXPECT_TRUE(ctx.prompter.ScriptDone());
  // The last sheet searched held nothing: no hit is shown, so the search ends without a word.
  EXPECT_TRUE(ctx.prompter.Texts().empty());
  EXPECT_EQ(viewer->Show(), WindowShow::Minimized);
}

TEST_F(BrowserSearchTest, StopSearchAndEnoughEndTheSearchAfterTheCurrentSheet) {
  List(kThree);
  // One action is queued although all three sheets hold the phrase, so a search that went on to
  // Sheet No. 2 would run out of script.
  ctx.prompter.OnWait([this] { viewer->StopBtnClick(); });
  form->SetItemIndex(0);
  form->FindDialogFind("rate", true);
  EXPECT_TRUE(ctx.prompter.ScriptDone());
  EXPECT_EQ(ctx.prompter.Texts(), (std::vector<std::string>{"End of Search"}));
  // The stop request outlasts the search it ended, but the next search still gets to its own stop.
  EXPECT_TRUE(form->StopRequested());

  // The record is emptied so that the text checked below can only come from the second search.
  ctx.prompter.ClearRecord();
  ctx.prompter.OnWait([this] { form->EnoughClick(); });
  form->SetItemIndex(0);
  form->FindDialogFind("rate", true);
  EXPECT_TRUE(ctx.prompter.ScriptDone());
  EXPECT_EQ(ctx.prompter.Texts(), (std::vector<std::string>{"End of Search"}));
}

TEST_F(BrowserSearchTest, AnEmptyListSearchesNothingAndSaysEndOfSearch) {
  // The volume is there but has no sheets. With no wait scripted, the search must end by itself,
  // leaving the viewer out of search mode.
  List({});
  ctx.prompter.ClearRecord();
  form->FindDialogFind("rate", true);
  EXPECT_EQ(ctx.prompter.Texts(), (std::vector<std::string>{"End of Search"}));
  EXPECT_FALSE(viewer->Searching());
}

}  // namespace
}  // namespace korva
