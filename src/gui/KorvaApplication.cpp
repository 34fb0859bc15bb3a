/*
 * Wraps Qt's delivery of an event to its receiver, so that an exception from a handler ends here
 * as a message from the prompter or a line on stderr.
 */
#include "gui/KorvaApplication.h"

#include <cstdio>
#include <exception>
#include <string>

#include "platform/Errors.h"
#include "platform/Prompter.h"

namespace korva {

KorvaApplication::KorvaApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool KorvaApplication::notify(QObject* receiver, QEvent* event) {
  try {
    return QApplication::notify(receiver, event);
  } catch (const EAbort&) {
  } catch (const std::exception& e) {
    ShowError(e.what());
  } catch (...) {
    ShowError("Unknown error");
  }
  return false;
}

void KorvaApplication::ShowError(const std::string& text) {
  // Showing a message can run events, and so enter notify again: an error raised meanwhile goes to
  // stderr.
  if (showing_ || !prompter_) {
    std::fprintf(stderr, "winkorva: %s\n", text.c_str());
    return;
  }
  showing_ = true;
  try {
    prompter_->ask(MessageKind::Error, text, Buttons::OK);
  } catch (...) {
    // Quitting while the message shows: nothing more to say.
  }
  showing_ = false;
}

}  // namespace korva
