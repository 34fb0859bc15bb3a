// The Add New Filing road of the desktop offscreen: start-up with ADDFROM, TO and GO imports a
// sample filing, with the filing window showing its log as it grows, the volume window listing
// the TO store's volumes and the sheet list the sheets read; the verifier dialog and the docket
// question answered through their windows; the mode, To and Go buttons; Cancel in the open
// dialog. Set KORVA_SCREENSHOTS to a directory to keep pictures of the main window there.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

#include <cstdlib>
#include <functional>

#include "copy/FromcodeView.h"
#include "copy/IdverifyView.h"
#include "gui/ViewSupport.h"
#include "import/Addsheet.h"
#include "import/AddsheetView.h"
#include "editing/Type0dlgView.h"
#include "selection/GethdrsView.h"
#include "shell/AddFiling.h"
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


QStringList Rows(QListWidget* list) {
  QStringList out;
  for (int i = 0; i < list->count(); ++i) out << list->item(i)->text();
  return out;
}

QStringList Rows(QListView* list) {
  QStringList out;
  for (int i = 0; i < list->model()->rowCount(); ++i) out << list->model()->index(i, 0).data().toString();
  return out;
}

// Runs answer once dialog() shows a dialog (the code under test waits in its exec()); gives up
// after about two seconds.
void WhenShown(std::function<QDialog*()> dialog, std::function<void(QDialog&)> answer) {
  auto* timer = new QTimer(qApp);
  auto ticks = std::make_shared<int>(0);
  QObject::connect(timer, &QTimer::timeout, [=] {
    QDialog* d = dialog();
    if (!d && ++*ticks < 200) return;
    timer->stop();
    timer->deleteLater();
    if (!d) {
      ADD_FAILURE() << "the dialog did not show";
      return;
    }
    answer(*d);
    if (d->isVisible()) {
      ADD_FAILURE() << "the answer did not close the dialog";
      d->reject();
    }
  });
  timer->start(10);
}

class AddFilingViewTest : public test::DesktopTest {
 protected:
  void SetUp() override {
    DesktopTest::SetUp();
    ctx.fs.CreateDirs("C:\\IN");
    test::WriteVerifier(ctx, {{"Northern Plains Gas Transmission Company", "001234"},
                              {"High Desert Gas Storage Co", "000919"}});
  }
  // A sample filing copied to C:\IN.
  void CopySample(const std::string& name) {
    ctx.Write("C:\\IN\\" + name, test::ReadFileBytes(std::string(KORVA_SOURCE_DIR) + "/samples/" + name));
  }
  QListView* VolumeList() { return view->FromDisplayView()->List(); }
  QListView* SheetList() { return view->HdrFormView()->List(); }

};

TEST_F(AddFilingViewTest, StartUpWithAddFromToGoImportsASampleFiling) {
  CopySample("basic.asc");
  ctx.prompter.ExpectFile("C:\\IN\\basic.asc").ExpectFile("C:\\IN\\BASIC.LOG");
  TMainWindowView& w = Start({"ADDFROM", "C:\\IN", "TO", "C:\\OUT", "GO"});

  // While the run goes (each pump lets the windows repaint): the filing window shows the log
  // as far as it is written, the sheet list the sheets read so far.
  int pumps = 0, mismatches = 0;
  QStringList logShown, sheetsShown;
  QString filingTitle;
  ctx.prompter.SetPumpAction([&] {
    QApplication::processEvents();
    TAddSheetsView* filing = w.AddSheetsView();
    if (!filing) return;
    ++pumps;
    if (filing->ErrorBox()->count() != static_cast<int>(filing->Window().ErrorBox.size())) ++mismatches;
    if (filing->ErrorBox()->count() > logShown.size()) {
      logShown = Rows(filing->ErrorBox());
      Screenshot(&w, "add-run-during");
      Screenshot(filing, "add-filing-window");
    }
    if (SheetList()->model()->rowCount() >= sheetsShown.size()) sheetsShown = Rows(SheetList());
    filingTitle = FrameOf(filing)->windowTitle();
  });
  QTest::mouseClick(w.Splash(), Qt::LeftButton);
  QApplication::processEvents();
  ctx.prompter.SetPumpAction(nullptr);

  EXPECT_GT(pumps, 0);
  EXPECT_EQ(mismatches, 0);
  EXPECT_TRUE(filingTitle.endsWith("basic.asc", Qt::CaseInsensitive)) << filingTitle.toStdString();
  EXPECT_EQ(sheetsShown, (QStringList{"Original Sheet No. 1", "Original Sheet No. 2", "First Revised Sheet No. 4",
                                      "Alternate First Revised Sheet No. 4", "Original Sheet No. 10"}));
  ASSERT_GE(logShown.size(), 4);
  EXPECT_TRUE(logShown.contains("1234 Northern Plains Gas Transmission Company")) << logShown.join("|").toStdString();

  // The save dialog saved the log lines shown.
  ASSERT_EQ(ctx.prompter.FileRequests().size(), 2u);
  EXPECT_EQ(ctx.prompter.FileRequests()[1].fileName, "C:\\IN\\basic.TXT");
  const std::string saved = ctx.Read("C:\\IN\\BASIC.LOG");
  EXPECT_EQ(saved, (logShown.join("\r\n") + "\r\n").toStdString());

  // After the run the filing window is gone and the volume window lists the new volume.
  EXPECT_EQ(w.AddSheetsView(), nullptr);
  EXPECT_EQ(engine->AddSheets(), nullptr);
  const QStringList volumes = Rows(VolumeList());
  ASSERT_EQ(volumes.size(), 1);
  EXPECT_TRUE(volumes[0].startsWith("Northern Plains Gas Transmission Company")) << volumes[0].toStdString();
  EXPECT_EQ(w.FromDisplayView()->windowTitle(), "C:\\OUT\\PRIME");
  int sheets = 0;
  EXPECT_EQ(test::StoredVolumeLines(ctx.App(), "C:\\OUT\\PRIME", &sheets).size(), 1u);
  EXPECT_EQ(sheets, 5);
  EXPECT_TRUE(ctx.prompter.Texts().empty());
  Screenshot(&w, "add-run-after");
}

TEST_F(AddFilingViewTest, AnUnknownCompanyIsAnsweredInTheVerifierDialog) {
  CopySample("basic.asc");
  test::WriteVerifier(ctx, {{"Southern Gas Company", "000055"}});  // not the filing's company
  ctx.prompter.ExpectFile("C:\\IN\\basic.asc").ExpectFile(std::nullopt);  // the log is not saved
  TMainWindowView& w = Start({"ADDFROM", "C:\\IN", "TO", "C:\\OUT", "GO"});
  QString name, id, choice;
  WhenShown([&] { return w.VerifyView()->Dialog(); },
            [&](QDialog& d) {
              EXPECT_EQ(d.windowTitle(), TVerifyDlg::kCaption);
              name = d.findChild<QLineEdit*>("BufferName")->text();
              id = d.findChild<QLineEdit*>("BufferID")->text();
              choice = d.findChild<QComboBox*>("ChoiceBox")->currentText();
              EXPECT_FALSE(d.findChild<QLineEdit*>("BufferName")->isEnabled());
              Screenshot(&d, "verifier-dialog");
              // The user keeps the name and gives the company another code.
              QLineEdit* found = d.findChild<QLineEdit*>("FoundID");
              found->clear();
              QTest::keyClicks(found, "004321");
              QTest::mouseClick(d.findChild<QPushButton*>("OKBtn"), Qt::LeftButton);
            });
  QTest::mouseClick(w.Splash(), Qt::LeftButton);
  QApplication::processEvents();

  EXPECT_EQ(name, "Northern Plains Gas Transmission Company");
  EXPECT_EQ(id, "001234");
  EXPECT_EQ(choice, name);
  EXPECT_EQ(w.VerifyView()->Shown(), 1);
  // Guru mode (on in this mode) ends each volume line with its company code.
  const QStringList volumes = Rows(VolumeList());
  ASSERT_EQ(volumes.size(), 1);
  EXPECT_TRUE(volumes[0].endsWith("; 004321")) << volumes[0].toStdString();
}

TEST_F(AddFilingViewTest, CancelInTheVerifierDialogWritesNothingOfTheCompany) {
  CopySample("basic.asc");
  test::WriteVerifier(ctx, {{"Someone Else", "000055"}});
  ctx.prompter.ExpectFile("C:\\IN\\basic.asc");
  TMainWindowView& w = Start({"ADDFROM", "C:\\IN", "TO", "C:\\OUT", "GO"});
  WhenShown([&] { return w.VerifyView()->Dialog(); },
            [&](QDialog& d) { QTest::mouseClick(d.findChild<QPushButton*>("CancelBtn"), Qt::LeftButton); });
  QTest::mouseClick(w.Splash(), Qt::LeftButton);
  QApplication::processEvents();
  EXPECT_TRUE(test::StoredVolumeLines(ctx.App(), "C:\\OUT\\PRIME").empty());
  EXPECT_EQ(VolumeList()->model()->rowCount(), 0);
}

TEST_F(AddFilingViewTest, AFilingWithoutDocketAsksTheDocketQuestion) {
  CopySample("no-docket.asc");
  // Answered, the question leaves nothing in the log, so no save dialog follows.
  ctx.prompter.ExpectFile("C:\\IN\\no-docket.asc");
  TMainWindowView& w = Start({"ADDFROM", "C:\\IN", "TO", "C:\\OUT", "GO"});
  QString pipeline;
  WhenShown([&] { return w.DocketView()->Dialog(); },
            [&](QDialog& d) {
              EXPECT_EQ(d.windowTitle(), DocketQuestion::kCaption);
              pipeline = d.findChild<QLabel*>("Pipeline")->text();
              QTest::keyClicks(d.findChild<QLineEdit*>("DocketField"), "RP98-5-000");
              QTest::keyClicks(d.findChild<QLineEdit*>("FilingDateField"), "031598");
              Screenshot(&d, "docket-question");
              QTest::mouseClick(d.findChild<QPushButton*>("OKBtn"), Qt::LeftButton);
            });
  QTest::mouseClick(w.Splash(), Qt::LeftButton);
  QApplication::processEvents();
  EXPECT_EQ(pipeline, "High Desert Gas Storage Co");
  EXPECT_EQ(ctx.prompter.FileRequests().size(), 1u);
  EXPECT_EQ(test::StoredVolumeLines(ctx.App(), "C:\\OUT\\PRIME").size(), 1u);
}

TEST_F(AddFilingViewTest, ModeToAndGoButtonsRunTheImportAndCancelInTheOpenDialogChangesNothing) {
  ctx.fs.CreateDirs("C:\\OUT");
  test::WriteDesktopStore(ctx.Native("C:\\OUT"));
  const std::string prime = ctx.Read("C:\\OUT\\PRIME"), hdr = ctx.Read("C:\\OUT\\TARHDR");
  TMainWindowView& w = Start({"ADD"});
  QTest::mouseClick(w.Splash(), Qt::LeftButton);
  QApplication::processEvents();
  QRadioButton* addMode = nullptr;
  for (QRadioButton* r : w.ControlPanel()->findChildren<QRadioButton*>())
    if (r->text() == "Add New Filing") addMode = r;
  ASSERT_NE(addMode, nullptr);
  QTest::mouseClick(addMode, Qt::LeftButton);
  QApplication::processEvents();
  ASSERT_EQ(ctx.App().shell.RunMode, kModeAddNewFiling);
  ASSERT_TRUE(w.Button(MainControl::To)->isVisible());
  EXPECT_FALSE(w.Button(MainControl::Go)->isEnabled());

  ctx.prompter.ExpectFile("C:\\OUT\\PRIME");
  QTest::mouseClick(w.Button(MainControl::To), Qt::LeftButton);
  QApplication::processEvents();
  ASSERT_TRUE(w.Button(MainControl::Go)->isEnabled());

  // Go opens the TO store again; ADD was spent by the first opening, so the user is asked.
  ctx.prompter.Expect("Add to existing file", Answer::Yes);
  ctx.prompter.ExpectFile(std::nullopt);  // the open dialog, cancelled
  QTest::mouseClick(w.Button(MainControl::Go), Qt::LeftButton);
  QApplication::processEvents();
  ASSERT_EQ(ctx.prompter.FileRequests().size(), 2u);
  EXPECT_EQ(ctx.prompter.FileRequests()[1].fileName, TAddSheets::kFilingPattern);
  EXPECT_EQ(ctx.Read("C:\\OUT\\PRIME"), prime);
  EXPECT_EQ(ctx.Read("C:\\OUT\\TARHDR"), hdr);
  EXPECT_EQ(w.AddSheetsView(), nullptr);
  EXPECT_EQ(Rows(VolumeList()).size(), 2);
  EXPECT_EQ(ctx.prompter.Texts(), std::vector<std::string>{"Add to existing file"});
}

}  // namespace
}  // namespace korva
