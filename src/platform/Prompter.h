// Questions and messages to the user, file dialogs, the busy cursor, letting pending window
// messages run, and the clipboard: everything the engine asks of the windowing system goes
// through one Prompter. The desktop application implements it with Qt, korvatool answers from
// its options (BatchPrompter), tests script it (ScriptedPrompter).
//
// Texts are Windows-1252 byte strings, as everywhere in the engine.
#pragma once

#include <cstdint>
#include <exception>
#include <functional>
#include <optional>
#include <string>

namespace korva {

// The kind of a message box, which gives its icon and caption.
enum class MessageKind {
  Warning,
  Error,
  Information,
  Confirmation,
  Plain,  // a plain message box: no icon, the program's title as caption
};

// One answer of a message box: the button the user pressed. None only for a box closed by other
// means than its buttons, where an implementation cannot avoid it (treat it as Cancel).
enum class Answer { None, OK, Cancel, Abort, Retry, Ignore, Yes, No, All, NoToAll, YesToAll, Help };

// A set of message box buttons: Buttons::OK | Buttons::Cancel, or a ready-made set like
// Buttons::YesNoCancel.
class Buttons {
 public:
  enum Bit : uint32_t {
    OK = 1u << 0,
    Cancel = 1u << 1,
    Abort = 1u << 2,
    Retry = 1u << 3,
    Ignore = 1u << 4,
    Yes = 1u << 5,
    No = 1u << 6,
    All = 1u << 7,
    NoToAll = 1u << 8,
    YesToAll = 1u << 9,
    Help = 1u << 10,
    // Ready-made sets.
    OKCancel = OK | Cancel,
    YesNo = Yes | No,
    YesNoCancel = Yes | No | Cancel,
    AbortRetryIgnore = Abort | Retry | Ignore,
    OKCancelAbort = OK | Cancel | Abort,
  };

  constexpr Buttons() = default;
  constexpr Buttons(Bit bit) : bits_(bit) {}  // NOLINT: a single button is a set
  constexpr explicit Buttons(uint32_t bits) : bits_(bits) {}

  constexpr uint32_t Bits() const { return bits_; }
  constexpr bool Empty() const { return bits_ == 0; }
  constexpr bool Has(Bit bit) const { return (bits_ & bit) != 0; }
  // True when answer is one of the buttons of the set.
  constexpr bool Allows(Answer answer) const;

  friend constexpr Buttons operator|(Buttons a, Buttons b) { return Buttons(a.bits_ | b.bits_); }
  friend constexpr Buttons operator|(Bit a, Bit b) { return Buttons(uint32_t(a) | uint32_t(b)); }
  friend constexpr bool operator==(Buttons a, Buttons b) { return a.bits_ == b.bits_; }

 private:
  uint32_t bits_ = 0;  // Bit values or-ed together
};

// The button of an answer (0 for Answer::None).
constexpr uint32_t ButtonOf(Answer answer) {
  switch (answer) {
    case Answer::OK: return Buttons::OK;
    case Answer::Cancel: return Buttons::Cancel;
    case Answer::Abort: return Buttons::Abort;
    case Answer::Retry: return Buttons::Retry;
    case Answer::Ignore: return Buttons::Ignore;
    case Answer::Yes: return Buttons::Yes;
    case Answer::No: return Buttons::No;
    case Answer::All: return Buttons::All;
    case Answer::NoToAll: return Buttons::NoToAll;
    case Answer::YesToAll: return Buttons::YesToAll;
    case Answer::Help: return Buttons::Help;
    case Answer::None: break;
  }
  return 0;
}

constexpr bool Buttons::Allows(Answer answer) const { return (bits_ & ButtonOf(answer)) != 0; }

// Names for messages in tests and on the terminal: "OK", "Yes", "Warning", ...
const char* AnswerName(Answer answer);
const char* MessageKindName(MessageKind kind);
// "Yes, No, Cancel" for a button set, in the order of the Bit values.
std::string ButtonsText(Buttons buttons);

// An open or save file dialog.
struct FileDialogRequest {
  bool save = false;          // a save dialog (otherwise open)
  std::string title;          // caption, e.g. "FROM what Prime file:"
  std::string initialDir;     // path text of the start directory; "" = the working directory
  std::string fileName;       // initial file name, may be a wildcard like "*.?SC"
  std::string filter;         // "Description|pattern;pattern|Description|pattern..." ("" = all)
  int filterIndex = 1;        // 1-based index of the filter shown first
  std::string defaultExt;     // extension (without the dot) added to a name typed without one
  bool fileMustExist = false;  // open: only an existing file can be chosen
  bool overwritePrompt = false;  // save: ask before choosing an existing file
};

class Prompter {
 public:
  virtual ~Prompter() = default;

  // Shows text in a message box of the kind with the buttons and answers the button pressed,
  // always one of buttons (or Answer::None, see above). A plain message is
  // ask(MessageKind::Plain, text, Buttons::OK).
  virtual Answer ask(MessageKind kind, const std::string& text, Buttons buttons) = 0;

  // Shows a file dialog; answers the chosen file's path, or nullopt when the user cancels. The
  // path may be native; the caller passes it through DosFs::Canonical before using it.
  virtual std::optional<std::string> chooseFile(const FileDialogRequest& request) = 0;

  // Shows (on = true) or removes the hourglass cursor. Not counted: the last call wins.
  virtual void busy(bool on) = 0;

  // Lets pending window messages run (repaints, clicks on "Enough!") and returns.
  virtual void pump() = 0;

  // Puts text on the clipboard.
  virtual void setClipboard(const std::string& text) = 0;

  // Lets window messages run until done() answers true (a modal wait on a flag that a window's
  // handler sets). Returns at once when done() is already true. Implementations block on their
  // event loop and never spin; quitting the application ends every wait (EAbort).
  virtual void waitUntil(const std::function<bool()>& done) = 0;

  // A plain message box with OK.
  void Message(const std::string& text) { ask(MessageKind::Plain, text, Buttons::OK); }
  // For a caller about to show its own fixed text for a failed open: shows the error's text
  // first when the file was refused (ERefusedFile: not a regular file, or a symbolic link in an
  // output directory), which the fixed text would not explain; nothing for any other error.
  void MessageIfRefused(const std::exception& error);
};

// Shows the hourglass cursor for the life of the guard and removes it at the end of the scope,
// also when an exception passes.
class BusyCursor {
 public:
  explicit BusyCursor(Prompter& prompter) : prompter_(prompter) { prompter_.busy(true); }
  ~BusyCursor() { prompter_.busy(false); }
  BusyCursor(const BusyCursor&) = delete;
  BusyCursor& operator=(const BusyCursor&) = delete;

 private:
  Prompter& prompter_;  // whose cursor this guard holds
};

}  // namespace korva
