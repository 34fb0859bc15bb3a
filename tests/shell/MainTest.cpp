// The main window's engine half: command keywords and their order rules, store opening with the
// ZIP1/ZIP2 generations and the production-area check, the modes' control states, guru mode, the
// splash timer, the control panel's layout and the "Other" selectors.
#include "shell/Main.h"

#include <gtest/gtest.h>

#include "copy/Fromcode.h"
#include "presentation/Weird.h"
#include "selection/Gethdrs.h"
#include "desk/AppContext.h"
#include "shell/DesktopStore.h"
#include "shell/Dotarget.h"
#include "store/Cluster.h"
#include "support/TestSupport.h"

namespace korva {
namespace {

using test::ContextTest;

// Shared fixture for the window tests. A test writes stores into the context's file system, queues
// the prompter's answers, builds a window with Start and then reads the shell state and the
// control states. The application object belongs to ctx in the base class, so the window, a member
// of this derived class, is destroyed before the context it works on.
class MainTest : public ContextTest {
 protected:
  // A store of the desktop fixture in the directory named by a path text.
  void WriteStore(const std::string& dir, bool compressed = false,
                  const std::vector<test::DesktopVolume>& volumes = test::DesktopVolumes()) {
    // The directory has to exist first, because WriteDesktopStore writes into it without making
    // it. Native turns the path text into the real directory behind it.
    ctx.fs.CreateDirs(dir);
    test::WriteDesktopStore(ctx.Native(dir), compressed, volumes);
  }
  // Builds a window over the context's application and feeds it the command keywords. A second
  // call in one test replaces the window, so references from the earlier call dangle, while
  // ctx.App() stays the same object for both.
  TMainWindow& Start(const std::vector<std::string>& params,
                     const std::string& program = "C:\\KORVA\\WINKORVA.EXE") {
    main = std::make_unique<TMainWindow>(ctx.App(), ProgramFile{program, EncodeDate(1998, 3, 12)});
    main->Start(params);
    return *main;
  }
  ShellState& Shell() { return ctx.App().shell; }
  // Zero-based indexes of the marked lines in the FROM list, in ascending order. With the default
  // fixture 0 is Alpha and 1 is Beta.
  std::vector<int> MarkedLines() {
    std::vector<int> out;
    for (int i = 0; i < main->FromDisplay()->Count(); ++i)
      if (main->FromDisplay()->Marked(i)) out.push_back(i);
    return out;
  }

  // Owns the window that the latest Start made; null until then, so MarkedLines needs a Start
  // before it.
  std::unique_ptr<TMainWindow> main;
};

// The version date comes from the ProgramFile date that Start passes in, not from the clock:
// EncodeDate(1998, 3, 12) reads back as March 12, 1998.
TEST_F(MainTest, NoParametersStartInBrowseWithNoStore) {
  TMainWindow& m = Start({});
  EXPECT_EQ(Shell().RunMode, kModeBrowse);
  EXPECT_FALSE(Shell().FromOpened);
  EXPECT_FALSE(m.FromDisplay()->HasVolumes());
  EXPECT_TRUE(m.Control(MainControl::From).enabled);
  EXPECT_TRUE(m.Control(MainControl::Splash).visible);
  EXPECT_FALSE(m.Control(MainControl::Panel).visible);
  EXPECT_EQ(m.VersionDateText(), "Version date: March 12, 1998");
  EXPECT_NE(m.SheetDisplay(), nullptr);  // Browse makes the viewer
}

// Each row: the parameters, then what they leave in the shell and selectors.
TEST_F(MainTest, KeywordsActInOrder) {
  // The expected fields are compared with the selection criteria and the shell state once all the
  // row's keywords have been read.
  struct Case {
    std::vector<std::string> params;
    bool statusActive;
    bool add, replace;
    std::string toPath;
    int mode;
  };
  // The paired rows swap two keywords to pin what order does. COPY clears the status selection, so
  // CURRENT lasts only when it comes after. ADD beats REPLACE in either order. UNZIP after TO
  // turns the finished path from ZPRIME to PRIME, but ADDFROM gives PRIME only when it comes
  // before TO. In the last row the unknown word is passed over, and TO with no value leaves an
  // empty directory, hence "\\ZPRIME".
  const Case cases[] = {
      {{"COPY", "CURRENT"}, true, false, false, "", kModeCopy},
      {{"CURRENT", "COPY"}, false, false, false, "", kModeCopy},
      {{"browse", "effective"}, true, false, false, "", kModeBrowse},
      {{"ADD", "REPLACE"}, false, true, false, "", kModeBrowse},
      {{"REPLACE", "ADD"}, false, true, false, "", kModeBrowse},
      {{"REPLACE"}, false, false, true, "", kModeBrowse},
      {{"TO", "C:\\OUT"}, false, false, false, "C:\\OUT\\ZPRIME", kModeBrowse},
      {{"TO", "C:\\OUT\\", "unzip"}, false, false, false, "C:\\OUT\\PRIME", kModeBrowse},
      {{"ADDFROM", "C:\\IN", "TO", "C:\\OUT"}, false, false, false, "C:\\OUT\\PRIME", kModeAddNewFiling},
      {{"TO", "C:\\OUT", "ADDFROM", "C:\\IN"}, false, false, false, "C:\\OUT\\ZPRIME", kModeAddNewFiling},
      {{"NONSENSE", "TO"}, false, false, false, "\\ZPRIME", kModeBrowse},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.params));
    // A new context for each row, so flags and paths set by one row can't carry over into the
    // next.
    test::TestContext fresh;
    TMainWindow m(fresh.App(), ProgramFile{"C:\\WINKORVA.EXE", 0});
    m.Start(c.params);
    const ShellState& s = fresh.App().shell;
    EXPECT_EQ(fresh.App().criteria.StatusSelectionActive, c.statusActive);
    EXPECT_EQ(s.AddToExisting, c.add);
    EXPECT_EQ(s.ReplaceExisting, c.replace);
    EXPECT_EQ(s.ToPath, c.toPath);
    EXPECT_EQ(s.RunMode, c.mode);
  }
}

// Directory values gain a closing backslash when they are given without one. MAVENPLUS switches
// guru mode on, which shows as nine modes in place of the ordinary seven and a purple background.
TEST_F(MainTest, ValueKeywordsAndFlags) {
  TMainWindow& m = Start({"ADDFROM", "C:\\filings", "HTMLTO", "C:\\web", "SPLIT", "MAVENPLUS"});
  EXPECT_EQ(Shell().AddFromDirectory, "C:\\filings\\");
  EXPECT_EQ(Shell().HtmlOutDirectory, "C:\\web\\");
  EXPECT_TRUE(Shell().SplitByCompany);
  EXPECT_TRUE(m.Control(MainControl::UseSubdirs).checked);
  EXPECT_TRUE(Shell().GuruMode);
  EXPECT_EQ(m.ModeItems().size(), 9u);
  EXPECT_EQ(m.BackgroundColor(), colors::kPurple);
}

// The button offers the other layout: VBtn shows while the panel lies horizontal, and is hidden
// once VERTICAL has kept it upright.
TEST_F(MainTest, PanelFlipsToHorizontalUnlessVertical) {
  EXPECT_TRUE(Start({}).Control(MainControl::VBtn).visible);
  EXPECT_FALSE(Start({"VERTICAL"}).Control(MainControl::VBtn).visible);
}

// UNZIP comes after FROM and still decides which store is opened, so the path ends in Prime and
// not ZPrime. Once the store is open, the From button is disabled and the mode menu appears.
TEST_F(MainTest, FromOpensThePlainStoreAndListsItsVolumes) {
  WriteStore("C:\\DATA");
  TMainWindow& m = Start({"FROM", "C:\\DATA\\", "UNZIP"});
  EXPECT_TRUE(Shell().FromOpened);
  ASSERT_NE(Shell().FromStore, nullptr);
  EXPECT_FALSE(Shell().FromZipped);
  EXPECT_EQ(Shell().FromStore->PrimePath(), "C:\\DATA\\Prime");
  EXPECT_EQ(m.FromDisplay()->Count(), 2);
  EXPECT_EQ(m.FromDisplay()->Caption(), "C:\\DATA\\  Tariff Volumes");
  EXPECT_FALSE(m.Control(MainControl::From).enabled);
  EXPECT_TRUE(m.ModeMenuVisible());
}

// Without UNZIP the compressed name ZPrime is looked for, as the message shows. The failure leaves
// FromStore null and the From button enabled, so another store can be chosen.
TEST_F(MainTest, FromOnAMissingStoreSaysSoAndLeavesNoStore) {
  TMainWindow& m = Start({"FROM", "C:\\NOWHERE"});
  EXPECT_EQ(ctx.prompter.Texts(), std::vector<std::string>{"Can't find C:\\NOWHERE\\ZPrime"});
  EXPECT_FALSE(Shell().FromOpened);
  EXPECT_EQ(Shell().FromStore, nullptr);
  EXPECT_TRUE(m.Control(MainControl::From).enabled);
}

TEST_F(MainTest, FromAGenerationDirectoryOpensTheNewerGeneration) {
  // ZIP2 holds the newer store on the production drive.
  WriteStore("L:\\KORVA\\ZIP1", true, test::ManyVolumes(1));
  // The two generations hold different numbers of volumes, one and three, so the length of the
  // list tells which of them was opened.
  WriteStore("L:\\KORVA\\ZIP2", true, test::ManyVolumes(3));
  // The date stamps of the ZIPHDR files decide between the generations. ZIP2 is one day newer
  // here, so it wins although the command line names ZIP1.
  ctx.fs.SetFileDateStamp("L:\\KORVA\\ZIP1\\ZIPHDR", DosStamp(EncodeDate(1998, 3, 1), {8, 0, 0}));
  ctx.fs.SetFileDateStamp("L:\\KORVA\\ZIP2\\ZIPHDR", DosStamp(EncodeDate(1998, 3, 2), {8, 0, 0}));
  TMainWindow& m = Start({"FROM", "L:\\KORVA\\ZIP1", "COPY", "TO", "C:\\OUT", "GO"});
  // FromDirText names the generation that was chosen, while FromDirectory keeps the parent that
  // holds both.
  EXPECT_EQ(Shell().FromDirText, "L:\\KORVA\\ZIP2\\");
  EXPECT_EQ(Shell().FromDirectory, "L:\\KORVA\\");
  EXPECT_EQ(m.FromDisplay()->Count(), 3);
  EXPECT_TRUE(Shell().GoOnStart);
  EXPECT_EQ(Shell().ToPath, "C:\\OUT\\ZPRIME");
}

// PickNewerZipSet rewrites its argument in place and returns whether it chose a generation. The
// same pair of directories is made on C and on L, so the refusal on C comes from the drive letter
// and not from missing files.
TEST_F(MainTest, PickNewerZipSet) {
  WriteStore("L:\\KORVA\\ZIP1", true);
  WriteStore("L:\\KORVA\\ZIP2", true);
  WriteStore("C:\\KORVA\\ZIP1", true);
  WriteStore("C:\\KORVA\\ZIP2", true);
  const uint32_t stamp = DosStamp(EncodeDate(1998, 3, 1), {8, 0, 0});
  for (const char* f : {"L:\\KORVA\\ZIP1\\ZIPHDR", "L:\\KORVA\\ZIP2\\ZIPHDR"}) ctx.fs.SetFileDateStamp(f, stamp);
  // Start is not called: the choice needs only the file system and the path handed in.
  TMainWindow m(ctx.App(), ProgramFile{});

  std::string tie = "L:\\KORVA";
  EXPECT_TRUE(m.PickNewerZipSet(tie));
  EXPECT_EQ(tie, "L:\\KORVA\\ZIP1\\");  // equal stamps: ZIP1
  // A false result still changes the text: the closing backslash is added even when no generation
  // is chosen.
  std::string before = "C:\\KORVA";
  EXPECT_FALSE(m.PickNewerZipSet(before));  // drives before L have no generations
  EXPECT_EQ(before, "C:\\KORVA\\");
  // This path already names one generation and has no ZIP1 and ZIP2 below it, so there is nothing
  // to choose between.
  std::string single = "L:\\KORVA\\ZIP1";
  EXPECT_FALSE(m.PickNewerZipSet(single));
}

// With no ZIP2 beside it there is nothing to compare, so ZIP1 itself is opened and a missing twin
// is no error.
TEST_F(MainTest, AGenerationDirectoryWithoutItsTwinIsOpenedAsGiven) {
  WriteStore("C:\\X\\ZIP1", true);
  Start({"FROM", "C:\\X\\ZIP1\\"});
  EXPECT_TRUE(Shell().FromOpened);
  EXPECT_EQ(Shell().FromStore->PrimePath(), "C:\\X\\ZIP1\\ZPrime");
}

// Company numbers are matched by value, not as text: 34 finds Beta, whose code is stored as
// "000034". The marks need a listed store, so FROM comes before ID on each command line.
TEST_F(MainTest, IdMarksTheCompaniesAfterFromAndStopsAtABadNumber) {
  WriteStore("C:\\DATA");
  Start({"FROM", "C:\\DATA\\", "UNZIP", "WHEN", "ID", "34", "GO"});
  EXPECT_EQ(MarkedLines(), std::vector<int>{1});  // Beta, company 34
  EXPECT_FALSE(Shell().SelectAllVolumes);

  Start({"FROM", "C:\\DATA\\", "UNZIP", "WHEN", "GO"});
  EXPECT_TRUE(Shell().SelectAllVolumes);  // GO with WHEN and no ID marks all

  ctx.prompter.ClearRecord();
  // The window is new at each Start but the shell state is shared, so the flag set by the run
  // before is cleared by hand.
  Shell().SelectAllVolumes = false;
  Start({"FROM", "C:\\DATA\\", "UNZIP", "ID", "12,x1", "GO"});
  EXPECT_EQ(ctx.prompter.Texts(), std::vector<std::string>{"'x1' is not a valid integer value"});
  EXPECT_EQ(MarkedLines(), std::vector<int>{0});
  EXPECT_FALSE(Shell().GoOnStart);  // nothing after the bad number is read
}

// CheckToPathSafe gives the refusal, and OpenToStore gives the same one before any store is made,
// so ToStore is still null. The rest of the test changes one condition at a time: the drive, then
// guru mode, then the file name.
TEST_F(MainTest, TheProductionAreaIsRefusedOutsideGuruMode) {
  TMainWindow& m = Start({});
  EXPECT_FALSE(m.CheckToPathSafe("L:\\KORVA\\ZIP1\\ZPRIME"));
  EXPECT_EQ(ctx.prompter.Texts(), std::vector<std::string>{TMainWindow::kNotSafe});

  Shell().ToPath = "L:\\KORVA\\ZIP1\\ZPRIME";
  ctx.prompter.ClearRecord();
  EXPECT_FALSE(m.OpenToStore());
  EXPECT_EQ(ctx.prompter.Texts(), std::vector<std::string>{TMainWindow::kNotSafe});
  EXPECT_EQ(Shell().ToStore, nullptr);

  // The same folders and file name on drive C are accepted, so it is the drive that makes the path
  // a production one.
  Shell().ToPath = "C:\\KORVA\\ZIP1\\ZPRIME";
  EXPECT_TRUE(m.OpenToStore());
  EXPECT_NE(Shell().ToStore, nullptr);
  EXPECT_TRUE(Shell().ToFileFound);

  // Guru mode lifts the refusal for the very path that was turned down above.
  m.GuruOn();
  Shell().ToPath = "L:\\KORVA\\ZIP1\\ZPRIME";
  EXPECT_TRUE(m.OpenToStore());

  Shell().ToPath = "C:\\OUT\\OTHER";  // neither PRIME nor ZPRIME: fails without a word
  ctx.prompter.ClearRecord();
  EXPECT_FALSE(m.OpenToStore());
  EXPECT_TRUE(ctx.prompter.Texts().empty());
}

// ADDFROM puts the window in add mode, where the chosen path is made plain. The change works on
// the path text and not just on the file name: the ZPRIME in the directory becomes PRIME, while
// the file name was plain already.
TEST_F(MainTest, ToDialogInAddModeMakesThePathPlain) {
  TMainWindow& m = Start({"ADDFROM", "C:\\IN"});
  ctx.prompter.ExpectFile(std::string("C:\\X.ZPRIME\\PRIME"));
  EXPECT_TRUE(m.ToClick());
  EXPECT_EQ(Shell().ToPath, "C:\\X.PRIME\\PRIME");
  ASSERT_EQ(ctx.prompter.FileRequests().size(), 1u);
  EXPECT_EQ(ctx.prompter.FileRequests()[0].title, "TO what Prime file:");
  EXPECT_EQ(ctx.prompter.FileRequests()[0].filterIndex, 2);
  // A dialog that can name a store not made yet, without asking to replace one that is.
  EXPECT_TRUE(ctx.prompter.FileRequests()[0].save);
  EXPECT_FALSE(ctx.prompter.FileRequests()[0].overwritePrompt);
}

// Two answers are queued because one click asks twice: the first names a missing store and brings
// the message, the second opens and ends the loop. No UNZIP was given, so the chosen name PRIME is
// what selects the plain store.
TEST_F(MainTest, FromDialogRepeatsUntilAStoreOpens) {
  WriteStore("C:\\DATA");
  TMainWindow& m = Start({});
  ctx.prompter.ExpectFile(std::string("C:\\NOPE\\ZPRIME")).ExpectFile(std::string("C:\\DATA\\PRIME"));
  EXPECT_TRUE(m.FromClick());
  EXPECT_EQ(ctx.prompter.Texts(), std::vector<std::string>{"Can't find C:\\NOPE\\ZPRIME"});
  EXPECT_EQ(ctx.prompter.FileRequests()[0].title, "FROM what Prime file:");
  EXPECT_EQ(ctx.prompter.FileRequests()[0].fileName, "zPrime");
  EXPECT_EQ(m.FromDisplay()->Count(), 2);
}

// The control states each mode leaves, from a listed FROM store.
TEST_F(MainTest, EnterModeSetsTheControls) {
  // The field toVisible is checked against both To and ShowTarget, which appear and disappear
  // together.
  struct Case {
    int mode;
    bool goEnabled, toVisible, selectorsVisible, fromVisible, useSubdirs;
    ModeMenuItem ticked;
  };
  // Copy and AddNewFiling show To and leave Go disabled on entry; the other four modes listed can
  // go at once. AddNewFiling also hides From and the selectors, and UseSubdirs shows in Copy alone
  // among these rows.
  const Case cases[] = {
      {kModeBrowse, true, false, true, true, false, ModeMenuItem::Browse},
      {kModeCopy, false, true, true, true, true, ModeMenuItem::Copy},
      {kModeAddNewFiling, false, true, false, false, false, ModeMenuItem::AddNewFiling},
      {kModeVerify, true, false, true, true, false, ModeMenuItem::Verify},
      {kModeScanUpdates, true, false, false, true, false, ModeMenuItem::ScanWhen},
      {kModeHtml, true, false, true, true, false, ModeMenuItem::HtmlPrint},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    test::TestContext fresh;
    fresh.fs.CreateDirs("C:\\DATA");
    test::WriteDesktopStore(fresh.Native("C:\\DATA"));
    TMainWindow m(fresh.App(), ProgramFile{});
    m.Start({"FROM", "C:\\DATA", "UNZIP"});
    // Set just before the mode change, so a false value afterwards can only come from EnterMode.
    fresh.App().criteria.StatusSelectionActive = true;
    m.EnterMode(c.mode);
    EXPECT_EQ(fresh.App().shell.RunMode, c.mode);
    EXPECT_EQ(m.Control(MainControl::Go).enabled, c.goEnabled);
    EXPECT_TRUE(m.Control(MainControl::Go).visible);
    EXPECT_EQ(m.Control(MainControl::To).visible, c.toVisible);
    EXPECT_EQ(m.Control(MainControl::ShowTarget).visible, c.toVisible);
    EXPECT_EQ(m.Control(MainControl::Selectors).visible, c.selectorsVisible);
    EXPECT_EQ(m.Control(MainControl::From).visible, c.fromVisible);
    EXPECT_EQ(m.Control(MainControl::UseSubdirs).visible, c.useSubdirs);
    EXPECT_TRUE(m.ModeMenu(c.ticked).checked);
    EXPECT_EQ(m.ModeIndex(), c.mode);
    // Browse, Copy and Verify clear the status selection. The other three modes in the table leave
    // it as it was.
    const bool statusOff = c.mode == kModeCopy || c.mode == kModeVerify || c.mode == kModeBrowse;
    EXPECT_EQ(fresh.App().criteria.StatusSelectionActive, !statusOff);
  }
}

// Entering either mode turns guru mode on by itself. GuruOff between the two steps brings back the
// seven ordinary modes and the navy background, so the second EnterMode is seen to switch it on
// again.
TEST_F(MainTest, AddNewFilingAndTestSwitchGuruOn) {
  TMainWindow& m = Start({});
  m.EnterMode(kModeTest);
  EXPECT_TRUE(Shell().GuruMode);
  EXPECT_EQ(m.ModeItems().back(), "Delete");
  m.GuruOff();
  EXPECT_EQ(m.ModeItems().size(), 7u);
  EXPECT_EQ(m.BackgroundColor(), colors::kNavy);
  m.EnterMode(kModeAddNewFiling);
  EXPECT_TRUE(Shell().GuruMode);
  EXPECT_FALSE(m.HdrForm()->Fancy());
}

// One mode entry covers two run modes, and the answer picks between them: Yes keeps whole volumes,
// No changes the run to sheets and brings the selectors back. EnterMode and a click in the mode
// group take the same path, so an answer is queued before each.
TEST_F(MainTest, DeleteModeAsksWhichDeletion) {
  TMainWindow& m = Start({});
  ctx.prompter.Expect("Do you wish to delete entire tariff volumes?", Answer::Yes);
  m.EnterMode(kModeDeleteVolumes);
  EXPECT_EQ(Shell().RunMode, kModeDeleteVolumes);
  EXPECT_EQ(m.Control(MainControl::Go).hint, "delete marked company tariff volumes");
  EXPECT_FALSE(m.Control(MainControl::Selectors).visible);
  ctx.prompter.Expect("Do you wish to delete entire tariff volumes?", Answer::No);
  m.ModeGrpClick(kModeDeleteVolumes);
  EXPECT_EQ(Shell().RunMode, kModeDeleteSheets);
  EXPECT_TRUE(m.Control(MainControl::Selectors).visible);
}

TEST_F(MainTest, TheDeleteDialogAndTheToolboxDecideThroughTheirWindows) {
  // Stands in for the real dialogs: the test sets the two answers beforehand, and RunToolbox notes
  // how many font lines the dialog offers.
  struct Host : TMainWindowHost {
    std::optional<bool> entire, toolboxOk;
    int toolboxLines = 0;
    std::optional<bool> AskDeleteKind() override { return entire; }
    std::optional<bool> RunToolbox(TToolboxDialog& dialog) override {
      toolboxLines = static_cast<int>(dialog.FontBoxLines().size());
      return toolboxOk;
    }
  } host;
  TMainWindow& m = Start({});
  m.SetHost(&host);
  host.entire = false;  // "Selected sheets only": no question through the prompter
  m.EnterMode(kModeDeleteVolumes);
  EXPECT_EQ(Shell().RunMode, kModeDeleteSheets);
  host.entire = true;
  m.EnterMode(kModeDeleteVolumes);
  EXPECT_EQ(Shell().RunMode, kModeDeleteVolumes);

  // The splash has to be gone first, because a contact click while it shows switches guru mode on
  // without opening the toolbox. The double click then arms the unlock that the contact click
  // uses.
  m.LeaveSplash();
  m.FormDblClick();
  host.toolboxOk = true;
  m.ContactPanelClick();
  EXPECT_TRUE(Shell().GuruMode);
  EXPECT_EQ(host.toolboxLines, 16);
  host.toolboxOk = false;  // Cancel: back to ordinary powers, and the unlock is disarmed
  m.ContactPanelClick();
  EXPECT_FALSE(Shell().GuruMode);
  EXPECT_FALSE(Shell().UnlockArmed);
  EXPECT_TRUE(ctx.prompter.Texts().empty());
}

// An index of -1 means that no mode is selected. The user is told so, and Go is hidden rather than
// only disabled.
TEST_F(MainTest, NoModeChosenHidesGo) {
  TMainWindow& m = Start({});
  m.ModeGrpClick(-1);
  EXPECT_EQ(ctx.prompter.Texts(), std::vector<std::string>{TMainWindow::kNoModeChosen});
  EXPECT_FALSE(m.Control(MainControl::Go).visible);
}

// Both looks come from the program's own path: a WINBETA directory brings the tester icon, and the
// drive letter sets the colour, aqua for E and navy for C.
TEST_F(MainTest, ProgramFileDecidesIconAndColour) {
  TMainWindow beta(ctx.App(), ProgramFile{"C:\\WINBETA\\WINKORVA.EXE", 0});
  EXPECT_TRUE(beta.Control(MainControl::TestrIco).visible);
  EXPECT_FALSE(beta.Control(MainControl::KorvaIco).visible);
  TMainWindow onE(ctx.App(), ProgramFile{"E:\\KORVA\\WINKORVA.EXE", 0});
  EXPECT_EQ(onE.BackgroundColor(), colors::kAqua);
  EXPECT_FALSE(onE.Control(MainControl::TestrIco).visible);
  TMainWindow onC(ctx.App(), ProgramFile{"C:\\KORVA\\WINKORVA.EXE", 0});
  EXPECT_EQ(onC.BackgroundColor(), colors::kNavy);
}

TEST_F(MainTest, SplashLeavesAfterItsTicks) {
  struct Case {
    int year, month, day;
    int ticks;         // the tick that leaves the splash
    bool picture1, picture2;
  };
  // The four dates fall on either side of the limits: a plain day, before Christmas with the first
  // picture, between the holidays with both, and early January with the second alone. The two
  // December rows hold the splash for 17 ticks, the others for 11.
  const Case cases[] = {
      {1998, 3, 15, 11, false, false},
      {1998, 12, 20, 17, true, false},
      {1998, 12, 28, 17, true, true},
      {1999, 1, 3, 11, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.month * 100 + c.day);
    ctx.clock.SetToday(EncodeDate(c.year, c.month, c.day));
    TMainWindow& m = Start({});
    // Stops one tick short. For 11 this sends 10 ticks and the splash must still show; the single
    // tick after the check is the one that ends it.
    for (int i = 1; i < c.ticks; ++i) m.SplashTick();
    EXPECT_TRUE(m.Control(MainControl::Splash).visible);
    m.SplashTick();
    EXPECT_FALSE(m.Control(MainControl::Splash).visible);
    EXPECT_TRUE(m.Control(MainControl::Panel).visible);
    EXPECT_FALSE(m.TimerOn());
    EXPECT_EQ(m.Control(MainControl::Picture1).visible, c.picture1);
    EXPECT_EQ(m.Control(MainControl::Picture2).visible, c.picture2);
  }
}

// GO given on the command line is held back until the splash goes. The five sheets are 1, 2 and 3
// of Alpha and 10 and 11 of Beta; Alpha's sheet 4 is Deleted and stays out of the list.
TEST_F(MainTest, GoOnStartRunsWhenTheSplashIsLeft) {
  WriteStore("C:\\DATA");
  TMainWindow& m = Start({"FROM", "C:\\DATA", "UNZIP", "BROWSE", "ALL", "GO"});
  EXPECT_EQ(m.HdrForm()->Count(), 0);  // not during start-up: the splash still shows
  m.SplashClick();
  EXPECT_EQ(m.HdrForm()->Count(), 5);
  EXPECT_FALSE(m.Control(MainControl::ModeGrp).visible);
  EXPECT_FALSE(Shell().SelectAllVolumes);  // ALL holds for one run
}

// The order matters: a contact click with no double click before it shows only the contact line.
// After the double click the same click switches guru mode on.
TEST_F(MainTest, DoubleClickThenContactWhileSplashShowsSwitchesGuruOn) {
  TMainWindow& m = Start({});
  m.ContactPanelClick();
  EXPECT_EQ(ctx.prompter.Texts(), std::vector<std::string>{TMainWindow::kContactLine});
  m.FormDblClick();
  m.ContactPanelClick();  // no toolbox question while the splash shows
  EXPECT_TRUE(Shell().GuruMode);
}

// Panel parts: ModeGrp 300x100 at (4,4), Selectors 270x90, MainControls 270x70, small buttons
// 16x16, in a client area of 1000x700 with a non-client height of 40.
class PanelTest : public MainTest {
 protected:
  // Supplies fixed window measurements, so the expected positions can be worked out by hand, and
  // records whether the child windows are enabled.
  struct Host : TMainWindowHost {
    Rect ClientRect() const override { return Rect{0, 0, 1000, 700}; }
    int NonClientHeight() const override { return 40; }
    void EnableChildren(bool on) override { childrenEnabled = on; }
    bool childrenEnabled = true;
  } host;
  // The host is set before the parts, so its client area is known when they are laid out. The
  // positions given here are only starting values: the sizes count, and the layout works out the
  // places.
  TMainWindow& Make(const std::vector<std::string>& params) {
    TMainWindow& m = Start(params);
    m.SetHost(&host);
    PanelGeometry g;
    g.panel = Rect{10, 300, 10 + 308, 300 + 380};
    g.modeGrp = Rect{4, 4, 304, 104};
    g.selectors = Rect{0, 0, 270, 90};
    g.mainControls = Rect{0, 0, 270, 70};
    g.useMenu = g.selectorsBtn = g.hideBtn = Rect{0, 0, 16, 16};
    m.SetPanelParts(g);
    return m;
  }
};

TEST_F(PanelTest, VerticalAndHorizontalLayouts) {
  TMainWindow& m = Make({"VERTICAL"});
  const PanelGeometry& v = m.Panel();
  // The selectors stand right of a column for the small buttons: ModeGrp's left of 4, a button of
  // 16 and a gap of 2 give 22. Down the panel, ModeGrp ends at 104, the selectors run from 105 to
  // 195 and MainControls from 196 to 266, so with a margin of 4 the panel is 270 high.
  EXPECT_EQ(v.selectors.left, 4 + 16 + 2);
  EXPECT_EQ(v.selectors.top, 105);
  EXPECT_EQ(v.mainControls.top, 105 + 90 + 1);
  EXPECT_EQ(v.panel.Width(), 4 + 300 + 4);
  EXPECT_EQ(v.panel.Height(), 196 + 70 + 4);
  EXPECT_EQ(v.hideBtn.left, v.mainControls.right + 1);
  EXPECT_EQ(v.hideBtn.bottom, v.mainControls.bottom);

  m.HBtnClick();
  const PanelGeometry& h = m.Panel();
  // The same parts now run from left to right: ModeGrp ends at 304, the selectors run from 306 to
  // 576 and MainControls from 578 to 848, which makes the panel 850 wide.
  EXPECT_EQ(h.selectors.left, 304 + 2);
  EXPECT_EQ(h.selectors.top, 4);
  EXPECT_EQ(h.selectorsBtn.left, 307);
  EXPECT_EQ(h.mainControls.left, 306 + 270 + 2);
  EXPECT_EQ(h.panel.Width(), h.mainControls.right + 2);
  EXPECT_EQ(h.panel.Height(), 4 + 70 + 4);  // the bottom of MainControls decides
  EXPECT_EQ(h.hideBtn.left, h.mainControls.right - 16 - 1);
}

TEST_F(PanelTest, HidingAndFlippingKeepTheBottomRightCorner) {
  TMainWindow& m = Make({});
  // Kept as plain numbers before anything changes. The panel's size differs after hiding parts and
  // flipping, so left and top must move for this corner to stay.
  const int right = m.Panel().panel.right, bottom = m.Panel().panel.bottom;
  m.HideModeClick();
  m.ClickSelectors();
  EXPECT_EQ(m.HidePanelCaption(), "Hide Control panel");
  EXPECT_EQ(m.HideSelectorsCaption(), "Show Selectors");
  m.VBtnClick();
  EXPECT_EQ(m.Panel().panel.right, right);
  EXPECT_EQ(m.Panel().panel.bottom, bottom);
  EXPECT_EQ(m.Control(MainControl::UseMenu).hint, "Click to show the Mode selector");
}

TEST_F(PanelTest, APanelDroppedOutsideComesBackOnResize) {
  TMainWindow& m = Make({});
  m.PanelGrabbed(5, 5);
  // Far outside the 1000 by 700 client area. The resize pulls the panel back until its right and
  // bottom edges lie one unit inside, at 999 and 699.
  m.PanelDropped(1200, 900);
  m.FormResize();
  EXPECT_EQ(m.Panel().panel.right, 999);
  EXPECT_EQ(m.Panel().panel.bottom, 699);
  m.PanelDropped(-500, 10);  // never above the non-client height nor left of 0
  EXPECT_EQ(m.Panel().panel.left, 0);
  EXPECT_EQ(m.Panel().panel.top, 41);
}

TEST_F(PanelTest, ADraggedPanelShowsItsFrameAtThePointerAndMovesOnTheDrop) {
  TMainWindow& m = Make({});
  // Taken before the drag, since the frame has to have the panel's own size and the drop must not
  // change it.
  const int width = m.Panel().panel.Width(), height = m.Panel().panel.Height();
  m.FormDragOver(100, 100);  // no drag yet: no frame
  EXPECT_FALSE(m.DragFrame());

  // The arguments are where inside the panel it was gripped. The child windows are disabled for
  // the length of the drag, so each way of ending it has to enable them again.
  m.PanelGrabbed(20, 10);
  EXPECT_TRUE(m.PanelDragging());
  EXPECT_FALSE(host.childrenEnabled);
  m.FormDragOver(300, 200);
  ASSERT_TRUE(m.DragFrame());
  // The grip point stays under the pointer: 300 - 20 gives a left of 280 and 200 - 10 a top of
  // 190.
  EXPECT_EQ(*m.DragFrame(), (Rect{280, 190, 280 + width, 190 + height}));
  EXPECT_EQ(TMainWindow::DragPen().width, 5);
  EXPECT_EQ(TMainWindow::DragPen().style, PenStyle::Dot);

  // The same subtraction places the panel itself, with its top left at (100, 200).
  m.PanelDropped(120, 210);
  EXPECT_FALSE(m.PanelDragging());
  EXPECT_FALSE(m.DragFrame());
  EXPECT_TRUE(host.childrenEnabled);
  // The drop lays the panel out again, keeping the corner it was dropped at.
  EXPECT_EQ(m.Panel().panel.right, 100 + width);
  EXPECT_EQ(m.Panel().panel.bottom, 200 + height);
  // Dropped partly past the right edge, it comes back inside at once.
  m.PanelGrabbed(20, 10);
  // This would put the left edge at 300, and a horizontal panel 850 wide would end at 1150, so it
  // is moved back to end at 999 with no resize needed.
  m.PanelDropped(320, 210);
  EXPECT_EQ(m.Panel().panel.right, 999);
}

// A cancelled drag has to undo what the grab did: the frame goes, the children and the panel are
// enabled, and the panel stays where it was although the pointer had moved.
TEST_F(PanelTest, ADragEndedAwayFromTheWindowLeavesNoWindowDisabled) {
  TMainWindow& m = Make({});
  const Rect before = m.Panel().panel;
  m.PanelGrabbed(20, 10);
  m.FormDragOver(300, 200);
  m.PanelDragCancelled();
  EXPECT_FALSE(m.PanelDragging());
  EXPECT_FALSE(m.DragFrame());
  EXPECT_TRUE(host.childrenEnabled);
  EXPECT_TRUE(m.Control(MainControl::Panel).enabled);
  EXPECT_EQ(m.Panel().panel, before);
}

// The two corners are put in order before the frame is stored: down at (400, 300) and up at (100,
// 350) give left 100, top 300, right 400 and bottom 350, so the width never comes out negative.
TEST_F(PanelTest, MouseDownAndUpOnTheBackgroundDrawARectangleTheNextDownClears) {
  TMainWindow& m = Make({});
  EXPECT_FALSE(m.BackgroundFrame());
  m.FormMouseDown(400, 300);
  m.FormMouseUp(100, 350);  // dragged up-left of the start as well as down-right
  ASSERT_TRUE(m.BackgroundFrame());
  EXPECT_EQ(*m.BackgroundFrame(), (Rect{100, 300, 400, 350}));
  EXPECT_EQ(TMainWindow::BackgroundPen().color, colors::kWhite);
  m.FormMouseDown(10, 10);
  EXPECT_FALSE(m.BackgroundFrame());
}

// Unticking one refund box ticks the other, so the selection can't exclude both kinds.
// RefundEither is true while both are ticked; with just one ticked, RefundWanted tells which.
TEST_F(MainTest, OtherPanelKeepsOneRefundBoxTicked) {
  TMainWindow& m = Start({});
  // A reference to the live criteria, so each check below sees what the click before it changed.
  const SelectionCriteria& c = ctx.App().criteria;
  m.OtherBoxClick(MainControl::RefYes, false);
  EXPECT_TRUE(m.Control(MainControl::RefNo).checked);
  EXPECT_FALSE(c.RefundWanted);
  EXPECT_FALSE(c.RefundEither);
  m.OtherBoxClick(MainControl::RefNo, false);  // unticking the other ticks the first again
  EXPECT_TRUE(m.Control(MainControl::RefYes).checked);
  EXPECT_TRUE(c.RefundWanted);
  EXPECT_FALSE(c.RefundEither);
  m.OtherBoxClick(MainControl::RefNo, true);
  EXPECT_TRUE(c.RefundEither);

  m.OtherBoxClick(MainControl::XLandscape, false);
  EXPECT_FALSE(c.OrientationSet.test('L'));
  m.OtherBoxClick(MainControl::XLandscape, true);
  EXPECT_TRUE(c.OrientationSet.test('L'));
}

// The file holds the same lines as the FROM list, in list order, each closed by a carriage return
// and line feed, the last one included.
TEST_F(MainTest, SendListToFileWritesTheVolumeLines) {
  WriteStore("C:\\DATA");
  TMainWindow& m = Start({"FROM", "C:\\DATA", "UNZIP"});
  ctx.prompter.ExpectFile(std::string("C:\\TVolumes.txt"));
  m.SendListToFile();
  EXPECT_EQ(ctx.prompter.Texts().back(), "Saved to C:\\TVolumes.txt");
  const std::string text = ctx.Read("C:\\TVolumes.txt");
  EXPECT_EQ(text, m.FromDisplay()->LineAt(0).text + "\r\n" + m.FromDisplay()->LineAt(1).text + "\r\n");
}

TEST_F(MainTest, ShowTargetListsTheToStoresVolumesUnderItsDirectory) {
  // Copies the caption and the lines during the call, so the checks don't depend on the target
  // window still existing afterwards.
  struct Host : TMainWindowHost {
    int shown = 0;
    std::string caption;
    std::vector<std::string> lines;
    void ShowTarget(const TShowTarget& target) override {
      ++shown;
      caption = target.Caption();
      lines = target.Lines();
    }
  } host;
  WriteStore("C:\\DATA");
  // Three volumes against the two of the FROM store, so the count proves which store the window
  // lists.
  WriteStore("C:\\OUT", false, test::ManyVolumes(3));
  TMainWindow& m = Start({"FROM", "C:\\DATA", "UNZIP"});
  m.SetHost(&host);
  m.ShowToVols();  // no TO store yet: nothing to show
  EXPECT_EQ(host.shown, 0);

  Shell().ToPath = "C:\\OUT\\PRIME";
  Shell().AddToExisting = true;  // no question about the store that is there
  ASSERT_TRUE(m.OpenToStore());
  EXPECT_TRUE(m.Control(MainControl::ShowTarget).enabled);
  m.ShowToVols();
  ASSERT_EQ(host.shown, 1);
  EXPECT_EQ(host.caption, "C:\\OUT\\");
  ASSERT_EQ(host.lines.size(), 3u);
  // The window shows the store's own volume lines unchanged and in the same order.
  for (size_t i = 0; i < 3; ++i) EXPECT_EQ(host.lines[i], Shell().ToStore->VolumeList().Line(i));
  EXPECT_EQ(host.lines[0].substr(0, 10), "Company 01");
  EXPECT_EQ(TShowTarget::ListFont().name, "Courier");
  EXPECT_EQ(TShowTarget::ListFont().style, kFontItalic);
  // The window lives until the fixture is torn down, longer than this local host, so the pointer
  // is cleared before the host goes out of scope.
  m.SetHost(nullptr);
}

// These functions work on plain rectangles, so no window or context is needed. Each ChildSize
// gives the minimum width and height, then the wanted width and height.
TEST(WindowArrangementTest, TileCascadeAndIconsKeepEveryWindowUsable) {
  const Rect client{0, 0, 1300, 700};
  const ChildSize sheets{380, 240, 480, 460}, volumes{360, 160, 700, 320}, viewer{300, 200, 720, 520};

  // Tile: side by side at full height; the width left over shared equally.
  std::vector<Rect> tiled = TileRects(client, {sheets, volumes, viewer});
  ASSERT_EQ(tiled.size(), 3u);
  // The minimum widths 380, 360 and 300 add up to 1040, which leaves 260 of the 1300, or 86 for
  // each of the three. The division leaves 2 over, and the last window still ends exactly at 1300.
  EXPECT_EQ(tiled[0], (Rect{0, 0, 380 + 86, 700}));
  EXPECT_EQ(tiled[1], (Rect{466, 0, 466 + 360 + 86, 700}));
  EXPECT_EQ(tiled[2].right, 1300);
  for (const Rect& r : tiled) EXPECT_GE(r.Width(), 300);
  // Minimums wider than the client together: each keeps its minimum, spread to the right edge.
  tiled = TileRects(Rect{0, 0, 800, 600}, {sheets, volumes, viewer});
  EXPECT_EQ(tiled[0].left, 0);
  EXPECT_EQ(tiled[0].Width(), 380);
  EXPECT_EQ(tiled[2].right, 800);
  EXPECT_GT(tiled[1].left, tiled[0].left);
  // Many windows, a wide one among them: each, raised in order, keeps a stripe of its own with
  // its left edge in the client, and the last ends at the right edge.
  const ChildSize image{613, 170, 860, 700}, info{440, 430, 440, 560}, text{260, 160, 620, 360};
  tiled = TileRects(Rect{0, 0, 1280, 900}, {sheets, volumes, viewer, image, info, text, text});
  ASSERT_EQ(tiled.size(), 7u);
  EXPECT_EQ(tiled[0].left, 0);
  EXPECT_EQ(tiled.back().right, 1280);
  for (size_t i = 0; i + 1 < tiled.size(); ++i) {
    SCOPED_TRACE(i);
    // At least 60 units of each window stay uncovered by the next one, enough to see it and click
    // on it.
    EXPECT_GE(tiled[i + 1].left - tiled[i].left, 60);
    EXPECT_LT(tiled[i].left, 1280);
  }

  // Cascade: stepped, each at its own size unless the area left is smaller, never below its minimum.
  const std::vector<Rect> cascaded = CascadeRects(Rect{0, 0, 800, 500}, {sheets, volumes, viewer}, 24);
  // Each window starts 24 further right and down than the one before. The third starts at 48,
  // where its width of 720 fits into the 752 left, but its height of 520 is cut to the 452 that
  // remain.
  EXPECT_EQ(cascaded[0], (Rect{0, 0, 480, 460}));
  EXPECT_EQ(cascaded[1], (Rect{24, 24, 724, 344}));
  EXPECT_EQ(cascaded[2].left, 48);
  EXPECT_EQ(cascaded[2].Width(), 720);
  EXPECT_EQ(cascaded[2].Height(), 500 - 48);
  // The wanted 480 by 460 is cut to the client's 400 by 300, which is still above the minimum of
  // 380 by 240.
  const std::vector<Rect> cramped = CascadeRects(Rect{0, 0, 400, 300}, {sheets}, 24);
  EXPECT_EQ(cramped[0].Width(), 400);
  EXPECT_EQ(cramped[0].Height(), 300);

  // Icons: along the bottom, past a panel in the bottom-left corner, then a row higher.
  const Rect panel{0, 500, 300, 700};
  // The panel takes up the first 300 units of the bottom row, so two icons of 160 fit, ending at
  // 460 and 620. A third would end at 780, past the client's 700, and goes one row of 30 higher.
  const std::vector<Rect> icons = MinimizedIconPlaces(Rect{0, 0, 700, 700}, panel, 3, 160, 30);
  ASSERT_EQ(icons.size(), 3u);
  EXPECT_EQ(icons[0], (Rect{300, 670, 460, 700}));
  EXPECT_EQ(icons[1], (Rect{460, 670, 620, 700}));
  EXPECT_EQ(icons[2].top, 640);
  for (const Rect& r : icons) {
    // The usual overlap test with strict comparisons: edges that only touch don't count, so an
    // icon may start at 300, where the panel ends.
    EXPECT_FALSE(r.left < panel.right && panel.left < r.right && r.top < panel.bottom && panel.top < r.bottom);
    EXPECT_LE(r.right, 700);
  }
}

}  // namespace
}  // namespace korva
