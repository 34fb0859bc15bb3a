// The expert toolbox's character table and the widths its font choice gives.
#include "presentation/Weird.h"

#include <gtest/gtest.h>

#include "platform/RecordingCanvas.h"

namespace korva {
namespace {

TEST(WeirdTest, TheCharacterTableHoldsEveryCodeOnce) {
  TToolboxDialog dialog;
  const auto& lines = dialog.FontBoxLines();
  ASSERT_EQ(lines.size(), 16u);
  EXPECT_EQ(lines[0].substr(0, 4), "0 : ");
  EXPECT_EQ(lines[0].size(), 4u + 16u);
  EXPECT_EQ(lines[0][4], '\0');
  EXPECT_EQ(lines[4], "4 : @ABCDEFGHIJKLMNO");
  EXPECT_EQ(lines[15].substr(0, 5), "15 : ");
  EXPECT_EQ(static_cast<unsigned char>(lines[15].back()), 0xFF);
}

TEST(WeirdTest, AFontChoiceSizesTheListAndTheDialog) {
  TToolboxDialog dialog;
  RecordingCanvas canvas;
  canvas.SetTextMetrics(9, 14);
  Font f;
  f.name = "Times New Roman";
  f.size = 14;
  dialog.SetBoxFont(canvas, f, 12);
  EXPECT_EQ(dialog.BoxFont, f);
  EXPECT_EQ(dialog.BoxWidth, 4 * 8 * 9);  // 4 times "MMMMMMMM"
  EXPECT_EQ(dialog.DialogWidth, 4 * 8 * 9 + 12);
  EXPECT_EQ(canvas.font, Font{});  // the measuring canvas keeps its own font
}

}  // namespace
}  // namespace korva
