// The report windows of the Verify and Scan Updates runs as the desktop makes them: the shell's
// host makes the windows (the plain text window is left for a host that makes none), the
// scanner's "Go" is the volume window's Go and its "Quit" lets the next run make a new window.
#include <gtest/gtest.h>

#include <QAbstractItemModel>
#include <QApplication>
#include <QListView>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTest>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "copy/Fromcode.h"
#include "copy/Verifier.h"
#include "selection/Whenunit.h"
#include "selection/WhenunitView.h"
#include "desk/AppContext.h"
#include "shell/DesktopStore.h"
#include "shell/Main.h"
#include "shell/MainView.h"
#include "support/TestSupport.h"
#include "gui/GuiTest.h"

namespace korva {
namespace {

using test::EnsureApplication;


// A host that makes report windows of its own and records every plain text window.
struct ReportHost : TMainWindowHost {
  int verifyWindows = 0;
  int scanners = 0;
  std::vector<std::string> textWindows;
  std::unique_ptr<TverifyW> MakeVerifyWindow(AppContext& ctx) override {
    ++verifyWindows;
    return std::make_unique<TverifyW>(ctx);
  }
  std::unique_ptr<TTimeScanner> MakeTimeScanner(AppContext& ctx, TDatePickerPort& picker) override {
    ++scanners;
    return std::make_unique<TTimeScanner>(ctx, picker);
  }
  void ShowTextWindow(const std::string& caption, const std::vector<std::string>&) override {
    textWindows.push_back(caption);
  }
};

class ReportWindowsTest : public test::ContextTest {
 protected:
  TFromDisplay& Open() {
    ctx.fs.CreateDirs("C:\\DATA");
    test::WriteDesktopStore(ctx.Native("C:\\DATA"));
    main = std::make_unique<TMainWindow>(ctx.App(), ProgramFile{});
    main->SetHost(&host);
    main->Start({"FROM", "C:\\DATA", "UNZIP"});
    return *main->FromDisplay();
  }
  ReportHost host;
  std::unique_ptr<TMainWindow> main;
};

TEST_F(ReportWindowsTest, VerifyRunsUseTheHostsWindowOnce) {
  TFromDisplay& w = Open();
  main->EnterMode(kModeVerify);
  w.MarkAll();
  w.SetItemIndex(0);
  w.GoDoIt();
  EXPECT_EQ(host.verifyWindows, 1);
  EXPECT_TRUE(host.textWindows.empty());
  ASSERT_NE(w.Verifier(), nullptr);
  EXPECT_EQ(w.Verifier()->Counter, "0 Lines");
  w.MarkAll();
  w.GoDoIt();  // the window exists: no second run
  EXPECT_EQ(host.verifyWindows, 1);
}

TEST_F(ReportWindowsTest, ScannersGoRunsAgainAndQuitLetsTheNextRunMakeANewOne) {
  TFromDisplay& w = Open();
  main->EnterMode(kModeScanUpdates);
  w.GoDoIt();
  ASSERT_NE(w.Scanner(), nullptr);
  EXPECT_EQ(host.scanners, 1);
  EXPECT_TRUE(host.textWindows.empty());  // the scanner has a window of its own
  EXPECT_EQ(w.Scanner()->ShowList.size(), 2u);

  w.Scanner()->GoBtnClick();  // the volume window's Go: the lines of a second scan are added
  EXPECT_EQ(w.Scanner()->ShowList.size(), 4u);
  EXPECT_EQ(host.scanners, 1);

  w.Scanner()->CloseBtnClick();
  EXPECT_EQ(w.Scanner(), nullptr);
  w.GoDoIt();
  EXPECT_EQ(host.scanners, 2);
  ASSERT_NE(w.Scanner(), nullptr);
  EXPECT_EQ(w.Scanner()->ShowList.size(), 2u);
}

TEST_F(ReportWindowsTest, DesktopShowsTheScannerAsAMaximisedChildInsteadOfAPlainTextWindow) {
  EnsureApplication();
  ctx.fs.CreateDirs("C:\\DATA");
  test::WriteDesktopStore(ctx.Native("C:\\DATA"));
  TMainWindow engine(ctx.App(), ProgramFile{"C:\\KORVA\\WINKORVA.EXE", EncodeDate(1998, 3, 12)});
  TMainWindowView view(engine);
  view.resize(1200, 800);
  view.show();
  view.Start({"FROM", "C:\\DATA", "UNZIP", "WHEN", "GO"});
  engine.LeaveSplash();
  QApplication::processEvents();

  EXPECT_TRUE(view.TextWindows().empty());
  TTimeScanner* scanner = engine.FromDisplay()->Scanner();
  ASSERT_NE(scanner, nullptr);
  auto* form = static_cast<TTimeScannerView*>(scanner)->Form();
  ASSERT_NE(form, nullptr);
  auto* sub = qobject_cast<QMdiSubWindow*>(form->parentWidget());
  ASSERT_NE(sub, nullptr);
  EXPECT_EQ(sub->mdiArea(), view.Mdi());
  EXPECT_TRUE(sub->isMaximized());
  EXPECT_EQ(form->ShowList()->model()->rowCount(), 2);
  if (const char* dir = std::getenv("KORVA_SCREENSHOTS")) view.grab().save(QString("%1/desktop-scan.png").arg(dir));

  QTest::mouseClick(form->CloseBtn(), Qt::LeftButton);  // "Quit"
  EXPECT_EQ(engine.FromDisplay()->Scanner(), nullptr);
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_FALSE(view.Mdi()->subWindowList().contains(sub));
}

}  // namespace
}  // namespace korva
