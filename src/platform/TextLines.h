// The program's text files.
//
// Text files it reads (filings) end their lines with CR LF, a lone LF or a lone CR; each of the
// three is one line end, and a final line end does not start another, empty line. Text files it
// writes end every line, the last one included, with CR LF; the clipboard texts too.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/DosFs.h"

namespace korva {

// The lines of bytes, split at CR LF, LF and CR, without their line ends.
std::vector<std::string> SplitLines(std::string_view bytes);

// Every line followed by CR LF, joined.
std::string CrLfText(const std::vector<std::string>& lines);

// Reads a text file, or bytes in memory, one line at a time.
//
// A line longer than the reader's line limit is cut to the limit as it is read: the rest of it is
// skipped while it streams past, so the reader holds at most one read chunk and the limit
// whatever the file (a file without a line end, a device that never ends).
class TextLineReader {
 public:
  static constexpr size_t kNoLineLimit = static_cast<size_t>(-1);
  // Bytes the reader reads from its file at a time, and so the most its buffer grows to.
  static constexpr size_t kReadChunk = 64 * 1024;

  // Opens the file for reading (whatever the file mode); lines are cut to lineLimit bytes.
  // Throws EInOutError (also for a file that is not a regular file).
  TextLineReader(DosFs& fs, const std::string& pathText, size_t lineLimit = kNoLineLimit);
  // Reads the lines of bytes held in memory.
  explicit TextLineReader(std::string bytes, size_t lineLimit = kNoLineLimit);
  TextLineReader(const TextLineReader&) = delete;
  TextLineReader& operator=(const TextLineReader&) = delete;

  // Sets line to the next line without its line end, cut to the line limit, and answers true;
  // answers false at the end of the text (line is then empty). Throws EInOutError when the file
  // cannot be read.
  bool ReadLine(std::string& line);
  // True when no line is left.
  bool AtEnd();
  // Number of lines read so far (the number of the line last read, counted from 1).
  int64_t LineNumber() const { return lineNumber_; }
  // The bytes the reader's buffer holds room for: what reading costs in memory besides the line.
  size_t BufferCapacity() const { return buffer_.capacity(); }

 private:
  bool Fill();  // reads more of the file into buffer_; false at the end of the file

  std::optional<ByteFile> file_;  // the file; none for a text in memory
  std::string buffer_;       // bytes read and not yet consumed, from start_
  size_t start_ = 0;         // first unconsumed byte of buffer_
  int64_t filePos_ = 0;      // file position of the end of buffer_
  bool fileDone_ = false;    // the whole file is in buffer_
  int64_t lineNumber_ = 0;   // lines read so far
  size_t lineLimit_;         // bytes of a line kept; the rest is skipped
};

// Writes a text file: every line ends with CR LF. Output is buffered; Close writes the rest and
// reports any failure.
class TextFileWriter {
 public:
  // Creates the file (or, with append, opens an existing one at its end; a missing one is
  // created). The file is written whatever the file mode. Throws EInOutError.
  TextFileWriter(DosFs& fs, const std::string& pathText, bool append = false);
  // Creates the file whose native path the caller has resolved (DosFs::ResolveIn); pathText
  // names it in messages. Throws EInOutError.
  TextFileWriter(DosFs& fs, const std::string& pathText, const std::string& native);
  // Closes the file; a failure at that point is lost, so call Close() to see it.
  ~TextFileWriter();
  TextFileWriter(const TextFileWriter&) = delete;
  TextFileWriter& operator=(const TextFileWriter&) = delete;

  // Writes line and CR LF.
  void WriteLine(std::string_view line);
  // Writes text with no line end.
  void Write(std::string_view text);
  // The bytes not yet written, for a caller that puts its text straight into them instead of
  // handing it to Write (one copy fewer). What it appends is written like text given to Write:
  // at the next Commit, Write or Close. Throws EInOutError 103 when the file is not open.
  std::string& Buffer();
  // Writes the buffer out when it has grown to the size at which Write writes it.
  void Commit();
  // Writes what is buffered and closes the file. Throws EInOutError (101 disk full). Does
  // nothing when already closed.
  void Close();
  bool IsOpen() const { return file_.IsOpen(); }

 private:
  void Flush();

  ByteFile file_;       // the file being written
  std::string buffer_;  // bytes not yet written
};

}  // namespace korva
