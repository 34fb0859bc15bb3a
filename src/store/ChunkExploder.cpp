#include "store/ChunkExploder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>
#include <system_error>

#include "platform/DosFs.h"
#include "store/Compression.h"

namespace korva {

namespace {

constexpr size_t kSlotsPerWorker = 8;  // how far ahead of the reader the workers may go

// Reads n bytes at offset whole; false on an error or a short read.
bool ReadWhole(int fd, int64_t offset, uint8_t* into, size_t n) {
  return PreadAll(fd, into, n, offset) == static_cast<int64_t>(n);
}

}  // namespace

ChunkExploder::ChunkExploder(const std::string& nativePath, std::vector<int64_t> offsets, int workers)
    : offsets_(std::move(offsets)), slots_(static_cast<size_t>(std::max(workers, 1)) * kSlotsPerWorker) {
  fd_ = ::open(nativePath.c_str(), O_RDONLY | O_CLOEXEC);
  struct stat st {};
  if (fd_ < 0 || ::fstat(fd_, &st) != 0) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    offsets_.clear();
    return;
  }
  size_ = st.st_size;
  try {
    for (Slot& s : slots_) s.blocks.resize(kChunkBytes);
    threads_.reserve(static_cast<size_t>(std::max(workers, 1)));
    for (int i = 0; i < std::max(workers, 1); ++i) threads_.emplace_back([this] { Work(); });
  } catch (const std::system_error&) {
    // Fewer threads than asked for still do the work.
  } catch (const std::bad_alloc&) {
  }
  if (threads_.empty()) offsets_.clear();  // no worker: the reader explodes every chunk itself
}

ChunkExploder::~ChunkExploder() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stop_ = true;
  }
  work_.notify_all();
  for (std::thread& t : threads_) t.join();
  if (fd_ >= 0) ::close(fd_);
}

// The checks the reader makes of a chunk, without its messages: anything it would complain of
// leaves the chunk to it.
bool ChunkExploder::Explode(int64_t offset, std::vector<uint8_t>& input, Slot& slot) const {
  if (offset < 0 || offset + int64_t(kChunkLengthBytes) > size_) return false;
  uint8_t word[kChunkLengthBytes];
  if (!ReadWhole(fd_, offset, word, sizeof word)) return false;
  const size_t length = ChunkLength(word);
  if (length < kChunkLengthBytes || offset + int64_t(length) > size_) return false;
  const size_t data = length - kChunkLengthBytes;
  if (input.size() < data) input.resize(data);
  if (!ReadWhole(fd_, offset + int64_t(kChunkLengthBytes), input.data(), data)) return false;
  size_t written = 0;
  const int rc = ExplodeChunk(input.data(), data, slot.blocks.data(), slot.blocks.size(), &written);
  if (rc != kDclOk && rc != kDclOutputStopped) return false;
  slot.written = written;
  return true;
}

void ChunkExploder::Work() {
  std::vector<uint8_t> input;
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    ++idle_;
    work_.wait(lock, [this] {
      return stop_ || started_ >= offsets_.size() || started_ < taken_ + slots_.size();
    });
    --idle_;
    if (stop_ || started_ >= offsets_.size()) return;
    const size_t n = started_++;
    Slot& slot = SlotOf(n);
    lock.unlock();
    bool ok = false;
    try {
      ok = Explode(offsets_[n], input, slot);
    } catch (const std::bad_alloc&) {
      ok = false;  // the reader explodes it itself, and says so if memory is short there too
    }
    lock.lock();
    slot.ok = ok;
    slot.done = true;
    // Waking costs the reader more than the explode: only when it waits for this chunk.
    if (readerWaits_ == n) done_.notify_one();
  }
}

bool ChunkExploder::Take(int64_t offset, uint8_t* blocks, size_t* written) {
  std::unique_lock<std::mutex> lock(mutex_);
  // The chunk among the next ones the workers may hold; the ones before it are passed over.
  size_t n = taken_;
  const size_t end = std::min(offsets_.size(), taken_ + slots_.size());
  while (n < end && offsets_[n] != offset) ++n;
  if (n >= end) return false;
  bool ok = false;
  for (; taken_ <= n; ++taken_) {
    Slot& slot = SlotOf(taken_);
    // A worker is on it, or begins it now: the workers run while chunks are left.
    if (!slot.done) {
      // Workers left waiting for a slot while slots came free take the chunks up now.
      if (idle_ > 0) work_.notify_all();
      readerWaits_ = taken_;
      done_.wait(lock, [&] { return slot.done; });
      readerWaits_ = kNone;
    }
    if (taken_ == n && slot.ok) {
      std::memcpy(blocks, slot.blocks.data(), slot.written);
      *written = slot.written;
      ok = true;
    }
    slot.done = false;
    slot.ok = false;
  }
  // Slots came free. Waking a worker costs the reader a system call, so the waiting workers are
  // woken together once half the slots are free, or when the reader is about to catch up.
  const bool wake = idle_ > 0 && started_ < offsets_.size() && started_ <= taken_ + slots_.size() / 2;
  lock.unlock();
  if (wake) work_.notify_all();
  return ok;
}

}  // namespace korva
