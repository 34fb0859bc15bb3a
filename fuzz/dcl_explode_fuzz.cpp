// Fuzz target: explode on any input. The buffer form runs with plenty of room and with little;
// the callback form, fed in small pieces, must agree with the buffer form byte for byte. Memory
// errors are caught by the sanitizers; disagreements abort.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "dcl/Dcl.h"

namespace {

using korva::kDclOk;
using korva::kDclOutputStopped;

constexpr size_t kRoom = size_t{1} << 20;  // output taken at most, in every form

struct Pipe {
  Pipe(const uint8_t* data, size_t n, size_t readPiece) : in(data), size(n), piece(readPiece) {}
  const uint8_t* in;         // the input
  size_t size;               // its length
  size_t pos = 0;            // bytes of it handed over
  size_t piece;              // bytes handed over per read
  std::vector<uint8_t> out;  // what was written, at most kRoom bytes
};

size_t Read(uint8_t* buf, size_t size, void* context) {
  Pipe& p = *static_cast<Pipe*>(context);
  size_t n = std::min({size, p.piece, p.size - p.pos});
  std::copy_n(p.in + p.pos, n, buf);
  p.pos += n;
  return n;
}

size_t Write(const uint8_t* data, size_t size, void* context) {
  Pipe& p = *static_cast<Pipe*>(context);
  size_t n = std::min(size, kRoom - p.out.size());
  p.out.insert(p.out.end(), data, data + n);
  return n;
}

void Check(bool ok) {
  if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The input in a buffer of its exact size, so that a read past its end is seen.
  std::vector<uint8_t> in(data, data + size);

  static std::vector<uint8_t> full(kRoom);  // made once: clearing a megabyte per run is slow
  size_t fullLen = 0;
  const int rc = korva::ExplodeBuffer(in.data(), in.size(), full.data(), full.size(), &fullLen);
  Check(fullLen <= kRoom);

  // Little room: the same bytes, cut off.
  const size_t cap = size % 977;
  std::vector<uint8_t> small(cap);
  size_t smallLen = 0;
  const int rcSmall = korva::ExplodeBuffer(in.data(), in.size(), small.data(), cap, &smallLen);
  Check(smallLen <= cap && std::equal(small.begin(), small.begin() + smallLen, full.begin()));
  if (rc == kDclOk && fullLen > cap) Check(rcSmall == kDclOutputStopped && smallLen == cap);
  if (rc == kDclOk && fullLen <= cap) Check(rcSmall == kDclOk && smallLen == fullLen);

  Pipe pipe(in.data(), in.size(), 1 + size % 13);
  const int rcStream = korva::Explode(Read, Write, &pipe);
  if (rc == kDclOutputStopped) {
    // More than kRoom bytes: the forms may stop at different points past it.
    Check(std::equal(pipe.out.begin(), pipe.out.end(), full.begin()));
  } else {
    Check(rcStream == rc);
    Check(pipe.out.size() == fullLen && std::equal(pipe.out.begin(), pipe.out.end(), full.begin()));
  }
  return 0;
}
