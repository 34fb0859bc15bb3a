// explode: the decoder of the DCL compressed data format.
//
// The format, as the decoder meets it:
//
//   Byte 0 is the literal mode: 0 binary, 1 ASCII. Byte 1 is the dictionary code k = 4, 5 or 6,
//   for a dictionary of 64 << k = 1024, 2048 or 4096 bytes. Any other value in either byte is an
//   error of its own (kDclBadLiteralMode, kDclBadDictSize).
//
//   Then a bit stream. Bits are taken from each byte starting with its least significant bit. A
//   raw number of n bits comes least significant bit first; a code from one of the fixed tables
//   (DclTables.h) comes first bit first. Tokens follow each other:
//
//     0, literal          binary mode: 8 raw bits; ASCII mode: a literal code of 4 to 13 bits
//     1, length, distance a match: copy `length` bytes starting `distance` bytes back
//
//   The length is a code giving a symbol s (2 to 7 bits), then EXTRA[s] raw bits e: length =
//   BASE[s] + e, 2..518. Length 519 (symbol 15, e = 255) is the end code: what follows it in its
//   last byte is padding and the stream is over. The distance is a code giving a symbol d (2 to
//   8 bits), then b raw bits r with b = 2 for a length-2 match and b = k otherwise: distance =
//   (d << b) + r + 1. So a length-2 match reaches back at most 256 bytes, any other at most the
//   dictionary size. A match may overlap what it produces (distance 1 repeats the last byte).
//
// All three code tables are complete prefix codes: every bit pattern decodes to some symbol, so
// the only ways a stream can be wrong past its header are ending before the end code and a
// distance reaching back before the first byte produced. Both are kDclBadData.
//
// How it is decoded: bits are kept in a 64-bit buffer refilled 8 bytes at a time, so one refill
// covers a whole token (at most 1 + 7 + 8 + 8 + 6 = 30 bits). Each code is found by one lookup
// in a table indexed by the next 13 (literal), 7 (length) or 8 (distance) bits of the stream,
// giving the symbol and the code's bit count; no code is walked bit by bit. When the input runs
// out, zero bits are read past its end and the bit count goes negative; every token is checked
// for that before it produces output, so a truncated stream never yields bytes it does not hold.
//
// Output goes to a buffer that holds the dictionary as its history. While at least a longest
// match (plus 8 bytes of slack for wide copies) fits, tokens are decoded with no per-byte checks;
// near the end of the room every token is checked against the exact room left.
#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <memory>

#include "dcl/Dcl.h"
#include "dcl/DclTables.h"

namespace korva {
namespace {

using namespace dcl;

// ---- Decoding tables ------------------------------------------------------------------------

// Literal lookup, by the next 13 bits: (code bit count << 8) | byte value.
constexpr auto kLitTable = [] {
  std::array<uint16_t, 1u << kMaxLitBits> t{};
  for (unsigned v = 0; v < 256; ++v) {
    unsigned n = kLitBits[v];
    for (uint32_t i = ReverseBits(kLitCode[v], n); i < t.size(); i += 1u << n)
      t[i] = static_cast<uint16_t>((n << 8) | v);
  }
  return t;
}();

// Length lookup, by the next 7 bits: BASE | EXTRA << 16 | code bit count << 24.
constexpr auto kLenTable = [] {
  std::array<uint32_t, 1u << kMaxLenBits> t{};
  for (unsigned s = 0; s < 16; ++s) {
    unsigned n = kLenBits[s];
    for (uint32_t i = ReverseBits(kLenCode[s], n); i < t.size(); i += 1u << n)
      t[i] = kLenBase[s] | uint32_t{kLenExtra[s]} << 16 | uint32_t{n} << 24;
  }
  return t;
}();

// Distance lookup, by the next 8 bits: (code bit count << 8) | symbol.
constexpr auto kDistTable = [] {
  std::array<uint16_t, 1u << kMaxDistBits> t{};
  for (unsigned d = 0; d < 64; ++d) {
    unsigned n = kDistBits[d];
    for (uint32_t i = ReverseBits(kDistCode[d], n); i < t.size(); i += 1u << n)
      t[i] = static_cast<uint16_t>((n << 8) | d);
  }
  return t;
}();

// ---- Bit input --------------------------------------------------------------------------------

constexpr size_t kInputChunk = 16384;  // bytes asked of a read callback at a time

struct BitReader {
  uint64_t bits = 0;               // unread bits, next bit lowest
  int count = 0;                   // valid bits in `bits`; negative once the input was overrun
  const uint8_t* next = nullptr;   // next input byte not yet counted in `bits`
  const uint8_t* end = nullptr;    // end of the input bytes at hand
  DclReadFn read = nullptr;        // source of more input, or null when all of it is at hand
  void* context = nullptr;         // passed to `read`
  uint8_t* chunk = nullptr;        // buffer of kInputChunk bytes that `read` fills
  bool ended = false;              // `read` has returned 0
};

inline uint64_t LoadLE64(const uint8_t* p) {
  uint64_t w;
  std::memcpy(&w, p, 8);
  if constexpr (std::endian::native == std::endian::big) w = __builtin_bswap64(w);
  return w;
}

// Adds input bytes one at a time, asking the read callback for more when the bytes at hand are
// used up, until at least 56 bits are held (at most 63, so that shifts stay within the word).
// Past the end of the input nothing is added: the buffer's upper bits stay zero.
[[gnu::noinline]] void RefillSlow(BitReader& r) {
  while (r.count < 56) {
    if (r.next == r.end) {
      if (!r.read || r.ended) return;
      size_t got = r.read(r.chunk, kInputChunk, r.context);
      if (got == 0) {
        r.ended = true;
        return;
      }
      r.next = r.chunk;
      r.end = r.chunk + std::min(got, kInputChunk);
    }
    r.bits |= uint64_t{*r.next++} << r.count;
    r.count += 8;
  }
}

// Makes at least 56 bits available, unless the input ends first. With 8 bytes at hand it loads
// them as one word: the bytes that do not fit whole are loaded again next time, into the same
// bit positions, so or-ing them in early is harmless.
inline void Refill(BitReader& r) {
  if (r.end - r.next >= 8) {
    r.bits |= LoadLE64(r.next) << r.count;
    r.next += (63 - r.count) >> 3;
    r.count |= 56;
  } else {
    RefillSlow(r);
  }
}

inline void Consume(BitReader& r, unsigned n) {
  r.bits >>= n;
  r.count -= static_cast<int>(n);
}

// ---- Tokens -------------------------------------------------------------------------------------

enum class Tok { kLiteral, kMatch, kEnd, kBad };

struct Token {
  unsigned value;     // literal byte, or match length
  unsigned distance;  // match distance
};

// Decodes the next token. kBad when it needed bits past the end of the input.
template <bool kAscii>
inline Tok NextToken(BitReader& r, unsigned dictBits, Token& t) {
  Refill(r);
  uint64_t b = r.bits;
  if (!(b & 1)) {
    unsigned n;
    if constexpr (kAscii) {
      uint16_t e = kLitTable[(b >> 1) & ((1u << kMaxLitBits) - 1)];
      n = 1 + (e >> 8);
      t.value = e & 0xFF;
    } else {
      n = 9;
      t.value = (b >> 1) & 0xFF;
    }
    Consume(r, n);
    return r.count < 0 ? Tok::kBad : Tok::kLiteral;
  }
  uint32_t le = kLenTable[(b >> 1) & ((1u << kMaxLenBits) - 1)];
  unsigned codeBits = le >> 24;
  unsigned extra = (le >> 16) & 0xFF;
  b >>= 1 + codeBits;
  unsigned length = (le & 0xFFFF) + static_cast<unsigned>(b & ((1u << extra) - 1));
  b >>= extra;
  unsigned used = 1 + codeBits + extra;
  if (length == kEndLength) {
    Consume(r, used);
    return r.count < 0 ? Tok::kBad : Tok::kEnd;
  }
  uint16_t de = kDistTable[b & ((1u << kMaxDistBits) - 1)];
  unsigned distBits = de >> 8;
  b >>= distBits;
  unsigned low = length == 2 ? 2 : dictBits;
  t.value = length;
  t.distance = ((de & 0xFF) << low) + static_cast<unsigned>(b & ((1u << low) - 1)) + 1;
  Consume(r, used + distBits + low);
  return r.count < 0 ? Tok::kBad : Tok::kMatch;
}

// ---- Output -----------------------------------------------------------------------------------

constexpr size_t kSlack = kMaxMatch + 8;  // room the unchecked loop needs: a match, wide copies

// Copies a match of `length` bytes from `distance` back, in 8-byte pieces when the source lies at
// least 8 bytes back. REQUIRES: length + 7 bytes of room at dst.
inline void CopyMatchWide(uint8_t* dst, unsigned distance, unsigned length) {
  const uint8_t* src = dst - distance;
  if (distance >= 8) {
    for (unsigned i = 0; i < length; i += 8) std::memcpy(dst + i, src + i, 8);
  } else if (distance == 1) {
    std::memset(dst, src[0], length);
  } else {
    for (unsigned i = 0; i < length; ++i) dst[i] = src[i];
  }
}

// The decoder's output window: out[0..pos) holds what was produced (or, when streaming, the
// dictionary kept from it and what followed), out[pos..cap) is room.
struct Window {
  uint8_t* out;
  size_t pos;
  size_t cap;
};

enum class Stop { kEnd, kBad, kFull };

// Decodes tokens into the window until the end code, bad data, or the window is nearly full
// (fewer than kSlack bytes of room left; the stream goes on).
template <bool kAscii>
Stop DecodeFast(BitReader& r, unsigned dictBits, Window& w) {
  if (w.cap < kSlack) return Stop::kFull;
  const size_t limit = w.cap - kSlack;
  uint8_t* const out = w.out;
  size_t pos = w.pos;
  Stop stop = Stop::kFull;
  Token t;
  while (pos <= limit) {
    Tok k = NextToken<kAscii>(r, dictBits, t);
    if (k == Tok::kLiteral) {
      out[pos++] = static_cast<uint8_t>(t.value);
    } else if (k == Tok::kMatch) {
      if (t.distance > pos) {
        stop = Stop::kBad;
        break;
      }
      CopyMatchWide(out + pos, t.distance, t.value);
      pos += t.value;
    } else {
      stop = k == Tok::kEnd ? Stop::kEnd : Stop::kBad;
      break;
    }
  }
  w.pos = pos;
  return stop;
}

// Decodes tokens with every byte checked against the room left, until the end code, bad data, or
// a token that does not fit whole: as much of it as fits is written and the result is kFull.
template <bool kAscii>
Stop DecodeChecked(BitReader& r, unsigned dictBits, Window& w) {
  Token t;
  for (;;) {
    Tok k = NextToken<kAscii>(r, dictBits, t);
    if (k == Tok::kEnd) return Stop::kEnd;
    if (k == Tok::kBad) return Stop::kBad;
    if (k == Tok::kLiteral) {
      if (w.pos == w.cap) return Stop::kFull;
      w.out[w.pos++] = static_cast<uint8_t>(t.value);
      continue;
    }
    if (t.distance > w.pos) return Stop::kBad;
    size_t n = std::min<size_t>(t.value, w.cap - w.pos);
    uint8_t* dst = w.out + w.pos;
    const uint8_t* src = dst - t.distance;
    for (size_t i = 0; i < n; ++i) dst[i] = src[i];
    w.pos += n;
    if (n < t.value) return Stop::kFull;
  }
}

// Reads the two header bytes. Returns kDclOk and sets *ascii and *dictBits, or an error code.
int ReadHeader(BitReader& r, bool* ascii, unsigned* dictBits) {
  Refill(r);
  if (r.count < 16) return kDclBadData;
  unsigned mode = r.bits & 0xFF;
  unsigned k = (r.bits >> 8) & 0xFF;
  Consume(r, 16);
  if (mode > 1) return kDclBadLiteralMode;
  if (k < 4 || k > 6) return kDclBadDictSize;
  *ascii = mode == 1;
  *dictBits = k;
  return kDclOk;
}

template <bool kAscii>
int ExplodeIntoBuffer(BitReader& r, unsigned dictBits, Window& w) {
  Stop s = DecodeFast<kAscii>(r, dictBits, w);
  if (s == Stop::kFull) s = DecodeChecked<kAscii>(r, dictBits, w);
  return s == Stop::kEnd ? kDclOk : s == Stop::kBad ? kDclBadData : kDclOutputStopped;
}

// ---- Streaming through callbacks -------------------------------------------------------------

constexpr size_t kHistory = 4096;         // bytes kept for matches: the largest dictionary
constexpr size_t kFlushEvery = 1u << 16;  // output bytes handed on at a time (about)

// Offers out[from..to) to the write callback. False when it took less.
bool Flush(DclWriteFn write, void* context, const uint8_t* out, size_t from, size_t to) {
  if (from == to) return true;
  size_t taken = write(out + from, to - from, context);
  return taken >= to - from;
}

template <bool kAscii>
int ExplodeToCallback(BitReader& r, unsigned dictBits, DclWriteFn write, void* context,
                      uint8_t* buf, size_t bufSize) {
  Window w{buf, 0, bufSize};
  size_t flushed = 0;  // w.out[0..flushed) has been handed on (or is history)
  for (;;) {
    Stop s = DecodeFast<kAscii>(r, dictBits, w);
    if (s != Stop::kFull) {
      bool all = Flush(write, context, w.out, flushed, w.pos);
      if (s == Stop::kBad) return kDclBadData;
      return all ? kDclOk : kDclOutputStopped;
    }
    if (!Flush(write, context, w.out, flushed, w.pos)) return kDclOutputStopped;
    // Keep the last kHistory bytes as the dictionary for what follows.
    std::memmove(w.out, w.out + w.pos - kHistory, kHistory);
    w.pos = kHistory;
    flushed = kHistory;
  }
}

}  // namespace

int ExplodeBuffer(const uint8_t* in, size_t inLen, uint8_t* out, size_t outCap, size_t* outLen) {
  if (outLen) *outLen = 0;
  BitReader r;
  r.next = in;
  r.end = in + inLen;
  bool ascii;
  unsigned dictBits;
  int rc = ReadHeader(r, &ascii, &dictBits);
  if (rc != kDclOk) return rc;
  Window w{out, 0, outCap};
  rc = ascii ? ExplodeIntoBuffer<true>(r, dictBits, w) : ExplodeIntoBuffer<false>(r, dictBits, w);
  if (outLen) *outLen = w.pos;
  return rc;
}

int Explode(DclReadFn read, DclWriteFn write, void* context) {
  const size_t bufSize = kHistory + kFlushEvery + kSlack;
  std::unique_ptr<uint8_t[]> mem(new uint8_t[kInputChunk + bufSize]);
  BitReader r;
  r.read = read;
  r.context = context;
  r.chunk = mem.get();
  bool ascii;
  unsigned dictBits;
  int rc = ReadHeader(r, &ascii, &dictBits);
  if (rc != kDclOk) return rc;
  uint8_t* buf = mem.get() + kInputChunk;
  return ascii ? ExplodeToCallback<true>(r, dictBits, write, context, buf, bufSize)
               : ExplodeToCallback<false>(r, dictBits, write, context, buf, bufSize);
}

}  // namespace korva
