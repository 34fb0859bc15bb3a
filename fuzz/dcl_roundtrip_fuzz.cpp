// Fuzz target: implode then explode must give the input back, in every literal mode and
// dictionary size, through the buffer form and through callbacks. The first byte chooses the
// mode (bit 0) and the dictionary size (the rest, modulo 3); the other bytes are the input.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "dcl/Dcl.h"

namespace {

using korva::kDclOk;

struct Pipe {
  Pipe(const uint8_t* data, size_t n, size_t readPiece) : in(data), size(n), piece(readPiece) {}
  const uint8_t* in;         // the input
  size_t size;               // its length
  size_t pos = 0;            // bytes of it handed over
  size_t piece;              // bytes handed over per read
  std::vector<uint8_t> out;  // what was written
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
  p.out.insert(p.out.end(), data, data + size);
  return size;
}

void Check(bool ok) {
  if (!ok) std::abort();
}

// Explodes packed into a buffer of exactly plain's size and compares.
void CheckExplodesTo(const std::vector<uint8_t>& packed, const uint8_t* plain, size_t size) {
  std::vector<uint8_t> out(size);
  size_t len = 0;
  Check(korva::ExplodeBuffer(packed.data(), packed.size(), out.data(), size, &len) == kDclOk);
  Check(len == size && std::equal(out.begin(), out.end(), plain));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const korva::LiteralMode mode = data[0] & 1 ? korva::LiteralMode::Ascii : korva::LiteralMode::Binary;
  const unsigned dict = korva::kDclDictSizes[(data[0] >> 1) % 3];
  const uint8_t* plain = data + 1;
  const size_t n = size - 1;

  std::vector<uint8_t> packed;
  Check(korva::ImplodeBuffer(plain, n, packed, mode, dict) == kDclOk);
  Check(packed.size() <= korva::DclImplodeBound(n));
  CheckExplodesTo(packed, plain, n);

  Pipe pipe(plain, n, 1 + n % 61);
  Check(korva::Implode(Read, Write, &pipe, mode, dict) == kDclOk);
  CheckExplodesTo(pipe.out, plain, n);
  return 0;
}
