// TCopyErrors, the engine half of the false-duplicates window "CopyErrors": the report of the
// sheets a merge refused because the volume already holds a sheet of the same identifier filed on
// another date.
//
// One report lives for a whole Copy run. The run calls BeginVolume for every volume it copies; the
// merge calls NoteDocket, NoteSheet and NoteUsedIn, in that order, for every refused sheet. The
// report reads, for each volume with refused sheets:
//
//   (empty line)
//   <the volume line up to and including its first ":">
//     in Docket: <docket of the refused sheet>        only when the docket changes
//         sheet:  <identifier of the refused sheet>
//   <30 blanks>already used in : <docket of the stored sheet>
//
// Dockets are cut to 20 characters. The docket of the last docket line carries over from one
// volume to the next, so a refused sheet of the same docket in the next volume gets no docket
// line. At the end of the run ShowReport puts the title line above everything and shows the
// window; the Qt window (or korvatool) reads Lines() and saves them.
#pragma once

#include <algorithm>
#include <cstddef>
#include <string>
#include <vector>

#include "platform/Canvas.h"
#include "platform/Errors.h"

namespace korva {

struct AppContext;

// The report refused another line (the memo of the window is full).
class EReportFull : public EKorvaError {
 public:
  EReportFull() : EKorvaError("The false-duplicates report is full") {}
};

// What the report asks of its window. Defaults do nothing.
class TCopyErrorsHost {
 public:
  virtual ~TCopyErrorsHost() = default;
  // The lines changed.
  virtual void Changed() {}
  // Shows the window modally; returns when it has been closed (OK, Cancel or the close box).
  virtual void ShowModal() {}
  // Closes the window (OK after saving, Cancel).
  virtual void Close() {}
};

class TCopyErrors {
 public:
  static constexpr const char* kCaption = "CopyErrors";
  static constexpr const char* kTitle = "The following tariff sheets are false duplicates";
  static constexpr const char* kFileName = "DupLogs.txt";  // the save dialog's file name
  static constexpr const char* kCopyHint = "Copy to Clipboard";
  static constexpr size_t kDefaultMaxLines = 32767;  // lines the memo takes
  static constexpr const char* kCopyCaption = "Copy";

  // An empty report. ctx gives the prompter (save dialog, clipboard) and the files; it must
  // outlive the report.
  explicit TCopyErrors(AppContext& ctx);
  TCopyErrors(const TCopyErrors&) = delete;
  TCopyErrors& operator=(const TCopyErrors&) = delete;

  void SetHost(TCopyErrorsHost* host);

  // A new volume: its line becomes the heading, written before the volume's first report line.
  // LastDocket keeps its value.
  void BeginVolume(const std::string& line);
  // True when the report holds at least one line.
  bool HasLines() const { return !lines_.empty(); }

  // The docket of a refused sheet (cut to 20): "  in Docket: " + docket, unless it equals the
  // docket of the last docket line (then nothing is written, not even the heading).
  // Raises EReportFull when the report would exceed MaxLines (the lines that fitted stay).
  void NoteDocket(const std::string& docket);
  // The identifier of a refused sheet: "      sheet:  " + identifier. EReportFull as above.
  void NoteSheet(const std::string& identifier);
  // The docket of the stored sheet (cut to 20): 30 blanks, "already used in : ", docket.
  // EReportFull as above.
  void NoteUsedIn(const std::string& docket);

  // Puts kTitle above the report's lines and shows the window modally.
  void ShowReport();

  // ---- handlers ----

  // OK: the save dialog (file name "DupLogs.txt", filter "*.txt"); when a file is chosen the
  // lines are written to it (each ended by CR LF). Then the window closes. A file that cannot be
  // written shows "Can't open " + its name and the window stays open. Answers whether it saved.
  bool OKBtnClick();
  // Cancel: the window closes.
  void CancelBtnClick();
  // Copy: the selected text (all of it when nothing is selected) goes to the clipboard.
  void CopyBtnClick(const std::string& selectedText = std::string());
  // FormResize: the memo DupErrors, whose top left corner stays at (left, top), reaches the right
  // and bottom edges of the client area.
  static Rect DupErrorsRect(int clientWidth, int clientHeight, int left, int top) {
    return Rect{left, top, left + std::max(0, clientWidth - left), top + std::max(0, clientHeight - top)};
  }

  // ---- the report ----

  // DupErrors: the report's lines.
  const std::vector<std::string>& Lines() const { return lines_; }
  // The lines, each ended by CR LF: what the clipboard and the saved file get.
  std::string Text() const;
  // Writes the lines to the file named by the path text (created or replaced), each ended by
  // CR LF. EInOutError passes.
  void SaveTo(const std::string& pathText) const;

  const std::string& VolumeHeading() const { return volumeHeading_; }
  const std::string& LastDocket() const { return lastDocket_; }
  bool HeadingWritten() const { return headingWritten_; }
  // The most lines the report takes before EReportFull (tests lower it).
  size_t MaxLines = kDefaultMaxLines;

 private:
  void WriteHeading();
  void Add(std::string line);

  AppContext& ctx_;
  TCopyErrorsHost defaultHost_;
  TCopyErrorsHost* host_;
  std::vector<std::string> lines_;  // DupErrors
  std::string volumeHeading_;       // the volume line of the volume being copied
  std::string lastDocket_;          // the docket of the last docket line written (20 at most)
  bool headingWritten_ = false;     // the current volume's heading is in the report
};

}  // namespace korva
