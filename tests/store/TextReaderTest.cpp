// The sheet text reader: finding sheets in both kinds, the window moving forwards and backwards,
// one explode per chunk, and damaged files.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>

#include <memory>
#include <string>
#include <vector>

#include "platform/Prompter.h"
#include "store/ChunkExploder.h"
#include "store/Compression.h"
#include "store/TextReader.h"
#include "store/TextWriter.h"
#include "support/TestSupport.h"

namespace korva {
namespace {

const char kPlainDbf[] = "C:\\STORE\\TARDBF";
const char kZipDbf[] = "C:\\STORE\\ZIPDBF";

// The lines of a sheet: a title, then count lines of 200 characters (so that lines run across
// block boundaries).
std::vector<std::string> SheetLines(const std::string& name, int count) {
  std::vector<std::string> lines = {"Original Sheet No. " + name};
  for (int i = 0; i < count; ++i) {
    std::string line = name + " line " + std::to_string(i) + " ";
    line.resize(200, char('a' + i % 26));
    lines.push_back(line);
  }
  return lines;
}

// Reads the lines of the sheet the reader is positioned at, up to and with the end line; stops after far more lines than any sheet
// has, so that a reader that never ends fails the test instead of hanging it.
// Every other line is read into one reused string, as the exporters read, so that a line must
// replace whatever the string held before.
std::vector<std::string> ReadLines(TDataBuffer& r) {
  std::vector<std::string> lines;
  std::string reused = std::string(300, 'x');
  for (int i = 0; i < 30000; ++i) {
    if (i % 2 == 0) {
      lines.push_back(r.ReadLine());
    } else {
      r.ReadLine(reused);
      lines.push_back(reused);
    }
    if (lines.back() == kSheetEndLine) return lines;
  }
  ADD_FAILURE() << "the sheet does not end";
  return lines;
}

// Positions the reader at a sheet and reads it; no lines when it cannot be positioned.
std::vector<std::string> ReadSheet(TDataBuffer& r, const TextLocation& at) {
  if (r.GetSheet(at.TextPos, at.BlockIndex) == nullptr) return {};
  return ReadLines(r);
}

// Puts v into the length word of the chunk at offset c.
void SetLength(std::string& file, size_t c, unsigned v) {
  file[c] = char(v & 0xFF);
  file[c + 1] = char(v >> 8);
}

std::vector<std::string> WithEnd(std::vector<std::string> lines) {
  lines.push_back(kSheetEndLine);
  return lines;
}

// A prompter for damaged input, where the messages depend on the damage: it answers every box
// with OK or Cancel in turn and only counts them.
class AnyAnswerPrompter : public Prompter {
 public:
  Answer ask(MessageKind, const std::string&, Buttons buttons) override {
    ++shown;
    if (buttons.Has(Buttons::Cancel) && (shown % 2 == 0)) return Answer::Cancel;
    return Answer::OK;
  }
  std::optional<std::string> chooseFile(const FileDialogRequest&) override { return {}; }
  void busy(bool) override {}
  void pump() override {}
  void setClipboard(const std::string&) override {}
  void waitUntil(const std::function<bool()>&) override {}
  int shown = 0;  // boxes shown
};

class TextReaderTest : public test::ContextTest {
 protected:
  // Writes the sheets, one write-out each for the plain kind (so they follow each other without
  // gaps) or all in the writer's loads for the compressed kind, and answers their locations.
  std::vector<TextLocation> Store(bool compressed, const std::vector<std::vector<std::string>>& sheets,
                                  bool oneLoadEach) {
    const char* path = compressed ? kZipDbf : kPlainDbf;
    ctx.Write(path, "");
    std::vector<TextLocation> at(sheets.size());
    auto writer = std::make_unique<OutDataBuffer>(ctx.fs, ctx.prompter, path, compressed);
    for (size_t i = 0; i < sheets.size(); ++i) {
      EXPECT_TRUE(writer->WriteSheet(sheets[i], at[i]));
      if (oneLoadEach) writer->Flush();
    }
    writer->Close();
    return at;
  }
};

TEST_F(TextReaderTest, EmptyPlainFileRaisesEmptyBuffer) {
  ctx.Write(kPlainDbf, "");
  TDataBuffer r(ctx.fs, ctx.prompter, kPlainDbf, false);
  ASSERT_TRUE(r.IsOpen());
  EXPECT_THROW(r.GetSheet(0, 0), EmptyBufError);
  EXPECT_EQ(kSheetEndLine, r.ReadLine());  // nothing to read, and nothing shown for it
  EXPECT_TRUE(ctx.prompter.ShownMessages().empty());
}

TEST_F(TextReaderTest, MissingFileLeavesReaderClosed) {
  TDataBuffer r(ctx.fs, ctx.prompter, "C:\\NOWHERE\\TARDBF", false);
  EXPECT_FALSE(r.IsOpen());
  EXPECT_EQ(std::vector<std::string>{"Cannot open input file"}, ctx.prompter.Texts());
  EXPECT_EQ(nullptr, r.GetSheet(0, 0));
}

// Sheets at blocks 0, 100, 150 and 250 of a plain file; asking for them out of order moves the
// window on, back to 60 blocks before a sheet, back to the start, or not at all.
TEST_F(TextReaderTest, PlainWindowMovesForwardsAndBackwards) {
  // Blocks: A 0-99, B 100-149, C 150-249, D 250-349, E 350-449, F 450; the window holds 400.
  const std::vector<std::vector<std::string>> sheets = {
      SheetLines("A", 126), SheetLines("B", 63),  SheetLines("C", 126),
      SheetLines("D", 126), SheetLines("E", 126), SheetLines("F", 0)};
  std::vector<TextLocation> at = Store(false, sheets, true);
  const std::vector<int32_t> starts = {0, 100, 150, 250, 350, 450};
  for (size_t i = 0; i < starts.size(); ++i) ASSERT_EQ(starts[i], at[i].TextPos) << i;
  ASSERT_EQ(400u, TDataBuffer::kPlainWindowBytes / kBlockSize);

  TDataBuffer r(ctx.fs, ctx.prompter, kPlainDbf, false);
  struct Step {
    int sheet;
    int32_t windowAfterGet;   // FirstBlock once the sheet is found
    int32_t windowAfterRead;  // FirstBlock once it is read whole
  };
  const Step steps[] = {
      {0, 0, 0},        // read from the sheet on (opening reads nothing)
      {4, 350, 350},    // begins in the window but ends past it: read from the sheet on
      {5, 350, 350},    // wholly in the window: no read
      {1, 40, 40},      // before the window: from 60 blocks earlier
      {0, 0, 0},        // before the window near the start of the file: from block 0
      {5, 450, 450},    // past the window
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.sheet);
    ASSERT_NE(nullptr, r.GetSheet(at[s.sheet].TextPos, 0));
    EXPECT_EQ(s.windowAfterGet, r.FirstBlock());
    EXPECT_EQ(WithEnd(sheets[s.sheet]), ReadLines(r));
    EXPECT_EQ(s.windowAfterRead, r.FirstBlock());
  }
  EXPECT_TRUE(ctx.prompter.ShownMessages().empty());
}

// A plain reader limited to the blocks before some block reads its window no further, and a
// sheet that runs past the limit (or lies after it) is still read whole; a sheet's blocks for
// copying are read whole regardless.
TEST_F(TextReaderTest, LimitedPlainReadsStopAtTheLimitAndStillReadSheetsWhole) {
  const std::vector<std::vector<std::string>> sheets = {SheetLines("A", 4), SheetLines("B", 4),
                                                        SheetLines("C", 40), SheetLines("D", 4)};
  std::vector<TextLocation> at = Store(false, sheets, true);
  ASSERT_EQ(at[1].TextPos + at[1].BlockCount, at[2].TextPos);
  TDataBuffer r(ctx.fs, ctx.prompter, kPlainDbf, false);
  r.LimitPlainReads(at[2].TextPos);
  ASSERT_NE(nullptr, r.GetSheet(at[0].TextPos, 0));
  EXPECT_EQ(at[2].TextPos - 1, r.FirstBlock() + r.LastIndex()) << "the window ends at the limit";
  EXPECT_EQ(WithEnd(sheets[0]), ReadLines(r));
  for (int i : {1, 2, 3}) EXPECT_EQ(WithEnd(sheets[i]), ReadSheet(r, at[i])) << i;
  r.LimitPlainReads(at[2].TextPos + 1);
  EXPECT_EQ(WithEnd(sheets[2]), ReadSheet(r, at[2])) << "a sheet running past the limit";
  EXPECT_NE(nullptr, r.SheetBlocks(at[2].TextPos, 0, at[2].BlockCount));
  r.LimitPlainReads(-1);
  ASSERT_NE(nullptr, r.GetSheet(at[0].TextPos, 0));
  EXPECT_GT(r.FirstBlock() + r.LastIndex(), at[3].TextPos) << "unlimited: a whole window";
  EXPECT_TRUE(ctx.prompter.ShownMessages().empty());
}

TEST_F(TextReaderTest, SheetsOfOneChunkAreReadWithOneExplode) {
  const std::vector<std::vector<std::string>> sheets = {
      SheetLines("A", 60), SheetLines("B", 30), SheetLines("C", 90), SheetLines("D", 2)};
  std::vector<TextLocation> at = Store(true, sheets, false);
  ASSERT_EQ(at[0].TextPos, at[1].TextPos);  // A and B share the first chunk
  ASSERT_NE(at[1].TextPos, at[2].TextPos);
  ASSERT_EQ(at[2].TextPos, at[3].TextPos);

  const uint64_t before = DecompressionCount();
  TDataBuffer r(ctx.fs, ctx.prompter, kZipDbf, true);
  EXPECT_EQ(0u, r.Decompressions());  // opening explodes nothing: the first sheet loads its chunk
  // Going back and forth between the two chunks finds each kept: nothing is exploded again.
  const int order[] = {0, 1, 1, 2, 3, 0, 2, 1, 3};
  const uint64_t expected[] = {1, 1, 1, 2, 2, 2, 2, 2, 2};
  for (size_t i = 0; i < std::size(order); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(WithEnd(sheets[order[i]]), ReadSheet(r, at[order[i]]));
    EXPECT_EQ(expected[i], r.Decompressions());
  }
  EXPECT_EQ(2u, DecompressionCount() - before);
}

// Lines of characters that compress badly, so that a sheet's chunk can be longer than one read
// of a chunk.
std::vector<std::string> NoisyLines(const std::string& name, int count, uint32_t seed) {
  std::vector<std::string> lines = {"Original Sheet No. " + name};
  for (int i = 0; i < count; ++i) {
    std::string line;
    for (int c = 0; c < 200; ++c) {
      seed = seed * 1103515245u + 12345u;
      static const char kSymbols[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
      line += kSymbols[(seed >> 16) % 62];
    }
    lines.push_back(line);
  }
  return lines;
}

// The lines without trailing blanks (the writer appends one to a line that would end at byte
// 254 of a block).
std::vector<std::string> Blankless(std::vector<std::string> lines) {
  for (std::string& l : lines) l.erase(l.find_last_not_of(' ') + 1);
  return lines;
}

// A reader takes the chunks that follow the one it read from the bytes it read with it: chunks
// of every length (some longer than a read, some cut by the end of one) read whole in file
// order, backwards and after the file has been written anew in place under a restarted reader,
// with one explode per chunk read.
TEST_F(TextReaderTest, ChunksReadAheadReadWhole) {
  auto filing = [](uint32_t seed) {
    std::vector<std::vector<std::string>> sheets;
    for (int i = 0; i < 40; ++i)
      sheets.push_back(NoisyLines(std::to_string(i), 1 + (i * 37 + int(seed)) % 110, seed + i));
    return sheets;
  };
  const auto first = filing(1);
  const std::vector<TextLocation> at = Store(true, first, true);
  size_t longest = 0;
  for (size_t i = 1; i < at.size(); ++i)
    longest = std::max(longest, size_t(at[i].TextPos - at[i - 1].TextPos));
  ASSERT_GT(longest, 16384u);
  struct stat before {};
  ASSERT_EQ(0, ::stat(ctx.Native(kZipDbf).c_str(), &before));

  TDataBuffer r(ctx.fs, ctx.prompter, kZipDbf, true);
  for (size_t i = 0; i < first.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(Blankless(WithEnd(first[i])), Blankless(ReadSheet(r, at[i])));
    EXPECT_EQ(i + 1, r.Decompressions());
  }
  for (size_t i = first.size(); i-- > 0;) {
    SCOPED_TRACE(i);
    EXPECT_EQ(Blankless(WithEnd(first[i])), Blankless(ReadSheet(r, at[i])));
  }

  // Other sheets at other places of the same file: nothing read before is taken.
  const auto second = filing(2);
  const std::vector<TextLocation> again = Store(true, second, true);
  struct stat after {};
  ASSERT_EQ(0, ::stat(ctx.Native(kZipDbf).c_str(), &after));
  ASSERT_EQ(before.st_ino, after.st_ino);  // the reader's file itself was written
  r.Restart();
  for (size_t i = 0; i < second.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(Blankless(WithEnd(second[i])), Blankless(ReadSheet(r, again[i])));
  }
  EXPECT_TRUE(ctx.prompter.ShownMessages().empty());
}

// Chunks exploded ahead by workers: the reader takes those it asks for in the order given, and
// explodes itself one asked for out of that order (unless it still keeps it); the sheets read are
// the same either way.
TEST_F(TextReaderTest, ChunksExplodedAheadReadAsTheReadersOwn) {
  std::vector<std::vector<std::string>> sheets;
  for (int i = 0; i < 24; ++i) sheets.push_back(SheetLines(std::string(1, char('A' + i)), 10 + 3 * i));
  std::vector<TextLocation> at = Store(true, sheets, true);
  std::vector<int64_t> offsets;
  for (const TextLocation& loc : at) offsets.push_back(loc.TextPos);
  // Sheet 5 is asked for again after 6 (out of order), and 20 is asked for before 19.
  std::vector<size_t> order;
  for (size_t i = 0; i < sheets.size(); ++i) order.push_back(i);
  order.insert(order.begin() + 7, 5);
  std::swap(order[20], order[21]);
  const uint64_t before = DecompressionCount();
  ChunkExploder exploder(ctx.Native(kZipDbf), offsets, 3);
  TDataBuffer r(ctx.fs, ctx.prompter, kZipDbf, true);
  r.SetExplodedChunks(&exploder);
  for (size_t i : order) {
    SCOPED_TRACE(i);
    EXPECT_EQ(WithEnd(sheets[i]), ReadSheet(r, at[i]));
  }
  // Sheet 5 asked for again finds its chunk still kept; every other read loads a chunk.
  EXPECT_EQ(order.size() - 1, r.Decompressions());
  // Every chunk once by the workers, and 20, asked for before 19, once more here.
  EXPECT_EQ(sheets.size() + 1, DecompressionCount() - before);
  EXPECT_TRUE(ctx.prompter.ShownMessages().empty());
}

// Damage in the second chunk of a compressed file (the first one stays sound and is read first).
TEST_F(TextReaderTest, DamagedChunksTakeTheErrorPaths) {
  enum Outcome { kNone, kAbort, kUnzip };
  struct Case {
    const char* name;
    void (*damage)(std::string& file, size_t chunk);  // chunk: offset of the second chunk
    int32_t extraPos;   // added to the second sheet's TextPos
    int blockIndex;     // the second sheet's BlockIndex
    Outcome outcome;
    std::string message;  // the box shown, "" for none
    Answer answer;        // the answer to it
  };
  const Case cases[] = {
      {"length shorter than its word", [](std::string& f, size_t c) { SetLength(f, c, 1); }, 0, 0,
       kAbort, "zipRead failed", Answer::OK},
      {"length past the end of the file",
       [](std::string& f, size_t c) { SetLength(f, c, 60000); }, 0, 0, kAbort, "zipRead failed",
       Answer::OK},
      {"file cut inside the chunk", [](std::string& f, size_t c) { f.resize(c + 20); }, 0, 0,
       kAbort, "zipRead failed", Answer::OK},
      {"file cut inside the length word", [](std::string& f, size_t c) { f.resize(c + 1); }, 0, 0,
       kAbort, "Bad DBF read, probably hardware error", Answer::OK},
      {"stream cut short by its length",
       [](std::string& f, size_t c) { SetLength(f, c, unsigned(f.size() - c) / 2); }, 0, 0,
       kUnzip, "", Answer::OK},
      {"bad literal mode, cancelled", [](std::string& f, size_t c) { f[c + 2] = 7; }, 0, 0, kNone,
       "UNZIP returned error code 2", Answer::Cancel},
      {"bad dictionary size, taken as it is", [](std::string& f, size_t c) { f[c + 3] = 9; }, 0,
       0, kNone, "UNZIP returned error code 1", Answer::OK},
      {"text position past the end of the file", [](std::string&, size_t) {}, 100000, 0, kNone,
       "", Answer::OK},
      {"block index past the chunk's blocks", [](std::string&, size_t) {}, 0, 99, kNone, "",
       Answer::OK},
  };
  const std::vector<std::vector<std::string>> sheets = {SheetLines("A", 110), SheetLines("B", 4)};
  std::vector<TextLocation> at = Store(true, sheets, true);
  const std::string sound = ctx.Read(kZipDbf);
  const size_t second = size_t(at[1].TextPos);
  ASSERT_GT(second, 0u);
  // Each case read alone, and with workers exploding ahead that were told of the damaged chunk:
  // they leave it to the reader, which meets the damage as it does alone.
  for (const Case& c : cases)
   for (bool ahead : {false, true}) {
    SCOPED_TRACE(std::string(c.name) + (ahead ? ", exploded ahead" : ""));
    std::string file = sound;
    c.damage(file, second);
    ctx.Write(kZipDbf, file);
    ctx.prompter.ClearRecord();
    if (!c.message.empty()) ctx.prompter.Expect(c.message, c.answer);
    std::unique_ptr<ChunkExploder> exploder;
    if (ahead)
      exploder = std::make_unique<ChunkExploder>(
          ctx.Native(kZipDbf), std::vector<int64_t>{at[1].TextPos + c.extraPos, at[0].TextPos}, 2);
    TDataBuffer r(ctx.fs, ctx.prompter, kZipDbf, true);
    r.SetExplodedChunks(exploder.get());
    ASSERT_TRUE(r.IsOpen());
    const int32_t pos = at[1].TextPos + c.extraPos;
    switch (c.outcome) {
      case kNone:
        EXPECT_EQ(nullptr, r.GetSheet(pos, c.blockIndex));
        EXPECT_EQ(kSheetEndLine, r.ReadLine());  // a failed position reads as an ended sheet
        break;
      case kAbort:
        EXPECT_THROW(r.GetSheet(pos, c.blockIndex), EAbort);
        break;
      case kUnzip:
        try {
          r.GetSheet(pos, c.blockIndex);
          ADD_FAILURE() << "no EUnzipError";
        } catch (const EUnzipError& e) {
          EXPECT_STREQ("Zip data check failed, probable I/O error", e.what());
        }
        break;
    }
    EXPECT_EQ(c.message.empty() ? 0u : 1u, ctx.prompter.ShownMessages().size());
    // The sound chunk is still found afterwards.
    EXPECT_EQ(WithEnd(sheets[0]), ReadSheet(r, at[0]));
  }
}

// Every single-bit change of a chunk's data, read with whatever answers: the reader stays inside
// its buffers and every sheet read ends.
TEST_F(TextReaderTest, BitFlipsInChunkDataNeverRunAway) {
  const std::vector<std::vector<std::string>> sheets = {SheetLines("A", 20), SheetLines("B", 9)};
  std::vector<TextLocation> at = Store(true, sheets, false);
  const std::string sound = ctx.Read(kZipDbf);
  AnyAnswerPrompter anyAnswer;
  for (size_t i = 0; i < sound.size(); ++i) {
    std::string file = sound;
    file[i] = char(file[i] ^ (1 << (i % 8)));
    ctx.Write(kZipDbf, file);
    try {
      TDataBuffer r(ctx.fs, anyAnswer, kZipDbf, true);
      for (const TextLocation& loc : at) {
        try {
          ReadSheet(r, loc);
        } catch (const EUnzipError&) {
        }
      }
    } catch (const EUnzipError&) {
    } catch (const EAbort&) {
    }
  }
}

TEST_F(TextReaderTest, PlainPositionsOutsideTheFile) {
  std::vector<TextLocation> at = Store(false, {SheetLines("A", 2)}, true);
  std::string file = ctx.Read(kPlainDbf);
  file += std::string(100, 'z');  // an incomplete block after the sheet
  ctx.Write(kPlainDbf, file);
  TDataBuffer r(ctx.fs, ctx.prompter, kPlainDbf, false);
  EXPECT_THROW(r.GetSheet(5, 0), EmptyBufError);
  EXPECT_THROW(r.GetSheet(at[0].BlockCount, 0), EmptyBufError);  // only part of a block there
  EXPECT_EQ(nullptr, r.GetSheet(-1, 0));
  EXPECT_EQ(std::vector<std::string>{"Error reading DBF"}, ctx.prompter.Texts());
  EXPECT_EQ(kSheetEndLine, r.ReadLine());
}

// Text without an end marker up to the end of the file, or past a chunk's last block: the reader
// says so once and ends the sheet.
TEST_F(TextReaderTest, SheetRunningPastTheStoredTextEnds) {
  for (bool compressed : {false, true}) {
    SCOPED_TRACE(compressed);
    // Three blocks of lines of 100 characters and no end marker.
    std::string blocks;
    while (blocks.size() < 3 * 256) blocks += char(100) + std::string(100, 'q');
    blocks.resize(3 * 256);
    const char* path = compressed ? kZipDbf : kPlainDbf;
    if (compressed) {
      std::vector<uint8_t> chunk;
      ASSERT_EQ(kDclOk, ImplodeChunk(reinterpret_cast<const uint8_t*>(blocks.data()),
                                     blocks.size(), chunk));
      ctx.Write(path, std::string(chunk.begin(), chunk.end()));
    } else {
      ctx.Write(path, blocks);
    }
    ctx.prompter.ClearRecord();
    TDataBuffer r(ctx.fs, ctx.prompter, path, compressed);
    std::vector<std::string> lines = ReadSheet(r, TextLocation{});
    ASSERT_EQ(8u, lines.size());  // seven whole lines, then the end
    EXPECT_EQ(std::string(100, 'q'), lines[6]);
    EXPECT_EQ(kSheetEndLine, lines[7]);
    EXPECT_EQ(std::vector<std::string>{"Error reading DBF"}, ctx.prompter.Texts());
    EXPECT_EQ(kSheetEndLine, r.ReadLine());
    EXPECT_EQ(1u, ctx.prompter.Texts().size());
  }
}

// The blocks of a sheet for copying: all of them in the window, even after a backward read
// that put only part of the sheet there, and never more than the stored text holds.
TEST_F(TextReaderTest, SheetBlocksAreCheckedAgainstTheStoredText) {
  for (bool compressed : {false, true}) {
    SCOPED_TRACE(compressed);
    const std::vector<std::vector<std::string>> sheets = {
        SheetLines("X", 126), SheetLines("Y", 60), SheetLines("Z", 2)};
    std::vector<TextLocation> at = Store(compressed, sheets, true);
    const std::string file = ctx.Read(compressed ? kZipDbf : kPlainDbf);
    ctx.prompter.ClearRecord();
    TDataBuffer r(ctx.fs, ctx.prompter, compressed ? kZipDbf : kPlainDbf, compressed);
    const TextLocation y = at[1], z = at[2];
    if (!compressed) {
      ASSERT_EQ(100, y.TextPos);
      ASSERT_GT(y.BlockCount, 41);  // more than a backward read from 60 blocks before it holds
    }
    ASSERT_NE(nullptr, r.SheetBlocks(z.TextPos, z.BlockIndex, z.BlockCount));
    const uint8_t* blocks = r.SheetBlocks(y.TextPos, y.BlockIndex, y.BlockCount);
    ASSERT_NE(nullptr, blocks);
    const size_t bytes = size_t(y.BlockCount) * 256;
    if (!compressed) {
      EXPECT_EQ(file.substr(size_t(y.TextPos) * 256, bytes),
                std::string(reinterpret_cast<const char*>(blocks), bytes));
    }
    EXPECT_EQ(kEndMarker, blocks[bytes - 1]);
    EXPECT_EQ(std::string("\x14Original Sheet No. Y", 21),
              std::string(reinterpret_cast<const char*>(blocks), 21));
    EXPECT_TRUE(ctx.prompter.ShownMessages().empty());
    // Counts the stored text cannot give.
    EXPECT_EQ(nullptr, r.SheetBlocks(y.TextPos, y.BlockIndex, 0));
    EXPECT_EQ(nullptr, r.SheetBlocks(y.TextPos, y.BlockIndex, 101));
    EXPECT_EQ(nullptr, r.SheetBlocks(z.TextPos, z.BlockIndex, z.BlockCount + 1));
    EXPECT_EQ(std::vector<std::string>(3, "Error reading DBF"), ctx.prompter.Texts());
  }
}

}  // namespace
}  // namespace korva
