// Text written by the writer reads back as it was, in both store kinds, and sheets copied block
// by block between the kinds keep their bytes.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "store/TextReader.h"
#include "store/TextWriter.h"
#include "support/TestSupport.h"

namespace korva {
namespace {

const char kPlainDbf[] = "C:\\STORE\\TARDBF";
const char kZipDbf[] = "C:\\STORE\\ZIPDBF";

const char* DbfPath(bool compressed) { return compressed ? kZipDbf : kPlainDbf; }

std::vector<std::string> ReadSheet(TDataBuffer& r, const TextLocation& at) {
  std::vector<std::string> lines;
  if (r.GetSheet(at.TextPos, at.BlockIndex) == nullptr) return lines;
  for (int i = 0; i < 30000; ++i) {
    lines.push_back(r.ReadLine());
    if (lines.back() == kSheetEndLine) return lines;
  }
  ADD_FAILURE() << "the sheet does not end";
  return lines;
}

class TextRoundTripTest : public test::ContextTest {
 protected:
  std::vector<TextLocation> Write(bool compressed,
                                  const std::vector<std::vector<std::string>>& sheets) {
    ctx.Write(DbfPath(compressed), "");
    OutDataBuffer w(ctx.fs, ctx.prompter, DbfPath(compressed), compressed);
    std::vector<TextLocation> at(sheets.size());
    for (size_t i = 0; i < sheets.size(); ++i) EXPECT_TRUE(w.WriteSheet(sheets[i], at[i]));
    w.Close();
    return at;
  }
};

// Every way a sheet's last block can end reads back as the lines written and the end line: the
// next free byte at 10, 250, 251, 252, 253 and 254, also after a first block, and a line that
// got a trailing space because it would have ended at byte 254.
TEST_F(TextRoundTripTest, SheetEndsReadBackAsWritten) {
  std::vector<std::vector<std::string>> sheets;
  std::vector<std::vector<std::string>> expected;
  for (int p : {10, 250, 251, 252, 253, 254}) {
    sheets.push_back({std::string(size_t(p - 1), 'a')});
    sheets.push_back({std::string(255, 'b'), std::string(size_t(p - 1), 'c')});
  }
  for (const auto& s : sheets) expected.push_back(s);
  sheets.push_back({std::string(254, 'd'), "after"});
  expected.push_back({std::string(254, 'd') + " ", "after"});
  sheets.push_back({std::string(300, 'e')});
  expected.push_back({std::string(255, 'e')});
  sheets.push_back({"", ""});
  expected.push_back({"", ""});
  for (auto& e : expected) e.push_back(kSheetEndLine);

  for (bool compressed : {false, true}) {
    SCOPED_TRACE(compressed);
    std::vector<TextLocation> at = Write(compressed, sheets);
    TDataBuffer r(ctx.fs, ctx.prompter, DbfPath(compressed), compressed);
    for (size_t i = 0; i < sheets.size(); ++i) {
      SCOPED_TRACE(i);
      EXPECT_EQ(expected[i], ReadSheet(r, at[i]));
    }
  }
  EXPECT_TRUE(ctx.prompter.ShownMessages().empty());
}

// Many sheets of random lines, over several loads, read back in random order (so the window
// moves both ways and chunks are exploded again).
TEST_F(TextRoundTripTest, RandomSheetsReadBackInAnyOrder) {
  std::mt19937 rng(20240611);
  std::vector<std::vector<std::string>> sheets;
  for (int s = 0; s < 60; ++s) {
    std::vector<std::string> lines;
    const int count = int(rng() % 120);
    for (int i = 0; i <= count; ++i) {
      std::string line(size_t(rng() % 256), ' ');
      for (char& c : line) c = char(' ' + rng() % 95);
      lines.push_back(line);
    }
    sheets.push_back(lines);
  }
  for (bool compressed : {false, true}) {
    SCOPED_TRACE(compressed);
    std::vector<TextLocation> at = Write(compressed, sheets);
    std::vector<size_t> order(sheets.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::shuffle(order.begin(), order.end(), rng);
    TDataBuffer r(ctx.fs, ctx.prompter, DbfPath(compressed), compressed);
    for (size_t i : order) {
      SCOPED_TRACE(i);
      const std::vector<std::string>& want = sheets[i];
      std::vector<std::string> got = ReadSheet(r, at[i]);
      ASSERT_EQ(want.size() + 1, got.size());
      for (size_t k = 0; k < want.size(); ++k) {
        // A line stored to end at byte 254 reads back with its trailing space.
        if (got[k] != want[k]) {
          EXPECT_EQ(want[k] + " ", got[k]);
        }
      }
      EXPECT_EQ(kSheetEndLine, got.back());
    }
  }
  EXPECT_TRUE(ctx.prompter.ShownMessages().empty());
}

// Copying block by block from one kind to the other and back keeps each sheet's bytes.
TEST_F(TextRoundTripTest, CopiedSheetsKeepTheirBlocks) {
  const std::vector<std::vector<std::string>> sheets = {
      {"Original Sheet No. 1", std::string(250, 'x'), "end"},
      std::vector<std::string>(70, std::string(180, 'y')),
      std::vector<std::string>(90, std::string(200, 'z')),
      {"Title Page"}};
  for (bool compressed : {false, true}) {
    SCOPED_TRACE(compressed);
    std::vector<TextLocation> from = Write(compressed, sheets);
    const char* other = DbfPath(!compressed);
    ctx.Write(other, "");
    std::vector<TextLocation> to(sheets.size());
    {
      TDataBuffer source(ctx.fs, ctx.prompter, DbfPath(compressed), compressed);
      OutDataBuffer target(ctx.fs, ctx.prompter, other, !compressed);
      for (size_t i = 0; i < sheets.size(); ++i) {
        ASSERT_TRUE(target.CopySheet(source, from[i], to[i]));
        EXPECT_EQ(from[i].BlockCount, to[i].BlockCount);
      }
      target.Close();
    }
    TDataBuffer a(ctx.fs, ctx.prompter, DbfPath(compressed), compressed);
    TDataBuffer b(ctx.fs, ctx.prompter, other, !compressed);
    for (size_t i = 0; i < sheets.size(); ++i) {
      SCOPED_TRACE(i);
      const size_t bytes = size_t(from[i].BlockCount) * 256;
      const uint8_t* pa = a.SheetBlocks(from[i].TextPos, from[i].BlockIndex, from[i].BlockCount);
      const uint8_t* pb = b.SheetBlocks(to[i].TextPos, to[i].BlockIndex, to[i].BlockCount);
      ASSERT_NE(nullptr, pa);
      ASSERT_NE(nullptr, pb);
      EXPECT_EQ(std::string(reinterpret_cast<const char*>(pa), bytes),
                std::string(reinterpret_cast<const char*>(pb), bytes));
      std::vector<std::string> want = sheets[i];
      want.push_back(kSheetEndLine);
      EXPECT_EQ(want, ReadSheet(b, to[i]));
    }
  }
  EXPECT_TRUE(ctx.prompter.ShownMessages().empty());
}

}  // namespace
}  // namespace korva
