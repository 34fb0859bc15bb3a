// The compressed store kind's chunks, on top of the compression kit (dcl/Dcl.h).
//
// A chunk in the DBF file:
//   offset 0  2 bytes      L, little-endian: length of the whole chunk, these 2 bytes included
//   offset 2  L - 2 bytes  the chunk's blocks imploded in ASCII mode with a 4096-byte dictionary
// Exploded, a chunk is 0 to 100 blocks of 256 bytes. An empty chunk (no blocks) is the kit's
// 4-byte empty stream, so L = 6.
//
// The kit keeps no state between calls; the only process-wide thing here is a pair of counters
// of chunks exploded and imploded, which tests and benchmarks read to show that each chunk is
// exploded once.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "dcl/Dcl.h"
#include "store/Records.h"

namespace korva {

constexpr size_t kChunkLengthBytes = 2;                         // the length word
constexpr LiteralMode kChunkLiteralMode = LiteralMode::Ascii;  // literal coding of chunk data
constexpr unsigned kChunkDictSize = 4096;                       // dictionary size of chunk data

// The largest chunk ImplodeChunk can write: it always fits its 16-bit length word.
constexpr size_t kMaxChunkLength = kChunkLengthBytes + DclImplodeBound(size_t(kChunkBytes));
static_assert(kMaxChunkLength <= 0xFFFF, "a chunk's length must fit its length word");

// Explodes a chunk's data (the bytes after its length word) into out[0..outCap), never writing
// outside it. *outLen receives the bytes written. Answers the kit's result: kDclOk,
// kDclOutputStopped (out is full and the stream had more), or an error code (kDclBadData when
// the data fails its check). Counts one decompression.
int ExplodeChunk(const uint8_t* in, size_t inLen, uint8_t* out, size_t outCap, size_t* outLen);

// Implodes blocks[0..n) (n at most kChunkBytes) into a whole chunk: chunk receives the length
// word followed by the imploded data. Answers kDclOk or the kit's error code (chunk is then
// empty). Counts one compression.
int ImplodeChunk(const uint8_t* blocks, size_t n, std::vector<uint8_t>& chunk);

// The length word at the start of a chunk.
inline uint16_t ChunkLength(const uint8_t* chunk) { return uint16_t(chunk[0] | (chunk[1] << 8)); }

// Chunks exploded / imploded by this process so far (monotonic; take differences).
uint64_t DecompressionCount();
uint64_t CompressionCount();

}  // namespace korva
