// Streams cross between our kit and another implementation of the format, the system's shared
// library of it (libstorm), when that is installed: what we implode it explodes, and what it
// implodes we explode. Loaded at run time, so the tests build and skip without it.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "dcl/Dcl.h"
#include "support/TestSupport.h"

namespace korva {
namespace {

using Bytes = std::vector<uint8_t>;

// The other library's interface: callbacks without a size_t, sizes passed by pointer.
using PeerRead = unsigned (*)(char* buf, unsigned* size, void* param);
using PeerWrite = void (*)(char* buf, unsigned* size, void* param);
using PeerImplode = unsigned (*)(PeerRead, PeerWrite, char* work, void* param, unsigned* type,
                                 unsigned* dictSize);
using PeerExplode = unsigned (*)(PeerRead, PeerWrite, char* work, void* param);

// Work buffer sizes. The library is said to need 36312 bytes for implode and 12596 for explode,
// but its explode writes 12644 bytes of its buffer; these are the sizes seen to be enough.
constexpr size_t kImplodeWork = 36312;
constexpr size_t kExplodeWork = 12644;
constexpr size_t kWorkGuard = 4096;     // bytes after a work buffer that must stay untouched

struct Peer {
  PeerImplode implode = nullptr;
  PeerExplode explode = nullptr;
  Peer() {
    void* lib = ::dlopen("libstorm.so.9", RTLD_NOW | RTLD_LOCAL);
    if (!lib) return;
    implode = reinterpret_cast<PeerImplode>(::dlsym(lib, "implode"));
    explode = reinterpret_cast<PeerExplode>(::dlsym(lib, "explode"));
  }
  bool Usable() const { return implode && explode; }
};

const Peer& ThePeer() {
  static const Peer peer;
  return peer;
}

struct PeerIo {
  explicit PeerIo(const Bytes& input) : in(&input) {}
  const Bytes* in;  // what the library reads
  size_t pos = 0;   // bytes of it read so far
  Bytes out;        // what the library wrote
};

unsigned PeerReadFn(char* buf, unsigned* size, void* param) {
  PeerIo& io = *static_cast<PeerIo*>(param);
  size_t n = std::min<size_t>(*size, io.in->size() - io.pos);
  std::memcpy(buf, io.in->data() + io.pos, n);
  io.pos += n;
  return static_cast<unsigned>(n);
}

void PeerWriteFn(char* buf, unsigned* size, void* param) {
  PeerIo& io = *static_cast<PeerIo*>(param);
  io.out.insert(io.out.end(), buf, buf + *size);
}

// A work buffer followed by a guard zone, to show the library keeps inside the size it documents.
struct Work {
  explicit Work(size_t size) : size(size), mem(size + kWorkGuard, 0x5A) {}
  char* Data() { return reinterpret_cast<char*>(mem.data()); }
  bool GuardIntact() const {
    return std::all_of(mem.begin() + size, mem.end(), [](uint8_t b) { return b == 0x5A; });
  }
  size_t size;
  Bytes mem;
};

Bytes Fixture(const std::string& name) {
  std::string s = test::ReadFileBytes(test::TestFixture("dcl/" + name));
  return Bytes(s.begin(), s.end());
}

std::vector<std::pair<std::string, Bytes>> Inputs() {
  std::mt19937 rng(3);
  Bytes random(4096);
  for (auto& b : random) b = uint8_t(rng());
  return {{"sheet chunk", Fixture("sheets-ascii-4096.txt")},
          {"tariff text", Fixture("crlf-text-ascii-4096.txt")},
          {"every byte value", Fixture("allbytes-ascii-4096.txt")},
          {"long stream", Fixture("long-stream-ascii-4096.txt")},
          {"blanks", Bytes(25600, ' ')},
          {"random", random},
          {"one byte", Bytes{'Q'}}};
}

TEST(PeerInteropTest, StreamsCrossBothWays) {
  const Peer& peer = ThePeer();
  if (!peer.Usable()) GTEST_SKIP() << "libstorm.so.9 is not installed";
  for (const auto& [name, plain] : Inputs()) {
    for (LiteralMode mode : {LiteralMode::Binary, LiteralMode::Ascii}) {
      for (unsigned dict : kDclDictSizes) {
        SCOPED_TRACE(name + (mode == LiteralMode::Ascii ? " ascii " : " binary ") +
                     std::to_string(dict));
        // Ours into theirs.
        Bytes packed;
        ASSERT_EQ(ImplodeBuffer(plain.data(), plain.size(), packed, mode, dict), kDclOk);
        PeerIo io(packed);
        Work explodeWork(kExplodeWork);
        EXPECT_EQ(peer.explode(PeerReadFn, PeerWriteFn, explodeWork.Data(), &io), 0u);
        EXPECT_TRUE(io.out == plain);
        EXPECT_TRUE(explodeWork.GuardIntact());

        // Theirs into ours.
        PeerIo back(plain);
        unsigned type = mode == LiteralMode::Ascii ? 1 : 0, size = dict;
        Work implodeWork(kImplodeWork);
        ASSERT_EQ(peer.implode(PeerReadFn, PeerWriteFn, implodeWork.Data(), &back, &type, &size),
                  0u);
        EXPECT_TRUE(implodeWork.GuardIntact());
        Bytes out(plain.size());
        size_t len = 0;
        EXPECT_EQ(ExplodeBuffer(back.out.data(), back.out.size(), out.data(), out.size(), &len),
                  kDclOk);
        EXPECT_TRUE(len == plain.size() && out == plain);
      }
    }
  }
}

}  // namespace
}  // namespace korva
