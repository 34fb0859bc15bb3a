// Throughput and compressed size of the compression kit on the chunks a compressed store holds
// (25,600 bytes: 100 blocks of tariff sheet text), compared with another implementation of the
// format, the system's libstorm, when it is installed (KORVA_HAVE_STORM).
//
//   dcl_bench [--benchmark_filter=...] [--benchmark_repetitions=5]
//
// Each data set is benchmarked for explode (both decoders on the same stream, the other
// library's) and implode; the counters give bytes per second of uncompressed data and the
// compressed size of a chunk. At the end a table gives our throughput over the other library's
// and our compressed size over its size.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "dcl/Dcl.h"

#ifdef KORVA_HAVE_STORM
extern "C" {
unsigned int implode(unsigned int (*read_buf)(char* buf, unsigned int* size, void* param),
                     void (*write_buf)(char* buf, unsigned int* size, void* param), char* work_buf,
                     void* param, unsigned int* type, unsigned int* dsize);
unsigned int explode(unsigned int (*read_buf)(char* buf, unsigned int* size, void* param),
                     void (*write_buf)(char* buf, unsigned int* size, void* param), char* work_buf,
                     void* param);
}
#endif

namespace {

using Bytes = std::vector<uint8_t>;

constexpr size_t kBlock = 256;
constexpr size_t kChunkBlocks = 100;
constexpr size_t kChunk = kBlock * kChunkBlocks;

// ---- Tariff-like chunks in the store's block layout ---------------------------------------------

// Lays sheets into a chunk of 100 blocks: each line a length byte and its characters, running
// across block boundaries but never putting a length byte at byte 255 of a block; each sheet
// starting on a new block and ending with the line CR FF, a filler line and the end marker.
class ChunkBuilder {
 public:
  ChunkBuilder() : chunk_(kChunk, 0) {}

  // Room for a line of n characters plus the end of the sheet.
  bool Fits(size_t n) const { return pos_ + 1 + n + 1 + kBlock <= kChunk; }
  bool Full() const { return pos_ >= kChunk; }

  void Line(const std::string& text) {
    Put(static_cast<uint8_t>(text.size()));
    size_t lengthAt = pos_ - 1;
    for (char c : text) Put(static_cast<uint8_t>(c));
    if (pos_ % kBlock == kBlock - 1) {  // the next length byte would sit at byte 255
      ++chunk_[lengthAt];
      Put(' ');
    }
  }

  void EndSheet() {
    size_t p = pos_ % kBlock;
    size_t block = pos_ - p;
    if (p <= 250) {
      Put(2), Put(0x0D), Put(0x0C);
      Put(static_cast<uint8_t>(250 - p));
      while (pos_ % kBlock < 254) Put(' ');
    } else if (p <= 252) {
      Put(2), Put(0x0D), Put(0x0C);
    } else if (p == 253) {
      Put(1), Put(0x0C);
    }
    chunk_[block + kBlock - 1] = 0x0C;
    pos_ = block + kBlock;
  }

  Bytes Take() { return std::move(chunk_); }

 private:
  void Put(uint8_t b) { chunk_[pos_++] = b; }
  Bytes chunk_;
  size_t pos_ = 0;  // next free byte
};

const char* const kWords[] = {
    "gas",       "transportation", "service", "rate",    "schedule",  "firm",     "interruptible",
    "shipper",   "pipeline",       "delivery", "receipt", "point",    "quantity", "dekatherm",
    "maximum",   "minimum",        "daily",   "monthly", "reservation", "charge", "commodity",
    "storage",   "tariff",         "volume",  "pursuant", "section",  "general",  "terms",
    "conditions", "the",           "of",      "and",     "to",        "for",      "in",
    "applicable", "effective",     "agreement", "capacity", "fuel",   "retention", "percent",
};

std::string Words(std::mt19937& rng, size_t width) {
  std::string s;
  while (s.size() < width) {
    const char* w = kWords[rng() % std::size(kWords)];
    if (s.size() + std::strlen(w) + 1 > width) break;
    if (!s.empty()) s += ' ';
    s += w;
  }
  return s;
}

std::string Number(std::mt19937& rng) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%u.%04u", unsigned(rng() % 100), unsigned(rng() % 10000));
  return buf;
}

// One line of fixed-pitch sheet text, 60 to 80 characters: prose, or a rate table row with
// columns padded by blanks.
std::string SheetLine(std::mt19937& rng) {
  const size_t width = 60 + rng() % 21;
  std::string line;
  switch (rng() % 6) {
    case 0:
      return std::string();  // an empty line
    case 1:
    case 2: {
      line = std::string(5, ' ') + Words(rng, 20);
      while (line.size() < 30) line += ' ';
      line += Number(rng);
      while (line.size() < 45) line += ' ';
      line += Number(rng);
      while (line.size() < 60) line += ' ';
      line += Number(rng);
      break;
    }
    default:
      line = std::string(rng() % 2 ? 5 : 0, ' ') + Words(rng, width - 5);
  }
  if (line.size() > width) line.resize(width);
  return line;
}

Bytes TariffChunk(unsigned seed) {
  std::mt19937 rng(seed);
  ChunkBuilder b;
  unsigned sheet = 1 + seed * 40;
  while (!b.Full()) {
    std::string title = (rng() % 3 ? "First Revised Sheet No. " : "Original Sheet No. ") +
                        std::to_string(sheet++);
    if (!b.Fits(title.size())) {
      b.EndSheet();  // the last blocks: sheets that are nothing but their end
      continue;
    }
    b.Line(title);
    b.Line("");
    b.Line(std::string(20, ' ') + "RATE SCHEDULE " + (rng() % 2 ? "FT-1" : "IT-2"));
    for (unsigned n = 20 + rng() % 40; n > 0; --n) {
      std::string line = SheetLine(rng);
      if (!b.Fits(line.size())) break;
      b.Line(line);
    }
    b.EndSheet();
  }
  return b.Take();
}

Bytes ReadFixture(const std::string& name) {
  std::ifstream f(std::string(KORVA_DCL_FIXTURES) + "/" + name, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(f), {});
}

// ---- The other library ----------------------------------------------------------------------------

#ifdef KORVA_HAVE_STORM
// Work buffer sizes: implode needs 36312 bytes; explode writes 12644 bytes of its buffer (more
// than the 12596 it is said to need).
constexpr size_t kPeerImplodeWork = 36312;
constexpr size_t kPeerExplodeWork = 12644;

struct PeerIo {
  const uint8_t* in;
  size_t inLen;
  size_t inPos;
  uint8_t* out;
  size_t outCap;
  size_t outLen;
};

unsigned PeerRead(char* buf, unsigned* size, void* param) {
  PeerIo& io = *static_cast<PeerIo*>(param);
  size_t n = std::min<size_t>(*size, io.inLen - io.inPos);
  std::memcpy(buf, io.in + io.inPos, n);
  io.inPos += n;
  return static_cast<unsigned>(n);
}

void PeerWrite(char* buf, unsigned* size, void* param) {
  PeerIo& io = *static_cast<PeerIo*>(param);
  size_t n = std::min<size_t>(*size, io.outCap - io.outLen);
  std::memcpy(io.out + io.outLen, buf, n);
  io.outLen += n;
}

Bytes PeerImplode(const Bytes& plain) {
  static Bytes work(kPeerImplodeWork);
  Bytes out(2 * plain.size() + 64);
  PeerIo io{plain.data(), plain.size(), 0, out.data(), out.size(), 0};
  unsigned type = 1, dict = 4096;
  implode(PeerRead, PeerWrite, reinterpret_cast<char*>(work.data()), &io, &type, &dict);
  out.resize(io.outLen);
  return out;
}

size_t PeerExplode(const Bytes& packed, Bytes& out) {
  static Bytes work(kPeerExplodeWork);
  PeerIo io{packed.data(), packed.size(), 0, out.data(), out.size(), 0};
  explode(PeerRead, PeerWrite, reinterpret_cast<char*>(work.data()), &io);
  return io.outLen;
}
#endif

// ---- Benchmarks -------------------------------------------------------------------------------------

struct DataSet {
  std::string name;
  std::vector<Bytes> chunks;  // uncompressed, kChunk bytes each
};

std::vector<DataSet> DataSets() {
  DataSet tariff{"tariff", {}};
  for (unsigned seed = 1; seed <= 8; ++seed) tariff.chunks.push_back(TariffChunk(seed));
  return {tariff,
          {"fixture-sheets", {ReadFixture("sheets-ascii-4096.txt")}},
          {"fixture-crlf", {ReadFixture("crlf-text-ascii-4096.txt")}}};
}

Bytes OurImplode(const Bytes& plain) {
  Bytes out;
  korva::ImplodeBuffer(plain.data(), plain.size(), out, korva::LiteralMode::Ascii, 4096);
  return out;
}

size_t TotalBytes(const std::vector<Bytes>& v) {
  size_t n = 0;
  for (const auto& b : v) n += b.size();
  return n;
}

void RegisterAll(const std::vector<DataSet>& sets) {
  for (const DataSet& set : sets) {
    // The stream both decoders read: the other library's when it is there (the chunks of stores
    // written elsewhere), else ours.
    std::vector<Bytes> streams;
    for (const Bytes& c : set.chunks) {
#ifdef KORVA_HAVE_STORM
      streams.push_back(PeerImplode(c));
#else
      streams.push_back(OurImplode(c));
#endif
    }
    const size_t plainBytes = TotalBytes(set.chunks);

    benchmark::RegisterBenchmark(("explode/ours/" + set.name).c_str(),
                                 [streams, plainBytes](benchmark::State& st) {
      Bytes out(kChunk);
      for (auto _ : st) {
        for (const Bytes& s : streams) {
          size_t len = 0;
          korva::ExplodeBuffer(s.data(), s.size(), out.data(), out.size(), &len);
          benchmark::DoNotOptimize(len);
        }
      }
      st.SetBytesProcessed(int64_t(st.iterations()) * int64_t(plainBytes));
    });
    benchmark::RegisterBenchmark(("implode/ours/" + set.name).c_str(),
                                 [chunks = set.chunks, plainBytes](benchmark::State& st) {
      size_t packed = 0;
      for (auto _ : st) {
        packed = 0;
        for (const Bytes& c : chunks) packed += OurImplode(c).size();
      }
      st.SetBytesProcessed(int64_t(st.iterations()) * int64_t(plainBytes));
      st.counters["compressed"] = double(packed) / double(chunks.size());
    });
#ifdef KORVA_HAVE_STORM
    benchmark::RegisterBenchmark(("explode/peer/" + set.name).c_str(),
                                 [streams, plainBytes](benchmark::State& st) {
      Bytes out(kChunk);
      for (auto _ : st)
        for (const Bytes& s : streams) benchmark::DoNotOptimize(PeerExplode(s, out));
      st.SetBytesProcessed(int64_t(st.iterations()) * int64_t(plainBytes));
    });
    benchmark::RegisterBenchmark(("implode/peer/" + set.name).c_str(),
                                 [chunks = set.chunks, plainBytes](benchmark::State& st) {
      size_t packed = 0;
      for (auto _ : st) {
        packed = 0;
        for (const Bytes& c : chunks) packed += PeerImplode(c).size();
      }
      st.SetBytesProcessed(int64_t(st.iterations()) * int64_t(plainBytes));
      st.counters["compressed"] = double(packed) / double(chunks.size());
    });
#endif
  }
}

// Keeps every run's throughput and compressed size for the table at the end: the median when
// the runs are repeated (--benchmark_repetitions), else the one run.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  struct Figures {
    double bytesPerSecond = 0;
    double compressed = 0;
  };
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& r : runs) {
      const bool median = r.run_type == Run::RT_Aggregate && r.aggregate_name == "median";
      if (r.run_type == Run::RT_Aggregate && !median) continue;
      const std::string name = r.run_name.str();
      if (!median && medians_.count(name)) continue;
      if (median) medians_[name] = true;
      Figures& f = figures_[name];
      if (auto it = r.counters.find("bytes_per_second"); it != r.counters.end())
        f.bytesPerSecond = it->second;
      if (auto it = r.counters.find("compressed"); it != r.counters.end()) f.compressed = it->second;
    }
    ConsoleReporter::ReportRuns(runs);
  }
  const std::map<std::string, Figures>& Results() const { return figures_; }

 private:
  std::map<std::string, Figures> figures_;  // by benchmark name
  std::map<std::string, bool> medians_;     // names whose median has been seen
};

void PrintRatios(const std::map<std::string, RatioReporter::Figures>& r,
                 const std::vector<DataSet>& sets) {
  std::printf("\n%-16s %10s %10s %8s | %10s %10s %8s | %9s %9s %8s\n", "data (MB/s)", "explode",
              "peer", "ratio", "implode", "peer", "ratio", "size", "peer", "ratio");
  for (const DataSet& set : sets) {
    auto get = [&](const std::string& name) {
      auto it = r.find(name);
      return it == r.end() ? RatioReporter::Figures{} : it->second;
    };
    auto eo = get("explode/ours/" + set.name), ep = get("explode/peer/" + set.name);
    auto io = get("implode/ours/" + set.name), ip = get("implode/peer/" + set.name);
    auto ratio = [](double a, double b) { return b > 0 ? a / b : 0.0; };
    std::printf("%-16s %10.1f %10.1f %8.2f | %10.1f %10.1f %8.2f | %9.0f %9.0f %8.4f\n",
                set.name.c_str(), eo.bytesPerSecond / 1e6, ep.bytesPerSecond / 1e6,
                ratio(eo.bytesPerSecond, ep.bytesPerSecond), io.bytesPerSecond / 1e6,
                ip.bytesPerSecond / 1e6, ratio(io.bytesPerSecond, ip.bytesPerSecond),
                io.compressed, ip.compressed, ratio(io.compressed, ip.compressed));
  }
#ifndef KORVA_HAVE_STORM
  std::printf("(the other library was not found at build time: no peer figures)\n");
#endif
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  const std::vector<DataSet> sets = DataSets();
  for (const DataSet& set : sets)
    for (const Bytes& c : set.chunks)
      if (c.size() != kChunk) {
        std::fprintf(stderr, "dcl_bench: data set %s: a chunk of %zu bytes, not %zu\n",
                     set.name.c_str(), c.size(), kChunk);
        return 1;
      }
  RegisterAll(sets);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  PrintRatios(reporter.Results(), sets);
  benchmark::Shutdown();
  return 0;
}
