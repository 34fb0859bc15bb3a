// The text searches on the desktop: the viewer's find list during the sheet-by-sheet search, and
// the "Find in store" window's hit list and its double click.
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QTreeWidget>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include "copy/Fromcode.h"
#include "gui/DesktopTest.h"
#include "presentation/Browser.h"
#include "presentation/BrowserView.h"
#include "search/Findstore.h"
#include "search/FindstoreView.h"
#include "selection/Gethdrs.h"
#include "selection/GethdrsView.h"
#include "shell/DesktopStore.h"

namespace korva::test {
namespace {

// Runs both text searches through the real desktop widgets. Open writes the fixture store and
// starts the program on it; a test then opens the sheet list or the store search window. The
// sheet-by-sheet search stops inside a wait of the scripted prompter, so its checks sit in an
// OnWait callback set before the search starts, and that callback also presses Stop or Exit to end
// the wait. The store search needs no script: its hits are read from the window after the click.
class SearchViewTest : public DesktopTest {
 protected:
  void Open() {
    // The folder must exist before the store is written into it, and the store must be complete
    // before Start names that folder.
    ctx.fs.CreateDirs("C:\\DATA");
    WriteDesktopStore(ctx.Native("C:\\DATA"), false);
    Start({"FROM", "C:\\DATA", "UNZIP"});
  }
};

TEST_F(SearchViewTest, TheFindListSelectsTheMatchingLines) {
  Open();
  engine->FromDisplay()->MarkAll();
  static_cast<TFromDisplay*>(engine->FromDisplay())->GoDoIt();
  QApplication::processEvents();
  ctx.prompter.OnWait([this] {
    // The viewer's widgets catch up with the engine only when events run, so this comes before any
    // look at the list.
    QApplication::processEvents();
    TSheetDisplayView* viewer = view->SheetDisplayView();
    ASSERT_NE(viewer, nullptr);
    QListWidget* box = viewer->FindBox();
    EXPECT_TRUE(box->isVisible());
    ASSERT_EQ(box->count(), 2);
    EXPECT_FALSE(box->item(0)->isSelected());
    // The phrase "rate sch" selects "Rate Schedules ..... 5", so case is ignored; the other line
    // does not match and stays unselected.
    EXPECT_TRUE(box->item(1)->isSelected());
    EXPECT_EQ(box->item(1)->text(), "Rate Schedules ..... 5");
    engine->SheetDisplay()->StopBtnClick();
  });
  engine->HdrForm()->SetItemIndex(0);
  engine->HdrForm()->FindDialogFind("rate sch", true);
  EXPECT_TRUE(ctx.prompter.ScriptDone());
  EXPECT_FALSE(view->SheetDisplayView()->FindBox()->isVisible());
}

// Find|"in Text": the find dialog's phrase and direction start the search from the current sheet.
TEST_F(SearchViewTest, TheFindDialogStartsTheSearch) {
  Open();
  engine->FromDisplay()->MarkAll();
  static_cast<TFromDisplay*>(engine->FromDisplay())->GoDoIt();
  QApplication::processEvents();
  THdrFormView* list = view->HdrFormView();
  QAction* inText = nullptr;
  for (QAction* a : list->findChildren<QAction*>())
    if (a->text() == "in Text") inText = a;
  ASSERT_NE(inText, nullptr);
  ASSERT_TRUE(inText->isEnabled());
  engine->HdrForm()->SetItemIndex(1);
  // Queued before the trigger below, because the modal dialog keeps trigger() from returning; the
  // timer fires in the dialog's own event loop.
  QTimer::singleShot(0, [] {
    QWidget* dialog = QApplication::activeModalWidget();
    ASSERT_NE(dialog, nullptr);
    dialog->findChild<QLineEdit*>()->setText("rate");
    // The direction is chosen before "Find Next", since that click starts the search with whatever
    // is set.
    for (QRadioButton* r : dialog->findChildren<QRadioButton*>())
      if (r->text() == "Up") r->setChecked(true);
    for (QPushButton* b : dialog->findChildren<QPushButton*>())
      if (b->text() == "Find Next") b->click();
  });
  std::vector<std::string> stops;
  ctx.prompter.OnWait([this, &stops] {
    stops.push_back(engine->SheetDisplay()->Caption());
    engine->SheetDisplay()->ExitBtnClick();
  });
  inText->trigger();
  EXPECT_TRUE(ctx.prompter.ScriptDone());
  // Up from the second sheet: "RATES" is no hit, the first sheet's "Rate Schedules" is.
  EXPECT_EQ(stops, (std::vector<std::string>{"Original Sheet No. 1"}));
}

TEST_F(SearchViewTest, FindInStoreListsHitsAndShowsTheSheetOfOne) {
  Open();
  engine->ShowStoreSearch();
  auto* window = view->findChild<TFindInStoreView*>();
  ASSERT_NE(window, nullptr);
  // The word index goes into the test's own folder, and its path has to be set before the first
  // search.
  engine->StoreSearch()->SetIndexPath(ctx.Native("C:\\") + "/view.words");
  window->PhraseBox()->setText("rate");
  QTest::mouseClick(window->FindButton(), Qt::LeftButton);
  QApplication::processEvents();
  QTreeWidget* hits = window->HitList();
  ASSERT_EQ(hits->topLevelItemCount(), 2);
  EXPECT_EQ(hits->topLevelItem(0)->text(1), "Original Sheet No. 1");
  EXPECT_EQ(hits->topLevelItem(1)->text(3), "RATE SCHEDULE FT");
  EXPECT_EQ(window->Status()->text(), "2 lines found");
  // The volume line's padding and a line's indent are not shown, so that neither is cut to
  // nothing; the tooltips keep them whole.
  for (int i = 0; i < hits->topLevelItemCount(); ++i) {
    QTreeWidgetItem* hit = hits->topLevelItem(i);
    const std::vector<std::string> whole = engine->StoreSearch()->HitColumns(i);
    EXPECT_FALSE(hit->text(0).contains("  ")) << hit->text(0).toStdString();
    EXPECT_EQ(hit->toolTip(0).toStdString(), whole[0]);
    EXPECT_EQ(hit->text(3), hit->text(3).trimmed());
  }
  // Shows that the engine's column really holds a run of spaces; without one, the loop's check on
  // the first hit would prove nothing.
  EXPECT_TRUE(QString::fromStdString(engine->StoreSearch()->HitColumns(0)[0]).contains("  "));

  // The signal is emitted directly, so no mouse position is needed. The second hit must open its
  // own sheet with the found line selected.
  emit hits->itemDoubleClicked(hits->topLevelItem(1), 0);
  QApplication::processEvents();
  QPlainTextEdit* text = view->SheetDisplayView()->TextBox();
  EXPECT_EQ(text->textCursor().selectedText(), "RATE SCHEDULE FT");
  EXPECT_EQ(engine->SheetDisplay()->Caption(), "Original Sheet No. 3");
}

}  // namespace
}  // namespace korva::test
