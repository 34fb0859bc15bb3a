// Add New Filing: importing a generated filing of 10,000 sheets into a new compressed store,
// against the floor measured in the same run, compressing the same sheet text alone through the
// store's text writer. The import benchmark reports its time as a multiple of the floor
// (counter "x_floor"); the target is 1.5 at most.
#include <benchmark/benchmark.h>

#include "support/BenchStore.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <random>
#include <string>
#include <vector>

#include "import/Addsheet.h"
#include "copy/Idverify.h"
#include "platform/BatchPrompter.h"
#include "platform/Clock.h"
#include "platform/DosFs.h"
#include "platform/Intl.h"
#include "desk/SheetItems.h"
#include "desk/AppContext.h"
#include "store/Cluster.h"
#include "store/Fields.h"
#include "store/TextWriter.h"

namespace {

using namespace korva;

constexpr int kSheets = 10000;

std::string Col(const std::string& text, size_t width) {
  std::string s = text.substr(0, std::min(text.size(), width));
  s.resize(width, ' ');
  return s;
}

std::string Right(const std::string& text, size_t width) {
  return text.size() >= width ? text : std::string(width - text.size(), ' ') + text;
}

// A filing of kSheets sheets: ten companies of two or three volumes, each sheet with a rate table
// or a page of general terms, and the text of each sheet as the import stores it (title line,
// the blank second line, the text).
struct GeneratedFiling {
  std::string bytes;
  std::vector<std::vector<std::string>> sheetTexts;
};

GeneratedFiling Generate() {
  static const char* words[] = {"shall", "the", "of", "and", "to", "in", "any", "be", "by", "Transporter",
                                "Shipper", "service", "gas", "quantity", "point", "receipt", "delivery",
                                "rate", "schedule", "agreement", "pursuant", "provided", "that", "such",
                                "under", "this", "tariff", "charge", "month", "day", "notice", "capacity"};
  static const char* ordinals[] = {"ORIGINAL", "FIRST REVISED", "SECOND REVISED", "THIRD REVISED"};
  std::mt19937 rng(7);
  auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  auto sentence = [&](size_t width) {
    std::string s = words[pick(0, 31)];
    for (;;) {
      std::string w = words[pick(0, 31)];
      if (s.size() + 1 + w.size() + 1 > width) break;
      s += " " + w;
    }
    s[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(s[0])));
    return s + ".";
  };

  GeneratedFiling g;
  std::string& f = g.bytes;
  auto line = [&](const std::string& l) { f += l + "\r\n"; };
  int sheets = 0;
  for (int c = 0; sheets < kSheets; ++c) {
    const std::string company = "COMPANY " + std::to_string(c) + " INTERSTATE GAS TRANSMISSION";
    line("TF00" + Col("RP9" + std::to_string(c % 9) + "-" + std::to_string(100 + c) + "-000", 20) + "031596");
    line("TF01" + ZeroPad(100 + c, 6) + "031596" + company);
    const int volumes = pick(2, 3);
    for (int v = 1; v <= volumes && sheets < kSheets; ++v) {
      line("TF02" + Right(std::to_string(v), 4) + "  0" + "ZELD GAS TARIFF ORIGINAL VOLUME NO. " + std::to_string(v));
      line("TF05JOHN Q. PUBLIC, VICE PRESIDENT");
      line("TF06031596" + std::string(26, ' ') + "040196");
      for (int n = 1; n <= 400 && sheets < kSheets; ++n, ++sheets) {
        const int rev = pick(0, 3);
        const std::string title = std::string(ordinals[rev]) + " SHEET NO. " + std::to_string(n);
        line("TF03" + Right(std::to_string(n), 8) + Right(std::to_string(rev), 3) + " 0 3P106" + title);
        std::vector<std::string> text = {TitleCase(title), "   "};
        auto add = [&](const std::string& l) {
          line(l);
          text.push_back(l.empty() ? "   " : l);
        };
        add("");
        add("                  " + company.substr(0, 45));
        add("             ZELD GAS TARIFF ORIGINAL VOLUME NO. " + std::to_string(v));
        add("");
        if (n % 3) {
          add("   Rate Component              Base Rate     Surcharge     Total");
          add("   --------------              ---------     ---------     -----");
          for (int r = 0; r < pick(3, 6); ++r) {
            char buf[80];
            double base = pick(10, 60000) / 10000.0, sur = pick(0, 500) / 10000.0;
            std::snprintf(buf, sizeof buf, "   %-27s %9.4f     %9.4f  %9.4f", "Reservation (per Dth)", base, sur, base + sur);
            add(buf);
          }
        }
        for (int p = 0, paragraphs = pick(3, 7); p < paragraphs; ++p) {
          add("   " + std::to_string(p + 1) + ".  " + sentence(58));
          for (int k = pick(1, 4); k > 0; --k) add("        " + sentence(57));
          add("");
        }
        g.sheetTexts.push_back(std::move(text));
      }
    }
  }
  return g;
}

const GeneratedFiling& Filing() {
  static const GeneratedFiling filing = Generate();
  return filing;
}

// A fresh directory for one iteration's store, removed afterwards.
struct Scratch {
  Scratch() {
    char tmpl[] = "/tmp/korva-import-bench-XXXXXX";
    path = ::mkdtemp(tmpl);
  }
  ~Scratch() { std::filesystem::remove_all(path); }
  std::string path;
};

double g_floorSeconds = 0;  // mean time of one floor iteration

void BM_CompressSheetTextFloor(benchmark::State& state) {
  const GeneratedFiling& filing = Filing();
  DosFs fs{DriveMap()};
  BatchPrompter prompter(std::cerr);
  double total = 0;
  int64_t n = 0;
  for (auto _ : state) {
    Scratch dir;
    auto start = std::chrono::steady_clock::now();
    {
      ByteFile(fs).Create(dir.path + "/ZIPDBF");
      OutDataBuffer out(fs, prompter, dir.path + "/ZIPDBF", true);
      TextLocation where;
      for (const auto& text : filing.sheetTexts) out.WriteSheet(text, where);
      out.Close();
    }
    total += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    ++n;
  }
  g_floorSeconds = total / static_cast<double>(n);
  state.counters["sheets"] = static_cast<double>(filing.sheetTexts.size());
}
BENCHMARK(BM_CompressSheetTextFloor)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_ImportIntoNewCompressedStore(benchmark::State& state) {
  const GeneratedFiling& filing = Filing();
  Scratch source;
  const std::string filingPath = source.path + "/BENCH.ASC";
  {
    FILE* f = std::fopen(filingPath.c_str(), "wb");
    std::fwrite(filing.bytes.data(), 1, filing.bytes.size(), f);
    std::fclose(f);
  }
  double total = 0;
  int64_t n = 0;
  size_t logLines = 0;
  for (auto _ : state) {
    Scratch dir;
    auto start = std::chrono::steady_clock::now();
    try {
      logLines = bench::ImportFiling(filingPath, dir.path, true);
    } catch (const std::exception& e) {
      state.SkipWithError(e.what());
      break;
    }
    total += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    ++n;
  }
  state.counters["sheets"] = static_cast<double>(filing.sheetTexts.size());
  state.counters["log_lines"] = static_cast<double>(logLines);
  if (g_floorSeconds > 0) state.counters["x_floor"] = total / static_cast<double>(n) / g_floorSeconds;
}
BENCHMARK(BM_ImportIntoNewCompressedStore)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace

BENCHMARK_MAIN();
