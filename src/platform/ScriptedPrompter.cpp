/*
 * Answers from three first-in, first-out queues: message boxes, file dialogs and waits. The
 * chainable setup methods append to a queue; ask, chooseFile and waitUntil take from its front, so
 * order matters within a queue but not between queues. What was shown goes into separate lists for
 * the test to read. Departures from the script that are not let pass end in Fail, which does not
 * return.
 */
#include "platform/ScriptedPrompter.h"

namespace korva {

ScriptedPrompter& ScriptedPrompter::Expect(const std::string& text, Answer answer) {
  Expectation e;
  e.text = text;
  e.answer = answer;
  expected_.push_back(std::move(e));
  return *this;
}

ScriptedPrompter& ScriptedPrompter::Expect(MessageKind kind, const std::string& text, Buttons buttons,
                                           Answer answer) {
  Expectation e;
  e.text = text;
  e.kind = kind;
  e.buttons = buttons;
  e.answer = answer;
  expected_.push_back(std::move(e));
  return *this;
}

ScriptedPrompter& ScriptedPrompter::ExpectAny(Answer answer) {
  Expectation e;
  // Kind and buttons stay unset, which ask takes as a match, so the very next box uses this up,
  // even a plain OK message.
  e.anyText = true;
  e.answer = answer;
  expected_.push_back(std::move(e));
  return *this;
}

ScriptedPrompter& ScriptedPrompter::ExpectFile(std::optional<std::string> path) {
  files_.push_back(std::move(path));
  return *this;
}

ScriptedPrompter& ScriptedPrompter::OnWait(std::function<void()> action) {
  waits_.push_back(std::move(action));
  return *this;
}

std::vector<std::string> ScriptedPrompter::Texts() const {
  std::vector<std::string> texts;
  for (const auto& s : shown_) texts.push_back(s.text);
  return texts;
}

bool ScriptedPrompter::ScriptDone() const { return expected_.empty() && files_.empty() && waits_.empty(); }

std::string ScriptedPrompter::Unused() const {
  std::string out;
  for (const auto& e : expected_)
    out += "  message " + (e.anyText ? std::string("(any text)") : "\"" + e.text + "\"") + " -> " +
           AnswerName(e.answer) + "\n";
  for (const auto& f : files_) out += "  file dialog -> " + (f ? "\"" + *f + "\"" : std::string("cancel")) + "\n";
  if (!waits_.empty()) out += "  " + std::to_string(waits_.size()) + " wait action(s)\n";
  return out;
}

void ScriptedPrompter::ClearRecord() {
  // Failures and the busy state are kept.
  shown_.clear();
  clipboard_.clear();
  fileRequests_.clear();
  pumpCount_ = 0;
}

void ScriptedPrompter::Fail(const std::string& message) {
  failures_.push_back(message);
  throw ScriptMismatch(message);
}

Answer ScriptedPrompter::ask(MessageKind kind, const std::string& text, Buttons buttons) {
  // Runs before the queue is looked at, so the action can still queue the answer to this very box.
  if (askAction_) askAction_(text);
  const std::string shown = std::string(MessageKindName(kind)) + " \"" + text + "\" [" + ButtonsText(buttons) + "]";
  const bool plainOK = buttons == Buttons(Buttons::OK);
  auto acknowledge = [&]() {
    shown_.push_back(Shown{kind, text, buttons, Answer::OK});
    return Answer::OK;
  };
  if (expected_.empty()) {
    if (plainOK && !strict_) return acknowledge();
    Fail("unexpected message box: " + shown);
  }
  const Expectation& e = expected_.front();
  bool matches = (e.anyText || e.text == text) && (!e.kind || *e.kind == kind) && (!e.buttons || *e.buttons == buttons);
  if (!matches) {
    // The expectation stays queued for a later box; only a match removes it.
    if (plainOK && !strict_) return acknowledge();
    Fail("message box " + shown + " where the script expected \"" + (e.anyText ? "(any text)" : e.text) + "\"");
  }
  // Copied first, because pop_front destroys the element e refers to.
  Answer answer = e.answer;
  expected_.pop_front();
  // A scripted answer without a button fails after its expectation is used up, and the box is not
  // added to shown_.
  if (!buttons.Allows(answer))
    Fail(std::string("scripted answer ") + AnswerName(answer) + " is not a button of " + shown);
  shown_.push_back(Shown{kind, text, buttons, answer});
  return answer;
}

std::optional<std::string> ScriptedPrompter::chooseFile(const FileDialogRequest& request) {
  // Recorded before the check, so an unexpected dialog is listed too.
  fileRequests_.push_back(request);
  if (files_.empty()) Fail("unexpected file dialog \"" + request.title + "\"");
  std::optional<std::string> answer = files_.front();
  files_.pop_front();
  return answer;
}

void ScriptedPrompter::pump() {
  ++pumpCount_;
  if (pumpAction_) pumpAction_();
}

void ScriptedPrompter::waitUntil(const std::function<bool()>& done) {
  // Tested before each action: a condition that already holds uses none.
  while (!done()) {
    if (waits_.empty()) Fail("waiting for a condition that no scripted action brings about");
    // Taken off the queue before it runs, so the action may itself queue further waits or call
    // waitUntil.
    std::function<void()> action = std::move(waits_.front());
    waits_.pop_front();
    if (action) action();
  }
}

}  // namespace korva
