/*
 * Wraps the compression kit's buffer calls for single chunks, adding the length word when
 * imploding and counting calls in two process-wide atomics.
 */
#include "store/Compression.h"

#include <atomic>

namespace korva {

namespace {

std::atomic<uint64_t> gDecompressions{0};  // chunks exploded by this process
std::atomic<uint64_t> gCompressions{0};    // chunks imploded by this process

}  // namespace

int ExplodeChunk(const uint8_t* in, size_t inLen, uint8_t* out, size_t outCap, size_t* outLen) {
  // Counted before the kit runs, so failed attempts are included.
  gDecompressions.fetch_add(1, std::memory_order_relaxed);
  size_t written = 0;
  int rc = ExplodeBuffer(in, inLen, out, outCap, &written);
  // The count is handed over even when rc is an error; outLen may be null.
  if (outLen != nullptr) *outLen = written;
  return rc;
}

int ImplodeChunk(const uint8_t* blocks, size_t n, std::vector<uint8_t>& chunk) {
  gCompressions.fetch_add(1, std::memory_order_relaxed);
  chunk.clear();
  // Imploded separately, because the length word in front depends on the final size.
  std::vector<uint8_t> data;
  int rc = ImplodeBuffer(blocks, n, data, kChunkLiteralMode, kChunkDictSize);
  if (rc != kDclOk) return rc;
  size_t length = kChunkLengthBytes + data.size();
  if (length > 0xFFFF) return kDclOutputStopped;  // cannot happen for n <= kChunkBytes
  chunk.reserve(length);
  // Low byte first: a length of 300 (0x012C) is stored as 2C 01.
  chunk.push_back(uint8_t(length & 0xFF));
  chunk.push_back(uint8_t(length >> 8));
  chunk.insert(chunk.end(), data.begin(), data.end());
  return kDclOk;
}

uint64_t DecompressionCount() { return gDecompressions.load(std::memory_order_relaxed); }
uint64_t CompressionCount() { return gCompressions.load(std::memory_order_relaxed); }

}  // namespace korva
