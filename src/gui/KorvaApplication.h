// The desktop application object. An error that no handler caught must not unwind through the
// toolkit's event loop, which cannot carry exceptions: it is shown as an error message and the
// program goes on with the next event. The silent abort ends the action that raised it without
// a message.
#pragma once

#include <QApplication>

namespace korva {

class Prompter;

class KorvaApplication : public QApplication {
 public:
  KorvaApplication(int& argc, char** argv);

  // Where uncaught errors are shown; without one they go to the standard error stream.
  void SetPrompter(Prompter* prompter) { prompter_ = prompter; }

  bool notify(QObject* receiver, QEvent* event) override;

 private:
  void ShowError(const std::string& text);

  Prompter* prompter_ = nullptr;  // shows the errors
  bool showing_ = false;          // an error is being shown: one more is not stacked on it
};

}  // namespace korva
