// The benchmark store of the real shape, shared by the benchmarks: a generated filing of
// companies with one to three volumes (about 195 sheets a company, so 100,000 sheets make a little
// over 1,000 volumes), written once per run, and the plain and compressed stores imported from it,
// made outside the timed regions in a scratch directory that is removed at the end
// (KORVA_BENCH_KEEP keeps it; KORVA_BENCH_DIR names a directory where the stores are kept and found
// again by later runs). KORVA_BENCH_SIZES and KORVA_BENCH_REPS choose the sizes and repetitions.
#pragma once

#include <cstdint>
#include <filesystem>
#include <iostream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "desk/AppContext.h"
#include "platform/BatchPrompter.h"
#include "platform/Clock.h"
#include "platform/DosFs.h"
#include "platform/Intl.h"
#include "platform/Settings.h"
#include "store/Cluster.h"

namespace korva::bench {

// KORVA_BENCH_REPS (default 3) and KORVA_BENCH_SIZES (default 10000,30000,100000).
int Reps();
std::vector<int> Sizes();
// The load average of /proc/loadavg, to print beside the figures.
std::string LoadAverage();

std::string Col(const std::string& text, size_t width);
std::string Right(const std::string& text, size_t width);
std::string Centered(const std::string& text, size_t width);
std::string Format(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

struct Filing {
  std::string bytes;                                // the filing, CR LF lines
  std::vector<std::vector<std::string>> texts;      // each sheet's text as the import stores it
  std::vector<size_t> segments;                     // first text of each volume's filing, in order
  int companies = 0;
  int volumes = 0;
};

// The filing of about `sheets` sheets; the same seed gives the same bytes.
Filing GenerateFiling(int sheets, uint32_t seed);

// The run's scratch directory (KORVA_BENCH_DIR, or a temporary one).
const std::string& ScratchDir();
// At the end of the run: removes the scratch directory, or says where its stores are kept.
void FinishScratch();
void WriteWhole(const std::string& path, const std::string& bytes);
std::vector<uint8_t> ReadWhole(const std::string& path);

// A fresh directory under the scratch directory, removed afterwards unless kept.
struct TempDir {
  explicit TempDir(const std::string& name) : path(ScratchDir() + "/" + name) {
    std::filesystem::remove_all(path);
    std::filesystem::create_directories(path);
  }
  ~TempDir() {
    if (!path.empty()) std::filesystem::remove_all(path);
  }
  // Moves the directory to where and keeps it.
  void KeepAs(const std::string& where) {
    std::filesystem::rename(path, where);
    path.clear();
  }
  std::string path;
};


struct Workload {
  int size = 0;
  Filing filing;
  std::string filingPath;
  std::string stores[2];  // plain, compressed: directories, empty until imported
};


std::string StoreDirOf(int size, bool compressed);
// The workloads made so far, by size.
std::map<int, std::unique_ptr<Workload>>& Workloads();
// The workload of size sheets: its filing generated (seed 7) and written once.
Workload& For(int size);

// The platform services of one run.
struct BenchPlatform {
  BenchPlatform() : fs(DriveMap()), prompter(std::cerr), ctx(fs, intl, clock, prompter) {
    prompter.SetQuiet(true);
    prompter.SetAnswerStartingWith("Is this a Match?", Answer::No);
  }
  DosFs fs;
  Intl intl;
  SystemClock clock;
  BatchPrompter prompter;
  AppContext ctx;
};


const char* PrimeName(bool compressed);
const char* HdrName(bool compressed);
const char* DbfName(bool compressed);

// Imports the filing at filingPath into the store of the kind in dir (a new one, or the one there
// with ExistingStore::Add), as Add New Filing does with every company taken as the filing names
// it; answers the error log's line count. Throws std::runtime_error when the store or the filing
// does not open.
size_t ImportFiling(const std::string& filingPath, const std::string& dir, bool compressed,
                    ExistingStore existing = ExistingStore::Ask);
// Imports the workload's filing into a new store of the kind in dir.
void Import(const Workload& w, const std::string& dir, bool compressed);
// The store of the kind holding the workload's filing, imported once per run.
const std::string& StoreOf(int size, bool compressed);

double Median(std::vector<double> v);
double PeakRssMB();

}  // namespace korva::bench
