// The tariff as of a date on the desktop, offscreen: a date typed into the sheet list's As of box
// lists the sheets in effect on it, and the viewer's Compare opens a window with the redline,
// deleted words struck through in red and added words underlined in blue in the sheet's columns;
// that window and the history window print through the print dialog.
// Set KORVA_SCREENSHOTS to a directory to keep a picture of the redline window there.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

#include <QAction>
#include <QApplication>
#include <QPrintDialog>
#include <QTimer>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTest>
#include <QTextBlock>
#include <QTextEdit>

#include "gui/QtPrinter.h"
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
  EXPECT_EQ(text->textCursor().position(), 0) << "the window opens on the sheet's first lines";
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

// Accepts the next print dialog that becomes the active modal window.
void AcceptPrintDialog(int triesLeft = 300) {
  QTimer::singleShot(10, [triesLeft] {
    if (auto* dialog = qobject_cast<QPrintDialog*>(QApplication::activeModalWidget()))
      dialog->accept();
    else if (triesLeft > 0)
      AcceptPrintDialog(triesLeft - 1);
    else
      ADD_FAILURE() << "no print dialog";
  });
}

std::string Output(const std::string& command) {
  std::string out;
  if (FILE* p = ::popen(command.c_str(), "r")) {
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    ::pclose(p);
  }
  return out;
}

TEST_F(AsOfViewTest, RedlineAndHistoryWindowsPrintThroughThePrintDialog) {
  auto* printer = static_cast<QtPrinterDesk*>(view->PrinterDialogs());
  const std::string pdf = ctx.temp / "printed.pdf";
  printer->QPrinterRef().setOutputFormat(QPrinter::PdfFormat);
  printer->QPrinterRef().setOutputFileName(QString::fromStdString(pdf));
  for (int i = 0; i < Form().Count(); ++i)
    if (Form().Items().Line(i) == "First Revised Sheet No. 5") Form().SetItemIndex(i);
  ASSERT_EQ(Form().Items().Line(Form().ItemIndex()), "First Revised Sheet No. 5");

  // The redline window: its Print writes the marked tariff page.
  Form().ShowThisSheet();
  QApplication::processEvents();
  view->SheetDisplayView()->CompareButton()->click();
  QApplication::processEvents();
  auto* print = view->TextWindows().back()->widget()->findChild<QAction*>("printAction");
  ASSERT_NE(print, nullptr);
  AcceptPrintDialog();
  print->trigger();
  std::string text = Output("pdftotext -layout '" + pdf + "' - 2>/dev/null");
  for (const char* t : {"First Revised Sheet No. 5", "1.2300", "1.4500", "Surcharges are billed monthly"})
    EXPECT_NE(text.find(t), std::string::npos) << t << " in\n" << text;
  if (const char* dir = std::getenv("KORVA_SCREENSHOTS"))
    std::filesystem::copy_file(pdf, std::string(dir) + "/redline.pdf", std::filesystem::copy_options::overwrite_existing);

  // The history window: its Print writes the history's lines under its caption.
  Form().HistoryClick();
  QApplication::processEvents();
  QMdiSubWindow* history = view->TextWindows().back();
  ASSERT_EQ(history->windowTitle(), "History of 5");
  print = history->widget()->findChild<QAction*>("printAction");
  ASSERT_NE(print, nullptr);
  AcceptPrintDialog();
  print->trigger();
  text = Output("pdftotext -layout '" + pdf + "' - 2>/dev/null");
  EXPECT_NE(text.find("History of 5"), std::string::npos) << text;
  EXPECT_NE(text.find("Page 1 of 1"), std::string::npos) << text;
  if (const char* dir = std::getenv("KORVA_SCREENSHOTS"))
    std::filesystem::copy_file(pdf, std::string(dir) + "/history.pdf", std::filesystem::copy_options::overwrite_existing);
  EXPECT_NE(text.find("* Rev       1   Effective    filed 3/15/1996"), std::string::npos) << text;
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
