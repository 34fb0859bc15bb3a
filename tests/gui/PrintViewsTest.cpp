// The viewer's Info and Image on the desktop offscreen: the header info window follows the sheet
// list and goes with Exit; the print image window paints the page the sheet printer draws.
// Set KORVA_SCREENSHOTS to a directory to keep a picture of each window there.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QListView>
#include <QMdiArea>
#include <QPushButton>
#include <QTest>

#include "gui/DesktopTest.h"
#include "gui/GuiTest.h"
#include "presentation/BrowserView.h"
#include "presentation/HeadinfoView.h"
#include "presentation/WyzzyView.h"
#include "selection/GethdrsView.h"
#include "shell/DesktopStore.h"
#include "shell/MainView.h"

namespace korva {
namespace {

using test::Screenshot;

class PrintViewsTest : public test::DesktopTest {
 protected:
  void SetUp() override {
    DesktopTest::SetUp();
    ctx.fs.CreateDirs("C:\\DATA");
    test::WriteDesktopStore(ctx.Native("C:\\DATA"));
    TMainWindowView& w = Start({"FROM", "C:\\DATA", "UNZIP", "BROWSE", "ALL", "GO"});
    QTest::mouseClick(w.Splash(), Qt::LeftButton);
    QApplication::processEvents();
    engine->HdrForm()->SetItemIndex(0);
    engine->HdrForm()->ShowThisSheet();
    QApplication::processEvents();
  }
};

TEST_F(PrintViewsTest, InfoWindowFollowsTheListAndGoesWithExit) {
  TSheetDisplayView* viewer = view->SheetDisplayView();
  ASSERT_NE(viewer, nullptr);
  ASSERT_TRUE(viewer->InfoButton()->isEnabled());
  QTest::mouseClick(viewer->InfoButton(), Qt::LeftButton);
  QApplication::processEvents();
  THdrInfoView* info = view->HdrInfoView();
  ASSERT_NE(info, nullptr);
  EXPECT_TRUE(info->isVisible());
  EXPECT_EQ(info->Field("Status")->text(), "Effective");
  EXPECT_EQ(info->Field("Issuer")->text(), "Jane Doe, Vice President");
  EXPECT_FALSE(info->Panel("OrderPanel")->isVisible());
  Screenshot(info, "headerinfo");

  QTest::mouseClick(info->findChild<QPushButton*>("DownBtn"), Qt::LeftButton);
  QApplication::processEvents();
  EXPECT_EQ(info->Field("Status")->text(), "Pending");

  QPushButton* exitBtn = info->findChild<QPushButton*>("ExitBtn");
  QTest::mouseClick(exitBtn, Qt::LeftButton);
  QApplication::processEvents();
  EXPECT_EQ(view->HdrInfoView(), nullptr);
  EXPECT_EQ(engine->HdrInfo(), nullptr);
}

TEST_F(PrintViewsTest, PrintImagePaintsThePageOfTheCurrentSheet) {
  TSheetDisplayView* viewer = view->SheetDisplayView();
  ASSERT_NE(viewer, nullptr);
  QTest::mouseClick(viewer->ImageButton(), Qt::LeftButton);
  QApplication::processEvents();
  const auto images = view->findChildren<TPrintImageView*>();
  ASSERT_EQ(images.size(), 1);
  TPrintImageView* image = images.front();
  const QImage page = image->WizzyBox()->grab().toImage();
  QApplication::processEvents();
  EXPECT_EQ(page.width(), 8 * image->logicalDpiX());
  EXPECT_EQ(image->findChild<QLabel*>("LPitch")->text(), "Requested pitch= 10 c.p.i.");
  EXPECT_TRUE(image->findChild<QLabel*>("FontPix")->text().startsWith("Font size: "));
  EXPECT_EQ(image->windowTitle(), "Alpha Pipeline Company: ZELD Gas Tariff");
  // Something dark was drawn: the frame and the texts.
  int dark = 0;
  for (int y = 0; y < page.height(); y += 2)
    for (int x = 0; x < page.width(); x += 2)
      if (qGray(page.pixel(x, y)) < 128) ++dark;
  EXPECT_GT(dark, 100);
  Screenshot(image->WizzyBox(), "printimage");

  // Next shows the next sheet's page.
  image->Image().DownBtnClick();
  QApplication::processEvents();
  EXPECT_EQ(image->Image().Sheet(), engine->HdrForm()->Items().Sheet(1));
}

}  // namespace
}  // namespace korva
