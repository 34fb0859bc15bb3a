// Whole runs on stores of the real shape, each against its floor measured in the same run, at
// three sizes (10,000, 30,000 and 100,000 sheets by default; KORVA_BENCH_SIZES="10000,30000,100000"
// chooses others).
//
// The filing is generated here in the shape samples/genfiling.py gives: companies with one to
// three volumes, a first filing of original and revised sheets (rate tables, general terms,
// landscape pages, alternate sheets, ranges of reserved numbers) and a compliance filing that
// revises about a third of them; one company per 195 sheets, so that 100,000 sheets make a little
// over 1,000 volumes. The stores every other run reads are made by importing that filing, once
// per run and outside the timed regions (the import benchmarks keep their first output for it),
// in a temporary directory removed at the end (KORVA_BENCH_KEEP keeps it; KORVA_BENCH_DIR names a
// directory where they are kept and found again by later runs).
//
//   import/plain, import/zip     the filing imported into a new plain / compressed store
//     floor: the filing read, every sheet's text through the store's text writer of that kind
//     (a writer for each volume's filing, on one thread), the HDR records written in one go
//     import-floor-durable/<kind>: the same, then one fsync of each file it wrote (the import
//     flushes its files before it names them in the PRIME file; the floor above never waits)
//   import-text/zip              the floor's work with the chunks imploded by the worker threads
//     (KORVA_THREADS): the import's own text work, against the single-thread floor
//   copy/zip>plain, copy/plain>zip   every volume copied into a new store of the other kind
//     floor: the source DBF file read, its blocks (exploded when compressed) written out as the
//     target kind keeps them (imploded when compressed), the HDR file read and written
//     copy-floor-durable/<name>: the same, then one fsync of each file it wrote
//   copy-text/plain>zip          the copy's text work alone (every volume's blocks copied into
//     a compressed DBF file volume by volume) with the worker threads, against that floor
//   export-db/zip                 the delimited file of every volume of the compressed store
//     floor: every chunk read and exploded once, the bytes the export wrote written to one file
//   sheets/plain, sheets/zip      every volume's header list loaded with its title lines
//     floor: the three files read whole (and every chunk exploded once, compressed)
//
// Each benchmark runs KORVA_BENCH_REPS times (default 3) and reports the median; the counter
// x_floor is the time over the median floor of the same size. KORVA_THREADS is passed on to the
// engine as it is. A summary table follows the benchmark output: medians, floors, ratios, the
// growth from the smallest to the largest size, and the load average before and after.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdarg>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <memory>
#include <random>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "support/BenchStore.h"

#include "copy/CopyRun.h"
#include "copy/Idverify.h"
#include "copy/Runs.h"
#include "desk/AppContext.h"
#include "desk/SheetItems.h"
#include "desk/SheetListPort.h"
#include "import/Addsheet.h"
#include "platform/BatchPrompter.h"
#include "platform/Clock.h"
#include "platform/DosFs.h"
#include "platform/Intl.h"
#include "platform/Settings.h"
#include "store/ChunkImploder.h"
#include "store/Cluster.h"
#include "store/Compression.h"
#include "store/Fields.h"
#include "store/Headers.h"
#include "store/Records.h"
#include "store/TextWriter.h"

namespace korva {
namespace {

using Clock = std::chrono::steady_clock;
using namespace bench;

// ---- timing -------------------------------------------------------------------------------------

std::map<std::string, std::vector<double>>& Times() {
  static std::map<std::string, std::vector<double>> t;
  return t;
}

std::string Key(const std::string& op, int size) { return op + "/" + std::to_string(size); }

double Median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

double MedianOf(const std::string& key) {
  auto it = Times().find(key);
  return it == Times().end() ? 0 : Median(it->second);
}

double PeakRssMB() {
  rusage u{};
  ::getrusage(RUSAGE_SELF, &u);
  return double(u.ru_maxrss) / 1024.0;
}

// Times body (the timed region of one iteration) as op at size, and sets the counters.
void Timed(benchmark::State& state, const std::string& op, int size, const std::string& floorOp,
           const std::function<void()>& prepare, const std::function<void()>& body) {
  for (auto _ : state) {
    prepare();
    const auto start = Clock::now();
    body();
    const double secs = std::chrono::duration<double>(Clock::now() - start).count();
    state.SetIterationTime(secs);
    Times()[Key(op, size)].push_back(secs);
    const double floor = floorOp.empty() ? 0 : MedianOf(Key(floorOp, size));
    if (floor > 0) state.counters["x_floor"] = secs / floor;
  }
  state.counters["sheets"] = double(For(size).filing.texts.size());
  state.counters["peak_rss_MB"] = PeakRssMB();
}

// ---- floors -------------------------------------------------------------------------------------

// Files read and written in large pieces through one buffer each, as the floors do.
class InFile {
 public:
  explicit InFile(const std::string& path) : f_(std::fopen(path.c_str(), "rb")) {
    if (f_ == nullptr) throw std::runtime_error("cannot open " + path);
    std::setvbuf(f_, nullptr, _IOFBF, 1 << 20);
  }
  ~InFile() { std::fclose(f_); }
  size_t Read(void* to, size_t n) { return std::fread(to, 1, n, f_); }

 private:
  FILE* f_;
};

class OutFile {
 public:
  explicit OutFile(const std::string& path) : f_(std::fopen(path.c_str(), "wb")) {
    if (f_ == nullptr) throw std::runtime_error("cannot create " + path);
    std::setvbuf(f_, nullptr, _IOFBF, 1 << 20);
  }
  ~OutFile() { std::fclose(f_); }
  void Write(const void* from, size_t n) {
    if (std::fwrite(from, 1, n, f_) != n) throw std::runtime_error("a floor's write failed");
  }
  // n bytes of the same value.
  void Fill(uint64_t n) {
    static const std::vector<uint8_t> bytes(1 << 20, 'x');
    for (; n > 0; n -= std::min<uint64_t>(n, bytes.size())) Write(bytes.data(), size_t(std::min<uint64_t>(n, bytes.size())));
  }

 private:
  FILE* f_;
};

// Reads a whole file; answers its size.
uint64_t ReadThrough(const std::string& path) {
  static std::vector<uint8_t> buffer(1 << 20);
  InFile in(path);
  uint64_t n = 0;
  for (size_t got; (got = in.Read(buffer.data(), buffer.size())) > 0;) n += got;
  benchmark::DoNotOptimize(buffer.data());
  return n;
}

// Every chunk of a compressed DBF file read and exploded, in file order; answers the bytes of
// text. each(blocks, n) sees every chunk's blocks.
template <class F>
uint64_t ExplodeThrough(const std::string& path, F each) {
  std::vector<uint8_t> in(kMaxChunkLength), blocks(kChunkBytes);
  InFile f(path);
  uint64_t text = 0;
  uint8_t word[2];
  while (f.Read(word, 2) == 2) {
    const size_t length = ChunkLength(word);
    if (length < kChunkLengthBytes || f.Read(in.data(), length - 2) != length - 2)
      throw std::runtime_error("a damaged chunk in " + path);
    size_t got = 0;
    ExplodeChunk(in.data(), length - 2, blocks.data(), blocks.size(), &got);
    each(blocks.data(), got);
    text += got;
  }
  return text;
}

// The filing read, every sheet's text through the text writer of the kind, one writer for each
// volume's filing as the import has it without workers; with workers, as the import has it then:
// one writer, each volume's text ended, and its locations made final once the next volume's
// text is stored. The HDR records of the sheets written.
void WriteFilingTexts(const Workload& w, const std::string& dir, bool compressed, ChunkImploder* workers) {
  benchmark::DoNotOptimize(ReadThrough(w.filingPath));
  BenchPlatform p;
  const std::string dbf = dir + "/" + DbfName(compressed);
  ByteFile(p.fs).Create(dbf);
  const auto& texts = w.filing.texts;
  const auto& segments = w.filing.segments;
  if (workers != nullptr) {
    OutDataBuffer out(p.fs, p.prompter, dbf, compressed);
    out.SetImploder(workers);
    std::vector<TextLocation> at, kept;
    for (size_t s = 0; s < segments.size(); ++s) {
      const size_t end = s + 1 < segments.size() ? segments[s + 1] : texts.size();
      at.assign(end - segments[s], TextLocation());
      for (size_t i = segments[s]; i < end; ++i) out.WriteSheet(texts[i], at[i - segments[s]]);
      for (TextLocation& l : kept) l.TextPos = out.FinalTextPos(l.TextPos);
      out.SettleEnded();
      benchmark::DoNotOptimize(kept.data());
      out.EndText();
      kept.swap(at);
    }
    for (TextLocation& l : kept) l.TextPos = out.FinalTextPos(l.TextPos);
    out.SettleEnded();
    benchmark::DoNotOptimize(kept.data());
    out.Close();
  } else {
    std::vector<TextLocation> at;
    for (size_t s = 0; s < segments.size(); ++s) {
      const size_t end = s + 1 < segments.size() ? segments[s + 1] : texts.size();
      OutDataBuffer out(p.fs, p.prompter, dbf, compressed);
      at.assign(end - segments[s], TextLocation());
      for (size_t i = segments[s]; i < end; ++i) out.WriteSheet(texts[i], at[i - segments[s]]);
      for (TextLocation& l : at) l.TextPos = out.FinalTextPos(l.TextPos);
      benchmark::DoNotOptimize(at.data());
      out.Close();
    }
  }
  OutFile(dir + "/" + HdrName(compressed)).Fill(texts.size() * kHdrRecordSize);
}

void ImportFloor(const Workload& w, const std::string& dir, bool compressed) {
  WriteFilingTexts(w, dir, compressed, nullptr);
}

// The source store's DBF read and written as the target kind keeps the text (exploded and
// imploded as needed); its HDR file read and written.
void CopyFloor(const std::string& from, bool fromZip, const std::string& to, bool toZip) {
  OutFile out(to + "/" + DbfName(toZip));
  std::vector<uint8_t> chunk;
  auto put = [&](const uint8_t* blocks, size_t n) {
    if (toZip) {
      ImplodeChunk(blocks, n, chunk);
      out.Write(chunk.data(), chunk.size());
    } else {
      out.Write(blocks, n);
    }
  };
  if (fromZip) {
    ExplodeThrough(from + "/" + DbfName(fromZip), put);
  } else {
    std::vector<uint8_t> blocks(kChunkBytes);
    InFile in(from + "/" + DbfName(fromZip));
    for (size_t got; (got = in.Read(blocks.data(), blocks.size())) > 0;) put(blocks.data(), got);
  }
  OutFile(to + "/" + HdrName(toZip)).Fill(ReadThrough(from + "/" + HdrName(fromZip)));
}

// The store's files read whole, every chunk exploded once when compressed; answers the bytes of
// text.
uint64_t ReadFloor(const std::string& dir, bool compressed) {
  const uint64_t records = ReadThrough(dir + "/" + PrimeName(compressed)) + ReadThrough(dir + "/" + HdrName(compressed));
  if (!compressed) return records + ReadThrough(dir + "/" + DbfName(compressed));
  return records + ExplodeThrough(dir + "/" + DbfName(compressed), [](const uint8_t*, size_t) {});
}

// Flushes each file of dir to disk, as a durable floor does once at its end.
void SyncFiles(const std::string& dir) {
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    if (!entry.is_regular_file()) continue;
    const int fd = ::open(entry.path().c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) throw std::runtime_error("cannot open " + entry.path().string());
    const int rc = ::fsync(fd);
    ::close(fd);
    if (rc != 0) throw std::runtime_error("a floor's flush failed");
  }
}

// ---- the runs -----------------------------------------------------------------------------------

// Every volume's sheet texts of a plain store, in the order the copy writes them: the volumes in
// list order, each volume's sheets in its header list's order.
struct TextRun {
  int32_t textPos;
  int blocks;
};
std::vector<std::vector<TextRun>> VolumeTexts(const std::string& dir) {
  BenchPlatform p;
  TFileCluster store(p.ctx, false);
  if (!store.Open(dir + "/PRIME", false)) throw std::runtime_error("the store does not open");
  std::vector<std::vector<TextRun>> volumes;
  for (size_t v = 0; v < store.VolumeList().Count(); ++v) {
    store.SetCurrentIndex(int(v));
    THdrList list(store.CurrentVolume(), p.ctx.criteria);
    list.Load();
    volumes.emplace_back();
    for (const SheetPtr& sheet : list.Sheets())
      volumes.back().push_back({sheet->Body.TextPos(), sheet->Body.BlockCount()});
  }
  return volumes;
}

// The copy's text work alone: every volume's blocks read from the plain store and written into a
// new compressed DBF file, the chunks imploded by the workers, as the copy does. With workers a
// volume's text is ended without waiting, and its locations are made final once the next
// volume's blocks are stored (the copy then writes its records); with none, each volume's text is
// written out and its locations made final before the next volume.
void CopyTexts(const std::string& from, const std::vector<std::vector<TextRun>>& volumes, const std::string& to,
               ChunkImploder* workers) {
  BenchPlatform p;
  TDataBuffer source(p.fs, p.prompter, from + "/TARDBF", false);
  ByteFile(p.fs).Create(to + "/ZIPDBF");
  OutDataBuffer out(p.fs, p.prompter, to + "/ZIPDBF", true);
  std::vector<int32_t> at, kept;
  auto settle = [&](std::vector<int32_t>& positions) {
    for (int32_t& pos : positions) pos = out.FinalTextPos(pos);
    benchmark::DoNotOptimize(positions.data());
  };
  out.SetImploder(workers);
  for (const auto& volume : volumes) {
    at.clear();
    for (const TextRun& t : volume) {
      const uint8_t* blocks = source.SheetBlocks(t.textPos, 0, t.blocks);
      TextLocation where;
      if (blocks == nullptr || !out.CopyBlocks(blocks, t.blocks, where)) throw std::runtime_error("a text is lost");
      at.push_back(where.TextPos);
    }
    if (workers != nullptr) {
      out.SettleEnded();
      settle(kept);
      if (out.BlocksHeld() > 0) out.EndText();
      std::swap(kept, at);
      continue;
    }
    out.WriteOut();
    settle(at);
  }
  out.SettleEnded();
  settle(kept);
  out.SetImploder(nullptr);
  out.Close();
}

void CopyAll(const std::string& from, bool fromZip, const std::string& to, bool toZip) {
  BenchPlatform p;
  AppContext& ctx = p.ctx;
  ctx.shell.RunMode = kModeCopy;
  TFileCluster source(ctx, fromZip);
  if (!source.Open(from + "/" + PrimeName(fromZip), false)) throw std::runtime_error("the source does not open");
  TVolumeListBuffer volumes(source);
  volumes.MarkAll();
  ctx.shell.ToDirectory = to + "/";
  ctx.shell.ToStore = std::make_unique<TFileCluster>(ctx, toZip);
  if (!ctx.shell.ToStore->Open(to + "/" + PrimeName(toZip), true)) throw std::runtime_error("the target does not open");
  TSheetListBuffer sheetList;
  RunWindows windows{ctx, volumes, sheetList};
  CopyRun run(windows);
  bool stop = false;
  RunCurrentMode(windows, run, stop);
  ctx.shell.ToStore.reset();
  if (!run.Failures.empty() || run.CopyLog.size() != source.VolumeList().Count())
    throw std::runtime_error("the copy did not copy every volume");
}

std::map<int, int64_t> g_exportBytes;  // bytes of the delimited file, by size

void ExportDb(const std::string& from, bool compressed, const std::string& file) {
  BenchPlatform p;
  AppContext& ctx = p.ctx;
  ctx.shell.RunMode = kModeDatabase;
  TFileCluster store(ctx, compressed);
  if (!store.Open(from + "/" + PrimeName(compressed), false)) throw std::runtime_error("the store does not open");
  p.prompter.SetFile("Save delimited file as:", file);
  TVolumeListBuffer volumes(store);
  volumes.MarkAll();
  TSheetListBuffer sheets;
  RunWindows windows{ctx, volumes, sheets};
  DatabaseRun run(windows);
  bool stop = false;
  if (!RunCurrentMode(windows, run, stop) || run.Failed()) throw std::runtime_error("the export failed");
}

size_t LoadAllHeaderLists(const std::string& dir, bool compressed) {
  BenchPlatform p;
  TFileCluster store(p.ctx, compressed);
  if (!store.Open(dir + "/" + PrimeName(compressed), false)) throw std::runtime_error("the store does not open");
  size_t sheets = 0;
  for (size_t v = 0; v < store.VolumeList().Count(); ++v) {
    store.SetCurrentIndex(int(v));
    THdrList list(store.CurrentVolume(), p.ctx.criteria);
    if (list.Load() < 0) throw std::runtime_error("a volume does not load");
    std::vector<TSheetLine> items;
    TAuxList<T5Entry> issuers;
    TAuxList<T6Entry> dockets;
    list.FillList(items, std::make_shared<const std::string>(list.VolumeTitle()), issuers, dockets);
    sheets += items.size();
    benchmark::DoNotOptimize(items.data());
  }
  return sheets;
}

// ---- registration -------------------------------------------------------------------------------

std::vector<std::string> g_ops;  // ops in the order registered, for the summary
std::map<std::string, std::string> g_floorOf;
std::map<std::string, std::string> g_durableOf;  // op -> its durable floor, where there is one

void Register(const std::string& op, const std::string& floorOp,
              const std::function<void(benchmark::State&, int)>& fn) {
  if (std::find(g_ops.begin(), g_ops.end(), op) == g_ops.end()) g_ops.push_back(op);
  if (!floorOp.empty()) g_floorOf[op] = floorOp;
  for (int size : Sizes()) {
    benchmark::RegisterBenchmark((op + "/" + std::to_string(size)).c_str(),
                                 [fn, size](benchmark::State& s) {
                                   try {
                                     fn(s, size);
                                   } catch (const std::exception& e) {
                                     s.SkipWithError(e.what());
                                   }
                                 })
        ->Unit(benchmark::kMillisecond)
        ->UseManualTime()
        ->Iterations(1)
        ->Repetitions(Reps())
        ->ReportAggregatesOnly(true);
  }
}

void RegisterAll() {
  auto none = [] {};
  for (bool zip : {false, true}) {
    const std::string kind = zip ? "zip" : "plain";
    Register("import-floor/" + kind, "", [=](benchmark::State& s, int size) {
      std::unique_ptr<TempDir> dir;
      const Workload& w = For(size);  // generated before anything is timed
      Timed(s, "import-floor/" + kind, size, "", [&] { dir = std::make_unique<TempDir>("floor"); },
            [&] { ImportFloor(w, dir->path, zip); });
    });
    Register("import-floor-durable/" + kind, "", [=](benchmark::State& s, int size) {
      std::unique_ptr<TempDir> dir;
      const Workload& w = For(size);
      Timed(s, "import-floor-durable/" + kind, size, "", [&] { dir = std::make_unique<TempDir>("floor"); },
            [&] {
              ImportFloor(w, dir->path, zip);
              SyncFiles(dir->path);
            });
    });
    g_durableOf["import/" + kind] = "import-floor-durable/" + kind;
    if (zip) {
      // The import's text work alone, with the chunks imploded on KORVA_THREADS threads, the
      // writer's among them (one per core, at most 8, when unset): what the import comes to once
      // the rest of its work is done.
      Register("import-text/zip", "import-floor/zip", [=](benchmark::State& s, int size) {
        std::unique_ptr<TempDir> dir;
        const Workload& w = For(size);
        const int threads = WorkerThreads();
        std::unique_ptr<ChunkImploder> workers = threads > 1 ? std::make_unique<ChunkImploder>(threads) : nullptr;
        Timed(s, "import-text/zip", size, "import-floor/zip", [&] { dir = std::make_unique<TempDir>("text"); },
              [&] { WriteFilingTexts(w, dir->path, true, workers.get()); });
        s.counters["threads"] = threads;
      });
    }
    Register("import/" + kind, "import-floor/" + kind, [=](benchmark::State& s, int size) {
      std::unique_ptr<TempDir> dir;
      Workload& w = For(size);
      Timed(s, "import/" + kind, size, "import-floor/" + kind, [&] { dir = std::make_unique<TempDir>("import"); },
            [&] { Import(w, dir->path, zip); });
      if (w.stores[zip].empty()) {
        const std::string where = StoreDirOf(size, zip);
        dir->KeepAs(where);
        w.stores[zip] = where;
      }
    });
  }
  for (bool fromZip : {true, false}) {
    const std::string name = fromZip ? "zip>plain" : "plain>zip";
    Register("copy-floor/" + name, "", [=](benchmark::State& s, int size) {
      const std::string& from = StoreOf(size, fromZip);
      std::unique_ptr<TempDir> dir;
      Timed(s, "copy-floor/" + name, size, "", [&] { dir = std::make_unique<TempDir>("floor"); },
            [&] { CopyFloor(from, fromZip, dir->path, !fromZip); });
    });
    Register("copy-floor-durable/" + name, "", [=](benchmark::State& s, int size) {
      const std::string& from = StoreOf(size, fromZip);
      std::unique_ptr<TempDir> dir;
      Timed(s, "copy-floor-durable/" + name, size, "", [&] { dir = std::make_unique<TempDir>("floor"); },
            [&] {
              CopyFloor(from, fromZip, dir->path, !fromZip);
              SyncFiles(dir->path);
            });
    });
    g_durableOf["copy/" + name] = "copy-floor-durable/" + name;
    if (!fromZip) {
      Register("copy-text/plain>zip", "copy-floor/plain>zip", [=](benchmark::State& s, int size) {
        const std::string& from = StoreOf(size, false);
        const auto volumes = VolumeTexts(from);
        const int threads = WorkerThreads();
        std::unique_ptr<ChunkImploder> workers = threads > 1 ? std::make_unique<ChunkImploder>(threads) : nullptr;
        std::unique_ptr<TempDir> dir;
        Timed(s, "copy-text/plain>zip", size, "copy-floor/plain>zip", [&] { dir = std::make_unique<TempDir>("text"); },
              [&] { CopyTexts(from, volumes, dir->path, workers.get()); });
        s.counters["threads"] = threads;
      });
    }
    Register("copy/" + name, "copy-floor/" + name, [=](benchmark::State& s, int size) {
      const std::string& from = StoreOf(size, fromZip);
      std::unique_ptr<TempDir> dir;
      Timed(s, "copy/" + name, size, "copy-floor/" + name, [&] { dir = std::make_unique<TempDir>("copy"); },
            [&] { CopyAll(from, fromZip, dir->path, !fromZip); });
    });
  }
  Register("export-db/zip", "export-db-floor/zip", [=](benchmark::State& s, int size) {
    const std::string& from = StoreOf(size, true);
    std::unique_ptr<TempDir> dir;
    Timed(s, "export-db/zip", size, "export-db-floor/zip", [&] { dir = std::make_unique<TempDir>("export"); },
          [&] { ExportDb(from, true, dir->path + "/KORVA.TXT"); });
    g_exportBytes[size] = int64_t(std::filesystem::file_size(dir->path + "/KORVA.TXT"));
  });
  Register("export-db-floor/zip", "", [=](benchmark::State& s, int size) {
    const std::string& from = StoreOf(size, true);
    std::unique_ptr<TempDir> dir;
    Timed(s, "export-db-floor/zip", size, "", [&] { dir = std::make_unique<TempDir>("floor"); },
          [&] {
            benchmark::DoNotOptimize(ReadFloor(from, true));
            OutFile(dir->path + "/KORVA.TXT").Fill(uint64_t(g_exportBytes[size]));
          });
  });
  for (bool zip : {false, true}) {
    const std::string kind = zip ? "zip" : "plain";
    Register("sheets-floor/" + kind, "", [=](benchmark::State& s, int size) {
      const std::string& from = StoreOf(size, zip);
      Timed(s, "sheets-floor/" + kind, size, "", none, [&] { benchmark::DoNotOptimize(ReadFloor(from, zip)); });
    });
    Register("sheets/" + kind, "sheets-floor/" + kind, [=](benchmark::State& s, int size) {
      const std::string& from = StoreOf(size, zip);
      Timed(s, "sheets/" + kind, size, "sheets-floor/" + kind, none,
            [&] { benchmark::DoNotOptimize(LoadAllHeaderLists(from, zip)); });
    });
  }
}

void PrintSummary(const std::string& loadBefore) {
  const std::vector<int> sizes = Sizes();
  std::printf("\nmedians of %d runs; load average before %s, after %s; KORVA_THREADS=%s\n", Reps(),
              loadBefore.c_str(), LoadAverage().c_str(),
              std::getenv("KORVA_THREADS") ? std::getenv("KORVA_THREADS") : "(unset)");
  for (int size : sizes) {
    auto it = Workloads().find(size);
    if (it == Workloads().end()) continue;
    const Workload& w = *it->second;
    std::printf("%d: %zu sheets, %d volumes of %d companies", size, w.filing.texts.size(), w.filing.volumes,
                w.filing.companies);
    for (bool zip : {false, true}) {
      if (w.stores[zip].empty()) continue;
      // What the import made of the filing: the PRIME file's volumes and their sheet counts.
      const std::vector<uint8_t> prime = ReadWhole(w.stores[zip] + "/" + PrimeName(zip));
      size_t stored = 0;
      for (size_t at = 0; at + kPrimeRecordSize <= prime.size(); at += kPrimeRecordSize) {
        PrimeEntry e;
        std::copy_n(prime.begin() + std::ptrdiff_t(at), kPrimeRecordSize, e.bytes.begin());
        stored += e.SheetCount();
      }
      std::printf("; %s %zu volumes, %zu sheets, %s %.1f MB", PrimeName(zip), prime.size() / kPrimeRecordSize,
                  stored, DbfName(zip), double(std::filesystem::file_size(w.stores[zip] + "/" + DbfName(zip))) / 1e6);
    }
    std::printf("\n");
  }
  std::printf("%-18s", "operation");
  for (int size : sizes) std::printf(" %9d s  floor s  ratio", size);
  if (sizes.size() > 1) std::printf("  growth (floor)");
  std::printf("\n");
  for (const std::string& op : g_ops) {
    if (op.find("-floor") != std::string::npos) continue;
    const std::string floorOp = g_floorOf.count(op) ? g_floorOf[op] : "";
    std::printf("%-18s", op.c_str());
    for (int size : sizes) {
      const double t = MedianOf(Key(op, size)), f = floorOp.empty() ? 0 : MedianOf(Key(floorOp, size));
      std::printf(" %11.3f %8.3f %6.2f", t, f, f > 0 ? t / f : 0);
    }
    if (sizes.size() > 1) {
      const double a = MedianOf(Key(op, sizes.front())), b = MedianOf(Key(op, sizes.back()));
      const double fa = floorOp.empty() ? 0 : MedianOf(Key(floorOp, sizes.front()));
      const double fb = floorOp.empty() ? 0 : MedianOf(Key(floorOp, sizes.back()));
      std::printf("  %6.1fx (%.1fx)", a > 0 ? b / a : 0, fa > 0 ? fb / fa : 0);
    }
    std::printf("\n");
    // The same against the floor that also flushes what it wrote, where there is one.
    const auto durable = g_durableOf.find(op);
    if (durable == g_durableOf.end() || MedianOf(Key(durable->second, sizes.front())) <= 0) continue;
    std::printf("%-18s", "  vs durable");
    for (int size : sizes) {
      const double t = MedianOf(Key(op, size)), f = MedianOf(Key(durable->second, size));
      std::printf(" %11s %8.3f %6.2f", "", f, f > 0 ? t / f : 0);
    }
    std::printf("\n");
  }
}

}  // namespace
}  // namespace korva

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  const std::string loadBefore = korva::bench::LoadAverage();
  korva::RegisterAll();
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  korva::PrintSummary(loadBefore);
  korva::bench::FinishScratch();
  return 0;
}
