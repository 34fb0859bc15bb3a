#include "platform/StoreLock.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>

#include "platform/DosFs.h"

namespace korva {

namespace {

constexpr size_t kHolderMax = 200;  // bytes of a holder line read back from a lock file

[[noreturn]] void Refuse(int code, const std::string& what, const std::string& lockText) {
  throw EInOutError(code, "Cannot lock the store: " + lockText + " " + what + " (I/O error " +
                              std::to_string(code) + ")");
}

// The holder line in the lock file fd: its first line, without control characters.
std::string ReadHolder(int fd) {
  char buf[kHolderMax];
  ssize_t n;
  do {
    n = ::pread(fd, buf, sizeof buf, 0);
  } while (n < 0 && errno == EINTR);
  std::string line;
  for (ssize_t i = 0; i < n; ++i) {
    const auto c = static_cast<unsigned char>(buf[i]);
    if (c == '\r' || c == '\n') break;
    if (c >= 0x20 && c != 0x7F) line += static_cast<char>(c);
  }
  // A holder that has just taken the lock may not have written its line yet.
  return line.empty() ? "another writer, not yet named in its lock file" : line;
}

// Takes the exclusive lock of the whole file without waiting: 0, or the errno of the failure.
int LockWholeFile(int fd) {
  struct flock fl;
  std::memset(&fl, 0, sizeof fl);
  fl.l_type = F_WRLCK;
  fl.l_whence = SEEK_SET;
  fl.l_start = 0;
  fl.l_len = 0;  // to the end of the file, however long it grows
#ifdef F_OFD_SETLK
  if (::fcntl(fd, F_OFD_SETLK, &fl) == 0) return 0;
  if (errno != EINVAL) return errno;
  // No open file description locks here: the classic process lock.
  std::memset(&fl, 0, sizeof fl);
  fl.l_type = F_WRLCK;
  fl.l_whence = SEEK_SET;
#endif
  if (::fcntl(fd, F_SETLK, &fl) == 0) return 0;
  return errno;
}

}  // namespace

std::string StoreLock::HolderNow() {
  char host[256] = {0};
  if (::gethostname(host, sizeof host - 1) != 0 || host[0] == 0) std::strcpy(host, "an unknown host");
  std::time_t now = std::time(nullptr);
  std::tm tm{};
  localtime_r(&now, &tm);
  char when[32];
  std::strftime(when, sizeof when, "%Y-%m-%d %H:%M:%S", &tm);
  return "process " + std::to_string(::getpid()) + " on " + host + " since " + when;
}

StoreLock::StoreLock(DosFs& fs, const std::string& dirText) : dirText_(dirText) {
  const std::string shownDir = dirText.empty() ? "." : dirText;
  const char last = dirText.empty() ? '\\' : dirText.back();
  const std::string lockText = dirText + (last == '\\' || last == '/' ? "" : "\\") + kFileName;
  const std::string path = fs.ResolveIn(fs.NativeOrThrow(dirText.empty() ? "." : dirText), kFileName);

  // O_NOFOLLOW: a symbolic link in the lock file's place is refused, never followed. O_NONBLOCK:
  // a FIFO there cannot hold the open up.
  int fd;
  do {
    fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0666);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) {
    const int err = errno;
    if (err == ELOOP) Refuse(EInOutError::kAccessDenied, "is a symbolic link", lockText);
    Refuse(IoCodeFromErrno(err, true), std::string("cannot be opened: ") + std::strerror(err), lockText);
  }
  struct stat st;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    Refuse(EInOutError::kAccessDenied, "is not a regular file", lockText);
  }
  if (const int err = LockWholeFile(fd); err != 0) {
    if (err == EACCES || err == EAGAIN) {
      const std::string holder = ReadHolder(fd);
      ::close(fd);
      throw EStoreBusy(shownDir, holder);
    }
    ::close(fd);
    Refuse(IoCodeFromErrno(err, true), std::string("cannot be locked: ") + std::strerror(err), lockText);
  }
  fd_ = fd;

  // The holder line replaces whatever an earlier holder left; it is flushed so that a writer
  // refused on another machine can read it.
  holder_ = HolderNow();
  const std::string line = holder_ + "\r\n";
  if (::ftruncate(fd_, 0) == 0) {
    ssize_t n;
    do {
      n = ::pwrite(fd_, line.data(), line.size(), 0);
    } while (n < 0 && errno == EINTR);
    ::fdatasync(fd_);
  }
}

StoreLock::~StoreLock() {
  if (fd_ < 0) return;
  // The holder line goes while the lock is still held; closing the file gives the lock up.
  if (::ftruncate(fd_, 0) != 0) {
    // A line left behind names a holder that no longer holds the lock: harmless, since the
    // line is read only when the lock is refused.
  }
  ::close(fd_);
}

}  // namespace korva
