// The verification-failures window on Qt: the failure lines shown as the volumes are checked,
// the counter, and the modal end of the run with its Save and OK buttons.
// Set KORVA_SCREENSHOTS to a directory to keep a picture of the window there.
#include <gtest/gtest.h>

#include <QAbstractItemModel>
#include <QApplication>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <memory>

#include "copy/Runs.h"
#include "copy/VerifierView.h"
#include "export/ExportStore.h"
#include "desk/SheetListPort.h"
#include "gui/GuiTest.h"

namespace korva::test {
namespace {

class VerifierViewTest : public ContextTest {
 protected:
  // Alpha: titles agree. Beta: sheets 5 and 7 disagree with their headers.
  void SetUp() override {
    EnsureApplication();
    store_.Volume("Alpha", "111").Sheet("1", {"Original Sheet No. 1"});
    auto& b = store_.Volume("Beta", "222");
    b.Sheet("5", {"Original Sheet No. 6"});
    b.Sheet("7", {"Original Sheet No. 7"}).revNo = 1;
    store_.Open(ctx);
    volumes_.LoadVolumes(store_.Store());
    volumes_.MarkAll();
  }
  RunWindows Windows() { return RunWindows{ctx.App(), volumes_, sheets_}; }
  VerifyRun::Factory MakeView() {
    return [](AppContext& app) -> std::unique_ptr<TverifyW> { return std::make_unique<TverifyWView>(app, nullptr); };
  }
  static QStringList Rows(QListView* list) {
    QStringList rows;
    for (int i = 0; i < list->model()->rowCount(); ++i) rows << list->model()->index(i, 0).data().toString();
    return rows;
  }

  ExportStore store_;
  TVolumeListBuffer volumes_;
  TSheetListBuffer sheets_;
  bool stop_ = false;
};

TEST_F(VerifierViewTest, ShowsTheFailuresDuringTheRunAndEndsModallyWithSaveAndOK) {
  std::unique_ptr<TverifyW> window;
  // What the window shows each time the run lets messages run, after a volume.
  struct Seen {
    bool visible, modal, buttons;
    int rows;
    QString counter, title;
  };
  std::vector<Seen> seen;
  ctx.prompter.SetPumpAction([&] {
    auto* view = static_cast<TverifyWView*>(window.get());
    if (!view) return;
    TverifyWDialog* d = view->Dialog();
    seen.push_back({d->isVisible(), d->isModal(), d->Buttons()->isVisible(), d->FlawList()->model()->rowCount(),
                    d->Counter()->text(), d->windowTitle()});
  });

  bool checkedModal = false;
  VerifyRun run(Windows(), window, MakeView());
  ASSERT_TRUE(run.Prepare());
  TverifyWDialog* dialog = static_cast<TverifyWView*>(window.get())->Dialog();
  ASSERT_NE(dialog, nullptr);
  EXPECT_TRUE(dialog->isVisible());  // shown as the run starts
  EXPECT_EQ(dialog->windowTitle(), "Verification failures");

  WhenModal(dialog, [&] {
    checkedModal = true;
    EXPECT_TRUE(dialog->Buttons()->isVisible());
    EXPECT_EQ(dialog->Counter()->text(), "4 Lines");
    EXPECT_EQ(Rows(dialog->FlawList()),
              (QStringList{QString::fromStdString(volumes_.Line(1)), "5       :0; Original Sheet No. 6",
                           "7       :1; Original Sheet No. 7", "*******"}));
    EXPECT_EQ(dialog->FlawList()->visualRect(dialog->FlawList()->model()->index(1, 0)).height(), 16);
    Screenshot(dialog, "verify-window");
    QTest::mouseClick(dialog->SaveButton(), Qt::LeftButton);
    QTest::mouseClick(dialog->OKButton(), Qt::LeftButton);
  });
  stop_ = false;
  {
    BusyCursor busy(ctx.prompter);
    RunMarkedVolumes(Windows(), run, stop_);
  }
  run.Finish();
  ctx.prompter.SetPumpAction(nullptr);

  ASSERT_TRUE(checkedModal);
  // During the run the window is in front, not modal, with its buttons hidden and the counter
  // at 0; the list grows with each volume that has failures.
  ASSERT_GE(seen.size(), 2u);
  for (const Seen& s : seen) {
    EXPECT_TRUE(s.visible);
    EXPECT_FALSE(s.modal);
    EXPECT_FALSE(s.buttons);
    EXPECT_EQ(s.counter, "0 Lines");
  }
  // The caption names the volume checked last; Alpha agrees, so its line went again.
  const QString alpha = QString::fromStdString(volumes_.Line(0));
  auto alphaDone = std::find_if(seen.begin(), seen.end(), [&](const Seen& s) { return s.title == alpha; });
  ASSERT_NE(alphaDone, seen.end());
  EXPECT_EQ(alphaDone->rows, 0);
  EXPECT_EQ(seen.back().rows, 4);
  EXPECT_EQ(seen.back().title, QString::fromStdString(volumes_.Line(1)));

  // OK closed the modal window; the window object stays for the rest of the program.
  EXPECT_FALSE(dialog->isVisible());
  EXPECT_FALSE(dialog->isModal());
  EXPECT_EQ(ReadFileBytes(ctx.temp / "work/Verify.Txt"),
            volumes_.Line(1) + "\r\n5       :0; Original Sheet No. 6\r\n7       :1; Original Sheet No. 7\r\n*******\r\n");
  ASSERT_EQ(ctx.prompter.Texts().size(), 1u);
  EXPECT_EQ(ctx.prompter.Texts()[0].rfind("Saved in: ", 0), 0u);
  EXPECT_EQ(ctx.prompter.Texts()[0].substr(ctx.prompter.Texts()[0].size() - 11), "\\Verify.Txt");

  // While the window exists a further Verify run starts nothing.
  VerifyRun again(Windows(), window, MakeView());
  EXPECT_FALSE(again.Prepare());
  window.reset();
}

TEST_F(VerifierViewTest, WindowCanGoBeforeOrAfterItsParent) {
  // The main window may go first (the application ends) or the engine half may.
  auto parent = std::make_unique<QWidget>();
  auto first = std::make_unique<TverifyWView>(ctx.App(), parent.get());
  parent.reset();
  EXPECT_EQ(first->Dialog(), nullptr);
  first->FlawList.push_back("a line");
  first->FormShow();  // nothing left to show it on
  first.reset();

  QWidget owner;
  auto second = std::make_unique<TverifyWView>(ctx.App(), &owner);
  QPointer<QDialog> dialog = second->Dialog();
  second.reset();
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(dialog.isNull());
}

}  // namespace
}  // namespace korva::test
