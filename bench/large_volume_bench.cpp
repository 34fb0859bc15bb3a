// One volume of many sheets: loading its header list with the title lines, and copying it into a
// new compressed store, for volumes of 16,384 to 131,072 sheets numbered 1, 2, 3 and so on. The
// numbers past 32,767 all read as 32767, so those sheets share one group of the header list; a
// load that walked the group for every sheet grew with the square of the sheets. The counter
// ns/sheet stays about the same from one size to the next when the work grows with the sheets.
//
// Volumes of more than 32,767 sheets are more than a store holds (the copy takes the first 32,767
// and names the rest), but a store written by another program may have them; reading them must
// not take minutes.
//
// The stores (plain kind, one short sheet text each) are generated under the temporary directory
// on first use and kept, keyed by kVersion and the size.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "copy/CopyRun.h"
#include "copy/Runs.h"
#include "desk/AppContext.h"
#include "desk/SheetListPort.h"
#include "platform/BatchPrompter.h"
#include "platform/Clock.h"
#include "platform/DosFs.h"
#include "platform/Intl.h"
#include "store/Cluster.h"
#include "store/Headers.h"
#include "store/Records.h"
#include "store/TextWriter.h"

namespace {

using namespace korva;

constexpr int kVersion = 1;

std::string Dir(int sheets, const char* what = "") {
  return (std::filesystem::temp_directory_path() /
          ("korva-large-volume-bench-v" + std::to_string(kVersion) + "-" + std::to_string(sheets) + what))
      .string();
}

void WriteFile(const std::string& path, const std::vector<uint8_t>& bytes) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f || std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size()) std::abort();
  std::fclose(f);
}

// The store of one volume of sheets 1..n, each with its own title, made when it is not there.
const std::string& Store(int n) {
  static std::vector<std::pair<int, std::string>> made;
  for (const auto& [size, dir] : made)
    if (size == n) return dir;
  const std::string dir = Dir(n);
  if (!std::filesystem::exists(dir + "/" + kPrimeFileName)) {
    std::filesystem::create_directories(dir);
    DosFs fs{DriveMap()};
    BatchPrompter prompter(std::cerr);
    const std::string dbf = dir + "/" + kTarDbfFileName;
    ByteFile(fs).Create(dbf);
    OutDataBuffer out(fs, prompter, dbf, false);
    std::vector<uint8_t> hdr;
    auto append = [&hdr](const HdrRecord& r) { hdr.insert(hdr.end(), r.bytes.begin(), r.bytes.end()); };
    VolumeRecord volume;
    volume.SetCompanyCode("000001");
    volume.SetVolIDText("1");
    volume.SetVolRevText("0");
    volume.SetVolumeName("LARGE GAS TARIFF VOLUME NO. 1");
    append(volume);
    for (int i = 1; i <= n; ++i) {
      TextLocation where;
      const std::string title = "Original Sheet No. " + std::to_string(i);
      if (!out.WriteSheet({title, "", "Rate schedule FT-1", "Reservation charge $4.21"}, where)) std::abort();
      SheetBody s;
      char no[16];
      std::snprintf(no, sizeof no, "%8d", i);
      s.SetSheetNo(no);
      s.SetRangeFrom(kBlankSheetNo);
      s.SetRangeTo(kBlankSheetNo);
      s.SetOrientation('P');
      s.SetLinesPerInch('6');
      s.SetPitch(1);
      s.SetSheetType(3);
      s.SetStatus(3);
      s.SetIssuerRecord(-1);
      s.SetDocketRecord(-1);
      s.SetTextPos(where.TextPos);
      s.SetBlockIndex(where.BlockIndex);
      s.SetBlockCount(where.BlockCount);
      append(s.ToRecord());
    }
    out.Close();
    append(EndRecord());
    PrimeEntry e;
    e.SetSheetCount(static_cast<uint16_t>(n));
    e.SetFirstRecord(0);
    e.SetVolID("1");
    e.SetCompanyCode("000001");
    e.SetLowSheetNo("       1");
    e.SetHighSheetNo(kBlankSheetNo);
    e.SetVolumeKind('C');
    e.SetCompanyName("Large Pipeline Company");
    WriteFile(dir + "/" + kTarHdrFileName, hdr);
    WriteFile(dir + "/" + kPrimeFileName, std::vector<uint8_t>(e.bytes.begin(), e.bytes.end()));
  }
  made.emplace_back(n, dir);
  return made.back().second;
}

struct Platform {
  Platform() : fs(DriveMap()), prompter(std::cerr), ctx(fs, intl, clock, prompter) {
    prompter.SetQuiet(true);
  }
  DosFs fs;
  Intl intl;
  SystemClock clock;
  BatchPrompter prompter;
  AppContext ctx;
};

void PerSheet(benchmark::State& state, double seconds, int sheets) {
  state.counters["sheets"] = sheets;
  state.counters["ns/sheet"] = seconds / static_cast<double>(state.iterations()) * 1e9 / sheets;
}

void BM_LoadLargeVolume(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const std::string& dir = Store(n);
  Platform p;
  TFileCluster store(p.ctx, false);
  if (!store.Open(dir + "/" + kPrimeFileName, false)) {
    state.SkipWithError("the store does not open");
    return;
  }
  store.SetCurrentIndex(0);
  double seconds = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    THdrList list(store.CurrentVolume(), p.ctx.criteria);
    if (list.Load() < 0) {
      state.SkipWithError(list.LoadFault().c_str());
      break;
    }
    std::vector<TSheetLine> items;
    TAuxList<T5Entry> issuers;
    TAuxList<T6Entry> dockets;
    // The sheet list takes 32,767 lines; the load has done its work by then.
    try {
      list.FillList(items, std::make_shared<const std::string>(list.VolumeTitle()), issuers, dockets);
    } catch (const EListNotAdded&) {
    }
    benchmark::DoNotOptimize(items.data());
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  PerSheet(state, seconds, n);
}
BENCHMARK(BM_LoadLargeVolume)->Arg(16384)->Arg(32767)->Arg(65536)->Arg(131072)->Unit(benchmark::kMillisecond);

void BM_CopyLargeVolume(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const std::string& from = Store(n);
  const std::string to = Dir(n, "-to");
  double seconds = 0;
  for (auto _ : state) {
    state.PauseTiming();
    std::filesystem::remove_all(to);
    state.ResumeTiming();
    const auto start = std::chrono::steady_clock::now();
    Platform p;
    TFileCluster source(p.ctx, false);
    if (!source.Open(from + "/" + kPrimeFileName, false)) std::abort();
    TVolumeListBuffer volumes(source);
    volumes.MarkAll();
    p.ctx.shell.ToDirectory = to + "/";
    p.ctx.shell.ToStore = std::make_unique<TFileCluster>(p.ctx, true);
    if (!p.ctx.shell.ToStore->Open(to + "/" + kZPrimeFileName, true)) std::abort();
    TSheetListBuffer sheetList;
    RunWindows windows{p.ctx, volumes, sheetList};
    CopyRun run(windows);
    bool stop = false;
    RunCurrentMode(windows, run, stop);
    p.ctx.shell.ToStore.reset();
    if (run.CopyLog.size() != 1) std::abort();
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  PerSheet(state, seconds, n);
}
BENCHMARK(BM_CopyLargeVolume)->Arg(16384)->Arg(32767)->Arg(65536)->Arg(131072)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
