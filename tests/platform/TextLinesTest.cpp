// Reading lines with any of the three line ends, and writing CR LF lines.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/Errors.h"
#include "platform/TextLines.h"
#include "support/TestSupport.h"

namespace korva {
namespace {

using Lines = std::vector<std::string>;

Lines ReadAll(TextLineReader& reader) {
  Lines lines;
  std::string line;
  while (reader.ReadLine(line)) lines.push_back(line);
  return lines;
}

struct SplitCase {
  const char* name;
  std::string bytes;
  Lines lines;
};

const SplitCase kSplitCases[] = {
    {"crlf", "TF01\r\nTF02\r\n", {"TF01", "TF02"}},
    {"lf", "TF01\nTF02\n", {"TF01", "TF02"}},
    {"cr", "TF01\rTF02\r", {"TF01", "TF02"}},
    {"mixed", "a\r\nb\nc\rd", {"a", "b", "c", "d"}},
    {"empty lines", "a\r\n\r\n\n\rb", {"a", "", "", "", "b"}},
    {"lf cr is two ends", "a\n\rb", {"a", "", "b"}},
    {"no final end", "last", {"last"}},
    {"only an end", "\r\n", {""}},
    {"nothing", "", {}},
    {"other bytes kept", std::string("x\0y\x1A\f", 5) + "\n", {std::string("x\0y\x1A\f", 5)}},
};

TEST(TextLinesTest, SplitsAtEachOfTheThreeLineEnds) {
  for (const auto& c : kSplitCases) {
    EXPECT_EQ(SplitLines(c.bytes), c.lines) << c.name;
    TextLineReader reader{std::string(c.bytes)};
    EXPECT_EQ(ReadAll(reader), c.lines) << c.name;
    EXPECT_EQ(reader.LineNumber(), static_cast<int64_t>(c.lines.size())) << c.name;
  }
}

TEST(TextLinesTest, ReadsFilesLargerThanOneBufferWithPairsCutAtTheBorder) {
  test::TestContext ctx;
  // Lines of varying lengths, so that CR LF pairs fall across every position of the 64 KiB
  // reads, including a CR that ends one read and its LF that starts the next.
  std::string bytes;
  Lines expected;
  for (int i = 0; bytes.size() < 300000; ++i) {
    std::string line(static_cast<size_t>(i % 97), static_cast<char>('a' + i % 26));
    expected.push_back(line);
    bytes += line + (i % 3 == 0 ? "\r\n" : i % 3 == 1 ? "\n" : "\r");
  }
  ASSERT_EQ(bytes.size() > 65536, true);
  ctx.Write("L:\\FILING.ASC", bytes);
  TextLineReader reader(ctx.fs, "L:\\filing.asc");
  EXPECT_EQ(ReadAll(reader), expected);
  EXPECT_TRUE(reader.AtEnd());

  std::string straddle(65535, 'x');
  straddle += "\r\nnext\r\n";
  ctx.Write("L:\\EDGE.ASC", straddle);
  TextLineReader edge(ctx.fs, "L:\\EDGE.ASC");
  EXPECT_EQ(ReadAll(edge), (Lines{std::string(65535, 'x'), "next"}));
}

// Lines longer than the limit are cut as they stream past: what the reader holds stays one read
// chunk (and the CR kept for a pair across a border) however long the line, and the lines after
// a cut one come out whole. The files are head, `zeros` NUL bytes (a hole in the file, so a
// 10^8-byte line costs no disk), then tail.
TEST(TextLinesTest, LongLinesAreCutAsTheyStream) {
  test::TestContext ctx;
  const struct {
    const char* name;
    std::string head;
    int64_t zeros;
    std::string tail;
    size_t limit;
    Lines lines;
  } cases[] = {
      {"a 10^8-byte line, then another", "A", 99999999, "\r\nnext\r\n", 255,
       {"A" + std::string(254, '\0'), "next"}},
      {"10^8 bytes without a line end", "", 100000000, "", 255, {std::string(255, '\0')}},
      {"a cut line whose CR ends a read", std::string(65535, 'x') + "\r\nnext\r\n", 0, "", 255,
       {std::string(255, 'x'), "next"}},
      {"lines at and under the limit", "abcde\r\nabcdefgh\nij\r", 0, "", 5, {"abcde", "abcde", "ij"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string native = ctx.Native("L:\\LONG.ASC");
    test::WriteFileBytes(native, c.head);
    std::filesystem::resize_file(native, c.head.size() + static_cast<uintmax_t>(c.zeros));
    std::ofstream(native, std::ios::binary | std::ios::app) << c.tail;

    TextLineReader reader(ctx.fs, "L:\\LONG.ASC", c.limit);
    Lines lines;
    size_t held = 0;
    for (std::string line; reader.ReadLine(line);) {
      lines.push_back(line);
      held = std::max(held, reader.BufferCapacity());
    }
    EXPECT_EQ(lines, c.lines);
    EXPECT_LE(held, 2 * TextLineReader::kReadChunk + 1);

    TextLineReader inMemory(c.head + c.tail, c.limit);
    if (c.zeros == 0) {
      EXPECT_EQ(ReadAll(inMemory), c.lines);
    }
  }
}

TEST(TextLinesTest, WritesEveryLineWithCrLf) {
  test::TestContext ctx;
  ctx.fs.SetFileMode(FileMode::ReadOnlyShared);  // text files are written whatever the mode
  {
    TextFileWriter w(ctx.fs, "C:\\CopyLog.Txt");
    w.WriteLine("first");
    w.Write("second");
    w.WriteLine("");
    w.WriteLine("");
    w.Close();
  }
  EXPECT_EQ(ctx.Read("C:\\COPYLOG.TXT"), "first\r\nsecond\r\n\r\n");
  EXPECT_EQ(test::NativeList(ctx.temp / "C"), (Lines{"CopyLog.Txt"}));
  {
    TextFileWriter w(ctx.fs, "C:\\copylog.txt", /*append=*/true);
    w.WriteLine("third");
  }
  EXPECT_EQ(ctx.Read("C:\\CopyLog.Txt"), "first\r\nsecond\r\n\r\nthird\r\n");
  EXPECT_EQ(test::NativeList(ctx.temp / "C"), (Lines{"CopyLog.Txt"}));
  EXPECT_EQ(CrLfText({"a", "", "b"}), "a\r\n\r\nb\r\n");
}

TEST(TextLinesTest, AFailedWriteIsReportedByClose) {
  test::TestContext ctx;
  TextFileWriter w(ctx.fs, "/dev/full");
  w.WriteLine("lost");
  try {
    w.Close();
    ADD_FAILURE() << "writing to a full disk was reported as success";
  } catch (const EInOutError& e) {
    EXPECT_EQ(e.Code(), EInOutError::kDiskFull);
  }
  EXPECT_THROW(TextLineReader(ctx.fs, "L:\\MISSING.ASC"), EInOutError);
}

}  // namespace
}  // namespace korva
