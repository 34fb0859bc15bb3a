#include "platform/BatchPrompter.h"

#include <ostream>

#include "platform/CodePage.h"

namespace korva {

BatchPrompter::BatchPrompter(std::ostream& err) : err_(err) {}

void BatchPrompter::SetAnswer(const std::string& text, Answer answer) {
  rules_.push_back(Rule{[text](const std::string& t) { return t == text; }, answer});
}

void BatchPrompter::SetAnswerStartingWith(const std::string& prefix, Answer answer) {
  rules_.push_back(Rule{[prefix](const std::string& t) { return t.compare(0, prefix.size(), prefix) == 0; }, answer});
}

void BatchPrompter::SetAnswerWhen(std::function<bool(const std::string&)> matches, Answer answer) {
  rules_.push_back(Rule{std::move(matches), answer});
}

void BatchPrompter::SetFile(const std::string& title, std::optional<std::string> path) {
  files_[title] = std::move(path);
}

Answer BatchPrompter::ask(MessageKind kind, const std::string& text, Buttons buttons) {
  texts_.push_back(text);
  if (buttons == Buttons(Buttons::OK) || buttons.Empty()) {
    if (!quiet_) err_ << Win1252ToUtf8(text) << "\n";
    return Answer::OK;
  }
  for (const Rule& rule : rules_)
    if (rule.matches(text) && buttons.Allows(rule.answer)) return rule.answer;
  const std::string question = Win1252ToUtf8(text);
  err_ << question << " [" << ButtonsText(buttons) << "]\n"
       << "no option of the command line answers this question\n";
  throw EUnansweredQuestion(question);
}

std::optional<std::string> BatchPrompter::chooseFile(const FileDialogRequest& request) {
  auto it = files_.find(request.title);
  if (it != files_.end()) return it->second;
  const std::string title = Win1252ToUtf8(request.title);
  err_ << "file dialog \"" << title << "\"\n"
       << "no option of the command line answers this question\n";
  throw EUnansweredQuestion(title);
}

}  // namespace korva
