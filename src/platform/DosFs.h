// Paths and files as the program knows them, on a Linux file system.
//
// Path texts. Inside the program a path is a text with backslash separators and an optional
// drive letter, "L:\KORVA\ZIP1\PRIME". A text has a drive only when its second character is ':'.
// Drive letters map to directories (DriveMap, from KORVA_DRIVES); an unmapped drive behaves like
// a missing disk. A text without a drive is a native path, absolute or relative to the working
// directory, in which backslashes stand for '/'. Path texts are byte strings passed to the file
// system as they are.
//
// Names are found case-insensitively (letters A-Z), one component at a time, an exact match
// first: "ZPrime", "ZPRIME" and "zprime" name the same file. A component that does not exist keeps
// the spelling of the text, so a new file or directory gets the name the program gives it; an
// existing file is opened, rewritten, replaced or deleted under the spelling found on disk, and no
// second file differing only in case appears beside it.
//
// Files are opened under the process-wide file mode: ReadOnlyShared opens them for reading only
// (a write then fails with code 5), ReadWrite for reading and writing. Creating a file always
// opens it for writing, as rewriting a file did on the old platform.
//
// Looking a name up case-insensitively reads the directory when the exact spelling is not there
// (a name about to be created, or one spelled differently). The last directory read that way is
// kept, so that a run creating many files in one directory does not read it once per file: the
// listing is used again only while the directory's modification time and identity are those it
// was read under (one stat instead of a listing), for at most two seconds, and the program's own
// creations, deletions and renames through this object keep it current or drop it. A name that
// another program adds in the same timestamp tick as a change of ours can therefore stay unseen
// for those two seconds at most.
//
// Files are regular files. Opening an existing file (to read it, or to write into it) refuses
// anything else, a FIFO, a device or a socket under the name, with EInOutError 5 "not a regular
// file", and never waits doing so; creating a file also accepts a character device the user
// named for output (/dev/null), but no FIFO or socket.
//
// Output files are never written through a symbolic link: creating a file, and opening one to
// extend it (OpenReadWrite), refuse a link under the file's name (O_NOFOLLOW) with EInOutError 5
// "it is a symbolic link", so a link planted in an output directory cannot send a run's writes
// elsewhere. The directories above the file are the user's choice and are followed; a directory
// a run makes from stored data (a company's split store) is checked with RefuseSymbolicLink.
//
// Every failure raises EInOutError with the old platform's code (Errors.h) and a message that
// names the file.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/Dates.h"

struct stat;  // <sys/stat.h>

namespace korva {

// Drive letters and the native directories they stand for.
class DriveMap {
 public:
  DriveMap() = default;

  // Reads a map written as "L=/srv/tariffs;C=/home/ana/korva": entries separated by ';', each a
  // letter (either case), '=' and a directory; empty entries are skipped. A relative directory is
  // taken relative to the process's current directory. Throws EConvertError naming the entry
  // for an entry of another form.
  static DriveMap Parse(const std::string& text);
  // The map of KORVA_DRIVES (empty when unset). Throws as Parse.
  static DriveMap FromEnvironment();

  // Maps letter (either case) to the native directory nativeDir (trailing '/' removed).
  void Map(char letter, const std::string& nativeDir);
  bool IsMapped(char letter) const;
  // The native directory of letter, or nullopt when it is unmapped.
  std::optional<std::string> Root(char letter) const;
  // Every mapping, by upper-case letter.
  const std::map<char, std::string>& Entries() const { return roots_; }

 private:
  std::map<char, std::string> roots_;  // 'A'..'Z' -> absolute native directory without trailing '/'
};

// The process-wide mode in which files are opened.
enum class FileMode { ReadOnlyShared, ReadWrite };

// Old platform I/O code for an errno value; writing tells a write fault from a read fault.
// ENOSPC and EDQUOT give 101 (disk full).
int IoCodeFromErrno(int err, bool writing = false);

// The old 32-bit DOS date-time stamp: date in the high word ((year - 1980) << 9 | month << 5 |
// day), time in the low word (hour << 11 | minute << 5 | second / 2). Stamps compare as numbers:
// a later time has a larger stamp, at 2-second resolution.
uint32_t DosStamp(TDate date, const TimeOfDay& time);
// The date and time of a stamp (seconds are even). Answers false for a stamp whose fields are
// out of range.
bool DecodeDosStamp(uint32_t stamp, TDate& date, TimeOfDay& time);

// True when name can stand as one component of a path without reaching elsewhere: not empty,
// not ".", and without "..", '/', '\\', ':', control characters (NUL among them) or DEL. Check
// names made from stored data (company codes as directory names) with it before using them in a
// path. ".." is refused anywhere in the name, not only alone: old shells read "..." as two
// levels up.
bool IsSafePathComponent(const std::string& name);

// Reads up to n bytes of descriptor fd at pos, again after an interruption and on after a short
// read; answers the bytes read (fewer only at the end of the file), or -1 with errno set.
int64_t PreadAll(int fd, uint8_t* buf, size_t n, int64_t pos);

// text as the stem of a safe file name: every byte IsSafePathComponent refuses, and every '.',
// becomes '_', so the stem with an extension appended is one safe component ("../X" gives
// "___X"). "" stays "".
std::string SafeFileName(const std::string& text);

class ByteFile;
class TypedFile;

// One operation that changes a file, as the fault seam of DosFs sees it.
struct FileOperation {
  enum Kind { kWrite, kSync, kRename };
  Kind kind;
  const std::string& pathText;  // the file written or flushed; for a rename the file replaced
  size_t bytes;                 // bytes of a write; 0 otherwise
};

// What the fault seam makes of an operation: error 0 lets it run; any other errno value makes it
// fail with that error after `written` bytes of a write have reached the file (a disk that fills
// up midway writes part of what it is given).
struct FileFault {
  int error = 0;
  size_t written = 0;
};

class DosFs {
 public:
  // A file system with drives, whose working directory is the process's current directory.
  explicit DosFs(DriveMap drives);
  // The same with an explicit working directory (absolute native path), for tests.
  DosFs(DriveMap drives, std::string workingDirectory);
  ~DosFs();
  DosFs(const DosFs&) = delete;
  DosFs& operator=(const DosFs&) = delete;

  const DriveMap& Drives() const { return drives_; }
  // Absolute native path of the working directory, without trailing '/' (except "/").
  const std::string& WorkingDirectory() const { return workingDir_; }

  void SetFileMode(FileMode mode) { mode_ = mode; }
  FileMode GetFileMode() const { return mode_; }

  // --- Path texts ---------------------------------------------------------------------------

  // True when text has a drive letter: a letter followed by ':'.
  static bool HasDrive(const std::string& text);
  // The upper-case drive letter of text, or 0 when it has none.
  static char DriveLetter(const std::string& text);

  // The native path that text names: drive mapped, backslashes turned into '/', relative texts
  // made absolute, and each existing component spelled as on disk (see above). A trailing
  // separator is kept. nullopt for a text on an unmapped drive.
  std::optional<std::string> Resolve(const std::string& text) const;
  // Resolve, and whether the path names the file of device and inode (stat follows links). The
  // last component's own lookup serves as the check when it found a file that is no link, so
  // that a kept file's check costs one lookup.
  bool NamesFile(const std::string& text, uint64_t device, uint64_t inode) const;

  // The form in which a path enters the program: a native path (absolute or relative) that lies
  // inside a mapped drive's directory becomes that drive's text ("/srv/tariffs/KORVA" ->
  // "L:\KORVA"; the deepest mapped directory wins); a trailing separator is kept. Every other text
  // comes back unchanged. The comparison is on the texts: no links are followed.
  std::string Canonical(const std::string& userText) const;

  // The current directory of a drive as a path text: drive 0 (the current drive) gives the
  // working directory in canonical form; drive 1..26 (A..Z) gives "L:\" for a mapped letter and
  // "" for an unmapped one or any other number.
  std::string DirectoryOf(int drive) const;

  // --- Queries and directory operations on path texts ----------------------------------------

  // True when text names an existing file that is not a directory. A text whose last component
  // is "NUL" (any case) asks whether the directory before it exists, as on the old system.
  bool FileExists(const std::string& text) const;
  // True when text names an existing directory.
  bool DirectoryExists(const std::string& text) const;
  // True when the last component of text is a symbolic link (the link itself, dangling or not).
  bool IsSymbolicLink(const std::string& text) const;
  // Throws ERefusedFile "Cannot <operation> <text>: it is a symbolic link" when IsSymbolicLink.
  void RefuseSymbolicLink(const std::string& text, const std::string& operation) const;

  // Creates one directory. Throws EInOutError: 5 when it exists, 3 when its parent is missing.
  void CreateDir(const std::string& text);
  // Creates the directory and every missing directory above it; an existing one is fine.
  void CreateDirs(const std::string& text);
  // Deletes a file. Throws EInOutError: 2 when it does not exist, 5 for a directory.
  void DeleteFile(const std::string& text);
  // Renames a file, replacing newText when it names an existing file (under its spelling on
  // disk). Throws EInOutError: 2 when oldText does not exist.
  void RenameFile(const std::string& oldText, const std::string& newText);
  // Creates a new directory with a name of its own inside the existing directory parentText: prefix
  // followed by six characters that make it unique. Answers its path text (parentText, a
  // separator when parentText ends without one, and the name). Throws EInOutError as CreateDir.
  std::string CreateUniqueDir(const std::string& parentText, const std::string& prefix);
  // Flushes the entries of a directory (names created, renamed or removed in it) to disk.
  // Nothing happens when it cannot be opened.
  void SyncDir(const std::string& text) const;
  // Removes an empty directory. Throws EInOutError: 2 or 3 when it does not exist, 5 when it is
  // not empty or not a directory.
  void RemoveDir(const std::string& text);

  // Size in bytes of a file. Throws EInOutError 2 when it does not exist (3 when its directory
  // does not).
  int64_t FileSize(const std::string& text) const;
  // The file's modification time as a DOS stamp in local time (years before 1980 give 1 January
  // 1980, 0:00; after 2107 the last stamp). Throws EInOutError 2 when it does not exist (3 when
  // its directory does not).
  uint32_t FileDateStamp(const std::string& text) const;
  // Sets the file's modification time from a DOS stamp (local time). For tests and tools.
  void SetFileDateStamp(const std::string& text, uint32_t stamp);

  // Names (as on disk, no directory) of the files in directory dirText that match the wildcard
  // pattern ('*' any run of characters, '?' any one character; letters A-Z in either case;
  // "*.*" matches every name), sorted by AnsiCompareText. An empty list for a missing directory.
  std::vector<std::string> ListFiles(const std::string& dirText, const std::string& pattern) const;
  // Names of the subdirectories of dirText ("." and ".." left out), sorted by AnsiCompareText.
  std::vector<std::string> ListDirectories(const std::string& dirText) const;

  // Rewrites a file whole without ever leaving it half-written: write fills a new file beside it
  // (same directory), which is flushed to disk and then renamed over the old one (under its
  // spelling on disk, keeping its permissions). When write throws, or writing fails, the new file
  // is removed, the old one stays as it was and the exception goes on.
  void ReplaceFileAtomically(const std::string& text, const std::function<void(ByteFile&)>& write);
  // The same for a file of fixed-size records; both go through one replacement (ReplaceThrough).
  void ReplaceTypedFile(const std::string& text, size_t recordSize,
                        const std::function<void(TypedFile&)>& write);

  // The files that a ReplaceFileAtomically (or ReplaceTypedFile) of text leaves beside it when
  // the process is stopped before its rename: their path texts (text's directory and the name),
  // sorted. Nothing else is named so.
  std::vector<std::string> StrandedReplacements(const std::string& text) const;

  // Test seam, unset (and without cost) by default: asked before every write, flush to disk and
  // rename that goes through this file system, in the order they happen; its answer can make the
  // operation fail as the system would (see FileFault). Fault-injection tests count operations
  // with it, fail the k-th one or stop the process there.
  std::function<FileFault(const FileOperation&)> FaultSeam;

  // The native path of text for a file operation: Resolve, or EInOutError 3 for an unmapped
  // drive.
  std::string NativeOrThrow(const std::string& text) const;
  // The native path of name, one path component, inside nativeDir, the native path Resolve gave
  // for a directory: what Resolve gives for the directory's text with name appended (the name
  // as spelled on disk when it exists in either case, else as it stands). For a caller that
  // opens many files in one directory: the directory is resolved once.
  std::string ResolveIn(const std::string& nativeDir, const std::string& name) const;

 private:
  friend class OpenFile;
  struct Listing;  // the directory listing kept for case-insensitive lookups
  // A run opens its store's files again and again through one directory (a copy through two):
  // the directory part of a path, once every component of it was found, is kept with its
  // spelling on disk, so that the next path in it looks up its last component alone. The
  // program's own changes to any directory drop it (NoteCreated, ForgetListing: among them every
  // atomic replacement, such as a PRIME write), and it is walked again after Listing::kMaxAge,
  // as a listing is read again.
  struct KeptDirectory {
    std::string key;                                 // base and the path's components, as written
    std::string native;                              // the directory as spelled on disk
    std::chrono::steady_clock::time_point walkedAt;  // when its components were looked up
  };
  static constexpr size_t kKeptDirectories = 4;  // directories kept (a copy goes between two stores)

  // The spelling on disk of name inside the native directory dir: name itself when it exists,
  // otherwise the first entry (in byte order) equal to it in letters A-Z of either case,
  // otherwise name (exists false).
  // found, when given, receives what lstat said of name itself when it exists as spelled
  // (*foundSet true); otherwise *foundSet is false.
  std::string FindComponent(const std::string& dir, const std::string& name, bool& exists,
                            struct ::stat* found = nullptr, bool* foundSet = nullptr) const;
  // Resolve, with FindComponent's found of the last component.
  std::optional<std::string> ResolveFinding(const std::string& text, struct ::stat* found,
                                            bool* foundSet) const;
  // The replacement of ReplaceFileAtomically and ReplaceTypedFile: file, not open yet, is created
  // as a new file beside text and filled by write, then flushed and renamed over text; when write
  // or the flush fails, the new file is removed and the exception goes on.
  template <class File>
  void ReplaceThrough(const std::string& text, File& file, const std::function<void(File&)>& write);
  // The program made the file or directory native: a kept listing of its directory learns it.
  void NoteCreated(const std::string& native) const;
  // The program removed or renamed something in the native directory dir: a kept listing of
  // it is dropped, and so is the kept directory of Resolve.
  void ForgetListing(const std::string& dir) const;

  DriveMap drives_;         // drive letters
  std::string workingDir_;  // absolute native working directory
  FileMode mode_ = FileMode::ReadWrite;  // process-wide open mode
  mutable std::unique_ptr<Listing> listing_;  // the last directory read for a lookup, or none
  // The directories Resolve walked last, the latest first, at most kKeptDirectories.
  mutable std::vector<KeptDirectory> keptDirs_;
};

// Sets the file system's process-wide file mode for the life of the guard and puts back the mode
// it found, also when an exception passes.
class FileModeScope {
 public:
  FileModeScope(DosFs& fs, FileMode mode) : fs_(fs), old_(fs.GetFileMode()) { fs.SetFileMode(mode); }
  ~FileModeScope() { fs_.SetFileMode(old_); }
  FileModeScope(const FileModeScope&) = delete;
  FileModeScope& operator=(const FileModeScope&) = delete;

 private:
  DosFs& fs_;      // the file system whose mode is set
  FileMode old_;   // the mode put back at the end
};

// What a typed file and a byte file share: the descriptor, the path text it was opened with (for
// messages), how it was opened and a current position. Movable, not copyable; the destructor
// closes.
class OpenFile {
 public:
  OpenFile(const OpenFile&) = delete;
  OpenFile& operator=(const OpenFile&) = delete;

  // Closes the file; nothing when it is not open.
  void Close();
  bool IsOpen() const { return fd_ >= 0; }
  bool Writable() const { return writable_; }
  // Opened for writing, whether or not writes are refused now (RefuseWrites).
  bool OpenedWritable() const { return openedWritable_; }
  // A file opened for writing that serves a reading for a while refuses writes meanwhile, as a
  // file opened for reading does (Writable answers false), until they are allowed again. Nothing
  // for a file opened for reading.
  void RefuseWrites(bool refuse) { writable_ = openedWritable_ && !refuse; }
  const std::string& PathText() const { return pathText_; }
  // Flushes the file to disk.
  void Sync();
  // True when pathText names the very file this object has open (the same file of the same
  // device), not another put in its place since it was opened (renamed over it, or deleted and
  // made again). False when it is not open or the path names nothing.
  bool StillNamedBy(const std::string& pathText) const;
  // Asks the system to start writing bytes pos .. pos + n - 1 to disk now, without waiting for
  // them, so that a later Sync has less to wait for. Only a hint: nothing about the file changes,
  // and a failure is left for Sync to report.
  void StartWriteBack(int64_t pos, int64_t n) noexcept;

 protected:
  explicit OpenFile(DosFs& fs) : fs_(&fs) {}
  ~OpenFile();
  OpenFile(OpenFile&& other) noexcept;
  OpenFile& operator=(OpenFile&& other) noexcept;

  // Opens under the process-wide file mode (writable only in ReadWrite).
  void OpenUnderMode(const std::string& pathText);
  // create makes the file (emptied when it exists); create and noFollow refuse a symbolic link.
  void OpenWith(const std::string& pathText, bool writable, bool create, bool noFollow = false);
  void OpenNative(const std::string& native, const std::string& pathText, bool writable, bool create,
                  bool noFollow = false);
  [[noreturn]] void Fail(int code, const std::string& what) const;
  // Writes all n bytes at byte pos (through the fault seam); throws EInOutError on failure.
  void WriteBytes(const uint8_t* buf, size_t n, int64_t pos);
  // Cuts the file to size bytes; throws EInOutError on failure.
  void TruncateBytes(int64_t size);

  DosFs* fs_;              // the file system the path texts belong to
  int fd_ = -1;            // open descriptor or -1
  bool writable_ = false;  // opened for writing, and writes not refused (RefuseWrites)
  bool openedWritable_ = false;  // opened for writing
  int64_t position_ = 0;   // current record number (typed file) or byte position (byte file)
  std::string pathText_;   // path text it was opened with, for messages
  uint64_t device_ = 0;    // the open file's device and inode, taken when it was opened
  uint64_t inode_ = 0;     //   (StillNamedBy)
};

// A file of fixed-size records, numbered from 0.
class TypedFile : public OpenFile {
 public:
  TypedFile(DosFs& fs, size_t recordSize);
  TypedFile(TypedFile&& other) noexcept = default;
  TypedFile& operator=(TypedFile&& other) noexcept = default;

  // Opens an existing file under the file mode, positioned at record 0. Throws EInOutError (2
  // missing, 3 path or drive missing, 5 access denied). A file already open is closed first.
  void Open(const std::string& pathText) { OpenUnderMode(pathText); }
  // Opens an existing file for reading only, whatever the file mode.
  void OpenReadOnly(const std::string& pathText) { OpenWith(pathText, false, false); }
  // Creates the file empty (new, or an existing one truncated under its spelling on disk) and
  // opens it for reading and writing, whatever the file mode. A symbolic link under the name is
  // refused (ERefusedFile), never followed.
  void Create(const std::string& pathText) { OpenWith(pathText, true, true); }

  size_t RecordSize() const { return recordSize_; }

  // Number of whole records in the file (a partial last record does not count).
  int64_t RecordCount() const;
  // Reads up to count whole records from record recNo on into buf (count * RecordSize() bytes)
  // and answers how many were read: fewer at the end of the file, 0 at or past it. The position
  // moves after the last record read. Throws EInOutError 100 for a negative recNo, 103 when the
  // file is not open, and the code of a failed read.
  int64_t ReadRecords(int64_t recNo, int64_t count, uint8_t* buf);
  // Number of the record the next ReadNext or WriteNext reaches.
  int64_t Position() const { return position_; }
  // Position() >= RecordCount().
  bool Eof() const;
  // Moves to record recNo, 0..RecordCount(). Throws EInOutError 100 outside that range.
  void Seek(int64_t recNo);

  // Reads record recNo into buf (RecordSize() bytes); the position moves after it. Throws
  // EInOutError 100 when there is no whole record recNo, 103 when the file is not open.
  void Read(int64_t recNo, uint8_t* buf);
  // Writes buf as record recNo, 0..RecordCount() (RecordCount() appends); the position moves
  // after it. Throws EInOutError: 5 when the file is open for reading only, 100 beyond the end,
  // 101 disk full, 103 not open.
  void Write(int64_t recNo, const uint8_t* buf);
  // Write(recNo, buf) without the size check, for a caller that keeps the record count itself
  // and has checked recNo against it (0..RecordCount()): one system call less per record.
  void WriteCounted(int64_t recNo, const uint8_t* buf);
  // WriteCounted of count records from buf (count * RecordSize() bytes) at recNo, recNo + 1, ...
  // in one write; the position moves after the last. A count of 0 or less writes nothing.
  void WriteRecordsCounted(int64_t recNo, int64_t count, const uint8_t* buf);
  // Read(Position(), buf) and Write(Position(), buf).
  void ReadNext(uint8_t* buf) { Read(position_, buf); }
  void WriteNext(const uint8_t* buf) { Write(position_, buf); }
  // Cuts the file to its first records records, for a writer taking back an append that failed
  // part of the way (a partial record left at the end). Throws EInOutError on failure.
  void Truncate(int64_t records) { TruncateBytes(records * static_cast<int64_t>(recordSize_)); }

 private:
  friend class DosFs;
  size_t recordSize_;  // bytes per record
};

// A file of bytes.
class ByteFile : public OpenFile {
 public:
  explicit ByteFile(DosFs& fs) : OpenFile(fs) {}
  ByteFile(ByteFile&& other) noexcept = default;
  ByteFile& operator=(ByteFile&& other) noexcept = default;

  // As TypedFile: under the file mode; for reading only; created empty for writing.
  void Open(const std::string& pathText) { OpenUnderMode(pathText); }
  void OpenReadOnly(const std::string& pathText) { OpenWith(pathText, false, false); }
  void Create(const std::string& pathText) { OpenWith(pathText, true, true); }
  // Opens an existing file for reading and writing whatever the file mode (a text file the
  // program appends to); a symbolic link under its name is refused, as when creating.
  void OpenReadWrite(const std::string& pathText) { OpenWith(pathText, true, false, true); }
  // Create for a file whose native path the caller has resolved (DosFs::ResolveIn); pathText
  // names it in messages.
  void CreateNative(const std::string& native, const std::string& pathText) {
    OpenNative(native, pathText, true, true);
  }

  // Size of the file in bytes.
  int64_t Size() const;
  // Reads up to n bytes at byte pos into buf; answers the bytes read (0 at or past the end).
  size_t ReadAt(int64_t pos, uint8_t* buf, size_t n);
  // Writes all n bytes at pos (pos may be at most Size()). Throws EInOutError: 5 read-only,
  // 100 pos beyond the end, 101 disk full, 103 not open.
  void WriteAt(int64_t pos, const uint8_t* buf, size_t n);
  // Writes n bytes at the end of the file.
  void Append(const uint8_t* buf, size_t n);
  // WriteAt without the size check, for a caller that has just read Size() and checked pos
  // against it (pos at most the size): one system call less per write.
  void WriteCounted(int64_t pos, const uint8_t* buf, size_t n);
  // Cuts the file to size bytes (at most Size()), for a writer taking back a write-out that
  // failed part of the way. Throws EInOutError on failure.
  void Truncate(int64_t size) { TruncateBytes(size); }

  // A current position for sequential use: Read and Write at it and move it on.
  int64_t Position() const { return position_; }
  void Seek(int64_t pos);  // 0..Size(); EInOutError 100 outside
  size_t Read(uint8_t* buf, size_t n);
  void Write(const uint8_t* buf, size_t n);

 private:
  friend class DosFs;
};

}  // namespace korva
