// The Prompter of korvatool: there is nobody to ask, so questions are answered from a table
// that the verb fills from its options.
//
// A message box with the single button OK is a message: its text goes to the error stream
// (UTF-8) and it is answered OK. A box with more buttons is a question: it takes the answer of
// the first rule that matches its text and whose answer is one of its buttons; a question no rule
// answers goes to the error stream and raises EUnansweredQuestion, which korvatool turns into
// exit code 3. File dialogs are answered the same way from a table by dialog title.
//
// Some boxes report a failure rather than ask anything: damage met in a store, a read or a write
// that failed. The verb names their texts (SetFailure); they are counted, so that a run that met
// one does not report success, and a box of that kind with more buttons (the decompression
// failure's OK and Cancel: go on with what was decompressed, or give the read up) takes the
// answer given for it instead of being a question nobody can answer.
#pragma once

#include <functional>
#include <iosfwd>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/Errors.h"
#include "platform/Prompter.h"

namespace korva {

// A question the command line does not answer. what() is the question's text (UTF-8).
class EUnansweredQuestion : public EKorvaError {
 public:
  explicit EUnansweredQuestion(const std::string& text) : EKorvaError(text) {}
};

class BatchPrompter : public Prompter {
 public:
  // Messages and unanswered questions are written to err.
  explicit BatchPrompter(std::ostream& err);
  BatchPrompter(const BatchPrompter&) = delete;
  BatchPrompter& operator=(const BatchPrompter&) = delete;

  // A question with exactly this text is answered answer.
  void SetAnswer(const std::string& text, Answer answer);
  // A question whose text starts with prefix is answered answer.
  void SetAnswerStartingWith(const std::string& prefix, Answer answer);
  // A question for which matches(text) is true is answered answer.
  void SetAnswerWhen(std::function<bool(const std::string&)> matches, Answer answer);
  // A file dialog with this title answers path (a path text; nullopt: cancel).
  void SetFile(const std::string& title, std::optional<std::string> path);
  // Messages (OK only) are not written to the error stream.
  void SetQuiet(bool quiet) { quiet_ = quiet; }
  // A box whose text starts with prefix reports a failure: it is counted, written to the error
  // stream (with note after it, when there is one) and, when it has more buttons than OK,
  // answered answer, which must be one of them (else it is a question like any other).
  void SetFailure(const std::string& prefix, std::optional<Answer> answer = std::nullopt,
                  std::string note = {});
  // The failure boxes shown so far.
  int FailureCount() const { return failureCount_; }

  // Every message and question shown, in order (Windows-1252, as given).
  const std::vector<std::string>& Texts() const { return texts_; }
  // The last text put on the clipboard.
  const std::string& ClipboardText() const { return clipboard_; }

  Answer ask(MessageKind kind, const std::string& text, Buttons buttons) override;
  std::optional<std::string> chooseFile(const FileDialogRequest& request) override;
  void busy(bool) override {}
  void pump() override {}
  void setClipboard(const std::string& text) override { clipboard_ = text; }
  // Nobody can change anything while we wait: returns at once.
  void waitUntil(const std::function<bool()>&) override {}

 private:
  struct Rule {
    std::function<bool(const std::string&)> matches;  // which texts it answers
    Answer answer;                                     // its answer
  };
  struct Failure {
    std::string prefix;            // the start of the box's text
    std::optional<Answer> answer;  // for a box with more buttons than OK
    std::string note;              // written after the text
  };
  // The failure rule of text, or none.
  const Failure* FailureOf(const std::string& text) const;
  std::ostream& err_;                                    // where messages go
  std::vector<Rule> rules_;                              // answers, first match wins
  std::vector<Failure> failures_;                        // texts that report failures
  int failureCount_ = 0;                                 // failure boxes shown
  std::map<std::string, std::optional<std::string>> files_;  // file dialog answers by title
  std::vector<std::string> texts_;                       // every text shown
  std::string clipboard_;                                // last clipboard text
  bool quiet_ = false;                                   // messages not written
};

}  // namespace korva
