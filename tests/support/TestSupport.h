// Helpers every test program shares: a temporary directory, whole-file reads and writes, the
// fixture directories, and a TestContext that bundles a fresh set of platform services.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>

#include "platform/Clock.h"
#include "platform/DosFs.h"
#include "platform/Intl.h"
#include "platform/ScriptedPrompter.h"

#if __has_include("desk/SelectionCriteria.h")
#include "desk/AppContext.h"
#define KORVA_TEST_HAS_APPCONTEXT 1
#endif

namespace korva::test {

// A new, empty directory under the system's temporary directory, removed with everything in it
// when the object goes.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  // Absolute native path, without trailing '/'.
  const std::string& Path() const { return path_; }
  // Path() + "/" + relative.
  std::string operator/(const std::string& relative) const { return path_ + "/" + relative; }

 private:
  std::string path_;  // the directory
};

// Writes bytes as the whole file at nativePath, creating missing directories. Throws
// std::runtime_error on failure.
void WriteFileBytes(const std::string& nativePath, std::string_view bytes);
// The whole file at nativePath. Throws std::runtime_error when it cannot be read.
std::string ReadFileBytes(const std::string& nativePath);
// True when nativePath exists (file or directory).
bool NativeExists(const std::string& nativePath);
// Names in the native directory, sorted bytewise ("." and ".." left out).
std::vector<std::string> NativeList(const std::string& nativeDir);

// Path of a file among this project's test fixtures (tests/fixtures).
std::string TestFixture(const std::string& relative);

// A fresh set of platform services over a temporary tree:
//   <temp>/C     drive C:
//   <temp>/L     drive L:
//   <temp>/work  the working directory
// with the default date and time formats, a clock standing at 15 March 1998 10:20:30 and a
// scripted prompter. The file mode starts as ReadWrite.
class TestContext {
 public:
  TestContext();
  TestContext(const TestContext&) = delete;
  TestContext& operator=(const TestContext&) = delete;

  // The native path of a path text (for checking what landed on disk).
  std::string Native(const std::string& pathText) const;
  // Writes bytes to the file named by a path text (native directories created as needed).
  void Write(const std::string& pathText, std::string_view bytes) const;
  // The bytes of the file named by a path text.
  std::string Read(const std::string& pathText) const;

  TempDir temp;                 // the temporary tree
  DriveMap drives;              // C: and L:
  DosFs fs;                     // over drives, working directory <temp>/work
  Intl intl;                    // default formats
  FixedClock clock;             // 15 March 1998 10:20:30
  ScriptedPrompter prompter;    // the script of the test

#ifdef KORVA_TEST_HAS_APPCONTEXT
  // The application context over the services above, made on first use.
  AppContext& App() {
    if (!app_) app_ = std::make_unique<AppContext>(fs, intl, clock, prompter);
    return *app_;
  }

 private:
  std::unique_ptr<AppContext> app_;  // made by App()
#endif
};

// A GoogleTest fixture holding a TestContext. At the end of each test it fails the test for
// every script failure of the prompter (also one the code under test caught) and for
// expectations left unused.
class ContextTest : public ::testing::Test {
 protected:
  void TearDown() override;
  TestContext ctx;
};

}  // namespace korva::test
