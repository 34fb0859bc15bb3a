// The Prompter of the desktop application: message boxes, file dialogs, the hourglass cursor,
// letting pending window messages run, and the clipboard, on Qt.
#pragma once

#include <QObject>

#include "platform/Prompter.h"

class QWidget;

namespace korva {

class DosFs;

class QtPrompter : public Prompter {
 public:
  static constexpr const char* kTitle = "Windows KORVA";

  // Dialogs are parented to parent (may be set later); fs turns path texts into native paths for
  // the file dialogs. fs must outlive the prompter.
  explicit QtPrompter(DosFs& fs, QWidget* parent = nullptr);
  void SetParent(QWidget* parent) { parent_ = parent; }

  Answer ask(MessageKind kind, const std::string& text, Buttons buttons) override;
  std::optional<std::string> chooseFile(const FileDialogRequest& request) override;
  void busy(bool on) override;
  void pump() override;
  void setClipboard(const std::string& text) override;
  // Waits on the event loop until done() is true; the application's quit ends the wait with
  // EAbort.
  void waitUntil(const std::function<bool()>& done) override;
  // The application is quitting: every wait ends.
  void RequestQuit() { quitting_ = true; }

  // The Qt name filter of a filter text "Description|pattern;pattern|...": each pattern matches
  // letters in either case, as names do in path texts.
  static QStringList NameFilters(const std::string& filter);

 private:
  DosFs& fs_;
  QWidget* parent_;
  bool busy_ = false;      // the override cursor is set
  bool quitting_ = false;  // the application's quit was asked for
};

}  // namespace korva
