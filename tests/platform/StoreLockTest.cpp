// The writer lock of a store: one holder at a time, within a process and across processes, the
// holder named in the refusal, and a lock file that is never followed through a link.
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "platform/DosFs.h"
#include "platform/Errors.h"
#include "platform/StoreLock.h"
#include "support/TestSupport.h"

namespace korva {
namespace {

using test::NativeExists;
using test::NativeList;
using test::ReadFileBytes;
using test::TestContext;
using test::WriteFileBytes;

class StoreLockTest : public ::testing::Test {
 protected:
  void SetUp() override { std::filesystem::create_directories(Dir()); }
  std::string Dir() const { return ctx.Native("C:\\STORE"); }
  std::string LockFile() const { return Dir() + "/" + StoreLock::kFileName; }

  // What a second writer gets: the message of its refusal, or nullopt when it got the lock.
  std::optional<std::string> SecondWriter() {
    try {
      StoreLock second(ctx.fs, "C:\\STORE\\");
    } catch (const EStoreBusy& e) {
      return std::string(e.what());
    }
    return std::nullopt;
  }

  // The exit code of a child process that tries to take the lock: 0 got it, 5 refused, 1 other.
  int WriterInAnotherProcess() {
    const pid_t pid = ::fork();
    if (pid == 0) {
      try {
        StoreLock lock(ctx.fs, "C:\\STORE");
        ::_exit(0);
      } catch (const EStoreBusy&) {
        ::_exit(5);
      } catch (...) {
        ::_exit(1);
      }
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  TestContext ctx;
};

TEST_F(StoreLockTest, ASecondWriterIsRefusedWithTheHoldersName) {
  std::optional<StoreLock> first;
  first.emplace(ctx.fs, "C:\\STORE\\");
  const std::string holder = first->Holder();
  EXPECT_EQ(holder.rfind("process " + std::to_string(::getpid()) + " on ", 0), 0u) << holder;
  EXPECT_NE(holder.find(" since "), std::string::npos);
  EXPECT_EQ(ReadFileBytes(LockFile()), holder + "\r\n");

  // Refused in this process (another window) and in another process, without waiting.
  EXPECT_EQ(SecondWriter(), "The store C:\\STORE\\ is busy: " + holder);
  EXPECT_EQ(WriterInAnotherProcess(), 5);

  // Given up, the lock goes to the next writer; the file stays where it is.
  first.reset();
  EXPECT_TRUE(NativeExists(LockFile()));
  EXPECT_EQ(SecondWriter(), std::nullopt);
  EXPECT_EQ(WriterInAnotherProcess(), 0);
}

TEST_F(StoreLockTest, AHolderThatEndsGivesTheLockUp) {
  // The child takes the lock and ends without giving it up: the system drops it.
  const pid_t pid = ::fork();
  if (pid == 0) {
    [[maybe_unused]] auto* held = new StoreLock(ctx.fs, "C:\\STORE");  // never released
    ::_exit(0);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_EQ(SecondWriter(), std::nullopt);
}

TEST_F(StoreLockTest, TheLockFileIsFoundInAnySpellingAndNeverFollowed) {
  // An existing lock file of another spelling is the store's lock file.
  WriteFileBytes(Dir() + "/korva.lck", "");
  {
    StoreLock lock(ctx.fs, "C:\\STORE");
    EXPECT_EQ(NativeList(Dir()), std::vector<std::string>{"korva.lck"});
    EXPECT_NE(ReadFileBytes(Dir() + "/korva.lck"), "");
  }
  std::filesystem::remove(Dir() + "/korva.lck");

  // A link or a directory in its place is refused; what a link points to is not touched.
  const std::string target = ctx.Native("C:\\TARGET");
  WriteFileBytes(target, "keep");
  ASSERT_EQ(::symlink(target.c_str(), LockFile().c_str()), 0);
  EXPECT_THROW(StoreLock(ctx.fs, "C:\\STORE"), EInOutError);
  EXPECT_EQ(ReadFileBytes(target), "keep");
  std::filesystem::remove(LockFile());
  ASSERT_EQ(::symlink(ctx.Native("C:\\MISSING").c_str(), LockFile().c_str()), 0);
  EXPECT_THROW(StoreLock(ctx.fs, "C:\\STORE"), EInOutError);
  EXPECT_FALSE(NativeExists(ctx.Native("C:\\MISSING")));
  std::filesystem::remove(LockFile());
  std::filesystem::create_directory(LockFile());
  EXPECT_THROW(StoreLock(ctx.fs, "C:\\STORE"), EInOutError);

  // A store directory that does not exist cannot be locked.
  EXPECT_THROW(StoreLock(ctx.fs, "C:\\NONE"), EInOutError);
}

}  // namespace
}  // namespace korva
