// The tariff as of a date on the desktop, offscreen: a date typed into the sheet list's As of box
// lists the sheets in effect on it, and the viewer's Compare opens a window with the redline,
// deleted words struck through in red and added words underlined in blue in the sheet's columns.
// Set KORVA_SCREENSHOTS to a directory to keep a picture of the redline window there.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTest>
#include <QTextBlock>
#include <QTextEdit>

#include "presentation/BrowserView.h"
#include "selection/Gethdrs.h"
#include "selection/GethdrsView.h"
#include "shell/MainView.h"
#include "store/AsOfStore.h"
#include "gui/DesktopTest.h"
#include "gui/GuiTest.h"

namespace korva {
namespace {

class AsOfViewTest : public test::DesktopTest {
 protected:
  void SetUp() override {
    DesktopTest::SetUp();
    ctx.fs.CreateDirs("C:\\DATA");
    test::WriteAsOfStore(ctx.Native("C:\\DATA"));
    Start({"FROM", "C:\\DATA", "UNZIP", "BROWSE", "ALL", "GO"});
    QTest::mouseClick(view->Splash(), Qt::LeftButton);
    QApplication::processEvents();
  }
  THdrForm& Form() { return *engine->HdrForm(); }
  std::vector<std::string> Listed() {
    std::vector<std::string> lines;
    for (int i = 0; i < Form().Count(); ++i) lines.push_back(Form().Items().Line(i));
    return lines;
  }
};

TEST_F(AsOfViewTest, TheAsOfBoxListsTheSheetsInEffectAndCompareShowsTheRedline) {
  QLineEdit* box = view->HdrFormView()->AsOfBox();
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(Listed().size(), test::AsOfVersions().size() - 1);
  box->setFocus();
  QTest::keyClicks(box, "6/1/1996");
  QTest::keyClick(box, Qt::Key_Return);
  QApplication::processEvents();
  EXPECT_EQ(Listed(), (std::vector<std::string>{"First Revised Sheet No. 5", "First Revised Sheet No. 6",
                                                "Second Revised Sheet No. 7", "Original Sheet No. 9"}));

  Form().SetItemIndex(0);
  Form().ShowThisSheet();
  QApplication::processEvents();
  TSheetDisplayView* viewer = view->SheetDisplayView();
  ASSERT_NE(viewer, nullptr);
  const size_t before = view->TextWindows().size();
  viewer->CompareButton()->click();
  QApplication::processEvents();
  ASSERT_EQ(view->TextWindows().size(), before + 1);
  QMdiSubWindow* sub = view->TextWindows().back();
  EXPECT_EQ(sub->windowTitle(), "Redline: First Revised Sheet No. 5 against Original Sheet No. 5");
  auto* text = qobject_cast<QTextEdit*>(sub->widget());
  ASSERT_NE(text, nullptr);
  test::Screenshot(sub, "redline");

  // The rate line: the old rate struck through in red at its column, the new one after it
  // underlined in blue, the kept words in plain black.
  const QTextBlock rate = text->document()->findBlockByNumber(3);
  EXPECT_EQ(rate.text(), "  Reservation      1.2300 1.4500 per Dth");
  struct Run {
    QString text;
    bool strikeOut, underline;
    QColor color;
  };
  std::vector<Run> runs;
  for (auto it = rate.begin(); !it.atEnd(); ++it) {
    const QTextFragment f = it.fragment();
    if (f.text().trimmed().isEmpty()) continue;
    const QTextCharFormat c = f.charFormat();
    runs.push_back({f.text(), c.fontStrikeOut(), c.fontUnderline(), c.foreground().color()});
  }
  ASSERT_EQ(runs.size(), 4u);
  EXPECT_EQ(runs[1].text, "1.2300");
  EXPECT_TRUE(runs[1].strikeOut);
  EXPECT_EQ(runs[1].color, QColor(Qt::red));
  EXPECT_EQ(runs[2].text, "1.4500");
  EXPECT_TRUE(runs[2].underline);
  EXPECT_EQ(runs[2].color, QColor(Qt::blue));
  EXPECT_FALSE(runs[3].strikeOut || runs[3].underline);
}

// A day before every version lists nothing, and the labels no longer show the facts of the sheet
// that was current before.
TEST_F(AsOfViewTest, ADayThatListsNothingLeavesNoFactsOfTheSheetBefore) {
  Form().SetItemIndex(0);
  view->HdrFormView()->grab();
  QApplication::processEvents();
  ASSERT_FALSE(Form().SheetStatusText().empty());
  QLineEdit* box = view->HdrFormView()->AsOfBox();
  box->setFocus();
  QTest::keyClicks(box, "1/1/1990");
  QTest::keyClick(box, Qt::Key_Return);
  view->HdrFormView()->grab();
  QApplication::processEvents();
  EXPECT_TRUE(Listed().empty());
  EXPECT_EQ(Form().SheetStatusText(), "");
  EXPECT_EQ(Form().TextIDTypeText(), "");
}

}  // namespace
}  // namespace korva
