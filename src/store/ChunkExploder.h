// Worker threads that explode the chunks of a compressed DBF file ahead of a reader that will
// ask for them in a known order (a search that reads every sheet of a store in text order).
//
// The workers read the file through their own descriptor and explode the chunks at the offsets
// given, in that order, at most a few dozen ahead of the chunk the reader took last. A reader
// given the exploder (TDataBuffer::SetExplodedChunks) takes a chunk from it instead of reading
// and exploding it itself; the bytes are the ones its own explode gives. A chunk the workers
// could not read or explode whole (a short file, a length word that runs past its end, data that
// fails its check, an error code of the kit) is not handed over: the reader then reads it itself
// and reports what it meets as it always does. So is a chunk asked for out of order.
//
// Take is called from one thread. The threads end when the object is destroyed.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "store/TextReader.h"

namespace korva {

class ChunkExploder : public TExplodedChunks {
 public:
  // Explodes the chunks at offsets (in this order) of the file at nativePath on workers threads
  // (at least 1). A file that cannot be opened hands over no chunk.
  ChunkExploder(const std::string& nativePath, std::vector<int64_t> offsets, int workers);
  ~ChunkExploder() override;
  ChunkExploder(const ChunkExploder&) = delete;
  ChunkExploder& operator=(const ChunkExploder&) = delete;

  bool Take(int64_t offset, uint8_t* blocks, size_t* written) override;

 private:
  struct Slot {
    std::vector<uint8_t> blocks;  // the exploded chunk
    size_t written = 0;           // bytes of blocks in use
    bool ok = false;              // the chunk exploded whole
    bool done = false;            // the worker is through with it
  };
  void Work();
  bool Explode(int64_t offset, std::vector<uint8_t>& input, Slot& slot) const;
  Slot& SlotOf(size_t n) { return slots_[n % slots_.size()]; }

  int fd_ = -1;                   // the DBF file, read with pread by every worker
  int64_t size_ = 0;              // its size when opened
  std::vector<int64_t> offsets_;  // the chunks in the order they are taken
  std::vector<Slot> slots_;       // chunk n uses slot n % slots_.size()
  std::mutex mutex_;
  std::condition_variable work_;  // a slot came free, or the workers are to stop
  std::condition_variable done_;  // a worker is through with a chunk
  size_t started_ = 0;            // chunks a worker has begun
  size_t taken_ = 0;              // chunks the reader is through with (taken or passed over)
  bool stop_ = false;
  static constexpr size_t kNone = SIZE_MAX;
  size_t readerWaits_ = kNone;    // the chunk the reader waits for
  int idle_ = 0;                  // workers waiting for a slot
  std::vector<std::thread> threads_;
};

}  // namespace korva
