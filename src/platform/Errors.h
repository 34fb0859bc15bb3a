// The exceptions of the program.
//
// EInOutError and EConvertError stand in for the old platform's file and conversion errors; the
// store, import and copy code catch them by those names. EKorvaError is the base of the program's
// own exception classes (EBadContinuation, EListNotAdded, EDiskOverrun, EUnzipError,
// EmptyBufError), declared by the modules that raise them. EAbort is the old platform's silent
// abort: it ends the current action, and every catch-all lets it pass without a message.
#pragma once

#include <stdexcept>
#include <string>

namespace korva {

// A file operation failed. Code is the old platform's I/O result code: 2 file not found,
// 3 path not found, 5 access denied, 100 read past the end, 101 disk full, 103 file not open.
class EInOutError : public std::runtime_error {
 public:
  EInOutError(int code, const std::string& message) : std::runtime_error(message), code_(code) {}
  int Code() const { return code_; }

  static constexpr int kFileNotFound = 2;
  static constexpr int kPathNotFound = 3;
  static constexpr int kAccessDenied = 5;
  static constexpr int kReadPastEnd = 100;
  static constexpr int kDiskFull = 101;
  static constexpr int kFileNotOpen = 103;

 private:
  int code_;  // old platform's I/O result code
};

// A file refused for what it is rather than failed on: an existing file to be opened that is
// not a regular file (a FIFO, a device, a socket), or an entry of an output directory that is a
// symbolic link. Code 5 (access denied); the message names the file and says why. Catch sites
// that show a fixed text of their own for a failed open show this message too, since the fixed
// text would not tell the user what is wrong.
class ERefusedFile : public EInOutError {
 public:
  explicit ERefusedFile(const std::string& message) : EInOutError(kAccessDenied, message) {}
};

// A text could not be converted to a number or a date.
class EConvertError : public std::runtime_error {
 public:
  explicit EConvertError(const std::string& message) : std::runtime_error(message) {}
};

// Base of the program's own exception classes.
class EKorvaError : public std::runtime_error {
 public:
  explicit EKorvaError(const std::string& message) : std::runtime_error(message) {}
};

// The silent abort: ends the current action without a message. Deliberately not derived from
// std::exception, so that catch (const std::exception&) handlers never swallow it.
class EAbort {
 public:
  EAbort() = default;
};

}  // namespace korva
