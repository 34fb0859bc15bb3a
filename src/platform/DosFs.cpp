/*
 * Turns DOS-style path texts into native paths, finding names whatever their letter case, and does
 * file and directory work on them, reporting failures as numbered I/O errors. A text goes through
 * ResolveFinding, which picks a base (a drive's root or the working directory) and looks up the
 * components with FindComponent; the result goes to a system call or to OpenFd, whose descriptor
 * an OpenFile owns. Lookups share two caches, one directory listing and a few walked directories,
 * which operations that add, remove or rename entries must update or drop. Whole files are
 * replaced by writing a sibling file, flushing it and renaming it over the target.
 */
#include "platform/DosFs.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <unordered_map>
#include <utility>

#include "platform/CodePage.h"
#include "platform/Errors.h"

namespace korva {

namespace {

// --- Errors ---------------------------------------------------------------------------------

const char* IoDescription(int code) {
  switch (code) {
    case EInOutError::kFileNotFound: return "file not found";
    case EInOutError::kPathNotFound: return "path not found";
    case 4: return "too many open files";
    case EInOutError::kAccessDenied: return "access denied";
    case 17: return "not the same device";
    case 29: return "write fault";
    case 30: return "read fault";
    case 31: return "general failure";
    case EInOutError::kReadPastEnd: return "read past the end of the file";
    case EInOutError::kDiskFull: return "disk full";
    case EInOutError::kFileNotOpen: return "file not open";
    default: return "I/O error";
  }
}

[[noreturn]] void ThrowIo(int code, const std::string& operation, const std::string& pathText) {
  throw EInOutError(code, "Cannot " + operation + " " + pathText + ": " + IoDescription(code) + " (I/O error " +
                              std::to_string(code) + ")");
}

// Works on the text alone and ignores trailing slashes: /a/b/ gives /a, /a gives /, and a bare
// name gives the current directory.
std::string ParentOf(const std::string& native) {
  std::string p = native;
  while (p.size() > 1 && p.back() == '/') p.pop_back();
  size_t slash = p.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return p.substr(0, slash);
}

bool IsDir(const std::string& native) {
  struct stat st;
  return ::stat(native.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The old code of a failed call on native: a missing file is "file not found" when its
// directory exists and "path not found" when it does not.
int CodeFor(int err, const std::string& native, bool writing) {
  // err comes by value, because the stat inside IsDir may overwrite errno.
  if (err == ENOENT && !IsDir(ParentOf(native))) return EInOutError::kPathNotFound;
  return IoCodeFromErrno(err, writing);
}

// --- Names ----------------------------------------------------------------------------------

bool SameNameAZ(const std::string& a, const char* b) {
  size_t n = std::strlen(b);
  if (a.size() != n) return false;
  for (size_t i = 0; i < n; ++i)
    if (UpperAZ(a[i]) != UpperAZ(b[i])) return false;
  return true;
}

bool IsSep(char c) { return c == '/' || c == '\\'; }

// Splits a path into its components, skipping empty ones and ".".
std::vector<std::string> Components(const std::string& path) {
  // A\.\B/ gives A and B. Leading and trailing separators leave no trace in the result, so callers
  // that care look at the text themselves.
  std::vector<std::string> parts;
  size_t i = 0;
  while (i < path.size()) {
    while (i < path.size() && IsSep(path[i])) ++i;
    size_t j = i;
    while (j < path.size() && !IsSep(path[j])) ++j;
    if (j > i) {
      std::string part = path.substr(i, j - i);
      if (part != ".") parts.push_back(std::move(part));
    }
    i = j;
  }
  return parts;
}

// Applies ".." components lexically; a ".." at the top is dropped.
std::vector<std::string> Normalized(std::vector<std::string> parts) {
  std::vector<std::string> out;
  for (auto& p : parts) {
    // The component before is dropped without asking the disk: A/LINK/../B is A/B even when LINK
    // points elsewhere.
    if (p == "..") {
      if (!out.empty()) out.pop_back();
    } else {
      out.push_back(std::move(p));
    }
  }
  return out;
}

std::string JoinNative(const std::vector<std::string>& parts) {
  std::string out;
  for (const auto& p : parts) out += "/" + p;
  return out.empty() ? "/" : out;
}

// The absolute, lexically normalized form of a native path.
std::string NormalizeNative(const std::string& path, const std::string& base) {
  std::string full = !path.empty() && path[0] == '/' ? path : base + "/" + path;
  return JoinNative(Normalized(Components(full)));
}

std::string CurrentDirectory() {
  char buf[4096];
  if (::getcwd(buf, sizeof buf) == nullptr) return "/";
  return buf;
}

// DOS wildcard match: '*' any run, '?' any one character, letters A-Z of either case equal.
bool WildMatch(const char* p, const char* s) {
  // star and resume remember the last '*' and where the text after its run begins. On a mismatch
  // the run grows by one character and matching starts again behind the star. *.TXT against
  // a.b.txt first fails at b, then goes on until the run is a.b. Only the last star has to be
  // retried, since an earlier one has already found its shortest fit.
  const char* star = nullptr;
  const char* resume = nullptr;
  while (*s) {
    if (*p == '*') {
      star = p++;
      resume = s;
    } else if (*p == '?' || (*p && UpperAZ(*p) == UpperAZ(*s))) {
      ++p;
      ++s;
    } else if (star) {
      p = star + 1;
      s = ++resume;
    } else {
      return false;
    }
  }
  while (*p == '*') ++p;
  return *p == 0;
}

bool SortNames(const std::string& a, const std::string& b) {
  int c = AnsiCompareText(a, b);
  // Names that AnsiCompareText holds equal are put in byte order, so the result does not depend on
  // the order the directory gave them.
  return c != 0 ? c < 0 : a < b;
}

// A stamp's fields clamped to what 32 bits hold: 1 January 1980 0:00:00 to 31 December 2107
// 23:59:58.
uint32_t StampOf(int year, int month, int day, int hour, int minute, int second) {
  if (year < 1980) return (0u << 9 | 1u << 5 | 1u) << 16;
  if (year > 2107) return (127u << 9 | 12u << 5 | 31u) << 16 | (23u << 11 | 59u << 5 | 29u);
  // Seven bits of year, four of month, five of day; below, five of hour, six of minute, five of
  // half seconds. 15 March 1998 14:30:10 gives 18, 3, 15 and 14, 30, 5, that is 0x246F73C5; an odd
  // second is lost.
  uint32_t date = static_cast<uint32_t>(year - 1980) << 9 | static_cast<uint32_t>(month) << 5 | static_cast<uint32_t>(day);
  uint32_t time = static_cast<uint32_t>(hour) << 11 | static_cast<uint32_t>(minute) << 5 | static_cast<uint32_t>(second / 2);
  return date << 16 | time;
}

[[noreturn]] void ThrowNotRegular(const std::string& operation, const std::string& pathText) {
  throw ERefusedFile("Cannot " + operation + " " + pathText + ": not a regular file (I/O error " +
                     std::to_string(EInOutError::kAccessDenied) + ")");
}

[[noreturn]] void ThrowSymbolicLink(const std::string& operation, const std::string& pathText) {
  throw ERefusedFile("Cannot " + operation + " " + pathText + ": it is a symbolic link (I/O error " +
                     std::to_string(EInOutError::kAccessDenied) + ")");
}

bool IsLink(const std::string& native) {
  // With a trailing slash lstat would follow the link and describe its target.
  std::string path = native;
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  struct stat st;
  return ::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

// Opens native and answers the descriptor; throws EInOutError naming pathText.
//
// A file opened to be read (or extended) must be a regular file: a FIFO, a device or a socket
// under a store file's or a filing's name would make a read wait for ever or never end. The open
// itself never waits: it is made with O_NONBLOCK (a FIFO without a writer opens at once), the
// descriptor is then checked and only a regular file goes on, in blocking mode. A file being
// created may also be a device the user named for output (/dev/null, /dev/full).
//
// A file being created, and one opened with noFollow (an output file extended), is never reached
// through a symbolic link (O_NOFOLLOW): a link under its name is refused, naming it.
int OpenFd(const std::string& native, const std::string& pathText, bool writable, bool create,
           bool noFollow, struct stat* opened = nullptr) {
  // A file being created is emptied with ftruncate only when it holds something: truncating an
  // empty file (O_TRUNC) would make the file system flush it on close, as it does for a
  // file rewritten in place, which costs a disk write for every new file of a run.
  int flags = O_CLOEXEC | O_NONBLOCK | (writable ? O_RDWR : O_RDONLY);
  // There is no O_EXCL: an existing file is opened with its contents and emptied only after the
  // checks below, so a refused one keeps its data.
  if (create) flags |= O_CREAT;
  if (create || noFollow) flags |= O_NOFOLLOW;
  int fd;
  do {
    fd = ::open(native.c_str(), flags, 0666);
  } while (fd < 0 && errno == EINTR);
  const char* operation = create ? "create" : "open";
  if (fd < 0) {
    // IsLink and stat make system calls of their own, which may overwrite errno.
    const int err = errno;
    if ((flags & O_NOFOLLOW) != 0 && IsLink(native)) ThrowSymbolicLink(operation, pathText);
    struct stat st;
    // A socket cannot be opened at all and so never reaches the check on the descriptor; its kind
    // is found by name here.
    if (::stat(native.c_str(), &st) == 0 && !S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode))
      ThrowNotRegular(operation, pathText);
    ThrowIo(CodeFor(err, native, writable), operation, pathText);
  }
  struct stat st;
  // The checks look at the descriptor and not the name, so they hold for the file that was really
  // opened even if the name has changed hands since.
  if (::fstat(fd, &st) != 0) {
    const int err = errno;
    ::close(fd);
    ThrowIo(IoCodeFromErrno(err, writable), operation, pathText);
  }
  // Opening a directory for reading succeeds, so it has to be turned away here. Opening it for
  // writing fails with EISDIR, which IoCodeFromErrno gives the same code.
  if (S_ISDIR(st.st_mode)) {
    ::close(fd);
    ThrowIo(EInOutError::kAccessDenied, operation, pathText);
  }
  if (!S_ISREG(st.st_mode) && !(create && S_ISCHR(st.st_mode))) {
    ::close(fd);
    ThrowNotRegular(operation, pathText);
  }
  // The status flags are the ones the open was given (F_SETFL changes only O_NONBLOCK of them
  // here): no F_GETFL is needed to take O_NONBLOCK away.
  ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  if (create && st.st_size > 0 && ::ftruncate(fd, 0) != 0) {
    const int err = errno;
    ::close(fd);
    ThrowIo(IoCodeFromErrno(err, true), operation, pathText);
  }
  if (opened != nullptr) *opened = st;
  return fd;
}

int64_t SizeOfFd(int fd) {
  struct stat st;
  if (::fstat(fd, &st) != 0) return 0;
  return static_cast<int64_t>(st.st_size);
}

// Writes all n bytes at pos; answers false with errno set.
bool PwriteAll(int fd, const uint8_t* buf, size_t n, int64_t pos) {
  size_t done = 0;
  while (done < n) {
    ssize_t r = ::pwrite(fd, buf + done, n - done, static_cast<off_t>(pos + static_cast<int64_t>(done)));
    if (r < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (r == 0) {
      // A result of 0 sets no errno. Without one the caller would report a stale error, and trying
      // again could loop for ever.
      errno = ENOSPC;
      return false;
    }
    done += static_cast<size_t>(r);
  }
  return true;
}

// Flushing a directory makes new and renamed entries in it last through a crash. Failures are not
// reported, so callers cannot take the flush as certain.
void SyncDirectory(const std::string& dir) {
  int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

// The fault seam's answer for an operation; no fault when the seam is unset.
FileFault AskSeam(const DosFs& fs, FileOperation::Kind kind, const std::string& pathText, size_t bytes) {
  if (!fs.FaultSeam) return {};
  return fs.FaultSeam(FileOperation{kind, pathText, bytes});
}

}  // namespace

// Answers fewer than n bytes only when the file ended first, 0 when pos is at or past the end, and
// -1 with errno set on failure, whatever was read before it.
int64_t PreadAll(int fd, uint8_t* buf, size_t n, int64_t pos) {
  size_t done = 0;
  while (done < n) {
    ssize_t r = ::pread(fd, buf + done, n - done, static_cast<off_t>(pos + static_cast<int64_t>(done)));
    if (r < 0) {
      if (errno == EINTR) continue;
      return -1;
    }
    if (r == 0) break;
    done += static_cast<size_t>(r);
  }
  return static_cast<int64_t>(done);
}


// --- Error codes and stamps -------------------------------------------------------------------

int IoCodeFromErrno(int err, bool writing) {
  switch (err) {
    case ENOENT: return EInOutError::kFileNotFound;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP: return EInOutError::kPathNotFound;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
    case EEXIST:
    case ENOTEMPTY:
    case EBUSY:
    case ETXTBSY: return EInOutError::kAccessDenied;
    case ENOSPC:
    case EDQUOT:
    case EFBIG: return EInOutError::kDiskFull;
    case EMFILE:
    case ENFILE: return 4;
    case EXDEV: return 17;
    case EIO: return writing ? 29 : 30;
    default: return 31;
  }
}

uint32_t DosStamp(TDate date, const TimeOfDay& time) {
  int y, m, d;
  // A date outside years 1 to 9999 decodes to year 0, which StampOf turns into 1 January 1980.
  DecodeDate(date, y, m, d);
  return StampOf(y, m, d, time.hour, time.minute, time.second);
}

bool DecodeDosStamp(uint32_t stamp, TDate& date, TimeOfDay& time) {
  uint32_t d = stamp >> 16, t = stamp & 0xFFFF;
  TDate day = 0;
  // The fields can hold months 0 and 13 to 15 and days such as 31 February; TryEncodeDate refuses
  // them. date and time are set only after both halves pass.
  if (!TryEncodeDate(1980 + static_cast<int>(d >> 9), static_cast<int>((d >> 5) & 15), static_cast<int>(d & 31), day))
    return false;
  TimeOfDay tod{static_cast<int>(t >> 11), static_cast<int>((t >> 5) & 63), static_cast<int>(t & 31) * 2};
  // Five bits doubled reach 62 seconds, six bits reach minute 63 and five bits hour 31, so each
  // field needs its limit.
  if (tod.hour > 23 || tod.minute > 59 || tod.second > 59) return false;
  date = day;
  time = tod;
  return true;
}

namespace {

// Whether byte c may stand in a path component: no separator, no drive colon, no control
// character, no DEL.
bool IsComponentByte(char c) {
  // Where char is signed, bytes from 0x80 up would be negative and fail the first test.
  const auto u = static_cast<unsigned char>(c);
  return u >= 0x20 && u != 0x7F && c != '/' && c != '\\' && c != ':';
}

}  // namespace

bool IsSafePathComponent(const std::string& name) {
  // Two dots in a row are refused anywhere, so A..B fails as well; a single dot, as in A.TXT,
  // passes.
  if (name.empty() || name == "." || name.find("..") != std::string::npos) return false;
  return std::all_of(name.begin(), name.end(), IsComponentByte);
}

std::string SafeFileName(const std::string& text) {
  std::string name = text;
  // Each byte is replaced in place, so the length stays and A.B/C becomes A_B_C. Different texts
  // can give the same name, and an empty text stays empty.
  for (char& c : name)
    if (c == '.' || !IsComponentByte(c)) c = '_';
  return name;
}

// --- DriveMap -------------------------------------------------------------------------------

DriveMap DriveMap::Parse(const std::string& text) {
  DriveMap map;
  size_t i = 0;
  // The end position itself is allowed: it stands for the empty entry of an empty text or after a
  // final semicolon, and empty entries are skipped. The last round sets i past the size, which
  // ends the loop.
  while (i <= text.size()) {
    size_t j = text.find(';', i);
    if (j == std::string::npos) j = text.size();
    std::string entry = text.substr(i, j - i);
    size_t b = entry.find_first_not_of(" \t");
    size_t e = entry.find_last_not_of(" \t");
    entry = b == std::string::npos ? "" : entry.substr(b, e - b + 1);
    if (!entry.empty()) {
      char letter = entry[0];
      bool isLetter = (letter >= 'A' && letter <= 'Z') || (letter >= 'a' && letter <= 'z');
      if (!isLetter || entry.size() < 3 || entry[1] != '=')
        throw EConvertError("KORVA_DRIVES: '" + entry + "' is not of the form L=/directory");
      map.Map(letter, entry.substr(2));
    }
    i = j + 1;
  }
  return map;
}

DriveMap DriveMap::FromEnvironment() {
  const char* text = std::getenv("KORVA_DRIVES");
  return text ? Parse(text) : DriveMap();
}

void DriveMap::Map(char letter, const std::string& nativeDir) {
  // The directory is made absolute now, so a later change of the process's current directory does
  // not move the drive. Mapping a letter again replaces its root.
  roots_[UpperAZ(letter)] = NormalizeNative(nativeDir, CurrentDirectory());
}

bool DriveMap::IsMapped(char letter) const { return roots_.count(UpperAZ(letter)) > 0; }

std::optional<std::string> DriveMap::Root(char letter) const {
  auto it = roots_.find(UpperAZ(letter));
  if (it == roots_.end()) return std::nullopt;
  return it->second;
}

// --- DosFs: path texts ----------------------------------------------------------------------

DosFs::DosFs(DriveMap drives) : DosFs(std::move(drives), CurrentDirectory()) {}

DosFs::DosFs(DriveMap drives, std::string workingDirectory)
    : drives_(std::move(drives)), workingDir_(NormalizeNative(workingDirectory, CurrentDirectory())) {}

DosFs::~DosFs() = default;

// --- DosFs: the kept directory listing --------------------------------------------------------

struct DosFs::Listing {
  // A listing older than this is read again even when the directory looks unchanged: it bounds
  // how long a change within one timestamp tick can go unseen.
  static constexpr std::chrono::seconds kMaxAge{2};

  std::string dir;                                     // native directory listed
  dev_t dev = 0;                                       // its identity and modification time
  ino_t ino = 0;                                       // when it was listed (or last changed
  struct timespec mtime {};                            // by the program itself)
  std::chrono::steady_clock::time_point readAt;        // when the directory was read
  std::unordered_map<std::string, std::string> names;  // upper-cased (A-Z) name -> first spelling

  // Device and inode catch another directory put under the same path; the modification time
  // catches entries added or removed.
  bool Matches(const std::string& d, const struct stat& st) const {
    return d == dir && st.st_dev == dev && st.st_ino == ino && st.st_mtim.tv_sec == mtime.tv_sec &&
           st.st_mtim.tv_nsec == mtime.tv_nsec &&
           std::chrono::steady_clock::now() - readAt < kMaxAge;
  }
  // readAt is left alone, so the program's own changes do not put off the next reading.
  void Stamp(const struct stat& st) {
    dev = st.st_dev;
    ino = st.st_ino;
    mtime = st.st_mtim;
  }
  // Records a spelling: the first in byte order is the one a lookup finds.
  void Add(const std::string& name) {
    // README and readme share the key README; the spelling README is kept, its bytes being lower,
    // in whatever order the two arrive.
    std::string key = name;
    for (char& c : key) c = UpperAZ(c);
    auto [it, added] = names.emplace(std::move(key), name);
    if (!added && name < it->second) it->second = name;
  }
};

// Finds the spelling under which name stands in dir. An exact match wins; otherwise the listing is
// searched without regard to the case of A to Z. When nothing matches, name comes back unchanged
// with exists false, so a file created next gets the caller's spelling. found is filled only on an
// exact match; after a listing match foundSet stays false and the caller has to ask for itself.
std::string DosFs::FindComponent(const std::string& dir, const std::string& name, bool& exists,
                                 struct stat* found, bool* foundSet) const {
  std::string exact = (dir == "/" ? "" : dir) + "/" + name;
  struct stat st;
  if (foundSet != nullptr) *foundSet = false;
  if (::lstat(exact.c_str(), &st) == 0) {
    exists = true;
    if (found != nullptr && foundSet != nullptr) {
      *found = st;
      *foundSet = true;
    }
    return name;
  }
  exists = false;
  if (name == "..") return name;
  // The directory's identity and time are taken before it is read, so that a change made while
  // it is read shows as a different time at the next lookup.
  if (::stat(dir.c_str(), &st) != 0) return name;
  if (!listing_ || !listing_->Matches(dir, st)) {
    DIR* d = ::opendir(dir.c_str());
    if (d == nullptr) {
      listing_.reset();
      return name;
    }
    auto listing = std::make_unique<Listing>();
    listing->dir = dir;
    listing->Stamp(st);
    listing->readAt = std::chrono::steady_clock::now();
    while (dirent* e = ::readdir(d)) listing->Add(e->d_name);
    ::closedir(d);
    listing_ = std::move(listing);
  }
  std::string key = name;
  for (char& c : key) c = UpperAZ(c);
  const auto it = listing_->names.find(key);
  if (it == listing_->names.end()) return name;
  exists = true;
  return it->second;
}

void DosFs::NoteCreated(const std::string& native) const {
  // A new name may be a closer match than the one an earlier walk chose, so the walked directories
  // are dropped.
  keptDirs_.clear();
  if (!listing_) return;
  std::string path = native;
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  if (ParentOf(path) != listing_->dir) return;
  // The directory's new time is the program's own change: the listing stays usable under it.
  struct stat st;
  if (::stat(listing_->dir.c_str(), &st) != 0 || st.st_dev != listing_->dev || st.st_ino != listing_->ino) {
    listing_.reset();
    return;
  }
  // The new time also covers changes others made since the reading; those stay unseen until
  // kMaxAge runs out.
  listing_->Stamp(st);
  listing_->Add(path.substr(path.rfind('/') + 1));
}

// Called before an entry is removed or renamed. The listing cannot just drop one name, because
// another spelling may stand behind the same key. dir is compared as text, so it must come without
// a trailing slash, as ParentOf gives it.
void DosFs::ForgetListing(const std::string& dir) const {
  keptDirs_.clear();
  if (listing_ && listing_->dir == dir) listing_.reset();
}

bool DosFs::HasDrive(const std::string& text) {
  return text.size() >= 2 && text[1] == ':' &&
         ((text[0] >= 'A' && text[0] <= 'Z') || (text[0] >= 'a' && text[0] <= 'z'));
}

char DosFs::DriveLetter(const std::string& text) { return HasDrive(text) ? UpperAZ(text[0]) : 0; }

std::optional<std::string> DosFs::Resolve(const std::string& text) const {
  return ResolveFinding(text, nullptr, nullptr);
}

bool DosFs::NamesFile(const std::string& text, uint64_t device, uint64_t inode) const {
  struct stat named {};
  bool set = false;
  // The walk hands over the lstat result of the last component, which can save a second call. set
  // stays false when the name was found by the listing or ends in a separator.
  const std::optional<std::string> native = ResolveFinding(text, &named, &set);
  if (!native) return false;
  // A link is followed, as opening it followed it.
  if ((!set || S_ISLNK(named.st_mode)) && ::stat(native->c_str(), &named) != 0) return false;
  // A file replaced by a rename under the same name answers false; a hard link to the same file
  // answers true.
  return uint64_t(named.st_dev) == device && uint64_t(named.st_ino) == inode;
}

// Builds the native path in three steps: choose a base, normalize the components, then look them
// up on disk. Only an unmapped drive gives nullopt. A missing component is no failure: it and
// those after it are appended as written, so paths of files yet to be created resolve too. With C
// mapped to /srv, C:\Data\in.txt becomes /srv/DATA/in.txt if DATA is the spelling on disk.
std::optional<std::string> DosFs::ResolveFinding(const std::string& text, struct stat* found,
                                                 bool* foundSet) const {
  if (foundSet != nullptr) *foundSet = false;
  std::string base;
  std::vector<std::string> parts;
  std::string rest;
  if (HasDrive(text)) {
    std::optional<std::string> root = drives_.Root(text[0]);
    if (!root) return std::nullopt;
    base = *root;
    // C:X and C:\X mean the same: a drive has no current directory of its own here.
    rest = text.substr(2);
    // A drive's texts cannot climb above its root.
    parts = Normalized(Components(rest));
  } else {
    rest = text;
    bool absolute = !text.empty() && IsSep(text[0]);
    base = "/";
    std::vector<std::string> all = Components(rest);
    if (!absolute) {
      // The working directory goes in before the normalizing, so a relative text may climb out of
      // it with "..".
      std::vector<std::string> wd = Components(workingDir_);
      wd.insert(wd.end(), all.begin(), all.end());
      all = std::move(wd);
    }
    parts = Normalized(std::move(all));
  }
  std::string path = base;
  bool exists = true;
  size_t first = 0;
  std::string key;
  // All but the last component make up the directory, and only that part is kept between calls;
  // the last one is looked up each time. The key uses the caller's spelling, so Data and DATA take
  // separate entries.
  if (parts.size() > 1) {
    key = base;
    for (size_t i = 0; i + 1 < parts.size(); ++i) (key += '/') += parts[i];
    const auto now = std::chrono::steady_clock::now();
    for (const KeptDirectory& kept : keptDirs_)
      if (kept.key == key && now - kept.walkedAt < Listing::kMaxAge) {
        path = kept.native;
        first = parts.size() - 1;
        break;
      }
  }
  // Taken before the walk, so the age of an entry is counted from its earliest lookup.
  const auto walkedAt = std::chrono::steady_clock::now();
  for (size_t i = first; i < parts.size(); ++i) {
    std::string spelled = parts[i];
    const bool last = i + 1 == parts.size();
    if (exists)
      spelled = FindComponent(path, parts[i], exists, last ? found : nullptr, last ? foundSet : nullptr);
    path = (path == "/" ? "" : path) + "/" + spelled;
    // At the last but one component path is the directory itself. first is 0 here only when it was
    // really walked, so a hit does not renew its own age, and a directory with a missing part is
    // not kept.
    if (i + 2 == parts.size() && exists && first == 0) {
      // The latest first; the same directory walked again replaces its old entry.
      std::erase_if(keptDirs_, [&](const KeptDirectory& kept) { return kept.key == key; });
      if (keptDirs_.size() >= kKeptDirectories) keptDirs_.pop_back();
      keptDirs_.insert(keptDirs_.begin(), KeptDirectory{key, path, walkedAt});
    }
  }
  // Components lost the final separator; with it back, the system refuses a plain file under this
  // path.
  if (!rest.empty() && IsSep(rest.back()) && path != "/") {
    path += "/";
    if (foundSet != nullptr) *foundSet = false;  // a separator after a name asks for a directory
  }
  return path;
}

// name is taken as one component of a directory that is already native: no drive, no separators
// and no ".." are worked out.
std::string DosFs::ResolveIn(const std::string& nativeDir, const std::string& name) const {
  std::string dir = nativeDir;
  while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
  bool exists = false;
  const std::string spelled = FindComponent(dir, name, exists);
  return (dir == "/" ? "" : dir) + "/" + spelled;
}

std::string DosFs::NativeOrThrow(const std::string& text) const {
  std::optional<std::string> native = Resolve(text);
  if (!native) ThrowIo(EInOutError::kPathNotFound, "reach", text);
  return *native;
}

// Goes the other way to Resolve, from a native text to a drive text, by comparing components as
// text with no look at the disk. The deepest matching root wins: with C=/srv and D=/srv/data,
// /srv/data/a/b gives D:\a\b, not C:\data\a\b. Letter case must match, and a text under no root
// comes back unchanged.
std::string DosFs::Canonical(const std::string& userText) const {
  if (userText.empty() || HasDrive(userText)) return userText;
  std::vector<std::string> parts = Components(userText);
  if (!IsSep(userText[0])) {
    std::vector<std::string> wd = Components(workingDir_);
    wd.insert(wd.end(), parts.begin(), parts.end());
    parts = std::move(wd);
  }
  parts = Normalized(std::move(parts));
  char bestLetter = 0;
  size_t bestDepth = 0;
  for (const auto& [letter, root] : drives_.Entries()) {
    std::vector<std::string> rootParts = Components(root);
    // Also keeps std::equal from reading past the end of parts.
    if (rootParts.size() > parts.size()) continue;
    if (!std::equal(rootParts.begin(), rootParts.end(), parts.begin())) continue;
    if (bestLetter == 0 || rootParts.size() > bestDepth) {
      bestLetter = letter;
      bestDepth = rootParts.size();
    }
  }
  if (bestLetter == 0) return userText;
  std::string out(1, bestLetter);
  out += ":\\";
  for (size_t i = bestDepth; i < parts.size(); ++i) {
    out += parts[i];
    if (i + 1 < parts.size()) out += "\\";
  }
  // A root alone already ends in a backslash, so only longer results get the trailing one back.
  if (bestDepth < parts.size() && IsSep(userText.back())) out += "\\";
  return out;
}

std::string DosFs::DirectoryOf(int drive) const {
  if (drive == 0) return Canonical(workingDir_);
  if (drive < 1 || drive > 26) return "";
  char letter = static_cast<char>('A' + drive - 1);
  if (!drives_.IsMapped(letter)) return "";
  return std::string(1, letter) + ":\\";
}

// --- DosFs: queries and directory operations ------------------------------------------------

bool DosFs::FileExists(const std::string& text) const {
  // "DIR\NUL" names the null device of DIR, which exists exactly when DIR does.
  size_t cut = text.size();
  while (cut > 0 && !IsSep(text[cut - 1]) && !(cut == 2 && HasDrive(text))) --cut;
  if (SameNameAZ(text.substr(cut), "NUL")) {
    std::string dir = text.substr(0, cut);
    if (dir.empty()) return IsDir(workingDir_);
    return DirectoryExists(dir);
  }
  std::optional<std::string> native = Resolve(text);
  if (!native) return false;
  struct stat st;
  // stat follows links, so a link without a target does not exist for this query, while a device
  // does.
  return ::stat(native->c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

bool DosFs::IsSymbolicLink(const std::string& text) const {
  std::optional<std::string> native = Resolve(text);
  return native && IsLink(*native);
}

void DosFs::RefuseSymbolicLink(const std::string& text, const std::string& operation) const {
  if (IsSymbolicLink(text)) ThrowSymbolicLink(operation, text);
}

bool DosFs::DirectoryExists(const std::string& text) const {
  std::optional<std::string> native = Resolve(text.empty() ? "." : text);
  return native && IsDir(*native);
}

void DosFs::CreateDir(const std::string& text) {
  std::string native = NativeOrThrow(text);
  if (::mkdir(native.c_str(), 0777) != 0) ThrowIo(CodeFor(errno, native, true), "create directory", text);
  // Without this, a listing read earlier in the same clock tick could go on missing the new name.
  NoteCreated(native);
}

void DosFs::CreateDirs(const std::string& text) {
  std::string native = NativeOrThrow(text);
  std::vector<std::string> parts = Components(native);
  std::string path;
  for (const auto& part : parts) {
    path += "/" + part;
    if (IsDir(path)) continue;
    // Another process may make the directory between the test and mkdir, so EEXIST with a
    // directory in place counts as done. Directories made before a failure stay.
    if (::mkdir(path.c_str(), 0777) == 0)
      NoteCreated(path);
    else if (!(errno == EEXIST && IsDir(path)))
      ThrowIo(CodeFor(errno, path, true), "create directory", text);
  }
}

void DosFs::DeleteFile(const std::string& text) {
  std::string native = NativeOrThrow(text);
  struct stat st;
  // lstat and unlink both act on a link itself, never on its target.
  if (::lstat(native.c_str(), &st) != 0) ThrowIo(CodeFor(errno, native, false), "delete", text);
  if (S_ISDIR(st.st_mode)) ThrowIo(EInOutError::kAccessDenied, "delete", text);
  ForgetListing(ParentOf(native));
  if (::unlink(native.c_str()) != 0) ThrowIo(CodeFor(errno, native, true), "delete", text);
}

void DosFs::RenameFile(const std::string& oldText, const std::string& newText) {
  std::string from = NativeOrThrow(oldText);
  struct stat st;
  // Checked first so that a missing source is reported under its own name; a failure of the rename
  // is judged by the target path.
  if (::lstat(from.c_str(), &st) != 0) ThrowIo(CodeFor(errno, from, false), "rename", oldText);
  // Another file that has the new name in a different case is found here and gets replaced,
  // instead of a second spelling appearing beside it.
  std::string to = NativeOrThrow(newText);
  while (to.size() > 1 && to.back() == '/') to.pop_back();
  ForgetListing(ParentOf(from));
  ForgetListing(ParentOf(to));
  const FileFault fault = AskSeam(*this, FileOperation::kRename, newText, 0);
  if (fault.error != 0) ThrowIo(IoCodeFromErrno(fault.error, true), "rename", oldText + " to " + newText);
  if (::rename(from.c_str(), to.c_str()) != 0) ThrowIo(CodeFor(errno, to, true), "rename", oldText + " to " + newText);
}

std::string DosFs::CreateUniqueDir(const std::string& parentText, const std::string& prefix) {
  std::string parent = NativeOrThrow(parentText.empty() ? "." : parentText);
  while (parent.size() > 1 && parent.back() == '/') parent.pop_back();
  std::string pattern = (parent == "/" ? "" : parent) + "/" + prefix + "XXXXXX";
  // mkdtemp writes the chosen characters over the six X, so it needs a writable buffer ending in a
  // zero byte.
  std::vector<char> buf(pattern.begin(), pattern.end());
  buf.push_back(0);
  if (::mkdtemp(buf.data()) == nullptr) ThrowIo(CodeFor(errno, pattern, true), "create directory in", parentText);
  const std::string native = buf.data();
  NoteCreated(native);
  const std::string name = native.substr(native.rfind('/') + 1);
  // The answer keeps the caller's form of the parent and not the native path: parent C:\TMP and
  // prefix run give C:\TMP\run and six characters.
  if (parentText.empty()) return name;
  const char last = parentText.back();
  return parentText + (last == '\\' || last == '/' ? "" : "\\") + name;
}

void DosFs::SyncDir(const std::string& text) const {
  if (std::optional<std::string> native = Resolve(text.empty() ? "." : text)) SyncDirectory(*native);
}

void DosFs::RemoveDir(const std::string& text) {
  std::string native = NativeOrThrow(text);
  while (native.size() > 1 && native.back() == '/') native.pop_back();
  ForgetListing(ParentOf(native));
  if (::rmdir(native.c_str()) != 0) ThrowIo(CodeFor(errno, native, true), "remove directory", text);
}

int64_t DosFs::FileSize(const std::string& text) const {
  std::string native = NativeOrThrow(text);
  struct stat st;
  if (::stat(native.c_str(), &st) != 0) ThrowIo(CodeFor(errno, native, false), "find", text);
  if (S_ISDIR(st.st_mode)) ThrowIo(EInOutError::kFileNotFound, "find", text);
  return static_cast<int64_t>(st.st_size);
}

uint32_t DosFs::FileDateStamp(const std::string& text) const {
  std::string native = NativeOrThrow(text);
  struct stat st;
  if (::stat(native.c_str(), &st) != 0) ThrowIo(CodeFor(errno, native, false), "find", text);
  std::time_t t = st.st_mtime;
  std::tm tm{};
  localtime_r(&t, &tm);
  // The stamp holds local time. A second of 60, which tm allows, is capped at 59, since
  // DecodeDosStamp refuses 60.
  return StampOf(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec > 59 ? 59 : tm.tm_sec);
}

void DosFs::SetFileDateStamp(const std::string& text, uint32_t stamp) {
  std::string native = NativeOrThrow(text);
  TDate date = 0;
  TimeOfDay tod;
  if (!DecodeDosStamp(stamp, date, tod)) ThrowIo(31, "set the date of", text);
  int y, m, d;
  DecodeDate(date, y, m, d);
  std::tm tm{};
  tm.tm_year = y - 1900;
  tm.tm_mon = m - 1;
  tm.tm_mday = d;
  tm.tm_hour = tod.hour;
  tm.tm_min = tod.minute;
  tm.tm_sec = tod.second;
  // Lets mktime decide whether daylight saving time holds on that date; with a fixed value, stamps
  // from one part of the year could be an hour off.
  tm.tm_isdst = -1;
  struct timespec times[2];
  times[0].tv_sec = times[1].tv_sec = std::mktime(&tm);
  times[0].tv_nsec = times[1].tv_nsec = 0;
  if (::utimensat(AT_FDCWD, native.c_str(), times, 0) != 0)
    ThrowIo(CodeFor(errno, native, true), "set the date of", text);
}

std::vector<std::string> DosFs::ListFiles(const std::string& dirText, const std::string& pattern) const {
  std::vector<std::string> names;
  std::optional<std::string> dir = Resolve(dirText.empty() ? "." : dirText);
  // An unmapped drive and an unreadable directory give an empty list, the same as a directory
  // without files.
  if (!dir) return names;
  DIR* d = ::opendir(dir->c_str());
  if (d == nullptr) return names;
  // WildMatch would demand a dot for *.*, but the DOS pattern also means names without one.
  const bool all = pattern == "*.*" || pattern == "*" || pattern.empty();
  while (dirent* e = ::readdir(d)) {
    std::string name = e->d_name;
    if (name == "." || name == "..") continue;
    if (!all && !WildMatch(pattern.c_str(), name.c_str())) continue;
    struct stat st;
    std::string full = (*dir == "/" ? "" : *dir) + "/" + name;
    // Leaves out directories, links without a target and files that vanished after readdir named
    // them.
    if (::stat(full.c_str(), &st) != 0 || S_ISDIR(st.st_mode)) continue;
    names.push_back(std::move(name));
  }
  ::closedir(d);
  std::sort(names.begin(), names.end(), SortNames);
  return names;
}

std::vector<std::string> DosFs::ListDirectories(const std::string& dirText) const {
  std::vector<std::string> names;
  std::optional<std::string> dir = Resolve(dirText.empty() ? "." : dirText);
  if (!dir) return names;
  DIR* d = ::opendir(dir->c_str());
  if (d == nullptr) return names;
  while (dirent* e = ::readdir(d)) {
    std::string name = e->d_name;
    if (name == "." || name == "..") continue;
    if (IsDir((*dir == "/" ? "" : *dir) + "/" + name)) names.push_back(std::move(name));
  }
  ::closedir(d);
  std::sort(names.begin(), names.end(), SortNames);
  return names;
}

namespace {

// The name of the files a replacement of the file called name makes beside it, less the six
// characters mkostemp fills in.
std::string TempSiblingPrefix(const std::string& name) { return "." + name + ".new-"; }

// Makes a new, empty file beside native with the permissions of native (when it exists);
// answers its path.
std::string MakeTempSibling(const std::string& native, const std::string& pathText) {
  // The same directory means the same file system, without which rename could not put the file in
  // place in one step.
  std::string dir = ParentOf(native);
  std::string name = native.substr(native.rfind('/') + 1);
  std::string pattern = (dir == "/" ? "" : dir) + "/" + TempSiblingPrefix(name) + "XXXXXX";
  std::vector<char> buf(pattern.begin(), pattern.end());
  buf.push_back(0);
  int fd = ::mkostemp(buf.data(), O_CLOEXEC);
  if (fd < 0) ThrowIo(CodeFor(errno, buf.data(), true), "create", pathText);
  struct stat st;
  // mkostemp creates the file for its owner only, so the permissions are set by hand: the target's
  // own, or 0666 less the umask, which is 0644 with umask 022. The umask can only be read by
  // setting it, so it is set to 0 and put back at once.
  if (::stat(native.c_str(), &st) == 0) ::fchmod(fd, st.st_mode & 07777);
  else ::fchmod(fd, 0666 & ~[] { mode_t m = ::umask(0); ::umask(m); return m; }());
  ::close(fd);
  return buf.data();
}

// Renames temp over native, flushing the directory; removes temp on failure.
void CommitTempSibling(const DosFs& fs, const std::string& temp, const std::string& native,
                       const std::string& pathText) {
  const FileFault fault = AskSeam(fs, FileOperation::kRename, pathText, 0);
  if (fault.error != 0 || ::rename(temp.c_str(), native.c_str()) != 0) {
    // Read before unlink can overwrite errno.
    int err = fault.error != 0 ? fault.error : errno;
    ::unlink(temp.c_str());
    ThrowIo(CodeFor(err, native, true), "replace", pathText);
  }
  // The rename itself is a change to the directory, so that is flushed too; the contents must have
  // been flushed before this function is called.
  SyncDirectory(ParentOf(native));
}

}  // namespace

// Looks for files that MakeTempSibling made and no rename or unlink took away, by the prefix and
// exactly six characters. One that a running replacement is still writing is found as well.
std::vector<std::string> DosFs::StrandedReplacements(const std::string& text) const {
  std::vector<std::string> found;
  std::optional<std::string> native = Resolve(text);
  if (!native) return found;
  while (native->size() > 1 && native->back() == '/') native->pop_back();
  const std::string name = native->substr(native->rfind('/') + 1);
  const std::string prefix = TempSiblingPrefix(name);
  const size_t sep = text.find_last_of("\\/");
  const std::string dirText = sep == std::string::npos ? std::string() : text.substr(0, sep + 1);
  for (const std::string& entry : ListFiles(dirText, prefix + "??????")) found.push_back(dirText + entry);
  return found;
}

// Writes the new contents to a file beside the target and renames it over the target only after
// write and Sync succeeded, so the name leads to the whole old or the whole new contents. Sync
// must come before the rename; otherwise a crash could leave the name with missing data. file is
// opened under text, so errors name the target and not the temporary file.
template <class File>
void DosFs::ReplaceThrough(const std::string& text, File& file, const std::function<void(File&)>& write) {
  std::string native = NativeOrThrow(text);
  while (native.size() > 1 && native.back() == '/') native.pop_back();
  ForgetListing(ParentOf(native));
  std::string temp = MakeTempSibling(native, text);
  try {
    file.OpenNative(temp, text, true, true);
    write(file);
    file.Sync();
    file.Close();
  } catch (...) {
    ::unlink(temp.c_str());
    // The target has not been touched yet. The unlinked file may still be open in file, which
    // closes it when destroyed.
    throw;
  }
  CommitTempSibling(*this, temp, native, text);
}

void DosFs::ReplaceFileAtomically(const std::string& text, const std::function<void(ByteFile&)>& write) {
  ByteFile file(*this);
  ReplaceThrough(text, file, write);
}

void DosFs::ReplaceTypedFile(const std::string& text, size_t recordSize,
                             const std::function<void(TypedFile&)>& write) {
  TypedFile file(*this, recordSize);
  ReplaceThrough(text, file, write);
}

// --- OpenFile -------------------------------------------------------------------------------

OpenFile::~OpenFile() { Close(); }

// The source is left closed with descriptor -1, so exactly one object closes the descriptor.
OpenFile::OpenFile(OpenFile&& other) noexcept
    : fs_(other.fs_),
      fd_(std::exchange(other.fd_, -1)),
      writable_(std::exchange(other.writable_, false)),
      openedWritable_(std::exchange(other.openedWritable_, false)),
      position_(std::exchange(other.position_, 0)),
      pathText_(std::move(other.pathText_)),
      device_(other.device_),
      inode_(other.inode_) {}

OpenFile& OpenFile::operator=(OpenFile&& other) noexcept {
  if (this != &other) {
    Close();
    fs_ = other.fs_;
    fd_ = std::exchange(other.fd_, -1);
    writable_ = std::exchange(other.writable_, false);
    openedWritable_ = std::exchange(other.openedWritable_, false);
    position_ = std::exchange(other.position_, 0);
    pathText_ = std::move(other.pathText_);
    device_ = other.device_;
    inode_ = other.inode_;
  }
  return *this;
}

void OpenFile::Fail(int code, const std::string& what) const { ThrowIo(code, what, pathText_); }

void OpenFile::OpenNative(const std::string& native, const std::string& pathText, bool writable, bool create,
                          bool noFollow) {
  Close();
  pathText_ = pathText;
  struct stat opened {};
  // If this throws, Close has already left the object in its closed state.
  fd_ = OpenFd(native, pathText, writable, create, noFollow, &opened);
  device_ = uint64_t(opened.st_dev);
  inode_ = uint64_t(opened.st_ino);
  writable_ = writable;
  openedWritable_ = writable;
  position_ = 0;
  if (create) fs_->NoteCreated(native);
}

void OpenFile::OpenWith(const std::string& pathText, bool writable, bool create, bool noFollow) {
  Close();
  // Set before resolving, because Fail names pathText_ in its message.
  pathText_ = pathText;
  std::optional<std::string> native = fs_->Resolve(pathText);
  if (!native) Fail(EInOutError::kPathNotFound, create ? "create" : "open");
  OpenNative(*native, pathText, writable, create, noFollow);
}

void OpenFile::OpenUnderMode(const std::string& pathText) {
  OpenWith(pathText, fs_->GetFileMode() == FileMode::ReadWrite, false);
}

void OpenFile::Close() {
  // Calling Close again does nothing, since fd_ is then -1. Data is not flushed to disk here; that
  // takes Sync first.
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  writable_ = false;
  openedWritable_ = false;
  position_ = 0;
}

void OpenFile::Sync() {
  if (fd_ < 0) Fail(EInOutError::kFileNotOpen, "flush");
  const FileFault fault = AskSeam(*fs_, FileOperation::kSync, pathText_, 0);
  if (fault.error != 0) Fail(IoCodeFromErrno(fault.error, true), "flush");
  if (::fsync(fd_) != 0) Fail(IoCodeFromErrno(errno, true), "flush");
}

bool OpenFile::StillNamedBy(const std::string& pathText) const {
  if (fd_ < 0) return false;
  // An open descriptor keeps its file's device and inode: they were taken when it was opened.
  return fs_->NamesFile(pathText, device_, inode_);
}

void OpenFile::StartWriteBack(int64_t pos, int64_t n) noexcept {
  // Only a hint that starts the writing out and does not wait for it. It promises nothing about
  // the data, so Sync is still needed.
  if (fd_ < 0 || pos < 0 || n <= 0) return;
  ::sync_file_range(fd_, static_cast<off_t>(pos), static_cast<off_t>(n), SYNC_FILE_RANGE_WRITE);
}

void OpenFile::WriteBytes(const uint8_t* buf, size_t n, int64_t pos) {
  const FileFault fault = AskSeam(*fs_, FileOperation::kWrite, pathText_, n);
  if (fault.error != 0) {
    // The simulated fault can first write part of the bytes, as a disk that fills up midway would;
    // the part never exceeds the buffer. This branch always throws.
    const size_t part = std::min(fault.written, n);
    if (part > 0 && !PwriteAll(fd_, buf, part, pos)) Fail(IoCodeFromErrno(errno, true), "write");
    Fail(IoCodeFromErrno(fault.error, true), "write");
  }
  if (!PwriteAll(fd_, buf, n, pos)) Fail(IoCodeFromErrno(errno, true), "write");
}

void OpenFile::TruncateBytes(int64_t size) {
  if (fd_ < 0) Fail(EInOutError::kFileNotOpen, "truncate");
  if (!writable_) Fail(EInOutError::kAccessDenied, "truncate");
  if (size < 0) Fail(EInOutError::kReadPastEnd, "truncate");
  int r;
  do {
    r = ::ftruncate(fd_, static_cast<off_t>(size));
  } while (r != 0 && errno == EINTR);
  // position_ stays where it was and may now lie past the end; TypedFile::Eof compares with >= and
  // still answers true.
  if (r != 0) Fail(IoCodeFromErrno(errno, true), "truncate");
}

// --- TypedFile ------------------------------------------------------------------------------

TypedFile::TypedFile(DosFs& fs, size_t recordSize) : OpenFile(fs), recordSize_(recordSize) {
  if (recordSize_ == 0) throw std::invalid_argument("TypedFile: record size 0");
}

int64_t TypedFile::RecordCount() const {
  if (fd_ < 0) return 0;
  // A broken record at the end is not counted: 25 bytes with records of 10 make 2.
  return SizeOfFd(fd_) / static_cast<int64_t>(recordSize_);
}

bool TypedFile::Eof() const { return position_ >= RecordCount(); }

void TypedFile::Seek(int64_t recNo) {
  if (fd_ < 0) Fail(EInOutError::kFileNotOpen, "seek in");
  // The record count itself is allowed: it is the place where the next record is added.
  if (recNo < 0 || recNo > RecordCount()) Fail(EInOutError::kReadPastEnd, "seek in");
  position_ = recNo;
}

void TypedFile::Read(int64_t recNo, uint8_t* buf) {
  if (fd_ < 0) Fail(EInOutError::kFileNotOpen, "read");
  // No size check before the read: a short read already tells that there is no whole record
  // recNo, and an fstat for every record would double the system calls of a chain walk.
  if (recNo < 0) Fail(EInOutError::kReadPastEnd, "read");
  int64_t got = PreadAll(fd_, buf, recordSize_, recNo * static_cast<int64_t>(recordSize_));
  if (got < 0) Fail(IoCodeFromErrno(errno, false), "read");
  if (static_cast<size_t>(got) < recordSize_) Fail(EInOutError::kReadPastEnd, "read");
  position_ = recNo + 1;
}

int64_t TypedFile::ReadRecords(int64_t recNo, int64_t count, uint8_t* buf) {
  if (fd_ < 0) Fail(EInOutError::kFileNotOpen, "read");
  if (recNo < 0) Fail(EInOutError::kReadPastEnd, "read");
  if (count <= 0) return 0;
  const int64_t size = static_cast<int64_t>(recordSize_);
  int64_t got = PreadAll(fd_, buf, static_cast<size_t>(count * size), recNo * size);
  if (got < 0) Fail(IoCodeFromErrno(errno, false), "read");
  // With records of 10 bytes, 37 bytes read give 3 records; the 7 bytes behind them are in buf but
  // do not count.
  const int64_t records = got / size;
  if (records > 0) position_ = recNo + records;
  return records;
}

void TypedFile::Write(int64_t recNo, const uint8_t* buf) {
  // A record may be added right at the end but not beyond it, which would leave a gap. A closed or
  // read-only file skips this test, so WriteCounted reports the real reason.
  if (fd_ >= 0 && writable_ && recNo > RecordCount()) Fail(EInOutError::kReadPastEnd, "write");
  WriteCounted(recNo, buf);
}

// Leaves out the size check and its fstat. The caller must know that recNo is at most the record
// count, or the file gets a gap that reads as zeros.
void TypedFile::WriteCounted(int64_t recNo, const uint8_t* buf) {
  if (fd_ < 0) Fail(EInOutError::kFileNotOpen, "write");
  if (!writable_) Fail(EInOutError::kAccessDenied, "write");
  if (recNo < 0) Fail(EInOutError::kReadPastEnd, "write");
  WriteBytes(buf, recordSize_, recNo * static_cast<int64_t>(recordSize_));
  position_ = recNo + 1;
}

void TypedFile::WriteRecordsCounted(int64_t recNo, int64_t count, const uint8_t* buf) {
  if (fd_ < 0) Fail(EInOutError::kFileNotOpen, "write");
  if (!writable_) Fail(EInOutError::kAccessDenied, "write");
  if (recNo < 0) Fail(EInOutError::kReadPastEnd, "write");
  // Tested after the state checks, so an empty write to a closed file still throws.
  if (count <= 0) return;
  const int64_t size = static_cast<int64_t>(recordSize_);
  // Through WriteBytes, as every other write: the fault seam sees it.
  WriteBytes(buf, static_cast<size_t>(count * size), recNo * size);
  position_ = recNo + count;
}

// --- ByteFile -------------------------------------------------------------------------------

int64_t ByteFile::Size() const {
  if (fd_ < 0) return 0;
  return SizeOfFd(fd_);
}

size_t ByteFile::ReadAt(int64_t pos, uint8_t* buf, size_t n) {
  if (fd_ < 0) Fail(EInOutError::kFileNotOpen, "read");
  if (pos < 0) Fail(EInOutError::kReadPastEnd, "read");
  int64_t got = PreadAll(fd_, buf, n, pos);
  if (got < 0) Fail(IoCodeFromErrno(errno, false), "read");
  // Fewer than n bytes means the end of the file was reached, which is no error here. position_ is
  // neither used nor moved.
  return static_cast<size_t>(got);
}

void ByteFile::WriteAt(int64_t pos, const uint8_t* buf, size_t n) {
  // As in TypedFile, writing at the end is allowed and past it refused.
  if (fd_ >= 0 && writable_ && pos > Size()) Fail(EInOutError::kReadPastEnd, "write");
  WriteCounted(pos, buf, n);
}

void ByteFile::Append(const uint8_t* buf, size_t n) { WriteAt(Size(), buf, n); }

void ByteFile::WriteCounted(int64_t pos, const uint8_t* buf, size_t n) {
  if (fd_ < 0) Fail(EInOutError::kFileNotOpen, "write");
  if (!writable_) Fail(EInOutError::kAccessDenied, "write");
  if (pos < 0) Fail(EInOutError::kReadPastEnd, "write");
  // An empty write never asks the fault seam.
  if (n > 0) WriteBytes(buf, n, pos);
}

void ByteFile::Seek(int64_t pos) {
  if (fd_ < 0) Fail(EInOutError::kFileNotOpen, "seek in");
  if (pos < 0 || pos > Size()) Fail(EInOutError::kReadPastEnd, "seek in");
  position_ = pos;
}

size_t ByteFile::Read(uint8_t* buf, size_t n) {
  size_t got = ReadAt(position_, buf, n);
  position_ += static_cast<int64_t>(got);
  return got;
}

void ByteFile::Write(const uint8_t* buf, size_t n) {
  WriteAt(position_, buf, n);
  // Reached only when all bytes were written; after a failure the position still marks the start.
  position_ += static_cast<int64_t>(n);
}

}  // namespace korva
