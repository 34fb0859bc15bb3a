// implode: the encoder of the DCL compressed data format (the format is described in
// Explode.cpp, its code tables in DclTables.h).
//
// The codes of the format are fixed, so the exact cost in bits of every literal and every match
// is known before anything is written. The encoder uses that for an optimal parse: it finds the
// matches the dictionary offers at the positions of the input, and a shortest-path pass over the
// positions picks the sequence of literals and matches with the fewest bits in total.
//
// Finding matches. For a given length the nearest match is the cheapest (distance codes grow
// with the distance), so what a position needs is, for each length, the nearest match that
// reaches it. Four tables give that:
//   - the newest position of each 2-byte, 3-byte and 4-byte prefix: the nearest length-2 match
//     (which may reach back 256 bytes only), and the nearest matches of 3 and 4 bytes or more;
//   - hash chains over 6-byte prefixes for the longer matches: walked from the nearest position
//     outwards, keeping only the candidates that are longer than every nearer one.
// Keying the chains on 6 bytes keeps them short in text, where every common word would otherwise
// put hundreds of positions on the chain of its first 4 letters.
//
// Where matches are looked for. Searching every position costs most of the time and gains
// little inside a match: a match of kQuietLength bytes or more found at position i makes the
// positions from i + 2 to its last-but-one "quiet" (entered in the tables, but not searched).
// Position i + 1 is still searched, since a better match often starts one byte later, and so is
// the last position of the match, where a cut-short match can give way to a better one.
//
// The shortest-path pass works on segments of at most kSegment positions. A segment ends early at
// a long match (kGreedyLength bytes or more), which is taken as it is: past that length the choice
// hardly matters, and the blanks that pad fixed-pitch text would otherwise make every position
// weigh hundreds of lengths.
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

// ---- Codes in stream order ----------------------------------------------------------------------

struct Code {
  uint32_t bits;   // the code as it goes into the stream, first bit lowest
  uint32_t count;  // number of bits
};

// ASCII-mode literals, with the leading 0 bit of a literal token.
constexpr auto kLitEnc = [] {
  std::array<Code, 256> t{};
  for (unsigned v = 0; v < 256; ++v)
    t[v] = {ReverseBits(kLitCode[v], kLitBits[v]) << 1, kLitBits[v] + 1u};
  return t;
}();

// Match lengths 2..519 (519 the end code): the leading 1 bit, the length code and its extra bits.
constexpr auto kLenEnc = [] {
  std::array<Code, kEndLength + 1> t{};
  for (unsigned len = kMinMatch; len <= kEndLength; ++len) {
    unsigned s = LengthSymbol(len);
    unsigned n = kLenBits[s];
    t[len] = {1u | ReverseBits(kLenCode[s], n) << 1 | (len - kLenBase[s]) << (1 + n),
              1u + n + kLenExtra[s]};
  }
  return t;
}();

// Distance symbols.
constexpr auto kDistEnc = [] {
  std::array<Code, 64> t{};
  for (unsigned d = 0; d < 64; ++d) t[d] = {ReverseBits(kDistCode[d], kDistBits[d]), kDistBits[d]};
  return t;
}();

// A match length's part of a path step (see Encoder::node_): its bits << 32 | length << 16.
constexpr auto kLenKey = [] {
  std::array<uint64_t, kMaxMatch + 1> t{};
  for (unsigned len = kMinMatch; len <= kMaxMatch; ++len)
    t[len] = uint64_t{kLenEnc[len].count} << 32 | uint64_t{len} << 16;
  return t;
}();

// ---- Output ----------------------------------------------------------------------------------------

// Where the stream goes: a write callback (which may stop taking it) or a vector.
struct Sink {
  DclWriteFn write = nullptr;           // callback, or null to append to `vec`
  void* context = nullptr;              // passed to `write`
  std::vector<uint8_t>* vec = nullptr;  // used when write is null

  // Hands on data[0..n). False when the callback took less.
  bool Put(const uint8_t* data, size_t n) {
    if (n == 0) return true;
    if (!write) {
      vec->insert(vec->end(), data, data + n);
      return true;
    }
    return write(data, n, context) >= n;
  }
};

constexpr size_t kOutBuffer = 16384;  // bytes of stream gathered before handing them on
constexpr size_t kOutFlushAt = kOutBuffer - 16;

// Bits on their way into the output buffer. Small and copied into a local while a path is
// emitted, so that its fields stay in registers.
struct BitWriter {
  uint64_t acc = 0;      // bits not yet stored, first bit lowest
  unsigned count = 0;    // number of bits in acc, below 32 between calls
  uint8_t* buf;          // kOutBuffer bytes
  size_t pos = 0;        // bytes of buf in use

  // Appends the low n (<= 32) bits of v. REQUIRES: pos + 4 <= kOutBuffer.
  void Put(uint32_t v, unsigned n) {
    acc |= uint64_t{v} << count;
    count += n;
    if (count >= 32) {
      uint32_t w = static_cast<uint32_t>(acc);
      if constexpr (std::endian::native == std::endian::big) w = __builtin_bswap32(w);
      std::memcpy(buf + pos, &w, 4);
      pos += 4;
      acc >>= 32;
      count -= 32;
    }
  }

  // Stores the last bits, the unused ones of the final byte as zero padding.
  void Pad() {
    while (count > 0) {
      buf[pos++] = static_cast<uint8_t>(acc);
      acc >>= 8;
      count = count > 8 ? count - 8 : 0;
    }
  }
};

// ---- The encoder ----------------------------------------------------------------------------------

constexpr unsigned kHashBits = 13;      // hash chain heads (6-byte prefixes)
constexpr unsigned kPrefixBits = 13;    // newest-position tables (2-, 3- and 4-byte prefixes)
constexpr uint32_t kChainSize = 8192;   // chain links, by position; twice the largest
                                        // dictionary, so a live link is never reused
constexpr uint32_t kBias = kChainSize;  // stored position = position + kBias, so 0 ("none")
                                        // lies beyond every dictionary
constexpr unsigned kChainKey = 6;       // bytes of the prefix a chain is keyed on
constexpr unsigned kSegment = 4096;     // positions per shortest-path segment
constexpr unsigned kGreedyLength = 32;  // a match this long is taken as found
constexpr unsigned kQuietLength = 5;    // a match this long is not searched inside
constexpr unsigned kMaxChain = 48;      // chain links followed per position
constexpr unsigned kMaxCandidates = 24; // kept candidates per position

inline uint16_t Load16(const uint8_t* p) {
  return static_cast<uint16_t>(p[0] | p[1] << 8);
}
inline uint32_t Load32(const uint8_t* p) {
  uint32_t v;
  std::memcpy(&v, p, 4);
  if constexpr (std::endian::native == std::endian::big) v = __builtin_bswap32(v);
  return v;
}
inline uint64_t Load64(const uint8_t* p) {
  uint64_t v;
  std::memcpy(&v, p, 8);
  if constexpr (std::endian::native == std::endian::big) v = __builtin_bswap64(v);
  return v;
}

// Hashes of the next 6 (chain key), 4, 3 and 2 bytes. The 6 bytes are put together from two
// loads in registers: copying 6 bytes into a word through memory stalls the load that follows.
inline uint32_t HashChainKey(const uint8_t* p) {
  uint64_t v = uint64_t{Load32(p)} | uint64_t{Load16(p + 4)} << 32;
  return static_cast<uint32_t>((v * 0x9E3779B97F4A7C15ull) >> (64 - kHashBits));
}
inline uint32_t Hash4(const uint8_t* p) { return (Load32(p) * 2654435761u) >> (32 - kPrefixBits); }
inline uint32_t Hash3(const uint8_t* p) {
  return ((Load16(p) | uint32_t{p[2]} << 16) * 2654435761u) >> (32 - kPrefixBits);
}
inline uint32_t Hash2(const uint8_t* p) { return (Load16(p) * 2654435761u) >> (32 - kPrefixBits); }

// Length of the common prefix of a and b, at most limit bytes; both may be read up to limit.
inline unsigned MatchLength(const uint8_t* a, const uint8_t* b, unsigned limit) {
  unsigned n = 0;
  while (n + 8 <= limit) {
    uint64_t x = Load64(a + n) ^ Load64(b + n);
    if (x) return n + static_cast<unsigned>(std::countr_zero(x) >> 3);
    n += 8;
  }
  while (n < limit && a[n] == b[n]) ++n;
  return n;
}

class Encoder {
 public:
  Encoder(bool ascii, unsigned dictBits, Sink sink)
      : ascii_(ascii), dictBits_(dictBits), dictSize_(64u << dictBits), sink_(sink) {
    for (auto* table : {head_, pairs_, triples_, quads_, chain_})
      std::fill(table, table + (1u << kPrefixBits), 0u);
    static_assert(1u << kHashBits == 1u << kPrefixBits && kChainSize == 1u << kPrefixBits,
                  "the tables are cleared as one size");
    for (unsigned v = 0; v < 256; ++v) litCost_[v] = ascii ? kLitEnc[v].count : 9;
    out_.buf = outBuf_;
    out_.Put((ascii ? 1u : 0u) | dictBits << 8, 16);
  }
  Encoder(const Encoder&) = delete;
  Encoder& operator=(const Encoder&) = delete;

  // Encodes base[cur..) and advances cur. base[0..cur) is what was encoded before (only its last
  // dictionary's worth is used) and base[cur..avail) the input at hand. When `final`, all of it
  // is encoded; otherwise encoding stops a longest match short of avail, so that every match can
  // see as far as it may reach. False when the sink stopped taking output.
  bool Encode(const uint8_t* base, size_t& cur, size_t avail, bool final);

  // Moves every stored position `shift` bytes down, after the caller dropped base[0..shift).
  // REQUIRES: shift is a multiple of kChainSize.
  void Rebase(uint32_t shift) {
    for (auto* table : {head_, pairs_, triples_, quads_, chain_})
      for (uint32_t* v = table; v != table + (1u << kPrefixBits); ++v) *v = *v > shift ? *v - shift : 0;
  }

  // Writes the end code and the padding, and hands on the rest of the stream.
  bool Finish() {
    out_.Put(kLenEnc[kEndLength].bits, kLenEnc[kEndLength].count);
    out_.Pad();
    bool ok = sink_.Put(out_.buf, out_.pos);
    out_.pos = 0;
    return ok;
  }

 private:
  struct Candidate {
    uint16_t length;
    uint16_t distance;
  };

  // Cost in bits of the distance part of a match.
  uint32_t DistCost(unsigned distance, unsigned length) const {
    unsigned low = length == 2 ? 2 : dictBits_;
    return kDistBits[(distance - 1) >> low] + low;
  }

  // Enters position p (of input ending at avail) into the tables without searching.
  void Insert(const uint8_t* base, size_t p, size_t avail) {
    const uint8_t* cur = base + p;
    const uint32_t here = static_cast<uint32_t>(p) + kBias;
    const size_t left = avail - p;
    if (left >= kChainKey) {
      uint32_t h = HashChainKey(cur);
      chain_[p & (kChainSize - 1)] = head_[h];
      head_[h] = here;
    }
    if (left >= 4) quads_[Hash4(cur)] = here;
    if (left >= 3) triples_[Hash3(cur)] = here;
    if (left >= 2) pairs_[Hash2(cur)] = here;
  }

  // Finds the matches at p that are longer than every nearer one, into cand_ (lengths 3 and up,
  // by increasing length), and the nearest length-2 match into *dist2 (0 if none); enters p.
  // Returns the number of candidates.
  unsigned FindMatches(const uint8_t* base, size_t p, size_t avail, unsigned* dist2);

  // Tries the newest position in `slot` as a match of more than *best bytes whose first
  // `prefix` bytes are checked here; replaces the slot with p.
  unsigned TryNewest(uint32_t& slot, const uint8_t* cur, uint32_t here, unsigned prefix,
                     unsigned limit, unsigned* best, unsigned count);

  void EmitLiteral(BitWriter& w, uint8_t v) const {
    if (ascii_) w.Put(kLitEnc[v].bits, kLitEnc[v].count);
    else w.Put(uint32_t{v} << 1, 9);
  }
  void EmitMatch(BitWriter& w, unsigned length, unsigned distance) const {
    unsigned low = length == 2 ? 2 : dictBits_;
    unsigned d = distance - 1;
    const Code& dc = kDistEnc[d >> low];
    uint32_t dist = dc.bits | (d & ((1u << low) - 1)) << dc.count;
    const Code& lc = kLenEnc[length];
    w.Put(lc.bits | dist << lc.count, lc.count + dc.count + low);
  }
  // Hands on the gathered stream when the buffer is nearly full.
  bool MaybeFlush(BitWriter& w) {
    if (w.pos < kOutFlushAt) return true;
    bool ok = sink_.Put(w.buf, w.pos);
    w.pos = 0;
    return ok;
  }

  // Emits the cheapest path from segment offset 0 to `end`, for the segment starting at seg,
  // then the match (longLen, longDist) when longLen is not 0.
  bool EmitPath(const uint8_t* base, size_t seg, unsigned end, unsigned longLen, unsigned longDist);

  const bool ascii_;
  const unsigned dictBits_;   // k: raw low bits of a distance
  const unsigned dictSize_;   // 64 << k
  Sink sink_;
  uint32_t litCost_[256];                    // bits of a literal token, by byte
  uint32_t head_[1u << kHashBits];           // newest stored position by chain key
  uint32_t chain_[kChainSize];               // stored position before p with p's key, by p
  uint32_t quads_[1u << kPrefixBits];        // newest stored position by 4-byte prefix
  uint32_t triples_[1u << kPrefixBits];      // newest stored position by 3-byte prefix
  uint32_t pairs_[1u << kPrefixBits];        // newest stored position by 2-byte prefix
  Candidate cand_[kMaxCandidates];           // matches found at the current position
  // Cheapest path from the segment start to each offset, as bits << 32 | last step's length
  // (1 for a literal) << 16 | its distance: the smaller value is the better path, so a step is
  // taken with a plain min.
  uint64_t node_[kSegment + kMaxMatch + 1];
  uint16_t pathLen_[kSegment];               // steps of the path being emitted, last first
  uint16_t pathDist_[kSegment];
  BitWriter out_;                            // the stream's bits, into outBuf_
  uint8_t outBuf_[kOutBuffer];
};

unsigned Encoder::TryNewest(uint32_t& slot, const uint8_t* cur, uint32_t here, unsigned prefix,
                            unsigned limit, unsigned* best, unsigned count) {
  const uint32_t d = here - slot;
  slot = here;
  if (d > dictSize_) return count;
  const uint8_t* m = cur - d;
  const bool same = prefix == 4 ? Load32(m) == Load32(cur) : Load16(m) == Load16(cur) && m[2] == cur[2];
  if (!same) return count;
  unsigned len = prefix + MatchLength(m + prefix, cur + prefix, limit - prefix);
  if (len <= *best) return count;
  *best = len;
  cand_[count] = {static_cast<uint16_t>(len), static_cast<uint16_t>(d)};
  return count + 1;
}

unsigned Encoder::FindMatches(const uint8_t* base, size_t p, size_t avail, unsigned* dist2) {
  const uint8_t* cur = base + p;
  const uint32_t here = static_cast<uint32_t>(p) + kBias;
  const unsigned limit = static_cast<unsigned>(std::min<size_t>(kMaxMatch, avail - p));
  *dist2 = 0;
  if (limit < 2) return 0;

  // The nearest 2-byte match: the only one a length-2 match uses.
  uint32_t& pairSlot = pairs_[Hash2(cur)];
  const uint32_t d = here - pairSlot;
  pairSlot = here;
  if (d <= kMaxDist2 && Load16(cur - d) == Load16(cur)) *dist2 = d;
  if (limit < 3) return 0;

  // The nearest matches of 3 and of 4 bytes, with their whole lengths.
  unsigned best = 2;
  unsigned count = TryNewest(triples_[Hash3(cur)], cur, here, 3, limit, &best, 0);
  if (limit < 4) return count;
  count = TryNewest(quads_[Hash4(cur)], cur, here, 4, limit, &best, count);
  if (best >= limit || best >= kGreedyLength || limit < kChainKey) return count;

  // Longer matches along the chain, nearest first. Only a candidate that beats the best length
  // so far is of use: its byte at that length is tested before the whole of it.
  uint32_t& headSlot = head_[HashChainKey(cur)];
  uint32_t next = headSlot;
  chain_[p & (kChainSize - 1)] = next;
  headSlot = here;
  const uint32_t first4 = Load32(cur);
  for (unsigned steps = 0; steps < kMaxChain; ++steps) {
    const uint32_t dist = here - next;
    if (dist > dictSize_) break;
    const uint8_t* m = cur - dist;
    if (m[best] == cur[best] && Load32(m) == first4) {
      unsigned len = 4 + MatchLength(m + 4, cur + 4, limit - 4);
      if (len > best) {
        best = len;
        cand_[count++] = {static_cast<uint16_t>(len), static_cast<uint16_t>(dist)};
        if (len >= limit || len >= kGreedyLength || count == kMaxCandidates) break;
      }
    }
    next = chain_[(next - kBias) & (kChainSize - 1)];
  }
  return count;
}

bool Encoder::EmitPath(const uint8_t* base, size_t seg, unsigned end, unsigned longLen,
                       unsigned longDist) {
  unsigned steps = 0;
  for (unsigned at = end; at > 0;) {
    unsigned len = (node_[at] >> 16) & 0xFFFF;
    pathLen_[steps] = static_cast<uint16_t>(len);
    pathDist_[steps] = static_cast<uint16_t>(node_[at]);
    at -= len;
    ++steps;
  }
  BitWriter w = out_;
  bool ok = true;
  size_t p = seg;
  while (steps > 0 && ok) {
    --steps;
    unsigned len = pathLen_[steps];
    if (len == 1) EmitLiteral(w, base[p]);
    else EmitMatch(w, len, pathDist_[steps]);
    p += len;
    ok = MaybeFlush(w);
  }
  if (ok && longLen) {
    EmitMatch(w, longLen, longDist);
    ok = MaybeFlush(w);
  }
  out_ = w;
  return ok;
}

bool Encoder::Encode(const uint8_t* base, size_t& cur, size_t avail, bool final) {
  const size_t stop = final ? avail : (avail > kMaxMatch ? avail - kMaxMatch : 0);
  size_t p = cur;
  while (p < stop) {
    const size_t seg = p;
    const unsigned span = static_cast<unsigned>(std::min<size_t>(kSegment, stop - seg));
    std::fill(node_ + 1, node_ + span + kMaxMatch + 1, ~uint64_t{0});
    node_[0] = 0;
    uint64_t at = 0;  // node_[i], kept in a register from one position to the next
    unsigned quietFrom = 0, quietTo = 0;  // offsets [quietFrom, quietTo) are not searched
    unsigned longLen = 0, longDist = 0;
    unsigned i = 0;
    for (; i < span; ++i) {
      const size_t q = seg + i;
      const uint64_t here = at & ~uint64_t{0xFFFFFFFF};
      uint64_t* const to = node_ + i;
      const uint64_t viaLiteral = here + (uint64_t{litCost_[base[q]]} << 32 | 1u << 16);
      if (i >= quietFrom && i < quietTo) {
        // Inside a match found earlier: only a literal step leaves from here.
        Insert(base, q, avail);
        at = to[1] = std::min(to[1], viaLiteral);
        continue;
      }
      unsigned dist2;
      const unsigned n = FindMatches(base, q, avail, &dist2);
      const unsigned longest = n ? cand_[n - 1].length : 0;
      if (longest >= kGreedyLength) {
        longLen = longest;
        longDist = cand_[n - 1].distance;
        break;
      }
      if (longest >= kQuietLength && i + longest - 1 > quietTo) {
        // The next position is still searched (a better match may start there), and so is the
        // last one of the match; a quiet stretch still ahead grows into one with this one.
        if (quietTo <= i + 2) quietFrom = i + 2;
        quietTo = i + longest - 1;
      }
      at = to[1] = std::min(to[1], viaLiteral);
      const unsigned d2 =
          dist2 ? dist2 : (n && cand_[0].distance <= kMaxDist2 ? cand_[0].distance : 0);
      if (d2) {
        uint64_t c = uint64_t{kLenEnc[2].count + DistCost(d2, 2)} << 32 | 2u << 16 | d2;
        to[2] = std::min(to[2], here + c);
      }
      unsigned len = 3;
      for (unsigned k = 0; k < n; ++k) {
        const unsigned d = cand_[k].distance;
        const uint64_t c = here + (uint64_t{DistCost(d, 3)} << 32 | d);
        for (const unsigned last = cand_[k].length; len <= last; ++len)
          to[len] = std::min(to[len], c + kLenKey[len]);
      }
    }
    if (!EmitPath(base, seg, i, longLen, longDist)) return false;
    p = seg + i;
    if (longLen) {
      const size_t end = p + longLen;
      for (size_t q = p + 1; q < end; ++q) Insert(base, q, avail);
      p = end;
    }
  }
  cur = p;
  return true;
}

int CheckArguments(LiteralMode mode, unsigned dictSize, unsigned* dictBits) {
  if (mode != LiteralMode::Binary && mode != LiteralMode::Ascii) return kDclBadLiteralMode;
  switch (dictSize) {
    case 1024: *dictBits = 4; return kDclOk;
    case 2048: *dictBits = 5; return kDclOk;
    case 4096: *dictBits = 6; return kDclOk;
    default: return kDclBadDictSize;
  }
}

constexpr size_t kWindow = size_t{1} << 17;     // input bytes held by the streaming encoder
constexpr size_t kBufferPiece = size_t{1} << 30;  // input bytes encoded before positions rebase

// The offset, a multiple of kChainSize, below which nothing is needed once cur is reached.
size_t DropBelow(size_t cur) {
  return cur > 2 * kChainSize ? (cur - kChainSize) & ~size_t{kChainSize - 1} : 0;
}

}  // namespace

int Implode(DclReadFn read, DclWriteFn write, void* context, LiteralMode mode, unsigned dictSize) {
  unsigned dictBits;
  if (int rc = CheckArguments(mode, dictSize, &dictBits); rc != kDclOk) return rc;
  auto enc = std::make_unique<Encoder>(mode == LiteralMode::Ascii, dictBits, Sink{write, context});
  std::unique_ptr<uint8_t[]> window(new uint8_t[kWindow]);
  uint8_t* buf = window.get();
  size_t avail = 0, cur = 0;
  bool ended = false;
  for (;;) {
    while (!ended && avail < kWindow) {
      size_t got = read(buf + avail, kWindow - avail, context);
      if (got == 0) ended = true;
      else avail += std::min(got, kWindow - avail);
    }
    if (!enc->Encode(buf, cur, avail, ended)) return kDclOutputStopped;
    if (ended) break;
    size_t drop = DropBelow(cur);
    std::memmove(buf, buf + drop, avail - drop);
    avail -= drop;
    cur -= drop;
    enc->Rebase(static_cast<uint32_t>(drop));
  }
  return enc->Finish() ? kDclOk : kDclOutputStopped;
}

int ImplodeBuffer(const uint8_t* in, size_t inLen, std::vector<uint8_t>& out, LiteralMode mode,
                  unsigned dictSize) {
  out.clear();
  unsigned dictBits;
  if (int rc = CheckArguments(mode, dictSize, &dictBits); rc != kDclOk) return rc;
  out.reserve(inLen / 2 + 16);
  Sink sink;
  sink.vec = &out;
  auto enc = std::make_unique<Encoder>(mode == LiteralMode::Ascii, dictBits, sink);
  // The encoder's positions are 32-bit: a very long input is encoded in pieces, moving the base
  // of the positions forward between them.
  const uint8_t* base = in;
  size_t left = inLen;  // bytes from base to the end of the input
  size_t cur = 0;
  for (;;) {
    size_t avail = std::min(left, kBufferPiece);
    bool final = avail == left;
    enc->Encode(base, cur, avail, final);
    if (final) break;
    size_t drop = DropBelow(cur);
    base += drop;
    left -= drop;
    cur -= drop;
    enc->Rebase(static_cast<uint32_t>(drop));
  }
  enc->Finish();
  return kDclOk;
}

}  // namespace korva
