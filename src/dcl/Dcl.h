// The compression kit: implode and explode of the DCL compressed data format, in which the
// compressed store keeps its sheet text (chunks of up to 100 blocks of 256 bytes, ASCII mode,
// 4096-byte dictionary).
//
// Two layers:
//   - Implode / Explode stream through a read callback and a write callback with a context
//     pointer (no process-wide state; any number of calls may run at once on different threads).
//   - ImplodeBuffer / ExplodeBuffer work from one memory buffer to another; the store's text reader
//     and writer use these.
//
// The format itself is described at the top of Explode.cpp.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace korva {

// Result codes of the kit. Callers compare them with plain ints, so they stay an unscoped enum.
enum DclResult : int {
  kDclOk = 0,              // done: the stream ended with its end code (explode) / was written whole
  kDclBadDictSize = 1,     // dictionary size byte is not 4, 5 or 6 (explode), or dictSize argument
                           // is not 1024, 2048 or 4096 (implode)
  kDclBadLiteralMode = 2,  // literal mode byte is not 0 or 1 (explode), or a bad mode argument
  kDclBadData = 3,         // the data check failed: the stream (or its 2-byte header) ends
                           // before its end code, or a match reaches back before the first byte
  kDclOutputStopped = 4,   // the write callback took less than it was offered (or the output
                           // buffer is full) while more output was pending; what was taken is
                           // valid. Callers that fill a bounded buffer treat it as success.
};

// How literal bytes are coded: Binary as 8 raw bits, Ascii with a fixed code that gives common
// text bytes short codes. The values are those of the stream's first byte.
enum class LiteralMode : uint8_t { Binary = 0, Ascii = 1 };

// Dictionary sizes the format knows.
inline constexpr unsigned kDclDictSizes[] = {1024, 2048, 4096};

// Read callback: copy up to `size` (> 0) bytes of input into `buf` and return how many were
// copied; 0 means the input has ended (the kit does not call it again after that).
using DclReadFn = size_t (*)(uint8_t* buf, size_t size, void* context);

// Write callback: `size` (> 0) bytes of output are offered at `data` (valid only during the
// call). Return how many were taken, at most `size`; taking fewer stops the operation with
// kDclOutputStopped.
using DclWriteFn = size_t (*)(const uint8_t* data, size_t size, void* context);

// Decompresses one stream read through `read` and hands the output to `write` in pieces.
// `context` is passed to both callbacks untouched. Returns a DclResult. On kDclBadData, every byte
// decoded before the fault has been offered to `write`. Input after the end code is not read.
int Explode(DclReadFn read, DclWriteFn write, void* context);

// Compresses everything `read` gives until it returns 0 into one stream (header, tokens, end
// code), handed to `write` in pieces. dictSize is 1024, 2048 or 4096. Returns kDclOk,
// kDclBadDictSize, kDclBadLiteralMode (no output is written for either), or kDclOutputStopped.
int Implode(DclReadFn read, DclWriteFn write, void* context,
            LiteralMode mode = LiteralMode::Ascii, unsigned dictSize = 4096);

// Decompresses the stream in[0..inLen) into out[0..outCap). *outLen receives the number of bytes
// written, also on failure (on kDclBadData: the bytes decoded before the fault). Returns kDclOk
// when the stream ended within outCap bytes, kDclOutputStopped when outCap bytes were written and
// the stream had more output (out then holds exactly the first outCap bytes), or an error code.
// Never reads or writes outside the two buffers, whatever the input. out may be null if outCap
// is 0; outLen may be null.
int ExplodeBuffer(const uint8_t* in, size_t inLen, uint8_t* out, size_t outCap, size_t* outLen);

// Compresses in[0..inLen) as one stream and replaces the contents of `out` with it. Returns
// kDclOk, or kDclBadDictSize / kDclBadLiteralMode for bad arguments (out is then left empty).
int ImplodeBuffer(const uint8_t* in, size_t inLen, std::vector<uint8_t>& out,
                  LiteralMode mode = LiteralMode::Ascii, unsigned dictSize = 4096);

// The largest stream ImplodeBuffer can produce for inLen input bytes (a header, every byte a
// longest literal, the end code), for callers that size a fixed output buffer.
constexpr size_t DclImplodeBound(size_t inLen) { return 2 + (inLen * 14 + 16 + 7) / 8 + 1; }

}  // namespace korva
