// Splitting path texts into their directory and file parts, and directory texts' separators.
#include <string>

#include <gtest/gtest.h>

#include "platform/PathText.h"

namespace korva {
namespace {

TEST(PathTextTest, SplitsPathsAtTheLastSeparatorOrAfterTheDrive) {
  const struct {
    std::string path;
    std::string directory;  // DirectoryPart
    std::string file;       // FilePart
    std::string withSeparator;
  } cases[] = {
      {"L:\\KORVA\\ZIP1\\ZPRIME", "L:\\KORVA\\ZIP1\\", "ZPRIME", "L:\\KORVA\\ZIP1\\ZPRIME\\"},
      {"L:\\KORVA\\ZIP1\\", "L:\\KORVA\\ZIP1\\", "", "L:\\KORVA\\ZIP1\\"},
      {"C:\\PRIME", "C:\\", "PRIME", "C:\\PRIME\\"},
      // A drive with no separator after it: the file lies in that drive's directory.
      {"C:PRIME", "C:", "PRIME", "C:PRIME\\"},
      {"c:", "c:", "", "c:\\"},
      {"PRIME", "", "PRIME", "PRIME\\"},
      {"", "", "", "\\"},
      {"/srv/tariffs/ZPRIME", "/srv/tariffs/", "ZPRIME", "/srv/tariffs/ZPRIME\\"},
      {"/srv/tariffs/", "/srv/tariffs/", "", "/srv/tariffs/"},
      {"data\\sub/PRIME", "data\\sub/", "PRIME", "data\\sub/PRIME\\"},
      // Not a drive: the second character is no colon, or the first no letter.
      {"1:PRIME", "", "1:PRIME", "1:PRIME\\"},
      {"AB:PRIME", "", "AB:PRIME", "AB:PRIME\\"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(DirectoryPart(c.path), c.directory) << c.path;
    EXPECT_EQ(FilePart(c.path), c.file) << c.path;
    EXPECT_EQ(DirectoryPart(c.path) + FilePart(c.path), c.path) << c.path;
    EXPECT_EQ(WithSeparator(c.path), c.withSeparator) << c.path;
    EXPECT_EQ(EndsInSeparator(c.path), c.withSeparator == c.path) << c.path;
  }
}

TEST(PathTextTest, NativePathsShowWithTheirOwnSeparators) {
  const struct {
    const char* path;
    const char* shown;
  } cases[] = {
      {"/srv/tariffs/demo-zip\\", "/srv/tariffs/demo-zip/"},
      {"/srv/tariffs\\ZIP1\\ZPRIME", "/srv/tariffs/ZIP1/ZPRIME"},
      {"C:\\DATA\\", "C:\\DATA\\"},  // a path with a drive letter stays as it is
      {"data\\sub", "data\\sub"},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(ShownPathText(c.path), c.shown) << c.path;
}

}  // namespace
}  // namespace korva
