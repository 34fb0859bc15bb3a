// The sheet list window offscreen: "Print Form Image" prints the window's picture only in guru
// mode, and the labels of the browse buttons cover no button at the default and smallest sizes.
// Set KORVA_SCREENSHOTS to a directory to keep a picture of the window at each size there.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QListView>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTest>

#include <cstdlib>

#include "gui/FormPrint.h"
#include "selection/GethdrsView.h"
#include "desk/AppContext.h"
#include "shell/DesktopStore.h"
#include "shell/MainView.h"
#include "support/TestSupport.h"
#include "gui/DesktopTest.h"
#include "gui/GuiTest.h"

namespace korva {
namespace {

using test::EnsureApplication;
using test::Screenshot;


class SheetListFormTest : public test::DesktopTest {
 protected:
  void SetUp() override {
    DesktopTest::SetUp();
    ctx.fs.CreateDirs("C:\\DATA");
    test::WriteDesktopStore(ctx.Native("C:\\DATA"));
    Start({"FROM", "C:\\DATA", "UNZIP", "BROWSE", "ALL", "GO"});
    QTest::mouseClick(view->Splash(), Qt::LeftButton);
    QApplication::processEvents();
  }
  THdrFormView& Sheets() { return *view->HdrFormView(); }

};

TEST_F(SheetListFormTest, PrintFormImagePrintsTheWindowsPictureOnlyInGuruMode) {
  THdrFormView& sheets = Sheets();
  TFormPrinter printer(ctx.prompter);
  const std::string pdf = ctx.temp / "sheets.pdf";
  printer.SetOutputFile(pdf);
  sheets.SetFormPrinter(&printer);
  QAction* item = sheets.PrintFormImageAction();
  ASSERT_NE(item, nullptr);
  EXPECT_EQ(item->text(), "Print Form Image");

  EXPECT_FALSE(item->isEnabled());
  sheets.PrintFormImageClick();  // as a stale menu would
  EXPECT_FALSE(test::NativeExists(pdf));

  ctx.App().shell.GuruMode = true;
  engine->HdrForm()->FormActivate();
  QApplication::processEvents();
  ASSERT_TRUE(item->isEnabled());
  item->trigger();
  ASSERT_TRUE(test::NativeExists(pdf));
  const std::string bytes = test::ReadFileBytes(pdf);
  EXPECT_TRUE(bytes.starts_with("%PDF"));
  EXPECT_NE(bytes.find("/Subtype /Image"), std::string::npos);
  EXPECT_TRUE(ctx.prompter.Texts().empty());

  ctx.App().shell.GuruMode = false;
  engine->HdrForm()->FormActivate();
  QApplication::processEvents();
  EXPECT_FALSE(item->isEnabled());
}

// Every label of the browse buttons against every button there, shown or hidden, and each inside
// the group; the group above the list.
void ExpectNoOverlap(THdrFormView& sheets, const char* where) {
  QGroupBox* group = nullptr;
  for (QGroupBox* g : sheets.findChildren<QGroupBox*>())
    for (QPushButton* b : g->findChildren<QPushButton*>())
      if (b->text() == "Info") group = g;
  ASSERT_NE(group, nullptr);
  const QList<QLabel*> labels = group->findChildren<QLabel*>();
  const QList<QPushButton*> buttons = group->findChildren<QPushButton*>();
  ASSERT_EQ(labels.size(), 2);
  ASSERT_EQ(buttons.size(), 5);
  for (QLabel* label : labels) {
    EXPECT_TRUE(group->rect().contains(label->geometry())) << where << ": " << label->toolTip().toStdString();
    for (QPushButton* button : buttons)
      EXPECT_FALSE(label->geometry().intersects(button->geometry()))
          << where << ": " << label->toolTip().toStdString() << " covers " << button->text().toStdString();
  }
  for (QPushButton* button : buttons)
    EXPECT_TRUE(group->rect().contains(button->geometry())) << where << ": " << button->text().toStdString();
  // The longest sheet type name and status name are shown whole.
  for (QLabel* label : labels) {
    const bool type = label->toolTip() == "sheet type, from TextID field";
    const QString longest = type ? "Form of Service Agreement" : "Superseded";
    EXPECT_GE(label->width(), label->fontMetrics().horizontalAdvance(longest)) << where;
  }
  EXPECT_GE(sheets.List()->geometry().top(), group->geometry().bottom()) << where;
}

TEST_F(SheetListFormTest, TheBrowseLabelsCoverNoButtonAtTheDefaultAndSmallestSizes) {
  THdrFormView& sheets = Sheets();
  auto* frame = qobject_cast<QMdiSubWindow*>(sheets.parentWidget());
  ASSERT_NE(frame, nullptr);
  engine->HdrForm()->SetItemIndex(1);
  engine->HdrForm()->SheetListClick();
  engine->HdrForm()->multiBtnClick();  // the Annotate button shows too
  QApplication::processEvents();
  ASSERT_FALSE(engine->HdrForm()->TextIDTypeText().empty());
  ExpectNoOverlap(sheets, "default size");
  Screenshot(sheets, "sheetlist-default");

  frame->resize(10, 10);
  QApplication::processEvents();
  EXPECT_EQ(sheets.size(), QSize(THdrFormView::kMinimumWidth, THdrFormView::kMinimumHeight));
  ExpectNoOverlap(sheets, "smallest size");
  Screenshot(sheets, "sheetlist-smallest");
}

}  // namespace
}  // namespace korva
