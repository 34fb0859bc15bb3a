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

  // The Qt name filters of a filter text "Description|pattern;pattern|...": the description
  // with its patterns in capitals, e.g. "zipped (ZPRIM*)". The dialog matches them in either
  // case, as names match in path texts.
  static QStringList NameFilters(const std::string& filter);

  // The directory (native) where a file of this kind was last chosen in this run, or "" when
  // none was; a kind is the request's save flag and filter ("pdf" for the printer's PDF files).
  static std::string LastDirectory(const std::string& kind);
  static void RememberDirectory(const std::string& kind, const std::string& nativeDir);
  static std::string KindOf(const FileDialogRequest& request);
  // Where a dialog for request starts (native): an open dialog in its start directory; a save
  // dialog in the last directory used for its kind, else its start directory when that can be
  // written, else the working directory.
  std::string StartDirectory(const FileDialogRequest& request) const;

 private:
  DosFs& fs_;
  QWidget* parent_;
  bool busy_ = false;      // the override cursor is set
  bool quitting_ = false;  // the application's quit was asked for
};

}  // namespace korva
