// The HTML export of a whole compressed store against its floor, measured in the same run.
//
// The store is generated here with the engine's writers (sheet records and PRIME entries as
// records, the sheet texts through the compressed text writer): by default 100,000 sheets of 60
// lines in 300 volumes of 150 companies; KORVA_BENCH_SHEETS and KORVA_BENCH_VOLUMES choose other
// sizes. The floor explodes every chunk of the store once and writes the bytes the export wrote
// into as many files of the same sizes, which no export of that store can beat: it is the
// reading and writing the export cannot avoid, without any of its own work. BM_FloorOneFile is
// the same floor with all the bytes in one file, which also leaves out creating and filling the
// export's page files; both ratios are printed. The counters "explodes" (chunks exploded in one
// pass) and "files" compare the reading the two do and show how many files the export made.
// KORVA_BENCH_KEEP keeps the generated store; KORVA_BENCH_DIR names a directory where the store
// is generated once and reused by later runs.
#include <benchmark/benchmark.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "export/HtmlSite.h"
#include "platform/BatchPrompter.h"
#include "platform/Clock.h"
#include "platform/DosFs.h"
#include "platform/Intl.h"
#include "desk/AppContext.h"
#include "store/Cluster.h"
#include "store/Compression.h"
#include "store/Records.h"
#include "store/TextWriter.h"

namespace korva {
namespace {

int EnvInt(const char* name, int fallback) {
  const char* v = std::getenv(name);
  return v != nullptr && std::atoi(v) > 0 ? std::atoi(v) : fallback;
}

// The services of the benchmark: a quiet prompter that answers nothing.
struct BenchPlatform {
  BenchPlatform() : fs(DriveMap()), prompter(std::cerr), ctx(fs, intl, clock, prompter) {
    prompter.SetQuiet(true);
    ctx.shell.ReplaceExisting = true;
  }
  DosFs fs;
  Intl intl;
  SystemClock clock;
  BatchPrompter prompter;
  AppContext ctx;
};

// One generated sheet's text: a title, an empty line and 58 lines of tariff text.
std::vector<std::string> SheetText(int volume, int sheet) {
  static const char* const kWords[] = {"Rate Schedule", "Transportation", "Storage Service",
                                       "Maximum", "Minimum", "Reservation Charge",
                                       "Commodity Charge", "per Dth", "Firm", "Interruptible",
                                       "Fuel Retention", "Overrun", "Zone", "Delivery Point"};
  std::vector<std::string> lines;
  lines.push_back((sheet % 3 == 0 ? "First Revised Sheet No. " : "Original Sheet No. ") +
                  std::to_string(sheet + 1));
  lines.push_back(sheet % 3 == 0 ? "Original Sheet No. " + std::to_string(sheet + 1) : "");
  unsigned seed = static_cast<unsigned>(volume * 7919 + sheet * 104729);
  for (int l = 0; l < 58; ++l) {
    std::string line = "    ";
    while (line.size() < 60) {
      seed = seed * 1103515245u + 12345u;
      line += kWords[(seed >> 16) % 14];
      line += (seed >> 8) % 4 == 0 ? "  $" + std::to_string((seed >> 4) % 1000) + "." +
                                         std::to_string(seed % 10000) + "  "
                                   : " ";
    }
    lines.push_back(line);
  }
  return lines;
}

struct Store {
  std::string dir;      // native directory of the store
  std::string outDir;   // native directory the pages go to
  int sheets = 0;
  int volumes = 0;
  int64_t textBytes = 0;  // decompressed text blocks
  int64_t dbfBytes = 0;   // the compressed file
};

Store& Generated() {
  static Store store = [] {
    Store s;
    s.sheets = EnvInt("KORVA_BENCH_SHEETS", 100000);
    s.volumes = EnvInt("KORVA_BENCH_VOLUMES", 300);
    const char* reuse = std::getenv("KORVA_BENCH_DIR");
    if (reuse != nullptr && *reuse != '\0') {
      s.dir = reuse;
    } else {
      char tmpl[] = "/tmp/korva-export-bench-XXXXXX";
      s.dir = mkdtemp(tmpl);
    }
    s.outDir = s.dir + "/html";
    std::filesystem::create_directories(s.outDir);
    // A store generated earlier with the same sizes is used again.
    const std::string sizes = s.dir + "/SIZES";
    if (FILE* f = std::fopen(sizes.c_str(), "r")) {
      int sheets = 0, volumes = 0;
      long long textBytes = 0;
      const bool same = std::fscanf(f, "%d %d %lld", &sheets, &volumes, &textBytes) == 3 &&
                        sheets == s.sheets && volumes == s.volumes;
      std::fclose(f);
      if (same) {
        s.textBytes = textBytes;
        s.dbfBytes = int64_t(std::filesystem::file_size(s.dir + "/ZIPDBF"));
        return s;
      }
    }

    BenchPlatform svc;
    ByteFile dbf(svc.fs);
    dbf.Create(s.dir + "/ZIPDBF");
    dbf.Close();
    OutDataBuffer text(svc.fs, svc.prompter, s.dir + "/ZIPDBF", true);
    TypedFile hdr(svc.fs, kHdrRecordSize);
    hdr.Create(s.dir + "/ZIPHDR");
    TypedFile prime(svc.fs, kPrimeRecordSize);
    prime.Create(s.dir + "/ZPRIME");

    int64_t recNo = 0;
    int sheetNo = 0;
    for (int v = 0; v < s.volumes; ++v) {
      const int count = s.sheets / s.volumes + (v < s.sheets % s.volumes ? 1 : 0);
      char code[16];
      std::snprintf(code, sizeof code, "%06d", v / 2 + 1);
      VolumeRecord volume;
      volume.SetCompanyCode(code);
      volume.SetVolIDText(std::to_string(v % 2 + 1));
      volume.SetVolRevText("0");
      volume.SetVolumeName("ZELD Gas Tariff");
      const int32_t first = static_cast<int32_t>(recNo);
      hdr.Write(recNo++, volume.bytes.data());
      constexpr int kDockets = 20;
      std::vector<int32_t> dockets;
      for (int d = 0; d < kDockets; ++d) {
        DocketBody body;
        body.SetDocket("RP9" + std::to_string(d % 8) + "-" + std::to_string(v * kDockets + d) + "-000");
        body.SetEffectiveDate(static_cast<uint16_t>((1995 - 1950) * 512 + (d % 12 + 1) * 32 + 1));
        body.SetComplianceDkt(std::string(20, ' '));
        body.SetComplianceCite(Cite::None());
        dockets.push_back(static_cast<int32_t>(recNo));
        const HdrRecord r = body.ToRecord();
        hdr.Write(recNo++, r.bytes.data());
      }
      for (int i = 0; i < count; ++i) {
        TextLocation where;
        if (!text.WriteSheet(SheetText(v, i), where)) throw std::runtime_error("sheet too large");
        SheetBody b;
        b.SetSheetNo(std::to_string(i + 1));
        b.SetRevNo(i % 3 == 0 ? 1 : 0);
        b.SetUpdDate(static_cast<uint16_t>((1998 - 1950) * 512 + 3 * 32 + 1));
        b.SetFilingDate(static_cast<uint16_t>((1997 - 1950) * 512 + 11 * 32 + 1));
        b.SetBlockCount(where.BlockCount);
        b.SetSheetType(static_cast<uint8_t>(i % 10 + 1));
        b.SetOrientation('P');
        b.SetPitch(1);
        b.SetBlockIndex(where.BlockIndex);
        b.SetLinesPerInch('6');
        b.SetRangeFrom(kBlankSheetNo);
        b.SetRangeTo(kBlankSheetNo);
        b.SetTextPos(where.TextPos);
        b.SetIssuerRecord(-1);
        b.SetDocketRecord(dockets[static_cast<size_t>(i % kDockets)]);
        b.SetStatus(3);
        b.SetOrderCite(Cite::None());
        const HdrRecord r = b.ToRecord();
        hdr.Write(recNo++, r.bytes.data());
        s.textBytes += int64_t(where.BlockCount) * kBlockSize;
        ++sheetNo;
      }
      EndRecord end;
      hdr.Write(recNo++, end.bytes.data());
      PrimeEntry e;
      e.SetSheetCount(static_cast<uint16_t>(count));
      e.SetFirstRecord(first);
      e.SetVolID(std::to_string(v % 2 + 1));
      e.SetCompanyCode(code);
      e.SetLowSheetNo("1");
      e.SetHighSheetNo(std::to_string(count));
      e.SetVolumeKind('C');
      e.SetCompanyName("Pipeline Company " + std::to_string(v / 2 + 1));
      prime.Write(v, e.bytes.data());
    }
    text.Close();
    hdr.Close();
    prime.Close();
    s.dbfBytes = std::filesystem::file_size(s.dir + "/ZIPDBF");
    if (FILE* f = std::fopen(sizes.c_str(), "w")) {
      std::fprintf(f, "%d %d %lld\n", s.sheets, s.volumes, static_cast<long long>(s.textBytes));
      std::fclose(f);
    }
    return s;
  }();
  return store;
}

int64_t DirectoryBytes(const std::string& dir) {
  int64_t n = 0;
  for (const auto& e : std::filesystem::directory_iterator(dir)) n += int64_t(e.file_size());
  return n;
}

// The sizes of the regular files in dir.
std::vector<int64_t> FileSizes(const std::string& dir) {
  std::vector<int64_t> sizes;
  for (const auto& e : std::filesystem::directory_iterator(dir))
    if (e.is_regular_file()) sizes.push_back(int64_t(e.file_size()));
  return sizes;
}

int64_t g_htmlBytes = 0;     // bytes the last export wrote
std::vector<int64_t> g_htmlFileSizes;  // the sizes of the files the last export wrote
int64_t g_htmlExplodes = 0;  // chunks the last export exploded
double g_htmlSeconds = 0;    // best time of the export
double g_floorSeconds = 0;   // best time of the floor
double g_floorOneFileSeconds = 0;  // best time of the one-file floor

void BM_HtmlExportAll(benchmark::State& state) {
  Store& s = Generated();
  for (auto _ : state) {
    state.PauseTiming();
    std::filesystem::remove_all(s.outDir);
    std::filesystem::create_directories(s.outDir);
    BenchPlatform svc;
    TFileCluster store(svc.ctx, true);
    if (!store.Open(s.dir + "/ZPRIME", false)) {
      state.SkipWithError("cannot open the store");
      return;
    }
    state.ResumeTiming();
    const uint64_t explodesBefore = DecompressionCount();
    const auto t0 = std::chrono::steady_clock::now();
    {
      HTMLPrintThing writer(svc.ctx, store, s.outDir);
      for (size_t i = 0; i < store.VolumeList().Count(); ++i) {
        store.SetCurrentIndex(static_cast<int>(i));
        writer.WriteVolume(store.VolumeList().Object(i));
      }
      writer.Finish();
    }
    const double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    if (g_htmlSeconds == 0 || secs < g_htmlSeconds) g_htmlSeconds = secs;
    state.PauseTiming();
    g_htmlBytes = DirectoryBytes(s.outDir);
    g_htmlFileSizes = FileSizes(s.outDir);
    g_htmlExplodes = int64_t(DecompressionCount() - explodesBefore);
    state.ResumeTiming();
  }
  state.counters["files"] = double(g_htmlFileSizes.size());
  state.counters["explodes"] = double(g_htmlExplodes);
  state.counters["sheets"] = s.sheets;
  state.counters["html_MB"] = double(g_htmlBytes) / 1e6;
  state.counters["text_MB"] = double(s.textBytes) / 1e6;
  state.counters["zipdbf_MB"] = double(s.dbfBytes) / 1e6;
}

// Explodes every chunk of the store's ZIPDBF once into out; answers the chunks exploded.
int64_t ExplodeEveryChunk(const Store& s, std::vector<uint8_t>& in, std::vector<uint8_t>& out) {
  FILE* dbf = std::fopen((s.dir + "/ZIPDBF").c_str(), "rb");
  if (dbf == nullptr) return 0;
  int64_t chunks = 0, exploded = 0;
  uint8_t word[2];
  while (std::fread(word, 1, 2, dbf) == 2) {
    const size_t len = ChunkLength(word) - kChunkLengthBytes;
    if (std::fread(in.data(), 1, len, dbf) != len) break;
    size_t got = 0;
    ExplodeChunk(in.data(), len, out.data(), out.size(), &got);
    exploded += int64_t(got);
    ++chunks;
  }
  std::fclose(dbf);
  benchmark::DoNotOptimize(exploded);
  return chunks;
}

// Writes size bytes from buffer into sink, the buffer repeated as often as needed.
void WriteBytes(FILE* sink, const std::vector<uint8_t>& buffer, int64_t size) {
  while (size > 0) {
    const size_t n = size_t(std::min<int64_t>(size, int64_t(buffer.size())));
    std::fwrite(buffer.data(), 1, n, sink);
    size -= int64_t(n);
  }
}

// Every chunk exploded once, and the export's bytes written into files of the sizes the export
// wrote (each created, filled and closed).
void BM_Floor(benchmark::State& state) {
  Store& s = Generated();
  std::vector<uint8_t> in(kMaxChunkLength), out(kChunkBytes);
  const std::string dir = s.dir + "/floor";
  int64_t chunks = 0;
  for (auto _ : state) {
    state.PauseTiming();
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    state.ResumeTiming();
    const auto t0 = std::chrono::steady_clock::now();
    chunks = ExplodeEveryChunk(s, in, out);
    std::vector<int64_t> sizes = g_htmlFileSizes;
    if (sizes.empty()) sizes.push_back(s.textBytes);
    for (size_t i = 0; i < sizes.size(); ++i) {
      FILE* sink = std::fopen((dir + "/" + std::to_string(i) + ".HTM").c_str(), "wb");
      if (sink == nullptr) {
        state.SkipWithError("cannot create a floor file");
        return;
      }
      WriteBytes(sink, out, sizes[i]);
      std::fclose(sink);
    }
    const double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    if (g_floorSeconds == 0 || secs < g_floorSeconds) g_floorSeconds = secs;
  }
  state.counters["explodes"] = double(chunks);
  std::filesystem::remove_all(dir);
}

// The same bytes in one file.
void BM_FloorOneFile(benchmark::State& state) {
  Store& s = Generated();
  std::vector<uint8_t> in(kMaxChunkLength), out(kChunkBytes);
  int64_t chunks = 0;
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    chunks = ExplodeEveryChunk(s, in, out);
    FILE* sink = std::fopen((s.outDir + "/floor.bin").c_str(), "wb");
    if (sink == nullptr) {
      state.SkipWithError("cannot create the floor file");
      return;
    }
    WriteBytes(sink, out, g_htmlBytes > 0 ? g_htmlBytes : s.textBytes);
    std::fclose(sink);
    const double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    if (g_floorOneFileSeconds == 0 || secs < g_floorOneFileSeconds) g_floorOneFileSeconds = secs;
  }
  state.counters["explodes"] = double(chunks);
  std::filesystem::remove(s.outDir + "/floor.bin");
}

BENCHMARK(BM_HtmlExportAll)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_Floor)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_FloorOneFile)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
}  // namespace korva

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  if (korva::g_htmlSeconds > 0 && korva::g_floorSeconds > 0) {
    const korva::Store& s = korva::Generated();
    std::printf("store: %d sheets in %d volumes, %.1f MB of text in %.1f MB compressed\n", s.sheets,
                s.volumes, double(s.textBytes) / 1e6, double(s.dbfBytes) / 1e6);
    std::printf("HTML export %.3f s, floor %.3f s: %.2f times the floor (target 1.5)\n",
                korva::g_htmlSeconds, korva::g_floorSeconds, korva::g_htmlSeconds / korva::g_floorSeconds);
    if (korva::g_floorOneFileSeconds > 0)
      std::printf("one-file floor %.3f s: %.2f times that floor\n", korva::g_floorOneFileSeconds,
                  korva::g_htmlSeconds / korva::g_floorOneFileSeconds);
  }
  const char* reuse = std::getenv("KORVA_BENCH_DIR");
  if (std::getenv("KORVA_BENCH_KEEP") != nullptr)
    std::printf("store kept in %s\n", korva::Generated().dir.c_str());
  else if (reuse != nullptr && *reuse != '\0')
    std::filesystem::remove_all(korva::Generated().outDir);
  else
    std::filesystem::remove_all(korva::Generated().dir);
  return 0;
}
