/*
 * Gives answers, message kinds and button sets their text names, and shows the message of a
 * refused file through the virtual ask of the Prompter.
 */
#include "platform/Prompter.h"

#include "platform/Errors.h"

namespace korva {

const char* AnswerName(Answer answer) {
  switch (answer) {
    case Answer::None: return "None";
    case Answer::OK: return "OK";
    case Answer::Cancel: return "Cancel";
    case Answer::Abort: return "Abort";
    case Answer::Retry: return "Retry";
    case Answer::Ignore: return "Ignore";
    case Answer::Yes: return "Yes";
    case Answer::No: return "No";
    case Answer::All: return "All";
    case Answer::NoToAll: return "No to All";
    case Answer::YesToAll: return "Yes to All";
    case Answer::Help: return "Help";
  }
  // Reached only by a value outside the enumeration, since each enumerator returns above.
  return "?";
}

const char* MessageKindName(MessageKind kind) {
  switch (kind) {
    case MessageKind::Warning: return "Warning";
    case MessageKind::Error: return "Error";
    case MessageKind::Information: return "Information";
    case MessageKind::Confirmation: return "Confirmation";
    case MessageKind::Plain: return "Message";
  }
  return "?";
}

std::string ButtonsText(Buttons buttons) {
  // This list sets the output order: YesNoCancel gives "Cancel, Yes, No". An answer missing here
  // would be left out of the text silently.
  static const Answer kOrder[] = {Answer::OK,  Answer::Cancel, Answer::Abort,    Answer::Retry,
                                  Answer::Ignore, Answer::Yes, Answer::No,       Answer::All,
                                  Answer::NoToAll, Answer::YesToAll, Answer::Help};
  std::string out;
  for (Answer a : kOrder) {
    if (!buttons.Allows(a)) continue;
    if (!out.empty()) out += ", ";
    out += AnswerName(a);
  }
  return out;
}

void Prompter::MessageIfRefused(const std::exception& error) {
  // The pointer form of the cast yields null for other errors instead of throwing. It needs the
  // original object, so callers must catch by reference.
  if (dynamic_cast<const ERefusedFile*>(&error) != nullptr) Message(error.what());
}

}  // namespace korva
