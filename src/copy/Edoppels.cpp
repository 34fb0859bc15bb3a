/*
 * Collects the lines of a report on refused sheets in memory, then shows, saves or copies them.
 * Starting a volume only stores its heading; the first note that adds a line writes it, so volumes
 * without refused sheets leave no trace. Notes pass through one capped append and then tell the
 * host, which is never null.
 */
#include "copy/Edoppels.h"

#include <utility>

#include "platform/DosFs.h"
#include "platform/Prompter.h"
#include "platform/TextLines.h"
#include "desk/AppContext.h"

namespace korva {

namespace {

constexpr size_t kDocketWidth = 20;  // dockets are reported with at most 20 characters

std::string Cut(const std::string& text, size_t width) {
  return text.size() > width ? text.substr(0, width) : text;
}

}  // namespace

TCopyErrors::TCopyErrors(AppContext& ctx) : ctx_(ctx), host_(&defaultHost_) {}

void TCopyErrors::SetHost(TCopyErrorsHost* host) { host_ = host ? host : &defaultHost_; }

void TCopyErrors::BeginVolume(const std::string& line) {
  volumeHeading_ = line.size() > 255 ? line.substr(0, 255) : line;
  headingWritten_ = false;
}

// Checked before the append: with MaxLines 3 the fourth line throws and the first three stay.
void TCopyErrors::Add(std::string line) {
  if (lines_.size() >= MaxLines) throw EReportFull();
  lines_.push_back(std::move(line));
}

// The flag is set last, so a heading cut short by a full report does not count as written. "AB Vol
// 3: x" gives "AB Vol 3:"; without a colon the line is empty.
void TCopyErrors::WriteHeading() {
  if (headingWritten_) return;
  Add("");
  const auto colon = volumeHeading_.find(':');
  Add(colon == std::string::npos ? std::string() : volumeHeading_.substr(0, colon + 1));
  headingWritten_ = true;
}

void TCopyErrors::NoteDocket(const std::string& docket) {
  // Cut before comparing, so dockets that differ only after character 20 count as the same.
  const std::string d = Cut(docket, kDocketWidth);
  if (d == lastDocket_) return;
  WriteHeading();
  lastDocket_ = d;
  Add("  in Docket: " + d);
  host_->Changed();
}

void TCopyErrors::NoteSheet(const std::string& identifier) {
  WriteHeading();
  Add("      sheet:  " + identifier);
  host_->Changed();
}

void TCopyErrors::NoteUsedIn(const std::string& docket) {
  WriteHeading();
  Add(std::string(30, ' ') + "already used in : " + Cut(docket, kDocketWidth));
  host_->Changed();
}

void TCopyErrors::ShowReport() {
  // Inserted directly, not through Add, so the title fits even above a full report. Each call
  // inserts another title.
  lines_.insert(lines_.begin(), kTitle);
  host_->Changed();
  host_->ShowModal();
}

std::string TCopyErrors::Text() const {
  std::string text;
  for (const auto& line : lines_) text += line + "\r\n";
  return text;
}

void TCopyErrors::SaveTo(const std::string& pathText) const {
  TextFileWriter file(ctx_.fs, pathText);
  for (const auto& line : lines_) file.WriteLine(line);
  file.Close();
}

bool TCopyErrors::OKBtnClick() {
  FileDialogRequest request;
  request.save = true;
  request.fileName = kFileName;
  auto chosen = ctx_.prompter.chooseFile(request);
  bool saved = false;
  if (chosen) {
    const std::string path = ctx_.fs.Canonical(*chosen);
    try {
      SaveTo(path);
      saved = true;
    } catch (const EInOutError&) {
      ctx_.prompter.ask(MessageKind::Error, "Can't open " + path, Buttons::OK);
      return false;
    }
  }
  host_->Close();
  return saved;
}

void TCopyErrors::CancelBtnClick() { host_->Close(); }

void TCopyErrors::CopyBtnClick(const std::string& selectedText) {
  ctx_.prompter.setClipboard(selectedText.empty() ? Text() : selectedText);
}

}  // namespace korva
