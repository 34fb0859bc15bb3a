// TNoteDialog, the engine half of the notes window "Notepad": the lines of the marked sheets with
// room for free-form comments below them, saved to a text file (OK) or copied to the clipboard
// ("Copy"). The Qt window (AnnoteView) shows the memo and hands its text back before each
// handler.
#pragma once

#include <string>
#include <vector>

namespace korva {

struct AppContext;

class TNoteDialog {
 public:
  static constexpr const char* kCaption = "Notepad";
  static constexpr const char* kMemoHint = "Add free form comments in space below sheet names.";
  static constexpr const char* kOKHint = "Save and exit";
  static constexpr const char* kCancelHint = "Don't save";
  static constexpr const char* kCopyHint = "Copy to clipboard";
  static constexpr const char* kFileName = "comments.txt";
  static constexpr const char* kDefaultExt = "txt";

  // storeDirectory: the path text of the directory of the listed store (may be empty).
  TNoteDialog(AppContext& ctx, std::string storeDirectory);

  const std::vector<std::string>& Lines() const { return lines_; }
  void SetLines(std::vector<std::string> lines) { lines_ = std::move(lines); }

  // Where the save dialog starts: the store's directory when it can be written, else the user's
  // documents directory ($HOME/Documents, else $HOME), else the working directory ("").
  std::string SaveDirectory() const;
  // OK: the save dialog; when a file is chosen the lines are written to it, each ended by CR LF.
  // The window ends in every case (answers true); a file that cannot be written says why.
  bool OKBtnClick();
  // "Copy": the whole text on the clipboard, each line ended by CR LF; the window ends with OK.
  void ClipBtnClick();
  // The file the last OK wrote, or "".
  const std::string& SavedFile() const { return saved_; }

 private:
  AppContext& ctx_;
  std::string storeDirectory_;
  std::vector<std::string> lines_;  // NotePad
  std::string saved_;
};

}  // namespace korva
