#include "store/ChunkImploder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "store/Compression.h"
#include "store/Records.h"

namespace korva {
namespace {

// Chunks of different text, so that a chunk taken back in the wrong order shows.
std::vector<std::vector<uint8_t>> DifferentChunks(int n) {
  std::vector<std::vector<uint8_t>> chunks;
  for (int c = 0; c < n; ++c) {
    std::string text;
    for (int line = 0; text.size() < size_t(kChunkBytes); ++line)
      text += "Sheet " + std::to_string(c) + " line " + std::to_string(line * (c + 3)) + " rate 0." +
              std::to_string(line % 97) + "\r";
    text.resize(size_t(kChunkBytes) - size_t(c % 5) * kBlockSize);
    chunks.emplace_back(text.begin(), text.end());
  }
  return chunks;
}

// The imploded chunks come back in the order they were handed over, each as ImplodeChunk makes
// it on this thread, whether a worker or the writer imploded it; chunks dropped unfinished leave
// the imploder ready for the next ones.
TEST(ChunkImploderTest, ChunksComeBackInOrderAsImplodedHereAndDropsLeaveItReady) {
  const auto chunks = DifferentChunks(24);
  std::vector<std::vector<uint8_t>> here(chunks.size());
  for (size_t i = 0; i < chunks.size(); ++i) ASSERT_EQ(kDclOk, ImplodeChunk(chunks[i].data(), chunks[i].size(), here[i]));

  for (int threads : {1, 2, 4}) {
    SCOPED_TRACE(threads);
    ChunkImploder imploder(threads);
    ASSERT_EQ(imploder.Slots(), threads);
    size_t next = 0;
    while (!imploder.TakesNextChunk()) ++next;  // the first chunks are the writer's own
    ASSERT_EQ(next, size_t(ChunkImploder::kChunksBeforeThreads));
    ASSERT_TRUE(imploder.Running());
    std::vector<uint8_t> chunk;
    size_t taken = next;
    for (int round = 0; round < 2; ++round) {
      // Every slot filled at once, then taken back one by one while the next are handed over.
      for (; next < chunks.size() && imploder.Pending() < size_t(imploder.Slots()); ++next)
        imploder.Submit(chunks[next].data(), chunks[next].size());
      for (; taken < chunks.size(); ++taken) {
        ASSERT_EQ(kDclOk, imploder.TakeOldest(chunk));
        EXPECT_TRUE(chunk == here[taken]) << "chunk " << taken;
        if (next < chunks.size()) {
          imploder.Submit(chunks[next].data(), chunks[next].size());
          ++next;
        }
        if (round == 0 && taken == 12) break;
      }
      if (round == 0) {
        // Dropped with every slot taken: some may not have been begun.
        imploder.DropPending();
        EXPECT_EQ(imploder.Pending(), 0u);
        taken = next;
      }
    }
    EXPECT_EQ(imploder.Pending(), 0u);
    EXPECT_EQ(taken, chunks.size());
  }
}

}  // namespace
}  // namespace korva
