#include "platform/TextLines.h"

#include <algorithm>
#include <cstring>

#include "platform/Errors.h"

namespace korva {

namespace {
constexpr size_t kReadChunk = TextLineReader::kReadChunk;
constexpr size_t kWriteChunk = 64 * 1024;  // bytes buffered before a write
}  // namespace

std::vector<std::string> SplitLines(std::string_view bytes) {
  std::vector<std::string> lines;
  size_t i = 0;
  while (i < bytes.size()) {
    size_t j = i;
    while (j < bytes.size() && bytes[j] != '\r' && bytes[j] != '\n') ++j;
    lines.emplace_back(bytes.substr(i, j - i));
    if (j < bytes.size() && bytes[j] == '\r' && j + 1 < bytes.size() && bytes[j + 1] == '\n') ++j;
    i = j + 1;
  }
  return lines;
}

std::string CrLfText(const std::vector<std::string>& lines) {
  std::string out;
  for (const auto& line : lines) {
    out += line;
    out += "\r\n";
  }
  return out;
}

// --- TextLineReader -------------------------------------------------------------------------

TextLineReader::TextLineReader(DosFs& fs, const std::string& pathText, size_t lineLimit)
    : file_(std::in_place, fs), lineLimit_(lineLimit) {
  file_->OpenReadOnly(pathText);
}

TextLineReader::TextLineReader(std::string bytes, size_t lineLimit)
    : buffer_(std::move(bytes)), fileDone_(true), lineLimit_(lineLimit) {}

bool TextLineReader::Fill() {
  if (fileDone_) return false;
  if (start_ > 0) {
    buffer_.erase(0, start_);
    start_ = 0;
  }
  size_t old = buffer_.size();
  buffer_.resize(old + kReadChunk);
  size_t got = file_->ReadAt(filePos_, reinterpret_cast<uint8_t*>(&buffer_[old]), kReadChunk);
  buffer_.resize(old + got);
  filePos_ += static_cast<int64_t>(got);
  if (got == 0) {
    fileDone_ = true;
    file_->Close();
    return false;
  }
  return true;
}

bool TextLineReader::AtEnd() {
  while (start_ >= buffer_.size())
    if (!Fill()) return true;
  return false;
}

bool TextLineReader::ReadLine(std::string& line) {
  line.clear();
  if (AtEnd()) return false;
  // Every byte scanned is consumed at once (kept in line up to the limit, else dropped), so a
  // Fill never has more than the unscanned rest of one chunk to keep.
  for (;;) {
    // The first CR or LF from start_ on (the end of the buffer when there is none).
    const char* from = buffer_.data() + start_;
    const char* end = buffer_.data() + buffer_.size();
    const char* stop = static_cast<const char*>(std::memchr(from, '\r', size_t(end - from)));
    if (stop == nullptr) stop = end;
    if (const void* lf = std::memchr(from, '\n', size_t(stop - from))) stop = static_cast<const char*>(lf);
    const size_t scan = size_t(stop - buffer_.data());
    const size_t room = lineLimit_ - line.size();
    line.append(buffer_, start_, std::min(scan - start_, room));
    start_ = scan;
    if (scan < buffer_.size()) break;
    if (!Fill()) {
      // The last line has no line end.
      ++lineNumber_;
      return true;
    }
  }
  // A CR may be followed by the LF of a CR LF pair in the next chunk.
  if (buffer_[start_] == '\r' && start_ + 1 >= buffer_.size()) Fill();
  if (buffer_[start_] == '\r' && start_ + 1 < buffer_.size() && buffer_[start_ + 1] == '\n') ++start_;
  ++start_;
  ++lineNumber_;
  return true;
}

// --- TextFileWriter -------------------------------------------------------------------------

TextFileWriter::TextFileWriter(DosFs& fs, const std::string& pathText, bool append) : file_(fs) {
  if (append && fs.FileExists(pathText)) {
    file_.OpenReadWrite(pathText);
    file_.Seek(file_.Size());
  } else {
    file_.Create(pathText);
  }
}

TextFileWriter::TextFileWriter(DosFs& fs, const std::string& pathText, const std::string& native)
    : file_(fs) {
  file_.CreateNative(native, pathText);
}

TextFileWriter::~TextFileWriter() {
  try {
    Close();
  } catch (...) {
    // Close() is how a caller learns of a failure; here there is nobody to tell.
  }
}

void TextFileWriter::Flush() {
  if (buffer_.empty()) return;
  file_.Write(reinterpret_cast<const uint8_t*>(buffer_.data()), buffer_.size());
  buffer_.clear();
}

void TextFileWriter::Write(std::string_view text) {
  if (!file_.IsOpen())
    throw EInOutError(EInOutError::kFileNotOpen, "Cannot write a closed text file: file not open (I/O error 103)");
  buffer_ += text;
  if (buffer_.size() >= kWriteChunk) Flush();
}

std::string& TextFileWriter::Buffer() {
  if (!file_.IsOpen())
    throw EInOutError(EInOutError::kFileNotOpen, "Cannot write a closed text file: file not open (I/O error 103)");
  return buffer_;
}

void TextFileWriter::Commit() {
  if (buffer_.size() >= kWriteChunk) Flush();
}

void TextFileWriter::WriteLine(std::string_view line) {
  Write(line);
  Write("\r\n");
}

void TextFileWriter::Close() {
  if (!file_.IsOpen()) return;
  try {
    Flush();
  } catch (...) {
    buffer_.clear();
    file_.Close();
    throw;
  }
  file_.Close();
}

}  // namespace korva
