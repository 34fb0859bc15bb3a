// The sheet text writer: block layout of lines and sheet ends, where sheets go, write-outs of
// both kinds, and sheets that do not fit.
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <csignal>

#include <memory>
#include <string>
#include <vector>

#include "dcl/Dcl.h"
#include "store/ChunkImploder.h"
#include "store/Compression.h"
#include "store/TextReader.h"
#include "store/TextWriter.h"
#include "support/TestSupport.h"

namespace korva {
namespace {

const char kPlainDbf[] = "C:\\STORE\\TARDBF";
const char kZipDbf[] = "C:\\STORE\\ZIPDBF";

// n lines of 255 characters: each fills one block exactly, so a sheet of them takes n + 1 blocks.
std::vector<std::string> FullBlockLines(int n, char c = 'x') {
  return std::vector<std::string>(size_t(n), std::string(255, c));
}

class TextWriterTest : public test::ContextTest {
 protected:
  std::string Dbf(bool compressed) {
    const char* path = compressed ? kZipDbf : kPlainDbf;
    if (!ctx.fs.FileExists(path)) ctx.Write(path, "");
    return path;
  }
  std::string Bytes(bool compressed) { return ctx.Read(compressed ? kZipDbf : kPlainDbf); }

  // The blocks of every chunk of a compressed file, one string per chunk; fails the test on a
  // chunk that is not sound.
  std::vector<std::string> Chunks() {
    std::string file = Bytes(true);
    std::vector<std::string> chunks;
    size_t at = 0;
    while (at < file.size()) {
      EXPECT_GE(file.size() - at, 2u);
      if (file.size() - at < 2) break;
      auto* p = reinterpret_cast<const uint8_t*>(file.data() + at);
      size_t length = ChunkLength(p);
      EXPECT_GE(length, 2u);
      EXPECT_LE(at + length, file.size());
      if (length < 2 || at + length > file.size()) break;
      std::string out(size_t(kChunkBytes), '\0');
      size_t got = 0;
      EXPECT_EQ(kDclOk, ExplodeBuffer(p + 2, length - 2, reinterpret_cast<uint8_t*>(out.data()),
                                      out.size(), &got));
      out.resize(got);
      chunks.push_back(out);
      at += length;
    }
    return chunks;
  }
};

// A single line of length n at the start of a block leaves the next free byte at p = n + 1; the
// end of the sheet then takes one of the five layouts.
TEST_F(TextWriterTest, SheetEndLayoutsByFreeOffset) {
  struct Case {
    int p;                 // next free byte after the text
    std::string tail;      // expected bytes p..255
  };
  const std::vector<Case> cases = {
      {10, std::string("\x02\r\f", 3) + char(240) + std::string(240, ' ') + std::string("\0\f", 2)},
      {250, std::string("\x02\r\f\x00\x00\f", 6)},
      {251, std::string("\x02\r\f\x00\f", 5)},
      {252, std::string("\x02\r\f\f", 4)},
      {253, std::string("\x01\f\f", 3)},
      {254, std::string("\x00\f", 2)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.p);
    ctx.Write(kPlainDbf, "");
    {
      OutDataBuffer w(ctx.fs, ctx.prompter, Dbf(false), false);
      TextLocation at;
      ASSERT_TRUE(w.WriteSheet({std::string(size_t(c.p - 1), 'a')}, at));
      EXPECT_EQ(0, at.TextPos);
      EXPECT_EQ(1, at.BlockCount);
      w.Close();
    }
    std::string file = Bytes(false);
    ASSERT_EQ(256u, file.size());
    EXPECT_EQ(char(c.p - 1), file[0]);
    EXPECT_EQ(c.tail, file.substr(size_t(c.p)));
  }
}

TEST_F(TextWriterTest, LineEndingAtByte254GetsATrailingSpace) {
  OutDataBuffer w(ctx.fs, ctx.prompter, Dbf(false), false);
  TextLocation at;
  ASSERT_TRUE(w.WriteSheet({std::string(254, 'a'), "next"}, at));
  w.Close();
  EXPECT_EQ(2, at.BlockCount);
  std::string file = Bytes(false);
  ASSERT_EQ(512u, file.size());
  EXPECT_EQ(char(255), file[0]);
  EXPECT_EQ(std::string(254, 'a') + " ", file.substr(1, 255));
  EXPECT_EQ(std::string("\x04next", 5), file.substr(256, 5));  // next line at byte 0 of block 1
}

TEST_F(TextWriterTest, LineRunsAcrossBlockBoundary) {
  OutDataBuffer w(ctx.fs, ctx.prompter, Dbf(false), false);
  TextLocation at;
  const std::string first(199, 'a'), second(100, 'b');
  ASSERT_TRUE(w.WriteSheet({first, second, "z"}, at));
  w.Close();
  std::string file = Bytes(false);
  ASSERT_EQ(512u, file.size());
  // first at 0..199, second's length byte at 200, its characters 201..255 and 0..44 of block 1.
  EXPECT_EQ(char(100), file[200]);
  EXPECT_EQ(std::string(100, 'b'), file.substr(201, 100));
  EXPECT_EQ(std::string("\x01z", 2), file.substr(301, 2));  // LinePos there: end + 1
}

TEST_F(TextWriterTest, PlainSheetsFollowEachOtherAndAppendAfterReopen) {
  {
    OutDataBuffer w(ctx.fs, ctx.prompter, Dbf(false), false);
    TextLocation a, b;
    ASSERT_TRUE(w.WriteSheet({"Original Sheet No. 1"}, a));
    ASSERT_TRUE(w.WriteSheet(FullBlockLines(2), b));
    EXPECT_EQ(0, a.TextPos);
    EXPECT_EQ(1, a.BlockCount);
    EXPECT_EQ(1, b.TextPos);
    EXPECT_EQ(3, b.BlockCount);
    EXPECT_EQ(4, w.Position());
    EXPECT_EQ(4, w.BlocksHeld());
    w.Close();
  }
  OutDataBuffer w(ctx.fs, ctx.prompter, Dbf(false), false);
  EXPECT_EQ(4, w.Position());
  TextLocation c;
  ASSERT_TRUE(w.WriteSheet({"Second"}, c));
  EXPECT_EQ(4, c.TextPos);
  w.Close();
  EXPECT_EQ(5u * 256, Bytes(false).size());
}

TEST_F(TextWriterTest, PlainFileWithIncompleteLastBlockKeepsBlocksAligned) {
  ctx.Write(kPlainDbf, std::string(300, 'q'));
  OutDataBuffer w(ctx.fs, ctx.prompter, kPlainDbf, false);
  TextLocation at;
  ASSERT_TRUE(w.WriteSheet({"Sheet"}, at));
  w.Close();
  EXPECT_EQ(2, at.TextPos);
  std::string file = Bytes(false);
  ASSERT_EQ(3u * 256, file.size());
  EXPECT_EQ(std::string(300, 'q'), file.substr(0, 300));  // nothing of the old bytes is lost
  EXPECT_EQ(std::string("\x05Sheet", 6), file.substr(512, 6));
}

TEST_F(TextWriterTest, SheetThatDoesNotFitGoesWholeIntoTheNextLoad) {
  for (bool compressed : {false, true}) {
    SCOPED_TRACE(compressed);
    OutDataBuffer w(ctx.fs, ctx.prompter, Dbf(compressed), compressed);
    TextLocation a, b;
    ASSERT_TRUE(w.WriteSheet(FullBlockLines(79, 'a'), a));  // 80 blocks
    ASSERT_TRUE(w.WriteSheet(FullBlockLines(29, 'b'), b));  // 30 blocks: not in the 20 left
    EXPECT_EQ(0, a.BlockIndex);
    EXPECT_EQ(80, a.BlockCount);
    EXPECT_EQ(0, b.BlockIndex);
    EXPECT_EQ(30, b.BlockCount);
    EXPECT_EQ(30, w.BlocksHeld());
    w.Close();
    if (compressed) {
      std::vector<std::string> chunks = Chunks();
      ASSERT_EQ(2u, chunks.size());
      // The first load is written whole, with the part of b that fitted (no location points at
      // it); b's location is the second chunk.
      EXPECT_EQ(size_t(kChunkBytes), chunks[0].size());
      EXPECT_EQ(30u * 256, chunks[1].size());
      EXPECT_EQ(int32_t(ChunkLength(reinterpret_cast<const uint8_t*>(Bytes(true).data()))),
                b.TextPos);
      EXPECT_EQ(char(255), chunks[1][0]);
      EXPECT_EQ('b', chunks[1][1]);
    } else {
      EXPECT_EQ(100, b.TextPos);
      EXPECT_EQ(130u * 256, Bytes(false).size());
    }
  }
}

TEST_F(TextWriterTest, ChunkOfExactlyHundredBlocks) {
  OutDataBuffer w(ctx.fs, ctx.prompter, Dbf(true), true);
  for (int i = 0; i < 100; ++i) {
    TextLocation at;
    ASSERT_TRUE(w.WriteSheet({"Sheet " + std::to_string(i)}, at));
    EXPECT_EQ(0, at.TextPos);
    EXPECT_EQ(i, at.BlockIndex);
  }
  EXPECT_EQ(100, w.BlocksHeld());
  w.Close();
  std::string file = Bytes(true);
  ASSERT_GE(file.size(), 2u);
  EXPECT_EQ(file.size(), ChunkLength(reinterpret_cast<const uint8_t*>(file.data())));
  std::vector<std::string> chunks = Chunks();
  ASSERT_EQ(1u, chunks.size());
  EXPECT_EQ(size_t(kChunkBytes), chunks[0].size());
  EXPECT_EQ(std::string("\x08Sheet 99", 9), chunks[0].substr(99 * 256, 9));
}

TEST_F(TextWriterTest, ClosingEmptyCompressedWriterAppendsEmptyChunk) {
  OutDataBuffer w(ctx.fs, ctx.prompter, Dbf(true), true);
  w.Close();
  std::string file = Bytes(true);
  ASSERT_EQ(6u, file.size());
  EXPECT_EQ(6, ChunkLength(reinterpret_cast<const uint8_t*>(file.data())));
  std::vector<std::string> chunks = Chunks();
  ASSERT_EQ(1u, chunks.size());
  EXPECT_TRUE(chunks[0].empty());
}

// A sheet that needs more than 100 blocks is refused whole: nothing of it is written, and the
// sheets around it are stored as usual.
TEST_F(TextWriterTest, SheetLargerThanHundredBlocksIsNotStored) {
  for (bool compressed : {false, true}) {
    SCOPED_TRACE(compressed);
    for (int before : {0, 10}) {
      SCOPED_TRACE(before);
      ctx.Write(compressed ? kZipDbf : kPlainDbf, "");
      OutDataBuffer w(ctx.fs, ctx.prompter, Dbf(compressed), compressed);
      TextLocation first, big, fits, after;
      if (before > 0) {
        ASSERT_TRUE(w.WriteSheet(FullBlockLines(before - 1, 'a'), first));
      }
      ctx.prompter.Expect(MessageKind::Error, "Won't fit, Page too large", Buttons::OK, Answer::OK);
      big.TextPos = -7;
      EXPECT_FALSE(w.WriteSheet(FullBlockLines(100, 'b'), big));  // 101 blocks
      EXPECT_EQ(-7, big.TextPos);
      EXPECT_EQ(before, w.BlocksHeld());
      ASSERT_TRUE(w.WriteSheet(FullBlockLines(99, 'c'), fits));  // exactly 100 blocks
      EXPECT_EQ(100, fits.BlockCount);
      EXPECT_EQ(0, fits.BlockIndex);
      ASSERT_TRUE(w.WriteSheet({"after"}, after));
      w.Close();
      std::string text;
      if (compressed) {
        for (const std::string& c : Chunks()) text += c;
      } else {
        text = Bytes(false);
        EXPECT_EQ(before > 0 ? 100 : 0, fits.TextPos);
        EXPECT_EQ(before > 0 ? 200 : 100, after.TextPos);
      }
      EXPECT_EQ(std::string::npos, text.find('b'));
      EXPECT_EQ(size_t(before > 0 ? 201 : 101) * 256, text.size());
    }
  }
}

TEST_F(TextWriterTest, CopyBlocksWritesHeldBlocksFirstWhenTheyDoNotFit) {
  OutDataBuffer w(ctx.fs, ctx.prompter, Dbf(false), false);
  TextLocation a, copy;
  ASSERT_TRUE(w.WriteSheet(FullBlockLines(79), a));  // 80 blocks
  std::string source(30 * 256, '\x07');
  ASSERT_TRUE(w.CopyBlocks(reinterpret_cast<const uint8_t*>(source.data()), 30, copy));
  EXPECT_EQ(80, copy.TextPos);
  EXPECT_EQ(0, copy.BlockIndex);
  EXPECT_EQ(30, copy.BlockCount);
  EXPECT_EQ(30, w.BlocksHeld());
  EXPECT_EQ(80u * 256, Bytes(false).size());  // the 80 were written out
  EXPECT_FALSE(w.CopyBlocks(reinterpret_cast<const uint8_t*>(source.data()), 0, copy));
  EXPECT_FALSE(w.CopyBlocks(reinterpret_cast<const uint8_t*>(source.data()), 101, copy));
  w.Close();
  EXPECT_EQ(source, Bytes(false).substr(80 * 256));
}

// Reopening the writer (as the store does before a run writes) must not drop blocks whose
// sheets already have their locations.
TEST_F(TextWriterTest, ReopenWritesHeldBlocksFirst) {
  for (bool compressed : {false, true}) {
    SCOPED_TRACE(compressed);
    OutDataBuffer w(ctx.fs, ctx.prompter, Dbf(compressed), compressed);
    TextLocation a, b;
    ASSERT_TRUE(w.WriteSheet({"Original Sheet No. 1"}, a));
    w.Open();
    EXPECT_EQ(0, w.BlocksHeld());
    ASSERT_TRUE(w.WriteSheet({"Original Sheet No. 2"}, b));
    w.Close();
    TDataBuffer r(ctx.fs, ctx.prompter, compressed ? kZipDbf : kPlainDbf, compressed);
    ASSERT_NE(nullptr, r.GetSheet(a.TextPos, a.BlockIndex));
    EXPECT_EQ("Original Sheet No. 1", r.ReadLine());
    ASSERT_NE(nullptr, r.GetSheet(b.TextPos, b.BlockIndex));
    EXPECT_EQ("Original Sheet No. 2", r.ReadLine());
  }
}

// The writer is also its store's reader: reading a stored sheet while it holds blocks leaves
// the held blocks as they are.
TEST_F(TextWriterTest, ReadingThroughTheWriterKeepsHeldBlocks) {
  for (bool compressed : {false, true}) {
    SCOPED_TRACE(compressed);
    OutDataBuffer w(ctx.fs, ctx.prompter, Dbf(compressed), compressed);
    TextLocation a, b;
    ASSERT_TRUE(w.WriteSheet({"Original Sheet No. 1"}, a));
    w.Flush();
    ASSERT_TRUE(w.WriteSheet({"Original Sheet No. 2", std::string(250, 'b')}, b));
    ASSERT_NE(nullptr, w.GetSheet(a.TextPos, a.BlockIndex));
    EXPECT_EQ("Original Sheet No. 1", w.ReadLine());
    EXPECT_EQ(2, w.BlocksHeld());
    w.Close();
    TDataBuffer r(ctx.fs, ctx.prompter, compressed ? kZipDbf : kPlainDbf, compressed);
    ASSERT_NE(nullptr, r.GetSheet(b.TextPos, b.BlockIndex));
    EXPECT_EQ("Original Sheet No. 2", r.ReadLine());
    EXPECT_EQ(std::string(250, 'b'), r.ReadLine());
    EXPECT_EQ(kSheetEndLine, r.ReadLine());
  }
}

// Sheets of every size from one block to forty, of text that differs from sheet to sheet, so
// that no two chunks implode to the same length.
std::vector<std::vector<std::string>> VariedSheets(int count) {
  static const char* const words[] = {"rate", "schedule", "Transporter", "shall", "the", "Dth",
                                      "of", "receipt", "point", "delivery", "firm", "service"};
  uint32_t seed = 12345;
  auto next = [&] { return (seed = seed * 1103515245u + 12345u) >> 16; };
  std::vector<std::vector<std::string>> sheets;
  for (int s = 0; s < count; ++s) {
    std::vector<std::string> lines = {"Original Sheet No. " + std::to_string(s + 1)};
    const int blocks = 1 + int(next() % 40);
    while (int(lines.size()) < blocks * 5) {
      std::string line = "   ";
      for (int w = int(next() % 9); w >= 0; --w) line += std::string(words[next() % 12]) + " ";
      line += std::to_string(next() % 10000);
      lines.push_back(line);
    }
    sheets.push_back(std::move(lines));
  }
  return sheets;
}

// A writer whose chunks are imploded by worker threads writes the file that imploding on its own
// thread writes, and its sheets end at the same locations once these are made final; whatever
// the number of workers and however the sheets come (written, copied as blocks, between
// write-outs and reopenings of the writer).
TEST_F(TextWriterTest, WorkersWriteTheSameFileAsOneThread) {
  const auto sheets = VariedSheets(120);
  const std::string copied(7 * 256, '\x05');
  struct Written {
    std::string file;
    std::vector<TextLocation> at;
    int provisional = 0;  // locations handed out before their chunk's offset was known
    uint64_t compressions = 0;
  };
  auto write = [&](ChunkImploder* workers) {
    ctx.Write(kZipDbf, "");
    Written out;
    OutDataBuffer w(ctx.fs, ctx.prompter, Dbf(true), true);
    w.SetImploder(workers);
    for (size_t i = 0; i < sheets.size(); ++i) {
      TextLocation where;
      if (i % 17 == 5)
        EXPECT_TRUE(w.CopyBlocks(reinterpret_cast<const uint8_t*>(copied.data()), 7, where));
      else
        EXPECT_TRUE(w.WriteSheet(sheets[i], where));
      if (where.TextPos < 0) ++out.provisional;
      out.at.push_back(where);
      if (i == 40) w.Flush();      // a write-out of a part-filled chunk
      if (i == 70) w.Open();       // reopened, as the store does before a run writes
      if (i == 90) {               // some locations made final midway
        for (auto& l : out.at) l.TextPos = w.FinalTextPos(l.TextPos);
      }
    }
    for (auto& l : out.at) l.TextPos = w.FinalTextPos(l.TextPos);
    out.compressions = w.Compressions();
    w.Close();
    out.file = Bytes(true);
    return out;
  };
  const Written alone = write(nullptr);
  EXPECT_EQ(alone.provisional, 0);
  ASSERT_GT(Chunks().size(), 20u);
  for (int workers : {1, 2, 4}) {
    SCOPED_TRACE(workers);
    ChunkImploder imploder(workers);
    const Written shared = write(&imploder);
    EXPECT_GT(shared.provisional, 0) << "the workers had chunks while sheets were placed";
    EXPECT_EQ(shared.compressions, alone.compressions);
    EXPECT_TRUE(shared.file == alone.file) << "the files differ";
    ASSERT_EQ(shared.at.size(), alone.at.size());
    for (size_t i = 0; i < alone.at.size(); ++i) {
      EXPECT_EQ(shared.at[i].TextPos, alone.at[i].TextPos) << i;
      EXPECT_EQ(shared.at[i].BlockIndex, alone.at[i].BlockIndex) << i;
      EXPECT_EQ(shared.at[i].BlockCount, alone.at[i].BlockCount) << i;
    }
  }
  // Every location is where its sheet begins.
  TDataBuffer r(ctx.fs, ctx.prompter, kZipDbf, true);
  for (size_t i = 0; i < sheets.size(); i += 9) {
    ASSERT_NE(nullptr, r.GetSheet(alone.at[i].TextPos, alone.at[i].BlockIndex)) << i;
    if (i % 17 != 5) {
      EXPECT_EQ(sheets[i][0], r.ReadLine()) << i;
    }
  }
}

// A writer whose text is finished hands its last chunk to the workers at once; Close then adds
// nothing, so the file is the one a writer without workers writes. No text may follow until the
// writer is opened again.
TEST_F(TextWriterTest, FinishedTextGoesToTheWorkersAndCloseAddsNothing) {
  const auto sheets = VariedSheets(40);
  auto write = [&](ChunkImploder* workers, bool finish) {
    ctx.Write(kZipDbf, "");
    std::vector<int32_t> at;
    OutDataBuffer w(ctx.fs, ctx.prompter, Dbf(true), true);
    w.SetImploder(workers);
    for (int round = 0; round < 2; ++round) {  // finished, opened again, finished again
      for (const auto& sheet : sheets) {
        TextLocation where;
        EXPECT_TRUE(w.WriteSheet(sheet, where));
        at.push_back(where.TextPos);
      }
      if (finish) {
        w.FinishText();
        if (workers != nullptr) {
          TextLocation where;
          EXPECT_THROW(w.WriteSheet(sheets[0], where), std::logic_error);
        }
      }
      for (int32_t& pos : at) pos = w.FinalTextPos(pos);
      if (round == 0) w.Open();
    }
    w.Close();
    return std::make_pair(Bytes(true), at);
  };
  const auto alone = write(nullptr, false);
  EXPECT_EQ(write(nullptr, true), alone) << "without workers FinishText changes nothing";
  ChunkImploder imploder(4);
  EXPECT_EQ(write(&imploder, false), alone);
  EXPECT_EQ(write(&imploder, true), alone);
}

// Texts ended one after the other in one writer (EndText) lie as they do when each is written by
// a writer of its own that is closed at its end: chunk for chunk, an empty stretch included. The
// workers may still hold the next text's chunks when the ended one is settled, and a Close after
// the last end adds nothing.
TEST_F(TextWriterTest, EndedTextsLieAsTextsOfWritersClosedAtTheirEnds) {
  const auto sheets = VariedSheets(150);
  const std::vector<std::pair<size_t, size_t>> stretches = {{0, 60}, {60, 61}, {61, 61}, {61, 130}, {130, 150}};
  std::vector<std::vector<int32_t>> alone(stretches.size());
  ctx.Write(kZipDbf, "");
  for (size_t s = 0; s < stretches.size(); ++s) {
    OutDataBuffer w(ctx.fs, ctx.prompter, Dbf(true), true);
    for (size_t i = stretches[s].first; i < stretches[s].second; ++i) {
      TextLocation where;
      ASSERT_TRUE(w.WriteSheet(sheets[i], where));
      alone[s].push_back(where.TextPos);
    }
    w.Close();
  }
  const std::string file = Bytes(true);
  const size_t chunks = Chunks().size();
  ASSERT_GT(chunks, 2 * stretches.size()) << "several chunks a stretch";

  for (int workers : {0, 1, 2, 4}) {
    SCOPED_TRACE(workers);
    ctx.Write(kZipDbf, "");
    std::unique_ptr<ChunkImploder> imploder = workers > 0 ? std::make_unique<ChunkImploder>(workers) : nullptr;
    OutDataBuffer w(ctx.fs, ctx.prompter, Dbf(true), true);
    w.SetImploder(imploder.get());
    std::vector<std::vector<int32_t>> at(stretches.size());
    for (size_t s = 0; s < stretches.size(); ++s) {
      for (size_t i = stretches[s].first; i < stretches[s].second; ++i) {
        TextLocation where;
        ASSERT_TRUE(w.WriteSheet(sheets[i], where));
        at[s].push_back(where.TextPos);
      }
      // The stretch before is settled while this one's chunks may be with the workers: its
      // locations are final and its chunks are in the file.
      if (s > 0) {
        for (int32_t& pos : at[s - 1]) pos = w.FinalTextPos(pos);
        w.SettleEnded();
        EXPECT_EQ(at[s - 1], alone[s - 1]) << "stretch " << s - 1;
        if (!at[s - 1].empty()) {
          EXPECT_GT(int64_t(ctx.Read(kZipDbf).size()), int64_t(alone[s - 1].back())) << "stretch " << s - 1;
        }
      }
      w.EndText();
    }
    for (int32_t& pos : at.back()) pos = w.FinalTextPos(pos);
    w.SettleEnded();
    EXPECT_EQ(at.back(), alone.back());
    EXPECT_FALSE(w.Failed());
    w.Close();
    EXPECT_TRUE(Bytes(true) == file) << "the files differ";
    EXPECT_EQ(Chunks().size(), chunks);
  }
}

// A chunk the disk does not take is said when the writer writes it out, as on one thread: the
// same message for every chunk, and the write-out that met it answers false.
TEST_F(TextWriterTest, AFailedChunkWriteIsSaidOnTheWritersThread) {
  const auto sheets = std::vector<std::vector<std::string>>(12, FullBlockLines(29));  // 30 blocks
  auto write = [&](ChunkImploder* workers) {
    ctx.Write(kZipDbf, "");
    ctx.prompter.ClearRecord();
    OutDataBuffer w(ctx.fs, ctx.prompter, Dbf(true), true);
    w.SetImploder(workers);
    // No byte more fits in any file from here on.
    rlimit old{};
    getrlimit(RLIMIT_FSIZE, &old);
    rlimit none = old;
    none.rlim_cur = 0;
    setrlimit(RLIMIT_FSIZE, &none);
    for (const auto& sheet : sheets) {
      TextLocation where;
      EXPECT_TRUE(w.WriteSheet(sheet, where)) << "stored whatever the disk says";
    }
    // The last chunk's write-out fails: Flush says so, or WritePending when the workers had it.
    const bool flushed = w.Flush();
    const bool pending = w.WritePending();
    EXPECT_FALSE(flushed && pending);
    // Nothing may point at the texts of a writer that lost some: an ended text is not settled.
    w.EndText();
    EXPECT_TRUE(w.Failed());
    EXPECT_THROW(w.SettleEnded(), EDiskOverrun);
    w.Close();
    setrlimit(RLIMIT_FSIZE, &old);
    return ctx.prompter.Texts();
  };
  std::signal(SIGXFSZ, SIG_IGN);
  const std::vector<std::string> alone = write(nullptr);
  EXPECT_EQ(alone, std::vector<std::string>(5, "Won't fit, new disk needed"));
  for (int workers : {1, 4}) {
    ChunkImploder imploder(workers);
    EXPECT_EQ(write(&imploder), alone) << workers;
  }
}

TEST_F(TextWriterTest, MissingFileIsReportedAndPassedOn) {
  ctx.prompter.Expect(MessageKind::Error, "Can't create DBF file", Buttons::OK, Answer::OK);
  EXPECT_THROW(OutDataBuffer(ctx.fs, ctx.prompter, "C:\\NOWHERE\\TARDBF", false), EInOutError);
}

}  // namespace
}  // namespace korva
