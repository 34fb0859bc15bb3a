// libFuzzer target: the HTML and Database exports of a store whose three files are arbitrary
// bytes. The input frames a store as FuzzStore.h describes; every volume is marked and exported
// as the HTML mode and then the Database mode would, into an output directory emptied before
// each input. The engine's own errors are answers; anything else that leaves it, a crash, a hang
// or a sanitizer report is a fault.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "FuzzStore.h"
#include "copy/Runs.h"
#include "export/Fileprnt.h"
#include "desk/SheetListPort.h"
#include "platform/Clock.h"
#include "platform/DosFs.h"
#include "platform/Intl.h"
#include "desk/AppContext.h"
#include "desk/ShellState.h"
#include "store/Cluster.h"
#include "store/Records.h"

namespace {

using namespace korva;

template <class F>
void Step(F&& f) {
  fuzz::Step("export_fuzz", std::forward<F>(f));
}

const std::string& WorkDir() {
  static const std::string dir = fuzz::MakeTempDir("korva-export-fuzz");
  return dir;
}

void ExportStore(const std::string& storeDir, const std::string& outDir, const fuzz::StoreInput& input) {
  static DosFs fs{DriveMap()};
  static Intl intl;
  static FixedClock clock(TDate{35869}, TimeOfDay{});  // 15 March 1998
  fuzz::AnsweringPrompter prompter;
  prompter.SetYes(input.yes);
  prompter.SetSaveFile(outDir + "/KORVA.TXT");
  AppContext ctx(fs, intl, clock, prompter);
  fs.SetFileMode(FileMode::ReadWrite);
  ctx.shell.ReplaceExisting = true;

  TFileCluster store(ctx, input.compressed);
  bool open = false;
  Step([&] {
    open = store.Open(storeDir + "/" + (input.compressed ? kZPrimeFileName : kPrimeFileName), false);
  });
  if (!open) return;
  TVolumeListBuffer volumes;
  Step([&] { volumes.LoadVolumes(store); });
  volumes.MarkAll();
  bool stopRun = false;

  {
    TSheetListBuffer sheets;
    const RunWindows windows{ctx, volumes, sheets};
    ctx.shell.RunMode = kModeHtml;
    FixedDirectoryDialog dialog(OutputDirectoryOf(outDir));
    HtmlRun run(windows, dialog);
    Step([&] { RunCurrentMode(windows, run, stopRun); });
  }
  {
    TSheetListBuffer sheets;
    const RunWindows windows{ctx, volumes, sheets};
    ctx.shell.RunMode = kModeDatabase;
    DatabaseRun run(windows);
    Step([&] { RunCurrentMode(windows, run, stopRun); });
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string storeDir = WorkDir() + "/store";
  const std::string outDir = WorkDir() + "/out";
  std::error_code ec;
  std::filesystem::create_directories(storeDir, ec);
  std::filesystem::remove_all(outDir, ec);
  std::filesystem::create_directories(outDir, ec);
  fuzz::StoreInput input;
  if (!fuzz::WriteStoreInput(data, size, storeDir, input)) return 0;
  ExportStore(storeDir, outDir, input);
  return 0;
}
