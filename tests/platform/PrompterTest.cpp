// The scripted prompter of the tests and the batch prompter of korvatool.
#include <sstream>
#include <stdexcept>
#include <string>

#include <gtest/gtest.h>

#include "platform/BatchPrompter.h"
#include "platform/RecordingCanvas.h"
#include "platform/ScriptedPrompter.h"

namespace korva {
namespace {

// Replies are queued before the questions come and are used up in that order. Expect without a
// kind or buttons names just the text and the reply; ExpectAny names no text at all, so the later
// question "anything" gets Cancel.
TEST(ScriptedPrompterTest, AnswersTheScriptAndRecordsWhatWasShown) {
  ScriptedPrompter p;
  p.Expect("Add to existing file", Answer::No)
      .Expect(MessageKind::Warning, "Delete and rewrite these files?", Buttons::YesNoCancel, Answer::Yes)
      .ExpectAny(Answer::Cancel)
      .ExpectFile(std::string("L:\\KORVA\\ZPRIME"))
      .ExpectFile(std::nullopt);
  EXPECT_EQ(p.ask(MessageKind::Confirmation, "Add to existing file", Buttons::YesNoCancel), Answer::No);
  p.Message("Can't find L:\\PRIME");  // a plain message needs no script
  EXPECT_EQ(p.ask(MessageKind::Warning, "Delete and rewrite these files?", Buttons::YesNoCancel), Answer::Yes);
  EXPECT_EQ(p.ask(MessageKind::Error, "anything", Buttons::OK | Buttons::Cancel), Answer::Cancel);
  FileDialogRequest open;
  open.title = "FROM what Prime file:";
  EXPECT_EQ(p.chooseFile(open), "L:\\KORVA\\ZPRIME");
  // A scripted nullopt stands for a file dialog that was cancelled, so the code under test sees no
  // file name rather than an empty one.
  EXPECT_EQ(p.chooseFile(open), std::nullopt);
  p.setClipboard("lines\r\n");
  {
    // The cursor is tied to the scope: Busy is true while the object lives and false again once
    // the block has ended.
    BusyCursor busy(p);
    EXPECT_TRUE(p.Busy());
  }
  EXPECT_FALSE(p.Busy());

  // Questions and plain messages share one record in the order shown, which puts the plain message
  // at index 1, between the first two questions. The file dialogs are counted apart.
  EXPECT_EQ(p.Texts(), (std::vector<std::string>{"Add to existing file", "Can't find L:\\PRIME",
                                                 "Delete and rewrite these files?", "anything"}));
  EXPECT_EQ(p.ShownMessages()[1].kind, MessageKind::Plain);
  EXPECT_EQ(p.ClipboardTexts(), (std::vector<std::string>{"lines\r\n"}));
  EXPECT_EQ(p.FileRequests().size(), 2u);
  EXPECT_TRUE(p.ScriptDone());
  EXPECT_TRUE(p.Failures().empty());
}

TEST(ScriptedPrompterTest, UnexpectedQuestionsFailEvenWhenTheCallerCatchesThem) {
  ScriptedPrompter p;
  auto swallow = [](auto&& f) {
    try {
      f();
    } catch (const std::exception&) {
      // the code under test's catch-all
    }
  };
  // Nothing is scripted yet, so this question is the first failure. It must be recorded as well as
  // thrown, because a catch-all in the caller would otherwise hide it from the test.
  swallow([&] { p.ask(MessageKind::Confirmation, "Process all these sheets?", Buttons::YesNoCancel); });
  p.Expect("Mark these 3 sheets Deleted", Answer::OK);
  // The text says 4 where the script says 3. The mismatch leaves the expectation in the queue, and
  // Unused names it below.
  swallow([&] { p.ask(MessageKind::Warning, "Mark these 4 sheets Deleted", Buttons::OKCancelAbort); });
  p.Expect("Yes or no", Answer::Cancel);
  // The scripted reply Cancel is no button of a YesNo box, and the expectation for 3 sheets is
  // still queued ahead of this one.
  EXPECT_THROW(p.ask(MessageKind::Confirmation, "Yes or no", Buttons::YesNo), ScriptMismatch);
  EXPECT_THROW(p.chooseFile(FileDialogRequest{}), ScriptMismatch);
  // Two failures were swallowed and two reached EXPECT_THROW; all four are recorded, however the
  // exception ended.
  EXPECT_EQ(p.Failures().size(), 4u);
  EXPECT_FALSE(p.ScriptDone()) << "the unmatched expectation is still queued";
  EXPECT_NE(p.Unused().find("Mark these 3 sheets Deleted"), std::string::npos);

  ScriptedPrompter strict;
  // Without strict messages an unscripted Message is just recorded, as in the first test; with
  // them it is a mismatch.
  strict.SetStrictMessages(true);
  EXPECT_THROW(strict.Message("Saved in: C:\\"), ScriptMismatch);
}

TEST(ScriptedPrompterTest, WaitUntilRunsTheNextScriptedActions) {
  ScriptedPrompter p;
  bool pressed = false;
  int steps = 0;
  // waitUntil tests its condition, runs one action and tests again. The first action leaves
  // pressed false, so the second runs too; steps ends at 1 because each action runs once.
  p.OnWait([&] { ++steps; }).OnWait([&] { pressed = true; });
  p.waitUntil([&] { return pressed; });
  EXPECT_EQ(steps, 1);
  p.waitUntil([&] { return pressed; });  // already done: nothing is run
  EXPECT_TRUE(p.ScriptDone());
  EXPECT_THROW(p.waitUntil([] { return false; }), ScriptMismatch) << "a wait nobody ends must not hang";

  bool enough = false;
  // The action runs inside pump with the current call already counted, so the third pump sees 3
  // and the loop ends with volumes at 3. The bound of 10 keeps a failing test from looping
  // forever.
  p.SetPumpAction([&] { enough = p.PumpCount() == 3; });
  int volumes = 0;
  while (!enough && volumes < 10) {
    ++volumes;
    p.pump();
  }
  EXPECT_EQ(volumes, 3);
}

TEST(BatchPrompterTest, AnswersFromItsTableAndFailsOnOtherQuestions) {
  std::ostringstream err;
  BatchPrompter p(err);
  p.SetAnswer("Add to existing file", Answer::Yes);
  // A rule on the start of the text covers messages with a changing number in them, such as "Mark
  // these 3 sheets Deleted".
  p.SetAnswerStartingWith("Mark these ", Answer::OK);
  p.SetFile("FROM what Prime file:", std::string("L:\\ZPRIME"));

  EXPECT_EQ(p.ask(MessageKind::Confirmation, "Add to existing file", Buttons::YesNoCancel), Answer::Yes);
  EXPECT_EQ(p.ask(MessageKind::Warning, "Mark these 3 sheets Deleted", Buttons::OKCancelAbort), Answer::OK);
  EXPECT_EQ(p.ask(MessageKind::Error, "Can't find C:\\PRIME", Buttons::OK), Answer::OK);
  FileDialogRequest from;
  from.title = "FROM what Prime file:";
  EXPECT_EQ(p.chooseFile(from), "L:\\ZPRIME");
  // Only the box with a lone OK button wrote its text here. It needed no rule; the questions and
  // the file dialog answered from the table left no output.
  EXPECT_EQ(err.str(), "Can't find C:\\PRIME\n");

  err.str("");
  try {
    // The question holds n-tilde as the single byte F1. Both the exception and the error stream
    // must give it in UTF-8, as the two bytes C3 B1.
    p.ask(MessageKind::Warning, "Delete and rewrite these files? Se\xF1or", Buttons::YesNoCancel);
    ADD_FAILURE() << "an unanswered question was answered";
  } catch (const EUnansweredQuestion& e) {
    EXPECT_EQ(std::string(e.what()), "Delete and rewrite these files? Se\xC3\xB1or");
  }
  EXPECT_NE(err.str().find("Delete and rewrite these files? Se\xC3\xB1or"), std::string::npos) << err.str();
  // A rule whose answer is not a button of the box does not answer it.
  EXPECT_THROW(p.ask(MessageKind::Confirmation, "Add to existing file", Buttons::OKCancel), EUnansweredQuestion);
  FileDialogRequest save;
  save.title = "Save the log";
  EXPECT_THROW(p.chooseFile(save), EUnansweredQuestion);
  p.waitUntil([] { return false; });  // returns at once
}

TEST(BatchPrompterTest, FailureBoxesAreCountedAndTheirChoiceAnswered) {
  std::ostringstream err;
  BatchPrompter p(err);
  // The third argument is a note on what follows from the failure; it is printed after the text
  // and a colon. The rule below has neither answer nor note, so its box gets OK and its line is
  // the bare text.
  p.SetFailure("UNZIP returned error code ", Answer::Cancel, "the text is not read");
  p.SetFailure("Error reading DBF");

  EXPECT_EQ(p.ask(MessageKind::Error, "UNZIP returned error code 2", Buttons::OKCancel), Answer::Cancel);
  EXPECT_EQ(p.ask(MessageKind::Plain, "Error reading DBF", Buttons::OK), Answer::OK);
  p.Message("Saved to file K.TXT");  // a message, not a failure
  EXPECT_EQ(p.FailureCount(), 2);
  EXPECT_EQ(err.str(), "UNZIP returned error code 2: the text is not read\nError reading DBF\nSaved to file K.TXT\n");
  // A failure's answer that is not one of the box's buttons leaves it a question.
  EXPECT_THROW(p.ask(MessageKind::Error, "UNZIP returned error code 2", Buttons::OK | Buttons::Abort),
               EUnansweredQuestion);
  // The box that stayed a question was not counted: the two failures are the ones answered above.
  EXPECT_EQ(p.FailureCount(), 2);
}

TEST(RecordingCanvasTest, RecordsCallsWithTheStateInForce) {
  RecordingCanvas c(Rect{0, 0, 100, 100}, 96);
  c.SetTextMetrics(8, 13);
  c.font.style = kFontBold;
  c.TextOut(2, 3, "Sheet");
  c.pen.width = 2;
  c.MoveTo(0, 0);
  c.LineTo(10, 5);
  ASSERT_EQ(c.Calls().size(), 3u);
  // With characters 8 wide and 13 high, the five letters of "Sheet" take 40 by 13. From (2, 3)
  // that gives a right edge of 2 + 40 = 42 and a bottom of 3 + 13 = 16.
  EXPECT_EQ(c.Calls()[0].rect, (Rect{2, 3, 42, 16}));
  EXPECT_EQ(c.Calls()[0].font.style, kFontBold);
  // Call 1 is the MoveTo. The LineTo record carries the point the line began at as well as its
  // end, so a test can check a line without looking back.
  EXPECT_EQ(c.Calls()[2].fromX, 0);
  EXPECT_EQ(c.Calls()[2].x, 10);
  EXPECT_EQ(c.Calls()[2].pen.width, 2);
  EXPECT_EQ(c.TextWidth("abc"), 24);
}

}  // namespace
}  // namespace korva
