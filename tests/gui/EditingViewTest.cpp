// The editing windows on Qt: the header edit form shows the engine's flags and passes the user's
// typing on as edits, the notes window's Copy, and the docket question kept for one import.
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include "editing/AnnoteView.h"
#include "editing/EditstufView.h"
#include "editing/EditsupeView.h"
#include <QItemSelectionModel>
#include <QListView>
#include "editing/Type0dlgView.h"
#include "export/ExportStore.h"
#include "gui/DesktopTest.h"
#include "gui/GuiTest.h"
#include "selection/GethdrsView.h"
#include "shell/DesktopStore.h"
#include "store/StoreCheck.h"
#include <QMenuBar>
#include "store/Fields.h"
#include "store/Headers.h"

namespace korva::test {
namespace {

// Runs act on the active modal window once there is one; rejects it after about three seconds.
void WhenAnyModal(std::function<void(QWidget&)> act, int triesLeft = 300) {
  // Call this before the code that opens the window: exec blocks its caller, and the timer fires
  // inside the window's own event loop. A try comes every 10 ms, so 300 retries make about 3
  // seconds. The lambda is mutable so that act can be moved on to the next try.
  QTimer::singleShot(10, [act = std::move(act), triesLeft]() mutable {
    if (QWidget* w = QApplication::activeModalWidget()) {
      // act has to close the window itself, or the exec that is waiting on it does not return.
      act(*w);
    } else if (triesLeft > 0) {
      WhenAnyModal(std::move(act), triesLeft - 1);
    } else {
      // Records a failure without stopping the test or touching a window.
      ADD_FAILURE() << "no modal window came up";
    }
  });
}

// Base for tests that build an editing window directly, without the main window; it makes sure the
// QApplication exists before a widget is created.
class EditingViewTest : public ContextTest {
 protected:
  void SetUp() override { EnsureApplication(); }
};

TEST_F(EditingViewTest, EditFormShowsFlagsAndTakesTheUsersTyping) {
  ExportStore store;
  ExportVolume& v = store.Volume("Alpha Pipeline Co", "000111");
  // Both sheets point to this one docket but differ in status, so the status flag shows "Not
  // consistent" while the docket flag stays hidden.
  v.dockets.push_back(DocketSpec{});
  v.Sheet("1", {"Original Sheet No. 1"}).docket = 0;
  ExportSheet& s = v.Sheet("2", {"Original Sheet No. 2"});
  s.docket = 0;
  s.status = 4;
  TFileCluster& cluster = store.Open(ctx);
  cluster.SetCurrentIndex(0);
  THdrList list(cluster.VolumeList().Object(0), EverySheet());
  const int32_t end = list.Load();
  TEditForm form(ctx.App());
  form.SetStore(&cluster);
  // The form gets the end position that loading the list returned, together with the sheets of
  // that same load.
  form.SetEndPosition(end);
  for (const auto& sheet : list.Sheets()) form.AddSheet(sheet);

  TEditFormView view(form);
  // isVisible is false for a child of a window that is not shown, so the flags can be checked only
  // after this.
  view.show();
  QApplication::processEvents();
  EXPECT_EQ(view.windowTitle(), QString(TEditForm::kCaption));
  EXPECT_TRUE(view.Flag(EditFlag::statflag)->isVisible());
  EXPECT_EQ(view.Flag(EditFlag::statflag)->currentText(), "Not consistent");
  EXPECT_FALSE(view.Flag(EditFlag::DocketFlag)->isVisible());
  EXPECT_EQ(view.findChild<QLabel*>("SheetCount")->text(), "2 Sheets");
  EXPECT_FALSE(form.ChangeFlag());  // filling the boxes is no edit
  QTest::keyClicks(view.Box(EditBox::Docket), "X");
  EXPECT_TRUE(form.ChangeFlag());
  // The typed X lands behind the docket that the form had filled in, where the number is padded to
  // three places: 12 becomes " 12".
  EXPECT_EQ(form.Text(EditBox::Docket), "RP95- 12-000X");
  Screenshot(view, "edit-form");
  view.close();
}

TEST_F(EditingViewTest, SupersederMarksTheChosenLinesSuperseded) {
  ExportStore store;
  ExportVolume& v = store.Volume("Alpha Pipeline Co", "000111");
  DocketSpec newer;
  // Sheets 10 and 11 stay on docket 0; this second one is the docket that supersedes, passed to
  // Open below in its padded form, "RP98-  1-000".
  newer.docket = "RP98-1-000";
  v.dockets = {DocketSpec{}, newer};
  v.Sheet("10", {"Original Sheet No. 10"}).docket = 0;
  v.Sheet("11", {"Original Sheet No. 11"}).docket = 0;
  TFileCluster& cluster = store.Open(ctx);
  cluster.SetCurrentIndex(0);
  THdrMatch match(cluster.VolumeList().Object(0));
  match.SetMatchNames({SheetNoKey("10"), SheetNoKey("11")});
  ASSERT_GE(match.Load(), 0);
  std::vector<SheetPtr> edit;
  TSheetSuperseder editor(ctx.App());
  editor.Open(match, edit, "RP98-  1-000");
  TSheetSupersederView view(editor);
  view.show();
  QApplication::processEvents();
  EXPECT_EQ(view.findChild<QLabel*>("counter")->text(), "2 sheets");
  EXPECT_EQ(view.findChild<QLabel*>("StatusField")->text(), "Effective");
  EXPECT_FALSE(editor.Selected(0));  // current, not chosen
  QListView* list = view.Dependents();
  // Selecting through the list's selection model is what tells the editor which line is chosen.
  // Row 1 is sheet 11, so sheet 10 remains after the button is pressed.
  list->selectionModel()->select(list->model()->index(1, 0), QItemSelectionModel::Select);
  Screenshot(view, "superseder");
  QTest::mouseClick(view.SupeBtn(), Qt::LeftButton);
  EXPECT_EQ(editor.Count(), 1);
  EXPECT_EQ(list->model()->rowCount(), 1);
  EXPECT_EQ(view.findChild<QLabel*>("counter")->text(), "1 sheets");
  EXPECT_EQ(editor.Line(0), "Original Sheet No. 10");
  // The header file is closed before a second cluster opens the same store, so the statuses below
  // come from what was written and not from the editor's memory.
  cluster.CloseHdr();
  TFileCluster reread(ctx.App(), false);
  ASSERT_TRUE(reread.Open(store.PrimePath(), false));
  reread.SetCurrentIndex(0);
  THdrList all(reread.VolumeList().Object(0), EverySheet());
  ASSERT_GE(all.Load(), 0);
  // Sheet 10 was not chosen and keeps status 3; sheet 11 was superseded and has 0.
  EXPECT_EQ(all.Sheets()[0]->Body.Status(), 3);
  EXPECT_EQ(all.Sheets()[1]->Body.Status(), 0);
  view.close();
}

TEST_F(EditingViewTest, NotesCopyPutsTheMemoOnTheClipboardAndCloses) {
  TNoteDialog notes(ctx.App(), "");
  notes.SetLines({"====", "Alpha"});
  TNoteDialogView view(notes);
  // Queued before exec, which blocks until the click on Copy closes the dialog.
  WhenAnyModal([&](QWidget&) {
    view.NotePad()->appendPlainText("a comment");
    QTest::mouseClick(view.ClipBtn(), Qt::LeftButton);
  });
  EXPECT_EQ(view.exec(), QDialog::Accepted);
  ASSERT_EQ(ctx.prompter.ClipboardTexts().size(), 1u);
  // Each line, the last included, ends in a carriage return and line feed, and the comment typed
  // in the dialog is copied with the rest.
  EXPECT_EQ(ctx.prompter.ClipboardTexts()[0], "====\r\nAlpha\r\na comment\r\n");
  EXPECT_TRUE(ctx.prompter.FileRequests().empty());
}

TEST_F(EditingViewTest, DocketQuestionKeepsItsEntriesForOneImport) {
  TType0DialogView question;
  std::vector<QString> seen;
  auto answer = [&](const char* typed) {
    // typed is captured by value because answer has returned by the time the timer runs; seen is a
    // local of the test and can be captured by reference.
    WhenAnyModal([&, typed](QWidget& d) {
      auto* docket = d.findChild<QLineEdit*>("DocketField");
      seen.push_back(docket->text());
      // With nothing to type, the field keeps what the dialog put there and OK confirms it.
      if (*typed) QTest::keyClicks(docket, typed);
      QTest::mouseClick(d.findChild<QPushButton*>("OKBtn"), Qt::LeftButton);
    });
  };
  question.BeginImport();
  answer("RP98-5-000");
  ASSERT_TRUE(question.AskDocket("Alpha Pipeline Co"));
  answer("");
  const auto second = question.AskDocket("Beta Gas Co");
  ASSERT_TRUE(second);
  EXPECT_EQ(second->docket, "RP98-5-000");
  question.EndImport();
  question.BeginImport();
  answer("");
  question.AskDocket("Gamma Gas Co");
  question.EndImport();
  // seen holds the field's text before typing: the second question of an import offers the first
  // one's docket, and a new import starts without it.
  EXPECT_EQ(seen, (std::vector<QString>{"", "RP98-5-000", ""}));
}

// The sheet list's Edit|Status on the desktop: the question, the form, OK, and the sheets written.
class SheetListEditTest : public DesktopTest {};

TEST_F(SheetListEditTest, EditStatusWritesEveryMarkedSheet) {
  ctx.fs.CreateDirs("C:\\DATA");
  WriteDesktopStore(ctx.Native("C:\\DATA"));
  Start({"FROM", "C:\\DATA", "UNZIP", "BROWSE", "ALL", "GO"});
  QTest::mouseClick(view->Splash(), Qt::LeftButton);
  QApplication::processEvents();
  ctx.App().shell.GuruMode = true;
  // Activating the form after GuruMode is set lets it take up the new mode. The Status action must
  // be enabled, since triggering a disabled action does nothing.
  engine->HdrForm()->FormActivate();
  QApplication::processEvents();
  THdrFormView& sheets = *view->HdrFormView();
  QAction* status = nullptr;
  for (QAction* a : sheets.findChildren<QAction*>())
    if (a->text() == "Status") status = a;
  ASSERT_NE(status, nullptr);
  ASSERT_TRUE(status->isEnabled());

  // Both the answer to the question and the handler for the form are set up before the trigger,
  // which runs the whole edit.
  ctx.prompter.Expect(THdrForm::kProcessAll, Answer::Yes);
  bool shown = false;
  WhenAnyModal([&](QWidget& w) {
    auto* form = qobject_cast<TEditFormView*>(&w);
    ASSERT_NE(form, nullptr);
    shown = true;
    QComboBox* flag = form->Flag(EditFlag::statflag);
    EXPECT_TRUE(flag->isVisible());  // the sheets' statuses differ
    flag->setCurrentIndex(2);
    // setCurrentIndex does not emit activated, which Qt keeps for a choice by the user, so the
    // signal is emitted by hand here and for the status box.
    emit flag->activated(2);
    form->StatusBox()->setCurrentIndex(6);
    emit form->StatusBox()->activated(6);
    Screenshot(form, "edit-status");
    QTest::mouseClick(form->OKBtn(), Qt::LeftButton);
  });
  status->trigger();
  QApplication::processEvents();
  // Shows that the handler got past its cast; its ASSERT would leave only the lambda.
  EXPECT_TRUE(shown);
  for (int i = 0; i < engine->HdrForm()->Count(); ++i)
    EXPECT_EQ(engine->HdrForm()->Items().Sheet(i)->Body.Status(), 6) << i;
  // A second cluster reads the store from its files, and each fault the check finds becomes a
  // failure with its own line.
  TFileCluster reread(ctx.App(), false);
  ASSERT_TRUE(reread.Open("C:\\DATA\\PRIME", false));
  for (const auto& f : CheckStore(reread).faults) ADD_FAILURE() << FaultLine(f);
}

}  // namespace
}  // namespace korva::test
