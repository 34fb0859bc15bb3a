// The store-wide text search on the benchmark store of the real shape (bench/support):
//
//   query/zip        a phrase through the word index, the index current (its files unchanged):
//                    the candidates from the index, their volumes' header lists and the texts
//                    of the candidate sheets read and confirmed. Target: 50 ms median. The
//                    phrase is a company name that only its own sheets hold; query-common/zip
//                    is the phrase of stream/KIND, held by one sheet in seven.
//   stream/KIND      the common phrase without an index: every volume's header list, every sheet
//                    read, each chunk exploded once; against stream-floor/KIND, the store's files
//                    read whole and every chunk exploded once in file order. Target: 1.3 times.
//                    stream-few/zip is the same with the company name of query/zip. The search
//                    has up to four worker threads explode the chunks ahead of it (KORVA_THREADS=1:
//                    none); the floor explodes on one.
//   build/zip        the index file made from nothing, beside peer/zip: the same sheet texts,
//                    written out as a CSV file beforehand, loaded into a plain FTS5 table by the
//                    sqlite3 command-line program. Both file sizes are printed.
//   update/zip       the index brought up to date after a filing of 1% of the store's sheets was
//                    imported into a copy of it. Target: 5% of build/zip.
//
// KORVA_BENCH_SIZES, KORVA_BENCH_REPS, KORVA_BENCH_KEEP and KORVA_BENCH_DIR as for every
// benchmark on the shared store.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <iostream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "copy/Idverify.h"
#include "desk/SheetItems.h"
#include "import/Addsheet.h"
#include "search/SearchIndex.h"
#include "search/StoreSearch.h"
#include "store/Cluster.h"
#include "store/Compression.h"
#include "store/SheetSelection.h"
#include "support/BenchStore.h"

namespace korva::bench {
namespace {

constexpr const char* kPhrase = "interruptible storage";

std::map<std::string, std::map<int, std::vector<double>>> g_seconds;  // name -> size -> runs
std::map<int, double> g_indexMB, g_peerMB;
std::map<int, size_t> g_hits, g_fewHits;

double Now() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

std::unique_ptr<TFileCluster> OpenStore(BenchPlatform& p, const std::string& dir, bool compressed) {
  auto store = std::make_unique<TFileCluster>(p.ctx, compressed);
  if (!store->Open(dir + "/" + PrimeName(compressed), false)) throw std::runtime_error("the store does not open");
  return store;
}

// Reads a whole file; answers its size.
uint64_t ReadThrough(const std::string& path) {
  static std::vector<uint8_t> buffer(1 << 20);
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) throw std::runtime_error("cannot read " + path);
  uint64_t n = 0;
  for (size_t got; (got = std::fread(buffer.data(), 1, buffer.size(), f)) > 0;) n += got;
  std::fclose(f);
  benchmark::DoNotOptimize(buffer.data());
  return n;
}

// The store's files read whole, every chunk exploded once in file order.
uint64_t StreamFloor(const std::string& dir, bool compressed) {
  uint64_t n = ReadThrough(dir + "/" + PrimeName(compressed)) + ReadThrough(dir + "/" + HdrName(compressed));
  if (!compressed) return n + ReadThrough(dir + "/" + DbfName(compressed));
  std::vector<uint8_t> in(kMaxChunkLength), blocks(kChunkBytes);
  std::FILE* f = std::fopen((dir + "/" + DbfName(true)).c_str(), "rb");
  uint8_t word[2];
  while (std::fread(word, 1, 2, f) == 2) {
    const size_t length = ChunkLength(word);
    if (length < kChunkLengthBytes || std::fread(in.data(), 1, length - 2, f) != length - 2) break;
    size_t got = 0;
    ExplodeChunk(in.data(), length - 2, blocks.data(), blocks.size(), &got);
    benchmark::DoNotOptimize(blocks.data());
    n += got;
  }
  std::fclose(f);
  return n;
}

// Imports the filing at filingPath into the existing store in dir.
void ImportInto(const std::string& dir, const std::string& filingPath) {
  ImportFiling(filingPath, dir, true, ExistingStore::Add);
}

void Record(benchmark::State& state, const std::string& name, int size, double seconds) {
  state.SetIterationTime(seconds);
  g_seconds[name][size].push_back(seconds);
}

double MB(const std::string& path) {
  double bytes = 0;
  for (const char* suffix : {"", "-wal"}) {
    std::error_code ec;
    const auto n = std::filesystem::file_size(path + suffix, ec);
    if (!ec) bytes += double(n);
  }
  return bytes / 1e6;
}

void Register(const std::string& name, std::function<void(benchmark::State&, int)> body) {
  for (int size : Sizes())
    benchmark::RegisterBenchmark((name + "/" + std::to_string(size)).c_str(),
                                 [=](benchmark::State& s) {
                                   for (auto _ : s) body(s, size);
                                 })
        ->UseManualTime()
        ->Iterations(1)
        ->Repetitions(Reps())
        ->ReportAggregatesOnly(true)
        ->Unit(benchmark::kMillisecond);
}

void RegisterAll() {
  Register("build/zip", [](benchmark::State& s, int size) {
    const std::string& dir = StoreOf(size, true);
    BenchPlatform p;
    auto store = OpenStore(p, dir, true);
    TempDir idx("build-index");
    const std::string path = idx.path + "/store.words";
    const double t0 = Now();
    TSearchIndex index(path);
    if (!index.Update(*store)) throw std::runtime_error(index.Why());
    Record(s, "build/zip", size, Now() - t0);
    g_indexMB[size] = MB(path);
  });
  Register("peer/zip", [](benchmark::State& s, int size) {
    const Workload& w = For(size);
    TempDir peer("peer");
    std::string csv;
    for (const auto& text : w.filing.texts) {
      csv += '"';
      for (const auto& line : text) {
        for (char c : line) csv += c == '"' ? std::string("\"\"") : std::string(1, c);
        csv += '\n';
      }
      csv += "\"\n";
    }
    WriteWhole(peer.path + "/texts.csv", csv);
    const std::string db = peer.path + "/peer.db";
    const std::string cmd = "sqlite3 '" + db + "' 'CREATE VIRTUAL TABLE t USING fts5(text);' '.mode csv' '.import \"" +
                            peer.path + "/texts.csv\" t' >/dev/null";
    const double t0 = Now();
    if (std::system(cmd.c_str()) != 0) throw std::runtime_error("sqlite3 failed");
    Record(s, "peer/zip", size, Now() - t0);
    g_peerMB[size] = MB(db);
  });
  // The index made once per size, outside the timed runs.
  static std::map<int, std::unique_ptr<TempDir>> kept;
  auto indexOf = [](int size) {
    if (!kept[size]) {
      kept[size] = std::make_unique<TempDir>("query-index-" + std::to_string(size));
      BenchPlatform p;
      auto store = OpenStore(p, StoreOf(size, true), true);
      TSearchIndex index(kept[size]->path + "/store.words");
      index.Update(*store);
    }
    return kept[size]->path + "/store.words";
  };
  for (bool common : {false, true}) {
    const std::string name = common ? "query-common/zip" : "query/zip";
    Register(name, [=](benchmark::State& s, int size) {
      const std::string path = indexOf(size);
      BenchPlatform p;
      auto store = OpenStore(p, StoreOf(size, true), true);
      // A phrase few sheets hold: the name of the company of the middle volume, which its rate
      // sheets carry; and the phrase of the streaming search, which one sheet in seven holds.
      const std::string phrase =
          common ? std::string(kPhrase)
                 : store->VolumeList().Object(store->VolumeList().Count() / 2)->Entry.CompanyName();
      const double t0 = Now();
      TSearchIndex index(path);
      TStoreSearch search(*store, p.ctx.criteria);
      const auto hits = search.Indexed(phrase, index);
      Record(s, name, size, Now() - t0);
      if (!search.UsedIndex() || index.VolumesIndexed() != 0) throw std::runtime_error("the index was not current");
      (common ? g_hits : g_fewHits)[size] = hits.size();
    });
  }
  for (bool zip : {true, false}) {
    const std::string kind = zip ? "zip" : "plain";
    Register("stream-floor/" + kind, [=](benchmark::State& s, int size) {
      const std::string& dir = StoreOf(size, zip);
      const uint64_t explodes = DecompressionCount();
      const double t0 = Now();
      benchmark::DoNotOptimize(StreamFloor(dir, zip));
      Record(s, "stream-floor/" + kind, size, Now() - t0);
      s.counters["explodes"] = double(DecompressionCount() - explodes);
    });
    for (bool common : {true, false}) {
      if (!zip && !common) continue;
      const std::string name = (common ? "stream/" : "stream-few/") + kind;
      Register(name, [=](benchmark::State& s, int size) {
        const std::string& dir = StoreOf(size, zip);
        BenchPlatform p;
        auto store = OpenStore(p, dir, zip);
        const std::string phrase =
            common ? std::string(kPhrase)
                   : store->VolumeList().Object(store->VolumeList().Count() / 2)->Entry.CompanyName();
        const uint64_t explodes = DecompressionCount();
        const double t0 = Now();
        TStoreSearch search(*store, p.ctx.criteria);
        const auto hits = search.Stream(phrase);
        Record(s, name, size, Now() - t0);
        s.counters["explodes"] = double(DecompressionCount() - explodes);
        auto& indexed = common ? g_hits : g_fewHits;
        if (zip && indexed.count(size) && hits.size() != indexed[size]) throw std::runtime_error("the searches disagree");
      });
    }
  }
  Register("update/zip", [](benchmark::State& s, int size) {
    const std::string& dir = StoreOf(size, true);
    TempDir copy("update-store");
    for (const auto& e : std::filesystem::directory_iterator(dir))
      std::filesystem::copy_file(e.path(), copy.path + "/" + e.path().filename().string());
    const std::string path = copy.path + "/store.words";
    {
      BenchPlatform p;
      auto store = OpenStore(p, copy.path, true);
      TSearchIndex index(path);
      index.Update(*store);
    }
    const Filing small = GenerateFiling(std::max(1, size / 100), 11);
    WriteWhole(copy.path + "/small.csc", small.bytes);
    ImportInto(copy.path, copy.path + "/small.csc");
    BenchPlatform p;
    auto store = OpenStore(p, copy.path, true);
    const double t0 = Now();
    TSearchIndex index(path);
    if (!index.Update(*store)) throw std::runtime_error(index.Why());
    Record(s, "update/zip", size, Now() - t0);
    s.counters["volumes"] = double(index.VolumesIndexed());
  });
}

void PrintSummary() {
  std::cout << "\nstore-wide search, medians (load " << LoadAverage() << ")\n";
  std::cout << Col("size", 8) << Right("query ms", 10) << Right("hits", 6) << Right("common ms", 11)
            << Right("stream/floor zip", 18) << Right("plain", 8) << Right("few zip", 9)
            << Right("build s", 9) << Right("index MB", 10) << Right("peer s", 8) << Right("peer MB", 9)
            << Right("update/build", 14) << Right("hits", 7) << "\n";
  for (int size : Sizes()) {
    auto m = [&](const char* name) { return Median(g_seconds[name][size]); };
    std::cout << Col(std::to_string(size), 8) << Right(Format("%.1f", m("query/zip") * 1e3), 10)
              << Right(std::to_string(g_fewHits[size]), 6) << Right(Format("%.1f", m("query-common/zip") * 1e3), 11)
              << Right(Format("%.2fx", m("stream/zip") / m("stream-floor/zip")), 18)
              << Right(Format("%.2fx", m("stream/plain") / m("stream-floor/plain")), 8)
              << Right(Format("%.2fx", m("stream-few/zip") / m("stream-floor/zip")), 9)
              << Right(Format("%.2f", m("build/zip")), 9) << Right(Format("%.1f", g_indexMB[size]), 10)
              << Right(Format("%.2f", m("peer/zip")), 8) << Right(Format("%.1f", g_peerMB[size]), 9)
              << Right(Format("%.1f%%", 100 * m("update/zip") / m("build/zip")), 14)
              << Right(std::to_string(g_hits[size]), 7) << "\n";
  }
  std::cout << "peak RSS " << Format("%.0f", PeakRssMB()) << " MB\n";
}

}  // namespace
}  // namespace korva::bench

int main(int argc, char** argv) {
  korva::bench::RegisterAll();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  korva::bench::PrintSummary();
  korva::bench::FinishScratch();
  benchmark::Shutdown();
  return 0;
}
