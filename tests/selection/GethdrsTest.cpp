// The sheet list window's engine half: what a line draws (status styles, type colours, selected
// backgrounds), the layout and its columns, the messages of an empty list or a list without a
// current item, stepping, plain and fancy, multi-select and the clipboard text.
#include "selection/Gethdrs.h"

#include <gtest/gtest.h>

#include "copy/Fromcode.h"
#include "editing/Editstuf.h"
#include "shell/Main.h"
#include "export/Fileprnt.h"
#include "platform/RecordingCanvas.h"
#include "desk/AppContext.h"
#include "shell/DesktopStore.h"
#include "store/Codes.h"
#include "support/TestSupport.h"

namespace korva {
namespace {

// Exercises the sheet list form without a real screen: drawing goes to a RecordingCanvas, messages
// and clipboard texts go to the scripted prompter, and dialogs are played by small fakes. Loaded()
// starts the main window on a two-volume store and lists its sheets by the same marking and
// loading steps as a user's run; Empty() starts it with no store, for tests that add their own
// lines. The form belongs to main, so a reference to it ends when main is replaced or reset.
class GethdrsTest : public test::ContextTest {
 protected:
  // The desktop store listed and both volumes loaded into the sheet list.
  THdrForm& Loaded() {
    ctx.fs.CreateDirs("C:\\DATA");
    test::WriteDesktopStore(ctx.Native("C:\\DATA"));
    main = std::make_unique<TMainWindow>(ctx.App(), ProgramFile{});
    main->Start({"FROM", "C:\\DATA", "UNZIP"});
    main->FromDisplay()->MarkAll();
    main->FromDisplay()->GoDoIt();
    return *main->HdrForm();
  }
  THdrForm& Empty() {
    main = std::make_unique<TMainWindow>(ctx.App(), ProgramFile{});
    main->Start({});
    return *main->HdrForm();
  }
  // A sheet of the given type and status, listed alone.
  SheetPtr Sheet(int type, int status) {
    // Only type and status are set, as these are what the style and colour of a drawn line depend
    // on.
    SheetBody body;
    body.SetSheetType(static_cast<uint8_t>(type));
    body.SetStatus(static_cast<uint8_t>(status));
    return TSheet::Create(body, 0, nullptr);
  }

  std::unique_ptr<TMainWindow> main;
};

TEST_F(GethdrsTest, StatusStylesAndTypeColours) {
  struct Case {
    int status;
    uint8_t style;
  };
  // Status 5 is the one that joins two styles, italic and struck out, so it differs both from 4,
  // italic alone, and from 6, struck out alone.
  const Case styles[] = {{0, kFontStrikeOut}, {1, kFontStrikeOut}, {2, kFontNormal},
                         {3, kFontBold},      {4, kFontItalic},    {5, kFontItalic | kFontStrikeOut},
                         {6, kFontStrikeOut}, {7, kFontNormal}};
  for (const Case& c : styles) EXPECT_EQ(SheetStatusStyle(c.status), c.style) << c.status;

  // The table starts at type 1, so type 3 is found at index 2, green.
  const Color expected[] = {colors::kBlack, colors::kMaroon,  colors::kGreen, colors::kRed,
                            colors::kBlue,  colors::kTeal,    colors::kFuchsia, colors::kLime,
                            colors::kPurple, colors::kGray};
  for (int type = 1; type <= 10; ++type) {
    Color c;
    ASSERT_TRUE(SheetTypeColor(type, c));
    EXPECT_EQ(c, expected[type - 1]) << type;
  }
  Color unchanged;
  // Types 0 and 11 lie just outside the coloured range of 1 to 10. A false result means there is
  // no colour to take, and a drawn line then keeps the one in use.
  EXPECT_FALSE(SheetTypeColor(0, unchanged));
  EXPECT_FALSE(SheetTypeColor(11, unchanged));
}

TEST_F(GethdrsTest, ALineDrawsItsBackgroundStyleAndColour) {
  THdrForm& form = Empty();
  form.Items().Add("Rate sheet", Sheet(3, 3));     // Effective rate sheet
  form.Items().Add("General terms", Sheet(4, 5));  // Deleted rate schedule text
  form.Items().Add("Typeless", Sheet(0, 2));       // no type: keeps the colour before
  RecordingCanvas canvas;
  auto draw = [&](int i, bool selected) {
    canvas.Clear();
    form.DrawItem(canvas, i, Rect{0, i * 12, 300, i * 12 + 12}, selected, 120);
    return canvas.Calls();
  };

  auto calls = draw(0, true);
  // One fill for the background, then one text over it; the indexes used below depend on that
  // order.
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0].op, RecordingCanvas::Op::FillRect);
  EXPECT_EQ(calls[0].brush.color, colors::kBlack);  // a selected rate sheet: green on black
  EXPECT_EQ(calls[1].font.color, colors::kGreen);
  EXPECT_EQ(calls[1].font.style, kFontBold);
  EXPECT_EQ(calls[1].font.name, "Courier New");
  EXPECT_EQ(calls[1].x, 2);
  EXPECT_EQ(calls[1].text, "Rate sheet");

  calls = draw(1, true);
  EXPECT_EQ(calls[0].brush.color, colors::kGray);
  EXPECT_EQ(calls[1].font.color, colors::kRed);
  EXPECT_EQ(calls[1].font.style, kFontItalic | kFontStrikeOut);
  // Drawing a selected line also sets the form's status text, so DrawItem() changes more than the
  // canvas.
  EXPECT_EQ(form.SheetStatusText(), "Deleted");

  calls = draw(2, false);
  EXPECT_EQ(calls[0].brush.color, colors::kWhite);
  EXPECT_EQ(calls[1].font.color, colors::kRed);  // as the line drawn before

  // Nothing outside the list, in the plain style, or outside Browse.
  canvas.Clear();
  // The rectangle starts at 130, below the list height of 120, so the line is skipped even in the
  // fancy style.
  form.DrawItem(canvas, 0, Rect{0, 130, 300, 142}, false, 120);
  form.GoPlain();
  // This rectangle does lie inside the list, so here it is the plain style alone that keeps the
  // canvas empty.
  form.DrawItem(canvas, 0, Rect{0, 0, 300, 12}, false, 120);
  EXPECT_TRUE(canvas.Calls().empty());
}

TEST_F(GethdrsTest, DrawingTheCurrentSelectedLineShowsItsFacts) {
  THdrForm& form = Loaded();
  RecordingCanvas canvas;
  // Loading leaves item 3 current, so the index is moved first; the facts belong to a line that is
  // both current and drawn as selected.
  form.SetItemIndex(1);
  form.DrawItem(canvas, 1, Rect{0, 12, 300, 24}, true, 120);
  EXPECT_EQ(form.Caption(), "Alpha Pipeline Company: ZELD Gas Tariff");
  EXPECT_EQ(form.TextIDTypeText(), "Rate Sheet");
}

TEST_F(GethdrsTest, LayoutAndColumns) {
  THdrForm& form = Empty();
  RecordingCanvas canvas;
  canvas.SetTextMetrics(7, 12);  // "mmmmmnnnnn" is 70 pixels wide
  const Rect list{4, 40, 0, 0};

  HdrFormLayout empty = form.Layout(canvas, 600, 400, list, 16, 30, 0, 200);
  // With the list at left 4, the same margin is kept on the right: 600 - 4 = 596. The count box
  // then starts one pixel below the list's bottom of 380.
  EXPECT_EQ(empty.list, (Rect{4, 40, 596, 380}));
  EXPECT_EQ(empty.countBox.top, 381);
  EXPECT_EQ(empty.allBtnLeft, -1);  // an empty list stops after sizing

  form.Items().Add("a line", Sheet(1, 3));
  struct Case {
    int width, columns;
  };
  // The expected values fit one column for each 280 pixels, four times the measured 70, rounded
  // down: 1200 / 280 gives 4 and 600 / 280 gives 2. The width must also be above 560, so 560 gives
  // 0 where 561 gives 2.
  for (Case c : {Case{600, 2}, Case{561, 2}, Case{560, 0}, Case{1200, 4}}) {
    HdrFormLayout l = form.Layout(canvas, c.width, 400, list, 16, 30, 0, 200);
    EXPECT_EQ(l.columns, c.columns) << c.width;
    // For a width of 600 the button starts at 600 - 8 - 30 = 562, where 30 is the button width
    // passed in.
    EXPECT_EQ(l.allBtnLeft, c.width - 8 - 30);
    EXPECT_EQ(l.browseBtnsWidth, 200);
  }
  ctx.App().shell.RunMode = kModeTest;
  // The run mode changes the outcome: 300 pixels give one column here, though 560 gave none
  // before.
  EXPECT_EQ(form.Layout(canvas, 300, 400, list, 16, 30, 0, 200).columns, 1);
}

TEST_F(GethdrsTest, TheFontsItemChangesTheListFontAndItemHeightAndRefusesNoFont) {
  THdrForm& form = Empty();
  form.Items().Add("Rate sheet", Sheet(3, 3));
  // The heights fit a point size turned into pixels at 96 to the inch: 9 * 96 / 72 = 12, and after
  // the change 12 * 96 / 72 = 16.
  EXPECT_EQ(form.ItemHeight(), 12);
  EXPECT_EQ(form.ListFont().size, 9);

  ASSERT_TRUE(form.FontsItemClick(Font{"Arial", 12, kFontItalic, colors::kBlue}));
  EXPECT_EQ(form.ItemHeight(), 16);
  RecordingCanvas canvas;
  form.DrawItem(canvas, 0, Rect{0, 0, 300, 16}, false, 120);
  ASSERT_EQ(canvas.Texts().size(), 1u);
  // Face and size are the chosen ones; style and colour still tell status and type.
  EXPECT_EQ(canvas.Texts()[0].font.name, "Arial");
  EXPECT_EQ(canvas.Texts()[0].font.size, 12);
  EXPECT_EQ(canvas.Texts()[0].font.style, kFontBold);
  EXPECT_EQ(canvas.Texts()[0].font.color, colors::kGreen);

  // A dialog answer that is no font leaves the list as it was: lines of no height.
  for (const Font& none : {Font{"", 12}, Font{"Arial", 0}, Font{"Arial", -3}}) {
    // The first font lacks a name, the other two have a size of zero or less; either is enough to
    // refuse it. Face and height must both stay, since a half-taken font would leave them out of
    // step.
    EXPECT_FALSE(form.FontsItemClick(none)) << none.name << " " << none.size;
    EXPECT_EQ(form.ListFont().name, "Arial");
    EXPECT_EQ(form.ItemHeight(), 16);
  }
}

TEST_F(GethdrsTest, MessagesOfAnEmptyListAndOfNoCurrentItem) {
  THdrForm& form = Empty();
  form.ShowThisSheet();
  EXPECT_EQ(form.SelectedSheet(), nullptr);
  // Both calls speak up, each with its own message, and the order of the texts follows the order
  // of the calls.
  EXPECT_EQ(ctx.prompter.Texts(), (std::vector<std::string>{THdrForm::kNoSheetsListed, THdrForm::kListEmpty}));

  ctx.prompter.ClearRecord();
  // Adding a line does not make it current, so the list is now filled but still without a current
  // item, and the two messages change accordingly.
  form.Items().Add("a line", Sheet(1, 3));
  form.ShowThisSheet();
  EXPECT_EQ(form.SelectedSheet(), nullptr);
  EXPECT_EQ(ctx.prompter.Texts(), (std::vector<std::string>{THdrForm::kNoCurrentSheet, THdrForm::kNoSheetSelected}));

  form.FormActivate();  // Browse makes the first item current
  EXPECT_EQ(form.ItemIndex(), 0);
}

TEST_F(GethdrsTest, StepsStopAtTheEnds) {
  THdrForm& form = Loaded();
  // The store's Deleted sheet is not listed, which leaves three sheets of the first volume and two
  // of the second.
  ASSERT_EQ(form.Count(), 5);
  form.SetItemIndex(3);
  EXPECT_TRUE(form.StepNext());
  EXPECT_EQ(form.NavIndex(), 4);
  // A step past the end returns false and leaves the index where it was instead of wrapping round
  // to the first line.
  EXPECT_FALSE(form.StepNext());
  EXPECT_EQ(form.ItemIndex(), 4);
  form.SetItemIndex(0);
  EXPECT_FALSE(form.StepPrevious());
  EXPECT_EQ(form.NavIndex(), 0);
}

TEST_F(GethdrsTest, LoadingListsTitleLinesWithTheFirstSheetCurrent) {
  THdrForm& form = Loaded();
  EXPECT_EQ(form.Items().Line(0), "Original Sheet No. 1");
  EXPECT_EQ(form.Items().Line(1), "First Revised Sheet No. 2");
  EXPECT_EQ(form.Items().Line(3), "Original Sheet No. 10");
  EXPECT_EQ(form.ItemIndex(), 3);  // the first sheet of the volume loaded last
  EXPECT_EQ(form.Caption(), "Alpha Pipeline Company: ZELD Gas Tariff");
  EXPECT_TRUE(form.HintOn());
  EXPECT_EQ(form.Store(), ctx.App().shell.FromStore.get());
  EXPECT_EQ(form.ListedIssuers().Count(), 2u);
}

TEST_F(GethdrsTest, ClearingTheListDropsItsEntriesAndLoadingAgainListsThemOnce) {
  THdrForm& form = Loaded();
  // The counts are taken before clearing, to be compared with those after the second load; entries
  // left over from the first load would make the later ones larger.
  const size_t issuers = form.ListedIssuers().Count(), dockets = form.ListedDockets().Count();
  ASSERT_GT(dockets, 0u);
  form.ClearSheetList();
  EXPECT_EQ(form.Count(), 0);
  EXPECT_TRUE(form.ListedIssuers().Empty());
  EXPECT_TRUE(form.ListedDockets().Empty());

  // The same volumes again, as a run over marked volumes loads them: each entry listed once.
  main->FromDisplay()->MarkAll();
  main->FromDisplay()->GoDoIt();
  EXPECT_EQ(form.ListedIssuers().Count(), issuers);
  EXPECT_EQ(form.ListedDockets().Count(), dockets);
  for (const auto& item : form.Items().Items()) {
    if (!item.sheet) continue;
    if (item.sheet->IssuerEntry) {
      // The lookup is by pointer, so the entry a sheet refers to must be the very object in the
      // list; an equal copy would not do.
      EXPECT_TRUE(form.ListedIssuers().Contains(item.sheet->IssuerEntry.get()));
    }
    if (item.sheet->DocketEntry) {
      EXPECT_TRUE(form.ListedDockets().Contains(item.sheet->DocketEntry.get()));
    }
  }
}

TEST_F(GethdrsTest, PlainFancyAndMultiButtons) {
  THdrForm& form = Loaded();
  EXPECT_TRUE(form.Fancy());
  form.PlainClick();
  EXPECT_FALSE(form.Fancy());
  // The caption names what the next click brings: "Fancy" while the list is plain, "go Plain"
  // while it is fancy.
  EXPECT_EQ(form.PlainCaption(), "Fancy");
  EXPECT_FALSE(form.Visible(HdrControl::TextIDType));
  form.PlainClick();
  EXPECT_EQ(form.PlainCaption(), "go Plain");
  EXPECT_TRUE(form.Visible(HdrControl::TextIDType));

  form.multiBtnClick();
  EXPECT_EQ(form.MultiCaption(), "in Multi");
  EXPECT_EQ(form.MultiHint(), "Turn off multiSelect");
  EXPECT_TRUE(form.Visible(HdrControl::NoteBtn));
  form.SetSelected(0, true);
  form.SetSelected(2, true);
  const auto chosen = form.SelectedList();
  ASSERT_EQ(chosen.size(), 2u);
  EXPECT_EQ(chosen[1].line, "Original Sheet No. 3");
  form.multiBtnClick();
  EXPECT_EQ(form.MultiCaption(), "go Multi");
  EXPECT_FALSE(form.Visible(HdrControl::NoteBtn));
  // Two lines were marked a moment ago, but back in single-select those marks no longer count and
  // the current item alone is returned.
  EXPECT_EQ(form.SelectedList().size(), 1u);  // single-select: the current item
  EXPECT_EQ(ctx.prompter.Texts(), std::vector<std::string>{THdrForm::kPressMulti});
}

TEST_F(GethdrsTest, AnnotatePutsTheSelectedLinesBetweenRulesOnTheClipboard) {
  THdrForm& form = Loaded();
  form.multiBtnClick();
  for (int i : {0, 1, 2}) form.SetSelected(i, true);
  form.noteBtnClick();
  const std::string rule(54, '='), dashes(54, '-');
  ASSERT_EQ(ctx.prompter.ClipboardTexts().size(), 1u);
  // Each line ends in a carriage return and line feed, the closing rule included. The caption
  // stands between the rule of equal signs and the dashes, with the marked lines below in list
  // order.
  EXPECT_EQ(ctx.prompter.ClipboardTexts()[0],
            rule + "\r\n" + form.Caption() + "\r\n" + dashes + "\r\n" + form.Items().At(0).line + "\r\n" +
                form.Items().At(1).line + "\r\n" + form.Items().At(2).line + "\r\n" + rule + "\r\n");
  EXPECT_TRUE(ctx.prompter.Texts().empty());
}

// The Edit items: which marked sheets reach the header edit form, after which questions.
TEST_F(GethdrsTest, EditItemsConfirmTheMarkedSheetsBeforeTheFormOpens) {
  // Stands in for the window that would show the edit form and notes how many sheets each form
  // received, so an empty record means that no form was opened.
  struct Host : THdrFormHost {
    std::vector<size_t> shown;  // sheets of each form shown
    void ShowEditForm(TEditForm& form) override { shown.push_back(form.Sheets().size()); }
  };
  struct Case {
    const char* name;
    bool multi;           // multi-select on, with the first two lines marked
    Answer all, one;      // answers to the two questions (None: not asked)
    bool formShown;
    bool allMarked;
  };
  // Lines already marked in multi-select need no question. Otherwise Yes to the first question
  // takes the whole list, No leads on to the second about the current sheet, and Cancel ends it
  // there.
  const Case cases[] = {
      {"two marked", true, Answer::None, Answer::None, true, false},
      {"all", false, Answer::Yes, Answer::None, true, true},
      {"this one", false, Answer::No, Answer::Yes, true, false},
      {"not this one", false, Answer::No, Answer::No, false, false},
      {"cancel", false, Answer::Cancel, Answer::None, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    THdrForm& form = Loaded();
    Host host;
    form.SetHost(&host);
    form.SetItemIndex(0);
    if (c.multi) {
      form.multiBtnClick();
      form.SetSelected(0, true);
      form.SetSelected(1, true);
    }
    if (c.all != Answer::None)
      ctx.prompter.Expect(MessageKind::Confirmation, THdrForm::kProcessAll, Buttons::YesNoCancel, c.all);
    if (c.one != Answer::None)
      ctx.prompter.Expect(MessageKind::Confirmation, THdrForm::kProcessOne, Buttons::YesNoCancel, c.one);
    // After a No to the first question one more message follows, whatever the second answer is, so
    // it hangs on the first answer alone.
    if (c.all == Answer::No) ctx.prompter.Expect(THdrForm::kMarkSheets, Answer::OK);
    form.ChgDocketClick();
    // Multi-select is on afterwards in every case, even when the user cancelled or no form was
    // shown.
    EXPECT_TRUE(form.MultiSelect());
    EXPECT_EQ(host.shown.size(), c.formShown ? 1u : 0u);
    if (c.allMarked) {
      EXPECT_EQ(form.SelectedCount(), form.Count());
    }
    if (!host.shown.empty()) {
      EXPECT_GE(host.shown[0], 1u);
    }
    EXPECT_TRUE(ctx.prompter.ScriptDone()) << ctx.prompter.Unused();
    // The host is local to this pass and the form holds a pointer to it, so it is detached before
    // the host goes. Resetting main then destroys the form, and the next case starts on a new one.
    form.SetHost(nullptr);
    main.reset();
  }
}

TEST_F(GethdrsTest, CopySheetListPutsEveryLineOnTheClipboard) {
  THdrForm& form = Loaded();
  form.CopySheetListClick();
  ASSERT_EQ(ctx.prompter.ClipboardTexts().size(), 1u);
  // All five lines are copied though only one is current, and the last one ends in a line break as
  // well.
  EXPECT_EQ(ctx.prompter.ClipboardTexts()[0],
            "Original Sheet No. 1\r\nFirst Revised Sheet No. 2\r\nOriginal Sheet No. 3\r\n"
            "Original Sheet No. 10\r\nOriginal Sheet No. 11\r\n");
}

// A print-to-file dialog that answers as the test says and keeps what it was shown.
struct FakePrintDialog : TFilePrintDialogPort {
  TFilePrintDialogSetup shown;
  TFilePrintDialogResult answer;
  TFilePrintDialogResult ShowModal(const TFilePrintDialogSetup& setup) override {
    // Keeping the setup lets a test check what the form offered, apart from what the dialog
    // answers.
    shown = setup;
    return answer;
  }
};

TEST_F(GethdrsTest, PrintToFileOffersAllSheetsInSingleSelect) {
  THdrForm& form = Loaded();
  ctx.fs.CreateDirs("C:\\OUT");
  FakePrintDialog dialog;
  dialog.answer = TFilePrintDialogResult{true, "C:\\OUT", false, false};
  form.FilePrintItemClick(dialog);  // the box cleared: nothing to print
  // In single-select the form offers the box for all sheets and ticks it beforehand; the answer,
  // which clears it, decides what is printed.
  EXPECT_TRUE(dialog.shown.noSheetsBoxVisible);
  EXPECT_TRUE(dialog.shown.allSheetsTicked);
  EXPECT_EQ(ctx.prompter.Texts(), std::vector<std::string>{"No sheets are selected"});
  EXPECT_FALSE(ctx.fs.FileExists("C:\\OUT\\000012.PRN"));

  dialog.answer.allSheets = true;
  form.FilePrintItemClick(dialog);
  EXPECT_TRUE(form.AllSheetsChosen());
  // Each volume gets a print file of its own, while the counter checked below adds up the sheets
  // of both: 3 + 2 = 5.
  EXPECT_TRUE(ctx.fs.FileExists("C:\\OUT\\000012.PRN"));
  EXPECT_TRUE(ctx.fs.FileExists("C:\\OUT\\000034.PRN"));
  EXPECT_TRUE(form.Visible(HdrControl::SheetList));  // restored after the run
  EXPECT_FALSE(form.Visible(HdrControl::DirPickBox));
  EXPECT_EQ(form.SheetCounterText(), "5 Sheets printed");
}

TEST_F(GethdrsTest, TheCopyLabelsGoWithTheNextListOrMode) {
  THdrForm& form = Loaded();
  // Both passes use the same form, so the second begins with the list already cleared; the labels
  // can be shown again even then.
  for (const char* then : {"a new list", "another mode"}) {
    SCOPED_TRACE(then);
    form.ShowCopyMode("Adding");
    form.ShowSheetName("Alternate Third Revised Sheet No. 8");
    ASSERT_TRUE(form.Visible(HdrControl::CopyMode));
    if (std::string(then) == "a new list") {
      form.ClearSheetList();
    } else {
      // Setting the mode is not enough by itself: ArrangeForMode() has to follow for the form to
      // take it up, and that is what drops the labels.
      ctx.App().shell.RunMode = kModeAddNewFiling;
      form.ArrangeForMode();
    }
    EXPECT_FALSE(form.Visible(HdrControl::CopyMode));
    EXPECT_EQ(form.SheetNameText(), "");
  }
}


TEST_F(GethdrsTest, TheTestListingsDateColumnsLineUpUnderTheirCaptions) {
  // The desktop store's docket has an effective date only: the other three read "Not supplied",
  // wider than a short date.
  ctx.fs.CreateDirs("C:\\DATA");
  test::WriteDesktopStore(ctx.Native("C:\\DATA"));
  main = std::make_unique<TMainWindow>(ctx.App(), ProgramFile{});
  main->Start({"FROM", "C:\\DATA", "UNZIP"});
  // The mode must be set before the volumes are loaded, since the listing is built during that
  // run.
  main->EnterMode(kModeTest);
  THdrForm& form = *main->HdrForm();
  main->FromDisplay()->MarkAll();
  main->FromDisplay()->SetItemIndex(0);
  std::vector<std::string> dockets;
  // Runs while the program waits on a listed volume. It has to collect the lines before pressing
  // Go, which lets the run move on to the next volume.
  const auto listed = [&] {
    for (int i = 0; i < form.Count(); ++i)
      if (form.Items().Line(i).starts_with("6:")) dockets.push_back(form.Items().Line(i));
    form.GoBtnClick();
  };
  // One callback is queued for each of the two volumes, and both must be in place before GoDoIt()
  // starts the run.
  for (int volume = 0; volume < 2; ++volume) ctx.prompter.OnWait(listed);
  main->FromDisplay()->GoDoIt();
  ASSERT_FALSE(dockets.empty());

  // Each caption ends where its column's date text ends, "Not supplied" or a date.
  const std::string captions = form.TestDatesCaption();
  std::vector<size_t> ends;
  // A caption ends at a character that is no space and has a space or the end of the text after
  // it: in "ab cd" these are positions 1 and 4. The four date columns must therefore give four
  // ends.
  for (size_t i = 0; i < captions.size(); ++i)
    if (captions[i] != ' ' && (i + 1 == captions.size() || captions[i + 1] == ' ')) ends.push_back(i);
  ASSERT_EQ(ends.size(), 4u) << captions;
  for (const std::string& line : dockets) {
    SCOPED_TRACE(line);
    EXPECT_NE(line.find("Not supplied"), std::string::npos);
    EXPECT_NE(line.find("3/1/1998"), std::string::npos);
    for (size_t end : ends) {
      // The checks below read the character after the end, so a line that is too short must stop
      // the test here before they index past it.
      ASSERT_LT(end + 1, line.size());
      EXPECT_NE(line[end], ' ') << end;
      EXPECT_EQ(line[end + 1], ' ') << end;
    }
  }
}
}  // namespace
}  // namespace korva
