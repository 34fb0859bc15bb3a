// The false-duplicates window on Qt: the report's lines in a read-only memo, shown modally;
// "Copy" puts the selection (or all) on the clipboard; OK saves through the save dialog and
// closes, Cancel closes, a file that cannot be written keeps the window open.
// Set KORVA_SCREENSHOTS to a directory to keep a picture of the window there.
#include <gtest/gtest.h>

#include <QApplication>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTimer>

#include <cstdlib>
#include <functional>

#include "copy/EdoppelsView.h"
#include "support/TestSupport.h"
#include "gui/GuiTest.h"

namespace korva::test {
namespace {

class EdoppelsViewTest : public ContextTest {
 protected:
  void SetUp() override {
    EnsureApplication();
    report_ = std::make_unique<TCopyErrors>(ctx.App());
    report_->BeginVolume("Alpha Pipeline Co   Original Vol 1: 2 Sheets, 1 - 2");
    report_->NoteDocket("RP96-1-000");
    report_->NoteSheet("Sheet No. 5");
    report_->NoteUsedIn("RP95-7-000");
  }
  // The report as the memo should hold it after ShowReport, lines ended by CR LF.
  static std::string ReportText() {
    return std::string(TCopyErrors::kTitle) + "\r\n\r\nAlpha Pipeline Co   Original Vol 1:\r\n  in Docket: RP96-1-000\r\n" +
           "      sheet:  Sheet No. 5\r\n" + std::string(30, ' ') + "already used in : RP95-7-000\r\n";
  }

  std::unique_ptr<TCopyErrors> report_;
};

TEST_F(EdoppelsViewTest, ShowsTheReportModallyCopiesAndSavesOnOK) {
  TCopyErrorsView view(*report_);
  bool shown = false;
  WhenModal(&view, [&] {
    shown = true;
    QPlainTextEdit* memo = view.DupErrors();
    EXPECT_TRUE(memo->isReadOnly());
    EXPECT_EQ(view.windowTitle(), "CopyErrors");
    EXPECT_EQ(view.CopyButton()->toolTip(), "Copy to Clipboard");
    EXPECT_EQ(memo->toPlainText().toStdString() + "\n", [] {
      std::string t = ReportText();
      for (size_t p; (p = t.find("\r\n")) != std::string::npos;) t.replace(p, 2, "\n");
      return t;
    }());
    // The buttons stand side by side at the top left, the memo below them to the edges.
    EXPECT_LT(view.OKButton()->x(), view.CancelButton()->x());
    EXPECT_LT(view.CancelButton()->x(), view.CopyButton()->x());
    EXPECT_GE(memo->y(), view.OKButton()->geometry().bottom());
    EXPECT_EQ(memo->geometry().right() + 1, view.width());
    EXPECT_EQ(memo->geometry().bottom() + 1, view.height());

    // Nothing selected: all of it goes to the clipboard. Then a selection of two lines.
    QTest::mouseClick(view.CopyButton(), Qt::LeftButton);
    QTextCursor cursor(memo->document()->findBlockByNumber(3));
    cursor.movePosition(QTextCursor::Down, QTextCursor::KeepAnchor);
    cursor.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
    memo->setTextCursor(cursor);
    QTest::mouseClick(view.CopyButton(), Qt::LeftButton);

    const char* dir = std::getenv("KORVA_SCREENSHOTS");
    if (dir) view.grab().save(QString("%1/copyerrors.png").arg(dir));
    ctx.prompter.ExpectFile(std::string("C:\\DupLogs.txt"));
    QTest::mouseClick(view.OKButton(), Qt::LeftButton);
  });
  report_->ShowReport();  // returns when the window has closed

  ASSERT_TRUE(shown);
  EXPECT_FALSE(view.isVisible());
  EXPECT_EQ(ctx.prompter.ClipboardTexts(),
            (std::vector<std::string>{ReportText(), "  in Docket: RP96-1-000\r\n      sheet:  Sheet No. 5"}));
  ASSERT_EQ(ctx.prompter.FileRequests().size(), 1u);
  EXPECT_EQ(ctx.prompter.FileRequests()[0].fileName, "DupLogs.txt");
  EXPECT_EQ(ctx.Read("C:\\DupLogs.txt"), ReportText());
}

TEST_F(EdoppelsViewTest, CancelClosesAndAnUnwritableFileKeepsTheWindowOpen) {
  TCopyErrorsView view(*report_);
  bool stayed = false;
  WhenModal(&view, [&] {
    // Drive Q is not mapped: the file cannot be written, said, and the window stays.
    ctx.prompter.ExpectFile(std::string("Q:\\DupLogs.txt"));
    ctx.prompter.Expect(MessageKind::Error, "Can't open Q:\\DupLogs.txt", Buttons::OK, Answer::OK);
    QTest::mouseClick(view.OKButton(), Qt::LeftButton);
    stayed = QApplication::activeModalWidget() == &view;
    QTest::mouseClick(view.CancelButton(), Qt::LeftButton);
  });
  report_->ShowReport();
  EXPECT_TRUE(stayed);
  EXPECT_FALSE(view.isVisible());
  EXPECT_EQ(ctx.prompter.FileRequests().size(), 1u);

  // The view gone, the report has its default host again and shows nothing.
  {
    TCopyErrorsView other(*report_);
  }
  report_->ShowReport();
}

}  // namespace
}  // namespace korva::test
