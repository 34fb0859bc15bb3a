// The desktop application in a test: the main window's engine and view on the test's context,
// started with command parameters as the program starts with its command line.
#pragma once

#include <QApplication>

#include <memory>
#include <string>
#include <vector>

#include "gui/GuiTest.h"
#include "platform/Dates.h"
#include "shell/Main.h"
#include "shell/MainView.h"
#include "support/TestSupport.h"

namespace korva::test {

class DesktopTest : public ContextTest {
 protected:
  void SetUp() override {
    ContextTest::SetUp();
    EnsureApplication();
  }
  void TearDown() override {
    view.reset();
    engine.reset();
    ContextTest::TearDown();
  }
  // A new main window (the program file C:\KORVA\WINKORVA.EXE of 12 March 1998), shown at
  // 1200 x 800 and started with params; the window of an earlier start goes first.
  TMainWindowView& Start(const std::vector<std::string>& params) {
    view.reset();  // the old view refers to the old engine
    engine = std::make_unique<TMainWindow>(ctx.App(), ProgramFile{"C:\\KORVA\\WINKORVA.EXE", EncodeDate(1998, 3, 12)});
    view = std::make_unique<TMainWindowView>(*engine);
    view->resize(1200, 800);
    view->show();
    view->Start(params);
    QApplication::processEvents();
    return *view;
  }

  std::unique_ptr<TMainWindow> engine;
  std::unique_ptr<TMainWindowView> view;
};

}  // namespace korva::test
