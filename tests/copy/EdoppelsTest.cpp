// The false-duplicates report: its lines across volumes, and the window's Save and Copy.
#include <optional>
#include <string>
#include <vector>

#include "copy/Edoppels.h"
#include "platform/Prompter.h"
#include "desk/AppContext.h"
#include "support/TestSupport.h"

namespace korva::test {
namespace {

class EdoppelsTest : public ContextTest {
 protected:
  // Counts the calls the report makes on its window, so a test can check that showing and closing
  // happened exactly as often as expected.
  struct Host : TCopyErrorsHost {
    int shown = 0, closed = 0;
    void ShowModal() override { ++shown; }
    void Close() override { ++closed; }
  };
};

TEST_F(EdoppelsTest, HeadingsAndDocketLinesFollowTheVolumesAndDockets) {
  TCopyErrors report(ctx.App());
  // The prefix is 48 characters wide, 30 blanks and 18 of text, so the docket named after it
  // starts in column 49.
  const std::string used = std::string(30, ' ') + "already used in : ";
  report.BeginVolume("Alpha Pipeline Co    Original Vol 1:     3 Sheets, 1-9");
  report.NoteDocket("RP98-1-000");
  report.NoteSheet("First Revised Sheet No. 5");
  // Docket names are cut to 20 characters: "RP97-2-000" is 10, and " and a lon" fills the other
  // 10.
  report.NoteUsedIn("RP97-2-000 and a long tail");
  report.NoteDocket("RP98-1-000");  // the same docket: no line
  report.NoteSheet("Original Sheet No. 6");
  report.NoteUsedIn("RP97-2-000");
  // The next volume: the docket carries over, so its first line is the heading before the sheet.
  report.BeginVolume("Beta Gas Co    Original Vol 2:     1 Sheets, 7-7");
  report.NoteDocket("RP98-1-000");
  report.NoteSheet("Original Sheet No. 7");
  report.NoteUsedIn("RP96-3-000");
  // A volume line without ":" gives an empty heading.
  report.BeginVolume("no colon here");
  report.NoteDocket("RP99-4-000-and-more-than-twenty");
  // Each volume adds two lines, a blank one and its text up to and including the colon. The volume
  // without a colon therefore shows up as two empty strings.
  EXPECT_EQ(report.Lines(), (std::vector<std::string>{
                                "",
                                "Alpha Pipeline Co    Original Vol 1:",
                                "  in Docket: RP98-1-000",
                                "      sheet:  First Revised Sheet No. 5",
                                used + "RP97-2-000 and a lon",
                                "      sheet:  Original Sheet No. 6",
                                used + "RP97-2-000",
                                "",
                                "Beta Gas Co    Original Vol 2:",
                                "      sheet:  Original Sheet No. 7",
                                used + "RP96-3-000",
                                "",
                                "",
                                "  in Docket: RP99-4-000-and-more-",
                            }));
  // The docket is remembered in its cut, 20-character form, not as it was passed in.
  EXPECT_EQ(report.LastDocket(), "RP99-4-000-and-more-");
}

TEST_F(EdoppelsTest, FullReportRefusesLinesAndKeepsWhatFitted) {
  TCopyErrors report(ctx.App());
  // The volume takes two of the three lines, blank and heading, and the docket takes the third, so
  // the sheet would be the fourth.
  report.MaxLines = 3;
  report.BeginVolume("Alpha:");
  report.NoteDocket("RP98-1-000");
  EXPECT_THROW(report.NoteSheet("Original Sheet No. 1"), EReportFull);
  EXPECT_EQ(report.Lines().size(), 3u);
}

TEST_F(EdoppelsTest, ShowReportPutsTheTitleFirstAndOkSavesTheLines) {
  TCopyErrors report(ctx.App());
  Host host;
  report.SetHost(&host);
  EXPECT_FALSE(report.HasLines());
  report.BeginVolume("Alpha:");
  // No docket was noted before this sheet, so the saved text below has no docket line.
  report.NoteSheet("Original Sheet No. 1");
  report.ShowReport();
  EXPECT_EQ(host.shown, 1);
  // The title is put in front when the report is shown; before that, the first line is the blank
  // one from BeginVolume.
  EXPECT_EQ(report.Lines().front(), TCopyErrors::kTitle);

  // The prompter's answer has to be queued before OKBtnClick asks for the file name.
  ctx.prompter.ExpectFile(std::string("C:\\OUT\\DupLogs.txt"));
  ctx.fs.CreateDirs("C:\\OUT");
  EXPECT_TRUE(report.OKBtnClick());
  ASSERT_EQ(ctx.prompter.FileRequests().size(), 1u);
  EXPECT_TRUE(ctx.prompter.FileRequests()[0].save);
  EXPECT_EQ(ctx.prompter.FileRequests()[0].fileName, "DupLogs.txt");
  // Every line ends in CR LF, the last one included. The doubled pair after the title is the
  // volume's blank line.
  const std::string text = std::string(TCopyErrors::kTitle) + "\r\n\r\nAlpha:\r\n      sheet:  Original Sheet No. 1\r\n";
  EXPECT_EQ(ctx.Read("C:\\OUT\\DupLogs.txt"), text);
  EXPECT_EQ(host.closed, 1);

  // Cancelled: nothing is saved, the window closes all the same.
  ctx.prompter.ExpectFile(std::nullopt);
  // The result tells whether the report was saved, not whether the window closed.
  EXPECT_FALSE(report.OKBtnClick());
  EXPECT_EQ(host.closed, 2);

  // Copy: the selection, or everything when nothing is selected.
  report.CopyBtnClick();
  report.CopyBtnClick("Alpha:");
  // Copying everything gives the same text as the saved file, title and final line end included.
  EXPECT_EQ(ctx.prompter.ClipboardTexts(), (std::vector<std::string>{text, "Alpha:"}));
}

}  // namespace
}  // namespace korva::test
