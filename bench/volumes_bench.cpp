// Add New Filing with many volumes: a filing of samples/genfiling.py (hundreds of companies, a
// thousand volumes) imported into a new plain store, against the floor measured in the same run:
// the filing read and its sheet texts written through the plain text writer alone, with one
// header record a sheet appended beside them. The import reports its time as a multiple of the
// floor (counter "x_floor"); the target is 1.5 at most, at every size, so that the time grows as
// the filing does.
//
// The filing is KORVA_FILING when set (a native path), else what
// `samples/genfiling.py --sheets KORVA_VOLUMES_BENCH_SHEETS --seed 7` writes (default 10,000
// sheets). For the growth, run it once with a filing of 10,000 sheets and once with 100,000.
#include <benchmark/benchmark.h>

#include "support/BenchStore.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "copy/Idverify.h"
#include "desk/AppContext.h"
#include "desk/SheetItems.h"
#include "import/Addsheet.h"
#include "platform/BatchPrompter.h"
#include "platform/Clock.h"
#include "platform/DosFs.h"
#include "platform/Intl.h"
#include "store/Cluster.h"
#include "store/TextWriter.h"

namespace {

using namespace korva;

// A fresh directory, removed afterwards.
struct Scratch {
  Scratch() {
    char tmpl[] = "/tmp/korva-volumes-bench-XXXXXX";
    path = ::mkdtemp(tmpl);
  }
  ~Scratch() { std::filesystem::remove_all(path); }
  std::string path;
};

struct Filing {
  std::string path;
  std::vector<std::vector<std::string>> sheetTexts;  // the text lines after each sheet record
  int volumes = 0;
};

Scratch& FilingDirectory() {
  static Scratch dir;
  return dir;
}

const Filing& TheFiling() {
  static const Filing filing = [] {
    Filing f;
    if (const char* given = std::getenv("KORVA_FILING")) {
      f.path = given;
    } else {
      const char* sheets = std::getenv("KORVA_VOLUMES_BENCH_SHEETS");
      f.path = FilingDirectory().path + "/BENCH.ASC";
      const std::string command = std::string("python3 ") + KORVA_SOURCE_DIR + "/samples/genfiling.py --seed 7 --sheets " +
                                  (sheets ? sheets : "10000") + " --out " + f.path;
      if (std::system(command.c_str()) != 0) std::cerr << "genfiling.py failed\n";
    }
    std::ifstream in(f.path, std::ios::binary);
    std::string line;
    bool inSheet = false;
    while (std::getline(in, line)) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      if (line.compare(0, 3, "TF0") == 0) {
        inSheet = line.compare(0, 4, "TF03") == 0;
        if (inSheet) f.sheetTexts.push_back({line.substr(std::min<size_t>(line.size(), 24)), "   "});
        if (line.compare(0, 4, "TF02") == 0) ++f.volumes;
      } else if (inSheet) {
        f.sheetTexts.back().push_back(line.empty() ? "   " : line);
      }
    }
    return f;
  }();
  return filing;
}

double g_floorSeconds = 0;  // mean time of one floor iteration

void BM_PlainFloor(benchmark::State& state) {
  const Filing& filing = TheFiling();
  DosFs fs{DriveMap()};
  BatchPrompter prompter(std::cerr);
  double total = 0;
  int64_t n = 0;
  for (auto _ : state) {
    Scratch dir;
    auto start = std::chrono::steady_clock::now();
    {
      // The filing is read as the import reads it.
      std::ifstream in(filing.path, std::ios::binary);
      std::ostringstream bytes;
      bytes << in.rdbuf();
      benchmark::DoNotOptimize(bytes.str().size());
      ByteFile(fs).Create(dir.path + "/TARDBF");
      OutDataBuffer out(fs, prompter, dir.path + "/TARDBF", false);
      TextLocation where;
      ByteFile hdr(fs);
      hdr.Create(dir.path + "/TARHDR");
      std::vector<uint8_t> records(filing.sheetTexts.size() * kHdrRecordSize);
      for (const auto& text : filing.sheetTexts) out.WriteSheet(text, where);
      out.Close();
      hdr.WriteAt(0, records.data(), records.size());
      hdr.Sync();
    }
    total += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    ++n;
  }
  g_floorSeconds = total / static_cast<double>(n);
  state.counters["sheets"] = static_cast<double>(filing.sheetTexts.size());
  state.counters["volumes"] = filing.volumes;
}
BENCHMARK(BM_PlainFloor)->Unit(benchmark::kMillisecond)->MinTime(1.0);

void BM_ImportManyVolumesIntoNewPlainStore(benchmark::State& state) {
  const Filing& filing = TheFiling();
  double total = 0;
  int64_t n = 0;
  for (auto _ : state) {
    Scratch dir;
    auto start = std::chrono::steady_clock::now();
    try {
      bench::ImportFiling(filing.path, dir.path, false);
    } catch (const std::exception& e) {
      state.SkipWithError(e.what());
      break;
    }
    total += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    ++n;
  }
  state.counters["sheets"] = static_cast<double>(filing.sheetTexts.size());
  state.counters["volumes"] = filing.volumes;
  if (g_floorSeconds > 0) state.counters["x_floor"] = total / static_cast<double>(n) / g_floorSeconds;
}
BENCHMARK(BM_ImportManyVolumesIntoNewPlainStore)->Unit(benchmark::kMillisecond)->MinTime(1.0);

}  // namespace

BENCHMARK_MAIN();
