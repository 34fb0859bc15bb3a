#include "store/ChunkImploder.h"

#include <algorithm>
#include <new>
#include <system_error>
#include <utility>

#include "store/Compression.h"

namespace korva {

ChunkImploder::ChunkImploder(int threads)
    : slots_(static_cast<size_t>(std::max(threads, 1))), workers_(static_cast<size_t>(std::max(threads - 1, 1))) {}

ChunkImploder::~ChunkImploder() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stop_ = true;
  }
  work_.notify_all();
  for (std::thread& t : threads_) t.join();
}

bool ChunkImploder::TakesNextChunk() {
  if (!threads_.empty()) return true;
  if (chunksAsked_ < kChunksBeforeThreads) {
    ++chunksAsked_;
    return false;
  }
  try {
    threads_.reserve(workers_);
    for (size_t i = 0; i < workers_; ++i) threads_.emplace_back([this] { Work(); });
  } catch (const std::system_error&) {
    // Fewer threads than asked for still do the work; none leaves it to the writer.
  } catch (const std::bad_alloc&) {
  }
  return !threads_.empty();
}

void ChunkImploder::Submit(const uint8_t* blocks, size_t n) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    Slot& slot = SlotOf(submitted_);
    slot.blocks.assign(blocks, blocks + n);
    slot.size = n;
    slot.done = false;
    slot.error = nullptr;
    ++submitted_;
  }
  work_.notify_one();
}

int ChunkImploder::TakeOldest(std::vector<uint8_t>& chunk) {
  std::unique_lock<std::mutex> lock(mutex_);
  Slot& slot = SlotOf(taken_);
  // The chunks are begun in order. While the oldest is not done, this thread implodes the next
  // chunk no one has begun: the oldest itself when no worker has begun it (waiting would leave
  // this core idle until one does); a later one only beside a single worker. Until a later one
  // is done nothing new reaches the workers, and each of them, once through with its chunk,
  // waits for this thread about half a chunk's time on average: beside one worker that costs
  // less than the chunk gained, beside two it is even, beside more it loses.
  while (!slot.done) {
    if (started_ < submitted_ && (started_ == taken_ || workers_ == 1)) {
      Slot& next = SlotOf(started_++);
      lock.unlock();
      Implode(next);
      lock.lock();
      next.done = true;
    } else {
      done_.wait(lock, [&] { return slot.done; });
    }
  }
  ++taken_;
  if (slot.error) std::rethrow_exception(std::exchange(slot.error, nullptr));
  chunk.swap(slot.chunk);
  return slot.rc;
}

void ChunkImploder::DropPending() {
  std::unique_lock<std::mutex> lock(mutex_);
  // The chunks no worker has begun are not begun at all.
  const uint64_t begun = started_;
  started_ = submitted_;
  for (; taken_ < begun; ++taken_) {
    Slot& slot = SlotOf(taken_);
    done_.wait(lock, [&] { return slot.done; });
    slot.error = nullptr;
  }
  taken_ = submitted_;
}

void ChunkImploder::Implode(Slot& slot) {
  try {
    slot.rc = ImplodeChunk(slot.blocks.data(), slot.size, slot.chunk);
  } catch (...) {
    slot.error = std::current_exception();
  }
}

void ChunkImploder::Work() {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    work_.wait(lock, [&] { return stop_ || started_ < submitted_; });
    if (stop_) return;
    Slot& slot = SlotOf(started_++);
    lock.unlock();
    Implode(slot);
    lock.lock();
    slot.done = true;
    done_.notify_all();
  }
}

}  // namespace korva
