// The PDF of many sheets (what korvatool pdf does): the sheets of the first volumes of the
// benchmark store of the real shape (compressed), 2,000 and 10,000 of them, drawn by the sheet
// printer into one PDF file through the PDF printer, volume by volume. Each run happens in a
// child process, so that its peak memory (the child's own maximum resident set) is measured
// alone: the figure should not grow with the sheet count, as pages go to the file when finished.
#include <sys/resource.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>

#include "copy/Runs.h"
#include "desk/SheetListPort.h"
#include "export/myPrintr.h"
#include "gui/PdfPrinter.h"
#include "store/Cluster.h"
#include "store/Headers.h"
#include "support/BenchStore.h"

namespace korva {
namespace {

using bench::BenchPlatform;

constexpr int kStoreSize = 10000;  // sheets of the benchmark store the runs read

// The volumes' selected sheets onto the print run's pages, as korvatool pdf lists them.
class PdfRun : public ModeRun {
 public:
  explicit PdfRun(AppContext& ctx, TSheetPrintRun& print) : ctx_(ctx), print_(print) {}
  bool Prepare() override { return true; }
  VolumeStep DoVolume(int, const std::string&, const std::shared_ptr<PrimeObject>& volume) override {
    THdrList list(volume, ctx_.criteria);
    list.Load();
    const auto title = std::make_shared<const std::string>(list.VolumeTitle());
    for (const SheetPtr& sheet : list.Sheets()) {
      sheet->SetVolumeText(title);
      print_.Print(*sheet);
    }
    return VolumeStep::Next;
  }
  void Finish() override {}

 private:
  AppContext& ctx_;
  TSheetPrintRun& print_;
};

// In this (child) process: the first volumes holding at least sheets sheets into out. Answers the
// pages printed.
int PrintPdf(const std::string& storeDir, int sheets, const std::string& out) {
  BenchPlatform p;
  TFileCluster store(p.ctx, true);
  if (!store.Open(p.fs.Canonical(storeDir + "/" + bench::PrimeName(true)), false)) return -1;
  TVolumeListBuffer volumes(store);
  int marked = 0;
  for (int i = 0; i < volumes.LineCount() && marked < sheets; ++i) {
    volumes.SetMarked(i, true);
    marked += volumes.Object(i)->Entry.SheetCount();
  }
  PdfSession session;
  auto printer = MakePdfPrinter(out);
  TSheetPrintRun print(p.ctx, store, *printer, kDefaultPrintFont);
  TSheetListBuffer list;
  PdfRun run(p.ctx, print);
  bool stop = false;
  RunCurrentMode(RunWindows{p.ctx, volumes, list}, run, stop);
  print.Finish();
  return print.Result().printed;
}

void BM_Pdf(benchmark::State& state) {
  const int sheets = static_cast<int>(state.range(0));
  const std::string& storeDir = bench::StoreOf(kStoreSize, true);
  const std::string out = bench::ScratchDir() + "/sheets.pdf";
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    int pipeFd[2];
    if (::pipe(pipeFd) != 0) state.SkipWithError("pipe");
    const pid_t child = ::fork();
    if (child == 0) {
      ::close(pipeFd[0]);
      const int pages = PrintPdf(storeDir, sheets, out);
      (void)!::write(pipeFd[1], &pages, sizeof pages);
      ::_exit(pages > 0 ? 0 : 1);
    }
    ::close(pipeFd[1]);
    int pages = 0;
    (void)!::read(pipeFd[0], &pages, sizeof pages);
    ::close(pipeFd[0]);
    int status = 0;
    struct rusage usage {};
    ::wait4(child, &status, 0, &usage);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    state.SetIterationTime(seconds);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) state.SkipWithError("the PDF run failed");
    state.counters["pages"] = pages;
    state.counters["peak_MB"] = double(usage.ru_maxrss) / 1024.0;
    state.counters["pdf_MB"] = double(std::filesystem::file_size(out)) / 1e6;
    state.counters["ms_per_page"] = seconds * 1000.0 / std::max(pages, 1);
  }
}
BENCHMARK(BM_Pdf)->Arg(2000)->Arg(10000)->UseManualTime()->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace
}  // namespace korva

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  std::printf("load average: %s\n", korva::bench::LoadAverage().c_str());
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  korva::bench::FinishScratch();
  return 0;
}
