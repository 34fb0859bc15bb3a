/*
 * Gives tests real files to work on and fails a test whose prompter script went wrong or was not
 * used up. A directory from mkdtemp holds the whole tree and is removed on destruction; path texts
 * become native paths through the file system object before stdio reads or writes the bytes. The
 * context builds its members in declaration order, so the directory must stand before the drives,
 * and the drives before the file system.
 */
#include "support/TestSupport.h"

#include <dirent.h>
#include <ftw.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <vector>

#include "platform/Dates.h"

namespace korva::test {

namespace {

// Returns 0 even when a removal fails, since any other value would stop the nftw walk and leave
// the rest of the tree.
int RemoveEntry(const char* path, const struct stat*, int, struct FTW*) {
  ::remove(path);
  return 0;
}

// Makes each prefix of dir in turn: /a/b gives /a, then /a/b, with the search starting at i + 1 to
// step over the slash just reached. The mkdir results are ignored because existing prefixes fail
// here.
void MakeDirs(const std::string& dir) {
  std::string path;
  size_t i = 0;
  while (i < dir.size()) {
    size_t j = dir.find('/', i + 1);
    if (j == std::string::npos) j = dir.size();
    path = dir.substr(0, j);
    if (!path.empty()) ::mkdir(path.c_str(), 0777);
    i = j;
  }
}

std::string ParentDir(const std::string& path) {
  size_t slash = path.rfind('/');
  return slash == std::string::npos || slash == 0 ? "/" : path.substr(0, slash);
}

}  // namespace

TempDir::TempDir() {
  const char* tmp = std::getenv("TMPDIR");
  std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/korva-test-XXXXXX";
  // mkdtemp overwrites the X characters in place, so it needs a writable, null-terminated buffer.
  std::vector<char> buf(pattern.begin(), pattern.end());
  buf.push_back(0);
  if (::mkdtemp(buf.data()) == nullptr)
    throw std::runtime_error("cannot make a temporary directory: " + std::string(std::strerror(errno)));
  path_ = buf.data();
}

TempDir::~TempDir() {
  // FTW_DEPTH visits contents before their directory, so a directory can be empty when its turn
  // comes; FTW_PHYS keeps the walk from following symbolic links out of the tree.
  if (!path_.empty()) ::nftw(path_.c_str(), RemoveEntry, 16, FTW_DEPTH | FTW_PHYS);
}

void WriteFileBytes(const std::string& nativePath, std::string_view bytes) {
  MakeDirs(ParentDir(nativePath));
  std::FILE* f = std::fopen(nativePath.c_str(), "wb");
  if (f == nullptr) throw std::runtime_error("cannot write " + nativePath + ": " + std::strerror(errno));
  bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  // fclose stands first so that the file is closed even after a short write; its result counts
  // because buffered bytes may fail only at the flush.
  ok = std::fclose(f) == 0 && ok;
  if (!ok) throw std::runtime_error("cannot write " + nativePath);
}

std::string ReadFileBytes(const std::string& nativePath) {
  std::FILE* f = std::fopen(nativePath.c_str(), "rb");
  if (f == nullptr) throw std::runtime_error("cannot read " + nativePath + ": " + std::strerror(errno));
  std::string out;
  char buf[65536];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) out.append(buf, n);
  std::fclose(f);
  return out;
}

bool NativeExists(const std::string& nativePath) {
  struct stat st;
  // lstat does not follow links, so a dangling symbolic link counts as existing.
  return ::lstat(nativePath.c_str(), &st) == 0;
}

std::vector<std::string> NativeList(const std::string& nativeDir) {
  std::vector<std::string> names;
  DIR* d = ::opendir(nativeDir.c_str());
  if (d == nullptr) return names;
  while (dirent* e = ::readdir(d)) {
    std::string name = e->d_name;
    if (name != "." && name != "..") names.push_back(name);
  }
  ::closedir(d);
  std::sort(names.begin(), names.end());
  return names;
}

std::string TestFixture(const std::string& relative) { return std::string(KORVA_TEST_FIXTURES) + "/" + relative; }

namespace {
DriveMap MakeDrives(const TempDir& temp) {
  for (const char* dir : {"C", "L", "work"}) MakeDirs(temp / dir);
  DriveMap drives;
  drives.Map('C', temp / "C");
  drives.Map('L', temp / "L");
  return drives;
}
}  // namespace

TestContext::TestContext()
    : drives(MakeDrives(temp)),
      fs(drives, temp / "work"),
      clock(EncodeDate(1998, 3, 15), TimeOfDay{10, 20, 30}) {}

std::string TestContext::Native(const std::string& pathText) const { return fs.NativeOrThrow(pathText); }

void TestContext::Write(const std::string& pathText, std::string_view bytes) const {
  WriteFileBytes(Native(pathText), bytes);
}

std::string TestContext::Read(const std::string& pathText) const { return ReadFileBytes(Native(pathText)); }

void ContextTest::TearDown() {
  for (const auto& failure : ctx.prompter.Failures()) ADD_FAILURE() << "prompter: " << failure;
  if (!ctx.prompter.ScriptDone()) ADD_FAILURE() << "prompter script not used up:\n" << ctx.prompter.Unused();
}

}  // namespace korva::test
