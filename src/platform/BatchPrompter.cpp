/*
 * Answers prompts from tables filled beforehand, so that a run needs no user. A box passes through
 * ask() in a fixed order: failure prefixes first, then plain messages, then the answer rules, and
 * a question left over throws. An entry must therefore be in its table before the box it covers
 * comes up. File dialogs take a separate path, through a map keyed by exact title.
 */
#include "platform/BatchPrompter.h"

#include <ostream>

#include "platform/CodePage.h"

namespace korva {

BatchPrompter::BatchPrompter(std::ostream& err) : err_(err) {}

void BatchPrompter::SetAnswer(const std::string& text, Answer answer) {
  rules_.push_back(Rule{[text](const std::string& t) { return t == text; }, answer});
}

// A text shorter than the prefix does not match; an empty prefix matches every text.
void BatchPrompter::SetAnswerStartingWith(const std::string& prefix, Answer answer) {
  rules_.push_back(Rule{[prefix](const std::string& t) { return t.compare(0, prefix.size(), prefix) == 0; }, answer});
}

void BatchPrompter::SetAnswerWhen(std::function<bool(const std::string&)> matches, Answer answer) {
  rules_.push_back(Rule{std::move(matches), answer});
}

// Setting a title again replaces its path, whereas rules pile up and are tried in the order added.
void BatchPrompter::SetFile(const std::string& title, std::optional<std::string> path) {
  files_[title] = std::move(path);
}

void BatchPrompter::SetFailure(const std::string& prefix, std::optional<Answer> answer,
                               std::string note) {
  failures_.push_back(Failure{prefix, answer, std::move(note)});
}

const BatchPrompter::Failure* BatchPrompter::FailureOf(const std::string& text) const {
  for (const Failure& f : failures_)
    if (text.compare(0, f.prefix.size(), f.prefix) == 0) return &f;
  return nullptr;
}

Answer BatchPrompter::ask(MessageKind kind, const std::string& text, Buttons buttons) {
  texts_.push_back(text);
  const bool message = buttons == Buttons(Buttons::OK) || buttons.Empty();
  if (const Failure* failure = FailureOf(text)) {
    // A question whose failure entry has no answer, or one its buttons lack, falls through to the
    // rules uncounted: an entry answering OK does nothing for a box without an OK button.
    if (message || (failure->answer && buttons.Allows(*failure->answer))) {
      ++failureCount_;
      // A failure is written even when messages are quiet: it is why the run does not succeed.
      err_ << Win1252ToUtf8(text);
      if (!failure->note.empty()) err_ << ": " << Win1252ToUtf8(failure->note);
      err_ << "\n";
      return message ? Answer::OK : *failure->answer;
    }
  }
  if (message) {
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
  // A stored nullopt is returned as a cancel; only a title with no entry throws.
  if (it != files_.end()) return it->second;
  const std::string title = Win1252ToUtf8(request.title);
  err_ << "file dialog \"" << title << "\"\n"
       << "no option of the command line answers this question\n";
  throw EUnansweredQuestion(title);
}

}  // namespace korva
