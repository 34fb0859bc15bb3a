/*
 * Saves the memo lines to a text file picked in a save dialog, or puts them on the clipboard. Both
 * handlers work on lines_ as last set, so SetLines has to run before them.
 */
#include "editing/Annote.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "desk/AppContext.h"
#include "platform/DosFs.h"
#include "platform/Errors.h"
#include "platform/Prompter.h"
#include "platform/TextLines.h"

namespace korva {

TNoteDialog::TNoteDialog(AppContext& ctx, std::string storeDirectory)
    : ctx_(ctx), storeDirectory_(std::move(storeDirectory)) {}

std::string TNoteDialog::SaveDirectory() const {
  if (!storeDirectory_.empty()) {
    const std::optional<std::string> native = ctx_.fs.Resolve(storeDirectory_);
    // A store directory that does not resolve, is no directory or is not writable falls through to
    // the home directories.
    if (native && std::filesystem::is_directory(*native) && access(native->c_str(), W_OK) == 0)
      return storeDirectory_;
  }
  if (const char* home = std::getenv("HOME"); home && *home) {
    std::error_code ec;
    const std::string documents = std::string(home) + "/Documents";
    if (std::filesystem::is_directory(documents, ec)) return ctx_.fs.Canonical(documents);
    if (std::filesystem::is_directory(home, ec)) return ctx_.fs.Canonical(home);
  }
  return "";
}

bool TNoteDialog::OKBtnClick() {
  // Cleared first, so that after a cancelled or failed save SavedFile() does not still name the
  // file of an earlier OK.
  saved_.clear();
  FileDialogRequest request;
  request.save = true;
  request.initialDir = SaveDirectory();
  request.fileName = kFileName;
  request.defaultExt = kDefaultExt;
  request.filter = "Text files|*.txt";
  request.overwritePrompt = true;
  const std::optional<std::string> chosen = ctx_.prompter.chooseFile(request);
  if (!chosen) return true;
  const std::string path = ctx_.fs.Canonical(*chosen);
  try {
    TextFileWriter out(ctx_.fs, path);
    for (const std::string& line : lines_) out.WriteLine(line);
    out.Close();
    // Reached only once Close has returned; an EInOutError before that leaves saved_ empty and
    // shows its message instead.
    saved_ = path;
  } catch (const EInOutError& e) {
    ctx_.prompter.Message(e.what());
  }
  return true;
}

void TNoteDialog::ClipBtnClick() { ctx_.prompter.setClipboard(CrLfText(lines_)); }

}  // namespace korva
