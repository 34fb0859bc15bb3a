// The compression kit: the reference vectors, hand-made and hostile streams, bounded output, and
// round trips through every literal mode and dictionary size.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "dcl/Dcl.h"
#include "support/TestSupport.h"

namespace korva {
namespace {

using Bytes = std::vector<uint8_t>;

// Bytes are copied by iterator, so zero bytes in a binary fixture are kept and do not end the
// data.
Bytes Fixture(const std::string& name) {
  std::string s = test::ReadFileBytes(test::TestFixture("dcl/" + name));
  return Bytes(s.begin(), s.end());
}

Bytes FromText(const std::string& s) { return Bytes(s.begin(), s.end()); }

// Every reference vector in tests/fixtures/dcl: NAME.pk decodes to NAME.txt.
const char* const kVectors[] = {
    "allbytes-ascii-4096", "crlf-text-ascii-4096",   "empty-ascii-4096",   "long-stream-ascii-4096",
    "one-byte-ascii-4096", "random-binary-4096",     "sheets-ascii-1024",  "sheets-ascii-2048",
    "sheets-ascii-4096",   "sheets-binary-1024",     "sheets-binary-2048", "sheets-binary-4096",
    "spaces-binary-4096",  "test",
};

// Both ends of a callback run: input handed over in pieces of at most `piece` bytes, output kept
// while there is room (`room` bytes in all).
struct Pipe {
  // Borrowed: the input must outlive the run that reads through this pipe.
  const Bytes* in = nullptr;
  size_t pos = 0;
  // Must be at least 1, because a piece of 0 would make the first read look like the end of the
  // input.
  size_t piece = std::numeric_limits<size_t>::max();
  Bytes out;
  size_t room = std::numeric_limits<size_t>::max();
  size_t writes = 0;  // calls of the write callback
};

// Returns 0 only once the input is used up. Until then a count below `size` just means a short
// piece, and the caller has to ask again.
size_t ReadPiece(uint8_t* buf, size_t size, void* context) {
  Pipe& p = *static_cast<Pipe*>(context);
  size_t n = std::min({size, p.piece, p.in->size() - p.pos});
  std::copy_n(p.in->data() + p.pos, n, buf);
  p.pos += n;
  return n;
}

size_t WriteWhileRoom(const uint8_t* data, size_t size, void* context) {
  Pipe& p = *static_cast<Pipe*>(context);
  ++p.writes;
  // The subtraction cannot wrap, since no call appends more than the room that is left. A count
  // below `size` is what tells the caller that the sink is full.
  size_t n = std::min(size, p.room - p.out.size());
  p.out.insert(p.out.end(), data, data + n);
  return n;
}

int ExplodeThrough(const Bytes& in, size_t piece, Bytes& out,
                   size_t room = std::numeric_limits<size_t>::max()) {
  Pipe p;
  p.in = &in;
  p.piece = piece;
  p.room = room;
  int rc = Explode(ReadPiece, WriteWhileRoom, &p);
  // The output is handed over whatever the result code, so that tests can check the bytes that
  // came out before a failure.
  out = std::move(p.out);
  return rc;
}

// ExplodeBuffer into a heap buffer of exactly outCap bytes between two guard zones, so that a
// write outside it shows (and AddressSanitizer sees a read outside the exact-size input).
struct BoundedResult {
  int rc;
  Bytes out;         // the outLen bytes written
  bool guardsIntact;
};

// The memory is laid out as guard, outCap bytes, guard, all filled with one pattern. Only the
// middle part is offered to the decoder, so any changed byte in the outer 64 on either side is a
// write out of bounds.
BoundedResult ExplodeBounded(const Bytes& stream, size_t outCap) {
  constexpr size_t kGuard = 64;
  constexpr uint8_t kPattern = 0xA5;
  Bytes in(stream);  // exact size
  Bytes mem(outCap + 2 * kGuard, kPattern);
  // A start value that stands out: if the call left the length unset, it would exceed any smaller
  // outCap and clear the intact flag below.
  size_t len = 12345;
  int rc = ExplodeBuffer(in.data(), in.size(), mem.data() + kGuard, outCap, &len);
  bool intact = len <= outCap;
  for (size_t i = 0; i < kGuard; ++i)
    intact = intact && mem[i] == kPattern && mem[kGuard + outCap + i] == kPattern;
  // The length is capped at outCap so that a wrong one is reported through guardsIntact and does
  // not make this copy run past the buffer.
  Bytes out(mem.begin() + kGuard, mem.begin() + kGuard + std::min(len, outCap));
  return {rc, out, intact};
}

// The size test has to come first, because std::equal with three iterators reads as many bytes of
// `whole` as `part` has. An empty part is a prefix of anything.
bool IsPrefix(const Bytes& part, const Bytes& whole) {
  return part.size() <= whole.size() && std::equal(part.begin(), part.end(), whole.begin());
}

// Builds a stream bit by bit: codes as written in the format's tables (first bit first) and raw
// numbers (least significant bit first).
class StreamBuilder {
 public:
  StreamBuilder(uint8_t mode, uint8_t dictCode) : bytes_{mode, dictCode} {}
  StreamBuilder& Code(const std::string& bits) {
    for (char c : bits) Bit(c == '1');
    return *this;
  }
  // Raw(2, 4) appends the bits 0, 1, 0, 0. The order is the reverse of a written binary number,
  // whereas Code appends its string from left to right.
  StreamBuilder& Raw(unsigned value, unsigned n) {
    for (unsigned i = 0; i < n; ++i) Bit((value >> i) & 1);
    return *this;
  }
  StreamBuilder& Literal(uint8_t byte) { return Code("0").Raw(byte, 8); }  // binary mode
  // Written like a match: the flag 1, a length code, and eight extra bits all set. No distance
  // follows. It takes 1 + 7 + 8 = 16 bits.
  StreamBuilder& End() { return Code("1").Code("0000000").Raw(255, 8); }
  Bytes Done() const { return bytes_; }

 private:
  // Bytes fill from their lowest bit up. Literal('A') on a fresh builder puts the flag 0 in bit 0
  // and the low seven bits of 0x41 above it, giving 0x82; the eighth bit opens the next byte.
  // Unused high bits of the last byte stay zero.
  void Bit(bool b) {
    if (used_ == 8) {
      bytes_.push_back(0);
      used_ = 0;
    }
    if (b) bytes_.back() |= uint8_t(1u << used_);
    ++used_;
  }
  Bytes bytes_;
  // Starts at 8, as if the last byte were full, so the first bit opens a new byte and leaves the
  // two header bytes alone.
  unsigned used_ = 8;  // bits used of the last byte
};

TEST(ExplodeTest, DecodesEveryReferenceVectorByteForByte) {
  for (const char* name : kVectors) {
    SCOPED_TRACE(name);
    const Bytes packed = Fixture(std::string(name) + ".pk");
    const Bytes plain = Fixture(std::string(name) + ".txt");

    // Into a buffer of exactly the right size: a full buffer at the end code is success.
    BoundedResult r = ExplodeBounded(packed, plain.size());
    EXPECT_EQ(r.rc, kDclOk);
    EXPECT_TRUE(r.guardsIntact);
    EXPECT_TRUE(r.out == plain);

    // Through callbacks, the input in odd pieces.
    Bytes out;
    EXPECT_EQ(ExplodeThrough(packed, 7, out), kDclOk);
    EXPECT_TRUE(out == plain);
  }
  // Starts at 1 so that the 0 expected below proves the length was written. With a capacity of 0 a
  // null output pointer is accepted.
  size_t len = 1;
  const Bytes empty = Fixture("empty-ascii-4096.pk");
  EXPECT_EQ(ExplodeBuffer(empty.data(), empty.size(), nullptr, 0, &len), kDclOk);
  EXPECT_EQ(len, 0u);
}

TEST(ExplodeTest, HeaderFaultsHaveTheirOwnCodes) {
  struct Case {
    Bytes stream;
    int rc;
  };
  // The four streams with a bad mode or size have one wrong header byte each, so the expected code
  // is unambiguous. Sizes 3 and 7 lie just outside the valid codes 4 to 6.
  const Case cases[] = {
      {{}, kDclBadData},                        // no header at all
      {{0x00}, kDclBadData},                    // half a header
      {{0x02, 0x06, 0xFF, 0xFF}, kDclBadLiteralMode},
      {{0xFF, 0x04, 0xFF, 0xFF}, kDclBadLiteralMode},
      {{0x01, 0x03, 0xFF, 0xFF}, kDclBadDictSize},
      {{0x00, 0x07, 0xFF, 0xFF}, kDclBadDictSize},
      {{0x01, 0x06}, kDclBadData},              // header, then nothing: no end code
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.stream));
    BoundedResult r = ExplodeBounded(c.stream, 16);
    EXPECT_EQ(r.rc, c.rc);
    EXPECT_TRUE(r.out.empty());
    Bytes out;
    // Pieces of one byte split the header over two reads, which must not be taken for a missing
    // header.
    EXPECT_EQ(ExplodeThrough(c.stream, 1, out), c.rc);
    EXPECT_TRUE(out.empty());
  }
}

TEST(ExplodeTest, HandMadeStreams) {
  struct Case {
    const char* what;
    Bytes stream;
    int rc;
    std::string out;
  };
  // A distance is its code's number, shifted left by the count of low bits, plus those bits, plus
  // 1. There are as many low bits as the dictionary code, but 2 for a match of length 2. Here "11"
  // is number 0 and "1011" is number 1, so "1011" with Raw(0, 2) gives 4 + 0 + 1 = 5, which copies
  // "AB" from the start of "ABCDE". Raw(2, 4) after "11" gives distance 3, one too many for the
  // two bytes of "xy".
  const Case cases[] = {
      {"overlapping copy at distance 1",
       StreamBuilder(0, 4).Literal('A').Code("1").Code("0011").Code("11").Raw(0, 4).End().Done(),
       kDclOk, "AAAAAAAAA"},
      {"length-2 match takes 2 low distance bits",
       StreamBuilder(0, 6).Literal('A').Literal('B').Literal('C').Literal('D').Literal('E')
           .Code("1").Code("101").Code("1011").Raw(0, 2).End().Done(),
       kDclOk, "ABCDEAB"},
      {"distance reaching the first byte",
       StreamBuilder(0, 4).Literal('x').Literal('y').Code("1").Code("11").Code("11").Raw(1, 4)
           .End().Done(),
       kDclOk, "xyxyx"},
      {"distance one byte before the start",
       StreamBuilder(0, 4).Literal('x').Literal('y').Code("1").Code("11").Code("11").Raw(2, 4)
           .End().Done(),
       kDclBadData, "xy"},
      {"match before any output", StreamBuilder(0, 6).Code("1").Code("11").Code("11").Raw(0, 6)
           .End().Done(),
       kDclBadData, ""},
      {"length-2 distance beyond the output",
       StreamBuilder(0, 6).Literal('a').Code("1").Code("101").Code("1011").Raw(3, 2).End().Done(),
       kDclBadData, "a"},
      {"ASCII literals: blank and e", StreamBuilder(1, 6).Code("0").Code("1111").Code("0")
           .Code("11011").End().Done(),
       kDclOk, " e"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    BoundedResult r = ExplodeBounded(c.stream, 64);
    EXPECT_EQ(r.rc, c.rc);
    EXPECT_EQ(std::string(r.out.begin(), r.out.end()), c.out);
    Bytes out;
    EXPECT_EQ(ExplodeThrough(c.stream, 1, out), c.rc);
    // Output decoded before the fault must reach the sink too: the bad distance after "xy" still
    // delivers "xy".
    EXPECT_EQ(std::string(out.begin(), out.end()), c.out);
  }
}

// A small real stream: 3,000 bytes of tariff text, ASCII mode, 4096-byte dictionary.
struct SmallStream {
  Bytes plain;
  Bytes packed;
  SmallStream() {
    Bytes text = Fixture("crlf-text-ascii-4096.txt");
    // The fixture must hold at least 3000 bytes, or the range would run past its end.
    plain.assign(text.begin(), text.begin() + 3000);
    // EXPECT and not ASSERT, because the ASSERT macros return from the function and cannot be used
    // in a constructor.
    EXPECT_EQ(ImplodeBuffer(plain.data(), plain.size(), packed), kDclOk);
  }
};

TEST(ExplodeTest, TruncatedStreamIsBadDataAndKeepsTheBytesBeforeTheCut) {
  SmallStream s;
  // The cuts run from no bytes at all to all but the last one. Even the longest part lacks some of
  // the end code, so none may decode as complete.
  for (size_t cut = 0; cut < s.packed.size(); ++cut) {
    SCOPED_TRACE(cut);
    Bytes part(s.packed.begin(), s.packed.begin() + cut);
    BoundedResult r = ExplodeBounded(part, s.plain.size());
    ASSERT_EQ(r.rc, kDclBadData);
    ASSERT_TRUE(r.guardsIntact);
    ASSERT_TRUE(IsPrefix(r.out, s.plain));
    Bytes out;
    ASSERT_EQ(ExplodeThrough(part, 3, out), kDclBadData);
    // Both entry points must give up the same bytes, so the callback decoder has to pass on what
    // it still holds when the input runs out.
    ASSERT_TRUE(out == r.out);
  }
}

TEST(ExplodeTest, CorruptStreamsNeverTouchMemoryOutsideTheirBuffers) {
  SmallStream s;
  // Every single-bit flip after the header.
  for (size_t bit = 16; bit < s.packed.size() * 8; ++bit) {
    SCOPED_TRACE(bit);
    Bytes bad = s.packed;
    bad[bit / 8] ^= uint8_t(1u << (bit % 8));
    BoundedResult r = ExplodeBounded(bad, s.plain.size());
    ASSERT_TRUE(r.guardsIntact);
    // A flipped bit may still give a well-formed stream, or one that decodes to more than the
    // original length and so fills the buffer.
    ASSERT_TRUE(r.rc == kDclOk || r.rc == kDclBadData || r.rc == kDclOutputStopped) << r.rc;
    Bytes out;
    int rc = ExplodeThrough(bad, 64, out);
    // The sink of this run has no limit, so a stopped output is not a possible result here.
    ASSERT_TRUE(rc == kDclOk || rc == kDclBadData) << rc;
  }
  // Random bytes behind each valid header.
  std::mt19937 rng(7);
  for (int round = 0; round < 300; ++round) {
    Bytes junk(2 + rng() % 200);
    for (auto& b : junk) b = uint8_t(rng());
    // The mode alternates every round and the dictionary code cycles through 4, 5 and 6, so six
    // rounds in a row cover each pairing once. The result code is left unchecked, since random
    // bytes may happen to contain an end code.
    junk[0] = uint8_t(round & 1);
    junk[1] = uint8_t(4 + round % 3);
    BoundedResult r = ExplodeBounded(junk, 1 + rng() % 3000);
    ASSERT_TRUE(r.guardsIntact);
  }
}

TEST(ExplodeBufferTest, StopsCleanlyAtTheEndOfTheOutputBuffer) {
  const Bytes packed = Fixture("sheets-ascii-4096.pk");
  const Bytes plain = Fixture("sheets-ascii-4096.txt");
  const Bytes blanks = Fixture("spaces-binary-4096.pk");  // 25,600 blanks in matches of 518
  struct Case {
    const Bytes* stream;
    size_t cap;
    int rc;
  };
  // 25599 and 25600 mark the boundary: one byte short stops, an exact fit succeeds. With the
  // blanks, a literal and two matches of 518 would reach 1 + 518 + 518 = 1037, so a capacity of
  // 1000 falls inside a match and only part of it may be copied.
  const Case cases[] = {
      {&packed, 0, kDclOutputStopped},     {&packed, 1, kDclOutputStopped},
      {&packed, 256, kDclOutputStopped},   {&packed, 25599, kDclOutputStopped},
      {&packed, 25600, kDclOk},            {&packed, 30000, kDclOk},
      {&blanks, 1000, kDclOutputStopped},  {&blanks, 25600, kDclOk},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cap);
    BoundedResult r = ExplodeBounded(*c.stream, c.cap);
    EXPECT_EQ(r.rc, c.rc);
    EXPECT_TRUE(r.guardsIntact);
    // On a stop the buffer has to be filled to its last byte, and spare capacity must not be
    // counted in the length.
    EXPECT_EQ(r.out.size(), std::min<size_t>(c.cap, 25600));
    if (c.stream == &packed) EXPECT_TRUE(IsPrefix(r.out, plain));
    else EXPECT_TRUE(std::all_of(r.out.begin(), r.out.end(), [](uint8_t b) { return b == ' '; }));
  }
}

TEST(ExplodeTest, WriteCallbackTakingLessStopsTheStream) {
  const Bytes packed = Fixture("long-stream-ascii-4096.pk");
  const Bytes plain = Fixture("long-stream-ascii-4096.txt");
  // The explicit size_t values give the list a single element type, which the loop needs to deduce
  // it. Each room must be below the plain length, or the stream would not stop.
  for (size_t room : {size_t{0}, size_t{1000}, size_t{70000}, plain.size() - 1}) {
    SCOPED_TRACE(room);
    Bytes out;
    EXPECT_EQ(ExplodeThrough(packed, 4096, out, room), kDclOutputStopped);
    EXPECT_EQ(out.size(), room);
    EXPECT_TRUE(IsPrefix(out, plain));
  }
  Bytes out;
  EXPECT_EQ(ExplodeThrough(packed, 4096, out, plain.size()), kDclOk);
  EXPECT_TRUE(out == plain);

  // The empty stream offers nothing, so a sink without room is no failure.
  Pipe p;
  const Bytes empty = Fixture("empty-ascii-4096.pk");
  p.in = &empty;
  p.room = 0;
  EXPECT_EQ(Explode(ReadPiece, WriteWhileRoom, &p), kDclOk);
  // The decoder must not call the sink with zero bytes.
  EXPECT_EQ(p.writes, 0u);
}

// ---- Implode -------------------------------------------------------------------------------------

Bytes Random(size_t n, unsigned seed) {
  std::mt19937 rng(seed);
  Bytes b(n);
  for (auto& v : b) v = uint8_t(rng());
  return b;
}

// Inputs of the round trips, by name.
std::vector<std::pair<std::string, Bytes>> RoundTripInputs() {
  std::vector<std::pair<std::string, Bytes>> in;
  in.emplace_back("empty", Bytes{});
  in.emplace_back("one byte", Bytes{'x'});
  in.emplace_back("blanks", Bytes(25600, ' '));
  Bytes all;
  for (int r = 0; r < 40; ++r)
    for (int v = 0; v < 256; ++v) all.push_back(uint8_t(v));
  // 40 runs of 256 values, 10,240 bytes: the period of 256 lies within reach of the smallest
  // dictionary.
  in.emplace_back("every byte value", all);
  in.emplace_back("random", Random(5000, 1));
  in.emplace_back("tariff text", Fixture("crlf-text-ascii-4096.txt"));
  in.emplace_back("sheet chunk", Fixture("sheets-ascii-4096.txt"));
  in.emplace_back("long stream", Fixture("long-stream-ascii-4096.txt"));
  // A random block repeated at a period of exactly the largest dictionary: the farthest matches.
  Bytes block = Random(4096, 2), periodic;
  for (int r = 0; r < 3; ++r) periodic.insert(periodic.end(), block.begin(), block.end());
  // With the smaller dictionaries the earlier block is out of reach, so the same input then tests
  // data with hardly a match.
  in.emplace_back("period 4096", periodic);
  Bytes ab;
  for (int r = 0; r < 35000; ++r) ab.insert(ab.end(), {'a', 'b'});
  in.emplace_back("ab repeated", ab);
  return in;
}

TEST(ImplodeTest, RoundTripsInEveryModeAndDictionary) {
  for (const auto& [name, plain] : RoundTripInputs()) {
    for (LiteralMode mode : {LiteralMode::Binary, LiteralMode::Ascii}) {
      for (unsigned dict : kDclDictSizes) {
        SCOPED_TRACE(name + (mode == LiteralMode::Ascii ? " ascii " : " binary ") +
                     std::to_string(dict));
        Bytes packed;
        ASSERT_EQ(ImplodeBuffer(plain.data(), plain.size(), packed, mode, dict), kDclOk);
        // The smallest stream is the two header bytes plus the 16-bit end code. The check also
        // guards the two header reads that follow.
        ASSERT_GE(packed.size(), 4u);
        EXPECT_EQ(packed[0], mode == LiteralMode::Ascii ? 1 : 0);
        // The second header byte is the dictionary size as a shift of 64: 4 gives 1024, 5 gives
        // 2048 and 6 gives 4096.
        EXPECT_EQ(64u << packed[1], dict);
        EXPECT_LE(packed.size(), DclImplodeBound(plain.size()));
        BoundedResult r = ExplodeBounded(packed, plain.size());
        ASSERT_EQ(r.rc, kDclOk);
        ASSERT_TRUE(r.out == plain);
      }
    }
  }
}

TEST(ImplodeTest, StreamsThroughCallbacksInAnyPieces) {
  const Bytes plain = Fixture("long-stream-ascii-4096.txt");  // longer than the encoder's window
  for (size_t piece : {size_t{1}, size_t{777}, size_t{1} << 20}) {
    SCOPED_TRACE(piece);
    Pipe p;
    p.in = &plain;
    p.piece = piece;
    ASSERT_EQ(Implode(ReadPiece, WriteWhileRoom, &p, LiteralMode::Ascii, 2048), kDclOk);
    Bytes out;
    ASSERT_EQ(ExplodeThrough(p.out, piece, out), kDclOk);
    ASSERT_TRUE(out == plain);
  }
}

TEST(ImplodeTest, IsNoLargerThanTheReferenceEncoder) {
  // Every vector was written by another implementation with the same mode and dictionary.
  for (const char* name : kVectors) {
    SCOPED_TRACE(name);
    const Bytes ref = Fixture(std::string(name) + ".pk");
    const Bytes plain = Fixture(std::string(name) + ".txt");
    Bytes ours;
    // Mode and dictionary are taken from the reference stream's own header, so both encoders work
    // under the same limits and the sizes can be compared.
    ASSERT_EQ(ImplodeBuffer(plain.data(), plain.size(), ours,
                            ref[0] ? LiteralMode::Ascii : LiteralMode::Binary, 64u << ref[1]),
              kDclOk);
    EXPECT_LE(ours.size(), ref.size());
  }
}

TEST(ImplodeTest, RejectsBadArgumentsAndWritesNothing) {
  const Bytes plain = FromText("some text");
  struct Case {
    LiteralMode mode;
    unsigned dict;
    int rc;
  };
  const Case cases[] = {
      {LiteralMode::Ascii, 0, kDclBadDictSize},
      {LiteralMode::Ascii, 1000, kDclBadDictSize},
      {LiteralMode::Binary, 8192, kDclBadDictSize},
      {static_cast<LiteralMode>(2), 4096, kDclBadLiteralMode},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dict);
    // Filled beforehand to show that a rejected call empties the output and does not leave old
    // bytes behind.
    Bytes out{1, 2, 3};
    EXPECT_EQ(ImplodeBuffer(plain.data(), plain.size(), out, c.mode, c.dict), c.rc);
    EXPECT_TRUE(out.empty());
    Pipe p;
    p.in = &plain;
    EXPECT_EQ(Implode(ReadPiece, WriteWhileRoom, &p, c.mode, c.dict), c.rc);
    // The arguments have to be checked before the header goes out, or the sink would already hold
    // the start of a stream.
    EXPECT_EQ(p.writes, 0u);
  }
}

TEST(ImplodeTest, WriteCallbackTakingLessStopsTheStream) {
  const Bytes plain = Fixture("long-stream-ascii-4096.txt");
  // Here the room limits the packed bytes, so the packed form must be longer than 50,000 bytes for
  // the last case to stop. With room 0 the first write already fails.
  for (size_t room : {size_t{0}, size_t{100}, size_t{50000}}) {
    SCOPED_TRACE(room);
    Pipe p;
    p.in = &plain;
    p.room = room;
    EXPECT_EQ(Implode(ReadPiece, WriteWhileRoom, &p), kDclOutputStopped);
    EXPECT_EQ(p.out.size(), room);
  }
}

}  // namespace
}  // namespace korva
