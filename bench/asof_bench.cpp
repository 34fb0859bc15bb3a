// The tariff as of a date over the benchmark store of the real shape (bench/support), and the
// redline of two long sheets.
//
//   in-effect/N   every volume's header list loaded with every version (TInEffectList) and the
//                 sheets in effect on a day chosen; each iteration also loads every header list
//                 plainly (THdrList through the run's selection), the two in alternating order,
//                 and x_load is the in-effect time over the plain load's (target 1.2 at most).
//                 The store is imported from filings, so its sheets are Pending: the pass finds
//                 them proposed (sheets_proposed) and none in effect
//   redline       two sheets of 100 blocks (about 400 lines of fixed-pitch text, a rate changed
//                 in every tenth line, lines inserted and a paragraph deleted) compared and
//                 marked; target under 20 ms
//
// KORVA_BENCH_SIZES and KORVA_BENCH_REPS choose the store sizes and repetitions.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "desk/AppContext.h"
#include "platform/Dates.h"
#include "store/Cluster.h"
#include "store/Headers.h"
#include "store/InEffect.h"
#include "store/Redline.h"
#include "support/BenchStore.h"

namespace korva::bench {
namespace {

using Clock = std::chrono::steady_clock;

size_t g_proposed = 0;  // Pending versions met by the last in-effect pass

double Seconds(Clock::time_point since) {
  return std::chrono::duration<double>(Clock::now() - since).count();
}

// Loads every volume of store: through in-effect lists on day when asOf, else plainly. Answers the
// sheets kept.
size_t LoadAll(TFileCluster& store, AppContext& ctx, bool asOf, uint16_t day) {
  size_t sheets = 0;
  for (size_t v = 0; v < store.VolumeList().Count(); ++v) {
    store.SetCurrentIndex(static_cast<int>(v));
    if (asOf) {
      if (v == 0) g_proposed = 0;
      TInEffectList list(store.CurrentVolume(), ctx.criteria, day);
      if (list.Load() < 0) throw std::runtime_error("a volume does not load");
      sheets += list.SheetCount();
      for (const auto& [key, standing] : list.Standings()) g_proposed += standing.proposed.size();
    } else {
      THdrList list(store.CurrentVolume(), ctx.criteria);
      if (list.Load() < 0) throw std::runtime_error("a volume does not load");
      sheets += list.SheetCount();
    }
  }
  return sheets;
}

void InEffect(benchmark::State& state, int size) {
  const std::string& dir = StoreOf(size, true);
  BenchPlatform p;
  TFileCluster store(p.ctx, true);
  if (!store.Open(dir + "/" + PrimeName(true), false)) throw std::runtime_error("the store does not open");
  const uint16_t day = AsOfPacked(p.clock.Today());
  double asOfTime = 0, loadTime = 0;
  size_t kept = 0, loaded = 0;
  int i = 0;
  for (auto _ : state) {
    for (int k = 0; k < 2; ++k) {
      const bool asOf = (k == 0) == (i % 2 == 0);
      const auto start = Clock::now();
      const size_t n = LoadAll(store, p.ctx, asOf, day);
      const double t = Seconds(start);
      (asOf ? asOfTime : loadTime) += t;
      (asOf ? kept : loaded) = n;
      if (asOf) state.SetIterationTime(t);
    }
    ++i;
  }
  state.counters["sheets_loaded"] = static_cast<double>(loaded);
  state.counters["sheets_in_effect"] = static_cast<double>(kept);
  state.counters["sheets_proposed"] = static_cast<double>(g_proposed);
  state.counters["load_s"] = loadTime / i;
  state.counters["x_load"] = loadTime > 0 ? asOfTime / loadTime : 0;
}

// A sheet of about 400 fixed-pitch lines (100 blocks of 256 bytes): sections of a heading, rate
// lines and a paragraph.
std::vector<std::string> LongSheet(bool revised) {
  std::vector<std::string> lines{revised ? "Second Revised Sheet No. 40" : "First Revised Sheet No. 40"};
  char line[96];
  for (int section = 0; section < 53; ++section) {
    std::snprintf(line, sizeof line, "                     RATE SCHEDULE FT-%d", section);
    lines.push_back(line);
    for (int r = 0; r < 6; ++r) {
      const bool changed = revised && (section * 6 + r) % 10 == 0;
      std::snprintf(line, sizeof line, "  Zone %-2d %-14s %8.4f   %8.4f   per Dth", r, "Reservation",
                    1.0 + r * 0.1 + section * 0.01 + (changed ? 0.05 : 0), 0.0150 + r * 0.001);
      lines.push_back(line);
    }
    if (revised && section % 8 == 3) lines.push_back("  Fuel retention          0.5%   of receipts");
    if (!(revised && section == 20)) {
      lines.push_back("The rates above are maximum rates; discounts may be given as the");
      lines.push_back("tariff's general terms and conditions provide.");
    }
    lines.push_back("");
  }
  return lines;
}

void Redline(benchmark::State& state) {
  const auto older = LongSheet(false);
  const auto newer = LongSheet(true);
  size_t bytes = 0;
  for (const auto& l : newer) bytes += l.size() + 1;
  size_t changed = 0;
  for (auto _ : state) {
    const auto start = Clock::now();
    const TRedline r = TRedline::Compare(older, newer);
    const auto text = r.MarkedText();
    benchmark::DoNotOptimize(text.data());
    state.SetIterationTime(Seconds(start));
    changed = 0;
    for (const auto& l : r.Lines()) changed += l.Changed() ? 1 : 0;
  }
  state.counters["lines"] = static_cast<double>(newer.size());
  state.counters["blocks"] = static_cast<double>(bytes) / 256.0;
  state.counters["changed_lines"] = static_cast<double>(changed);
}

void RegisterAll() {
  for (int size : Sizes())
    benchmark::RegisterBenchmark(("in-effect/" + std::to_string(size)).c_str(),
                                 [size](benchmark::State& s) {
                                   try {
                                     InEffect(s, size);
                                   } catch (const std::exception& e) {
                                     s.SkipWithError(e.what());
                                   }
                                 })
        ->Unit(benchmark::kMillisecond)
        ->UseManualTime()
        ->Iterations(Reps() * 2 - 1)
        ->Repetitions(1);
  benchmark::RegisterBenchmark("redline", Redline)->Unit(benchmark::kMillisecond)->UseManualTime();
}

}  // namespace
}  // namespace korva::bench

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  korva::bench::RegisterAll();
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  korva::bench::FinishScratch();
  return 0;
}
