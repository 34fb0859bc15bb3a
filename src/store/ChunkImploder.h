// Worker threads that implode a writer's chunks while the writer goes on filling the next ones.
//
// The writer hands over each chunk's blocks in the order the chunks go into the file and takes
// the imploded chunks back in that same order, so the file is what imploding on the writer's own
// thread would give, byte for byte. An imploder of n threads is the writer's thread and n - 1
// workers (at least one): the writer fills and writes the chunks, and implodes one itself when
// the oldest it waits for has not been begun by a worker yet (beside a single worker, also the
// next one no one has begun), so that n threads keep n cores busy instead of n + 1 threads
// taking turns on them. At most Slots() chunks, one for each of
// the n threads, are handed over and not yet taken back (a writer whose slots are all taken
// writes the oldest out before it hands over the next). Everything that can go wrong in a worker
// reaches the writer when it takes that chunk back: the kit's result code, or the exception (out
// of memory) rethrown on the writer's thread.
//
// One writer at a time: the calls below are made from one thread. The threads start when the
// writers have imploded a few chunks themselves (TakesNextChunk) and end when the object is
// destroyed.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

namespace korva {

class ChunkImploder {
 public:
  // An imploder of threads threads, the writer's included: threads - 1 workers, at least one,
  // and threads slots (at least one).
  explicit ChunkImploder(int threads);
  // Stops the workers; chunks not taken back are dropped.
  ~ChunkImploder();
  ChunkImploder(const ChunkImploder&) = delete;
  ChunkImploder& operator=(const ChunkImploder&) = delete;

  // Chunks a writer implodes on its own thread before the threads start: a run of a few chunks
  // is done sooner without them.
  static constexpr int kChunksBeforeThreads = 3;

  // Chunks that may be handed over and not taken back at once.
  int Slots() const { return static_cast<int>(slots_.size()); }
  // Whether the writer's next chunk goes to the workers, asked once for each chunk: no for the
  // first kChunksBeforeThreads chunks; then the threads start, and yes from then on unless not
  // one thread could be started (the system has none to give).
  bool TakesNextChunk();
  // True once the threads have started.
  bool Running() const { return !threads_.empty(); }
  // Chunks handed over and not yet taken back (0..Slots()).
  size_t Pending() const { return static_cast<size_t>(submitted_ - taken_); }

  // Hands over a copy of blocks[0..n) (n at most kChunkBytes) to be imploded as a chunk.
  // REQUIRES: TakesNextChunk() said yes; Pending() < Slots().
  void Submit(const uint8_t* blocks, size_t n);
  // Waits for the oldest chunk handed over and not taken back (imploding chunks here meanwhile,
  // as said above), and answers what ImplodeChunk answered for it; chunk receives the chunk. An
  // exception the worker met is rethrown here. REQUIRES: Pending() > 0.
  int TakeOldest(std::vector<uint8_t>& chunk);
  // Drops every chunk handed over: the ones no worker has begun at once, the others once their
  // workers are through with them.
  void DropPending();

 private:
  struct Slot {
    std::vector<uint8_t> blocks;  // the chunk's blocks
    size_t size = 0;              // bytes of blocks in use
    std::vector<uint8_t> chunk;   // the imploded chunk
    int rc = 0;                   // ImplodeChunk's answer
    std::exception_ptr error;     // what the worker met instead
    bool done = false;            // the worker is through with it
  };
  void Work();
  static void Implode(Slot& slot);
  Slot& SlotOf(uint64_t n) { return slots_[static_cast<size_t>(n % slots_.size())]; }

  std::vector<Slot> slots_;  // one per thread; chunk n uses slot n % Slots()
  size_t workers_;           // worker threads to start
  std::mutex mutex_;
  std::condition_variable work_;  // a chunk was handed over, or the workers are to stop
  std::condition_variable done_;  // a worker is through with a chunk
  uint64_t submitted_ = 0;        // chunks handed over
  uint64_t started_ = 0;          // chunks a worker or the writer has begun, in order
  uint64_t taken_ = 0;            // chunks taken back
  bool stop_ = false;
  int chunksAsked_ = 0;  // TakesNextChunk calls, up to kChunksBeforeThreads
  std::vector<std::thread> threads_;
};

}  // namespace korva
