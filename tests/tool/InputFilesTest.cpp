// What korvatool reads is bounded: store files and filings that are not regular files (a FIFO
// under a store file's name, a device) are refused with a message instead of waiting for ever,
// and a filing line of any length costs no more memory than a short one.

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "store/StoreBuilder.h"
#include "support/TestSupport.h"
#include "tool/ToolRun.h"

namespace korva::test {
namespace {

constexpr int kSeconds = 20;  // far more than any of these runs takes when it does not wait

// The address space an import of a filing is given: far less than holding a 10^8-byte line would
// take. A sanitizer build reserves terabytes of address space for itself and runs unlimited.
#if defined(__SANITIZE_ADDRESS__)
constexpr long kImportKiB = 0;
#else
constexpr long kImportKiB = 80 * 1024;
#endif

std::string Col(const std::string& text, size_t width) {
  std::string s = text.substr(0, std::min(text.size(), width));
  s.resize(width, ' ');
  return s;
}

class InputFilesTest : public ::testing::Test {
 protected:
  ToolRun Tool(const std::string& args, long virtualKiB = 0) {
    return RunToolLimited(args, temp.Path(), kSeconds, virtualKiB);
  }
  // A store of the kind with one volume of two sheets, in temp/name.
  std::string Store(bool compressed, const std::string& name) {
    StoreBuilder b(compressed);
    std::vector<SheetSpec> sheets;
    for (const char* no : {"1", "2"}) {
      SheetSpec s;
      s.sheetNo = Col(no, 8);
      s.SetText(b.AddText({std::string("Original Sheet No. ") + no, "", "text"}));
      sheets.push_back(s);
    }
    b.AddSimpleVolume(PrimeSpec{}, "ZELD Gas Tariff", sheets);
    std::filesystem::create_directories(temp / name);
    b.WriteTo(temp / name);
    return temp / name;
  }
  // Puts a FIFO in place of the file at native.
  static void MakeFifo(const std::string& native) {
    std::filesystem::remove(native);
    ASSERT_EQ(::mkfifo(native.c_str(), 0600), 0) << native;
  }
  TempDir temp;
};

// A FIFO as each store file of either kind, met by every verb that reads stores: the run never
// waits on it; a verb that reads the file names it as refused and fails. (The volume list reads
// no sheet text, so `volumes` does not meet the DBF file.)
TEST_F(InputFilesTest, StoreFilesThatAreNotRegularFilesAreRefused) {
  const struct {
    bool compressed;
    const char* file;
  } files[] = {{false, "PRIME"}, {false, "TARHDR"}, {false, "TARDBF"},
               {true, "ZPRIME"}, {true, "ZIPHDR"}, {true, "ZIPDBF"}};
  const std::vector<std::string> verbs = {"volumes", "check", "sheets --volume 0", "copy"};
  int n = 0;
  for (const auto& f : files) {
    const std::string dir = Store(f.compressed, "store" + std::to_string(n++));
    MakeFifo(dir + "/" + f.file);
    const bool dbf = std::string(f.file).find("DBF") != std::string::npos;
    for (const auto& verb : verbs) {
      SCOPED_TRACE(std::string(f.file) + ", " + verb);
      std::string args = verb + " " + Quote(dir);
      if (verb == "copy") args += " " + Quote(temp / ("out" + std::to_string(n)) + "/ZPRIME");
      const ToolRun r = Tool(args);
      ASSERT_NE(r.exitCode, 124) << "the run waited on the FIFO";
      if (dbf && verb == "volumes") {
        EXPECT_EQ(r.exitCode, 0) << r.err;
        continue;
      }
      EXPECT_NE(r.exitCode, 0);
      EXPECT_NE((r.out + r.err).find(dir + "/" + f.file + ": not a regular file"), std::string::npos)
          << r.out << r.err;
    }
  }
}

// Filings: one with a text line of 10^8 bytes (a hole in the file, so it costs no disk) is read
// in a little memory and its sheets arrive; a FIFO and /dev/zero are refused at once. The address
// space is limited to well under what holding the long line would take.
TEST_F(InputFilesTest, FilingsAreReadInBoundedMemoryAndOnlyFromRegularFiles) {
  const std::string head = "TF00" + Col("RP96-1-000", 20) + "031596\r\n" + "TF01000099031596ALPHA PIPELINE CO\r\n" +
                           "TF02   1  0ZELD GAS TARIFF VOLUME NO. 1\r\n" + "TF06031596" + std::string(26, ' ') +
                           "040196\r\n" + "TF03" + Col("1", 8) + "  0 0 3P106ORIGINAL SHEET NO. 1\r\n" + "x";
  const std::string tail = "\r\nTF03" + Col("2", 8) + "  0 0 3P106ORIGINAL SHEET NO. 2\r\n   text\r\n";
  const std::string longFiling = temp / "long.asc";
  WriteFileBytes(longFiling, head);
  std::filesystem::resize_file(longFiling, head.size() + 100000000);
  std::ofstream(longFiling, std::ios::binary | std::ios::app) << tail;
  const std::string fifo = temp / "fifo.asc";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);

  const struct {
    const char* name;
    std::string filing;
    bool refused;
  } cases[] = {
      {"a 10^8-byte line", longFiling, false},
      {"a FIFO", fifo, true},
      {"/dev/zero", "/dev/zero", true},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string store = temp / ("store" + std::to_string(n++));
    const ToolRun r = Tool("import " + Quote(c.filing) + " " + Quote(store) + " --unknown accept", kImportKiB);
    ASSERT_NE(r.exitCode, 124) << "the import waited or read on for ever";
    if (c.refused) {
      EXPECT_EQ(r.exitCode, 4) << r.err;
      EXPECT_NE(r.err.find(c.filing + ": not a regular file"), std::string::npos) << r.err;
      continue;
    }
    EXPECT_EQ(r.exitCode, 0) << r.err;
    const ToolRun sheets = Tool("sheets " + Quote(store));
    EXPECT_EQ(sheets.exitCode, 0) << sheets.err;
    EXPECT_NE(sheets.out.find("Original Sheet No. 1"), std::string::npos) << sheets.out;
    EXPECT_NE(sheets.out.find("Original Sheet No. 2"), std::string::npos) << sheets.out;
  }
}

}  // namespace
}  // namespace korva::test
