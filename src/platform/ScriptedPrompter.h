// A Prompter for tests: answers from a script and records everything shown.
//
// The test queues the questions it expects and the answers to give. Each message box takes the
// next expected question; a box that does not match it, or comes when none is queued, is a test
// failure: the prompter records it (Failures()) and throws ScriptMismatch, a std::logic_error, so
// that the test sees it even when the code under test catches exceptions. Plain messages with the
// single button OK need no script: when they do not match the next expectation they are recorded
// and answered OK (unless StrictMessages is set).
#pragma once

#include <deque>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/Prompter.h"

namespace korva {

class ScriptMismatch : public std::logic_error {
 public:
  explicit ScriptMismatch(const std::string& m) : std::logic_error(m) {}
};

class ScriptedPrompter : public Prompter {
 public:
  // One message box as it was shown, and the answer given.
  struct Shown {
    MessageKind kind;
    std::string text;
    Buttons buttons;
    Answer answer;
  };

  ScriptedPrompter() = default;
  ScriptedPrompter(const ScriptedPrompter&) = delete;
  ScriptedPrompter& operator=(const ScriptedPrompter&) = delete;

  // --- The script ---------------------------------------------------------------------------
  // The next message box must show text exactly; it is answered with answer.
  ScriptedPrompter& Expect(const std::string& text, Answer answer);
  // The same, and it must also be of kind with exactly these buttons.
  ScriptedPrompter& Expect(MessageKind kind, const std::string& text, Buttons buttons, Answer answer);
  // The next message box, whatever its text, is answered with answer.
  ScriptedPrompter& ExpectAny(Answer answer);
  // The next file dialog answers path (nullopt: the user cancels).
  ScriptedPrompter& ExpectFile(std::optional<std::string> path);
  // The next waitUntil runs action (what the user would do meanwhile, e.g. press a button).
  ScriptedPrompter& OnWait(std::function<void()> action);
  // Called by every pump(), for tests that click "Enough!" in the middle of a loop.
  void SetPumpAction(std::function<void()> action) { pumpAction_ = std::move(action); }
  // Called with the text of every message box before it is answered, for tests that look at
  // the windows while the question is up.
  void SetAskAction(std::function<void(const std::string&)> action) { askAction_ = std::move(action); }
  // Plain OK messages must be scripted too.
  void SetStrictMessages(bool strict) { strict_ = strict; }

  // --- What happened -----------------------------------------------------------------------
  const std::vector<Shown>& ShownMessages() const { return shown_; }
  // The texts of ShownMessages(), in order.
  std::vector<std::string> Texts() const;
  // Every text put on the clipboard, in order.
  const std::vector<std::string>& ClipboardTexts() const { return clipboard_; }
  // Every file dialog shown, in order.
  const std::vector<FileDialogRequest>& FileRequests() const { return fileRequests_; }
  // Cursor state now, and the number of pump() calls.
  bool Busy() const { return busy_; }
  int PumpCount() const { return pumpCount_; }
  // Every script failure so far (also those the code under test caught).
  const std::vector<std::string>& Failures() const { return failures_; }
  // True when every expectation, file answer and wait action has been used.
  bool ScriptDone() const;
  // A description of what is still queued, for a failure message.
  std::string Unused() const;
  // Forgets the record of what was shown (not the script).
  void ClearRecord();

  // --- Prompter ------------------------------------------------------------------------------
  Answer ask(MessageKind kind, const std::string& text, Buttons buttons) override;
  std::optional<std::string> chooseFile(const FileDialogRequest& request) override;
  void busy(bool on) override { busy_ = on; }
  void pump() override;
  void setClipboard(const std::string& text) override { clipboard_.push_back(text); }
  // Runs queued wait actions until done() is true; throws ScriptMismatch when none is left and
  // done() is still false (the real program would wait for ever).
  void waitUntil(const std::function<bool()>& done) override;

 private:
  struct Expectation {
    bool anyText = false;              // matches every text
    std::string text;                  // expected text
    std::optional<MessageKind> kind;   // expected kind, when given
    std::optional<Buttons> buttons;    // expected buttons, when given
    Answer answer = Answer::OK;        // the answer to give
  };
  [[noreturn]] void Fail(const std::string& message);

  std::deque<Expectation> expected_;                    // questions to come
  std::deque<std::optional<std::string>> files_;        // file dialog answers to come
  std::deque<std::function<void()>> waits_;             // wait actions to come
  std::function<void()> pumpAction_;                    // run by pump()
  std::function<void(const std::string&)> askAction_;   // run by ask() before it answers
  bool strict_ = false;                                 // plain OK messages must be scripted
  std::vector<Shown> shown_;                            // every box shown
  std::vector<std::string> clipboard_;                  // every clipboard text
  std::vector<FileDialogRequest> fileRequests_;         // every file dialog
  std::vector<std::string> failures_;                   // script failures
  bool busy_ = false;                                   // hourglass shown
  int pumpCount_ = 0;                                   // pump() calls
};

}  // namespace korva
